-- The starter company's menu: four modules with their forms and one report, every item
-- visible to the administrators root and Admin. Rows with VerEnMenu 0 are not shown in the
-- menu but open by code: the workstation chooser of the main window's Sistema menu, the
-- voucher forms the month close links its review rows to and the quick product form of the
-- import item dialogs.

INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0101', 'Productos', NULL, 2, '0,1,2,3,4', 'Artículos, precios y existencias'),
  ('C0102', 'Bodegas', NULL, 2, '0,1,2,3,4', 'Bodegas de la empresa'),
  ('C0105', 'Articulos', NULL, 2, '0,1,2,3,4', 'Ficha de cada articulo con sus fotos'),
  ('R0101', 'Existencias por bodega', 'Existencias', 2, '0,1,2,3,4', 'Saldos de inventario por bodega'),
  ('C0301', 'Clientes', '08Terceros', 2, '0,1,2,3,4', 'Clientes y sus datos de facturación'),
  ('C0302', 'Facturas de venta', '03FacturaVenta', 2, '0,1,2,3,4', 'Facturación'),
  ('C0306', 'Cotizaciones por campos', '03Cotizacion', 2, '0,1,2,3,4', 'Cotizaciones con los items por campos'),
  ('C0307', 'Remisiones', '01OrdenSalida', 2, '0,1,2,3,4', 'Mercancia remitida a clientes'),
  ('C0308', 'Tiquetes de mostrador', '03TiqueteVenta', 2, '0,1,2,3,4', 'Ventas de mostrador con lector'),
  ('C0312', 'Devoluciones de clientes', NULL, 2, '0,1,2,3,4', 'Mercancia que los clientes devuelven de sus compras'),
  ('C0202', 'Entradas contra pedido', NULL, 2, '0,1,2,3,4', 'Cajas recibidas de los pedidos a proveedores'),
  ('C0113', 'Conteos fisicos', NULL, 2, '0,1,2,3,4', 'Conteo de la mercancia del puesto'),
  ('C0114', 'Compras de importacion', NULL, 2, '0,1,2,3,4', 'Cajas, medidas y peso de la mercancia importada'),
  ('P0113', 'Recepcion de compras', NULL, 2, '0,1,2,3,4', 'Mercancia recibida de una compra, llenada con lo que falta por recibir'),
  ('P0114', 'Entrega de tiquetes', NULL, 2, '0,1,2,3,4', 'Mercancia entregada de un tiquete, llenada con lo que falta por entregar'),
  ('C0203', 'Compras desde hoja de calculo', NULL, 2, '0,1,2,3,4', 'Compras cuyos items se importan de una hoja de calculo'),
  ('C0115', 'Pedidos de importacion', NULL, 2, '0,1,2,3,4', 'Pedidos a proveedores del exterior, de los que se generan las compras de importacion'),
  ('C0309', 'Pedidos de clientes', NULL, 2, '0,1,2,3,4', 'Pedidos de los clientes con su empaque'),
  ('C0313', 'Cotizaciones con pago', '03Cotizacion', 2, '0,1,2,3,4', 'Cotizaciones con existencias por puesto, pagadas e impresas desde sus items'),
  ('C0705', 'Articulos de importacion', NULL, 0, '0,1,2,3,4', 'Ficha rapida de un articulo importado con su empaque y medidas'),
  ('C0602', 'Comprobantes', NULL, 2, '0,1,2,3,4', 'Comprobantes de contabilidad'),
  ('C0625', 'Plan de cuentas', NULL, 2, '0,1,2,3,4', 'Cuentas del plan con su clase, grupo y subcuenta'),
  ('C0630', 'Estado de Resultados', NULL, 2, '0,1,2,3,4', 'Estado de resultados por periodo y cierre de resultados'),
  ('C0631', 'Saldos Iniciales', NULL, 2, '0,1,2,3,4', 'Comprobantes de saldos iniciales e importacion desde una hoja'),
  ('P0612', 'Interface Contable', NULL, 2, '0,1,2,3,4', 'Contabilizar y preaprobar los documentos del dia'),
  ('P0615', 'Cierre de Mes', NULL, 2, '0,1,2,3,4', 'Revision y preaprobacion del mes de trabajo'),
  ('R0605', 'Libros Oficiales', '06LibrosOficiales', 2, '0,1,2,3,4', 'Libro diario, mayor y balance, inventario y balance'),
  ('C1201', 'Usuarios', NULL, 2, '0,1,2,3,4', 'Usuarios del programa y sus privilegios'),
  ('C1202', 'Empresas', NULL, 2, '0,1,2,3,4', 'Datos de la empresa'),
  ('C1215', 'Configuracion de Formularios', NULL, 2, '0,1,2,3,4', 'Definiciones de los formularios y sus campos'),
  ('P1220', 'Puestos', NULL, 0, '0,1,2,3,4', 'Cambiar el puesto activo de la sesion'),
  ('P0405', 'Transacciones CxC', NULL, 0, '0,1,2,3,4', 'Comprobantes que aumentan o disminuyen la cartera'),
  ('P0610', 'Comprobantes de Contenedores', NULL, 0, '0,1,2,3,4', 'Comprobantes relacionados con contenedores'),
  ('04_09', 'Transacciones', NULL, 0, '0,1,2,3,4', 'Comprobantes de contabilidad');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('01', NULL, 'Inventario', NULL, 'MOD', 0),
  ('01.1.01', 'C0101', 'Productos', NULL, 'FRM', 0),
  ('01.1.02', 'C0102', 'Bodegas', NULL, 'FRM', 0),
  ('01.1.03', 'C0105', 'Articulos', NULL, 'FRM', 0),
  ('01.1.06', 'C0113', 'Conteos fisicos', NULL, 'FRM', 0),
  ('01.2.01', 'R0101', 'Existencias por bodega', 'Existencias', 'RPT', 0),
  ('02.1.02', 'C0202', 'Entradas contra pedido', NULL, 'FRM', 0),
  ('02.1.03', 'C0114', 'Compras de importacion', NULL, 'FRM', 0),
  ('01.1.07', 'P0113', 'Recepcion de compras', NULL, 'FRM', 0),
  ('01.1.08', 'P0114', 'Entrega de tiquetes', NULL, 'FRM', 0),
  ('02.1.05', 'C0203', 'Compras desde hoja de calculo', NULL, 'FRM', 0),
  ('02.1.04', 'C0115', 'Pedidos de importacion', NULL, 'FRM', 0),
  ('03', NULL, 'Ventas', NULL, 'MOD', 0),
  ('03.1.01', 'C0301', 'Clientes', NULL, 'FRM', 0),
  ('03.1.02', 'C0302', 'Facturas de venta', NULL, 'FRM', 0),
  ('03.1.06', 'C0306', 'Cotizaciones por campos', NULL, 'FRM', 0),
  ('03.1.07', 'C0307', 'Remisiones', NULL, 'FRM', 0),
  ('03.1.08', 'C0308', 'Tiquetes de mostrador', NULL, 'FRM', 0),
  ('03.1.09', 'C0312', 'Devoluciones de clientes', NULL, 'FRM', 0),
  ('03.1.21', 'C0309', 'Pedidos de clientes', NULL, 'FRM', 0),
  ('03.1.22', 'C0313', 'Cotizaciones con pago', NULL, 'FRM', 0),
  ('03.2.01', 'C0101', 'Productos', NULL, 'FRM', -1),
  ('06', NULL, 'Contabilidad', NULL, 'MOD', 0),
  ('06.1.02', 'C0602', 'Comprobantes', NULL, 'FRM', 0),
  ('06.1.03', 'C0625', 'Plan de cuentas', NULL, 'FRM', 0),
  ('06.1.04', 'C0630', 'Estado de Resultados', NULL, 'FRM', 0),
  ('06.1.05', 'C0631', 'Saldos Iniciales', NULL, 'FRM', 0),
  ('06.2.01', 'P0612', 'Interface Contable', NULL, 'FRM', 0),
  ('06.2.03', 'P0615', 'Cierre de Mes', NULL, 'FRM', 0),
  ('06.3.04', 'R0605', 'Libros Oficiales', '06LibrosOficiales', 'FRM', 0),
  ('06.9.01', 'P0405', 'Transacciones CxC', NULL, 'FRM', 0),
  ('06.9.02', 'P0610', 'Comprobantes de Contenedores', NULL, 'FRM', 0),
  ('06.9.03', '04_09', 'Transacciones', NULL, 'FRM', 0),
  ('07.9.10', 'C0705', 'Articulos de importacion', NULL, 'FRM', 0),
  ('12', NULL, 'Sistema', NULL, 'MOD', 0),
  ('12.1.01', 'C1201', 'Usuarios', NULL, 'FRM', 0),
  ('12.1.02', 'C1202', 'Empresas', NULL, 'FRM', 0),
  ('12.1.03', 'C1215', 'Configuracion de Formularios', NULL, 'FRM', 0),
  ('12.9.01', 'P1220', 'Puestos', NULL, 'FRM', 0);

-- The windows that are not data forms: their definitions only name the window.
INSERT INTO formularios (IdForm, Modulo, FormPRG, Titulo, TieneDetalles) VALUES
  ('P0612', 6, 'frmInterface', 'Interface Contable', 0),
  ('P0615', 6, 'frmCierreMes', 'Cierre de Mes', 0),
  ('R0605', 6, 'frmLibros', 'Libros Oficiales', 0),
  ('C1201', 12, 'frmUsuarios', 'Usuarios', 0),
  ('P1220', 12, 'frmPuestos', 'Puestos', 0);

-- The voucher forms a grid row links to (their definitions are the program's own texts); the
-- link reads the window and the data source from here.
INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  TieneDetalles, NomDet, NomCampoPri, NomCampoSec, SePuedeAgregar, SePuedeModificar, SePuedeEliminar) VALUES
  ('P0405', 'transacciones', 4, 'SQL', 'frmMaestroDetalles', 'Transacciones CxC', 'transacciones', 'IdTransaccion', 3,
   -1, 'diario', 'IdTransaccion', 'CodTransaccion', -1, -1, -1),
  ('P0610', 'transacciones', 6, 'SQL', 'frmMaestroDetalles', 'Comprobantes de Contenedores', 'transacciones', 'IdTransaccion', 3,
   -1, 'diario', 'IdTransaccion', 'CodTransaccion', -1, -1, -1),
  ('04_09', 'transacciones', 4, 'SQL', 'frmMaestroDetalles', 'Transacciones', 'transacciones', 'IdTransaccion', 3,
   -1, 'diario', 'IdTransaccion', 'CodTransaccion', -1, -1, -1);

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, mp.CodForm, -1, -1, -1, -1, -1, -1, -1
FROM usuarios u JOIN menup mp
WHERE u.IdUsuario IN ('root', 'Admin');

-- The form definitions (C1215) open for root and the company's administrator.
INSERT INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento) VALUES
  ('!', 5, 'Abrir las definiciones de los formularios', '{root} {Admin}', 'Denegar', -1);
