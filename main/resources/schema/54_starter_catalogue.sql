-- A handful of products, prices and third parties so that a new company can be tried out.

INSERT INTO subpartidas (Codigo, Grupo, Arancel, Iva, Sinc) VALUES ('0001', 'GENERAL!', 0, 0.19, 'N');

INSERT INTO categorias (IdCategoria, Descripcion, Prefijo, ManejaExistencias) VALUES
  ('GEN', 'GENERAL', 'GEN', -1), ('ASE', 'ASEO', 'ASE', -1), ('PAP', 'PAPELERIA', 'PAP', -1),
  ('SER', 'SERVICIOS', 'SER', 0);

INSERT INTO unidadescom (IdUnidad, Descripcion, Abreviatura, Piezas) VALUES
  ('UND', 'UNIDAD', 'Und', 1), ('CJ', 'CAJA', 'Cj', 12), ('KG', 'KILOGRAMO', 'Kg', 1), ('PAQ', 'PAQUETE', 'Paq', 6);

INSERT INTO marcas (Marca, Descripcion) VALUES ('GENERICA', 'MARCA GENERICA');

INSERT INTO productos (IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Origen, IVA, CodBarras) VALUES
  ('GEN001', 'JABON EN BARRA', 'GENERICA', '300G', 'ASE', 'UND', 'NAL', 2, '7700000000017'),
  ('GEN002', 'DETERGENTE EN POLVO', 'GENERICA', '1KG', 'ASE', 'UND', 'NAL', 2, '7700000000024'),
  ('PAP001', 'CUADERNO COSIDO', 'GENERICA', '100 HOJAS', 'PAP', 'UND', 'NAL', 0, '7700000000031'),
  ('PAP002', 'LAPICERO NEGRO', 'GENERICA', 'CAJA X 12', 'PAP', 'CJ', 'IMP', 2, '7700000000048'),
  ('GEN003', 'ARROZ BLANCO', 'GENERICA', '500G', 'GEN', 'UND', 'NAL', 1, '7700000000055'),
  ('SER001', 'SERVICIO DE TRANSPORTE', 'GENERICA', 'LOCAL', 'SER', 'UND', 'NAL', 2, NULL);

INSERT INTO costos (CodProducto, CostoBase, Impuesto, CostoVAL) VALUES
  ('GEN001', 2000, 380, 2380), ('GEN002', 8000, 1520, 9520), ('PAP001', 3500, 0, 3500),
  ('PAP002', 9000, 1710, 10710), ('GEN003', 1800, 90, 1890), ('SER001', 0, 0, 0);

INSERT INTO preciob (CodProducto, PrecioVenta01, PrecioVenta02) VALUES
  ('GEN001', 3500, 3000), ('GEN002', 13000, 11500), ('PAP001', 5500, 4800),
  ('PAP002', 15000, 13500), ('GEN003', 2800, 2500), ('SER001', 20000, 20000);

-- The third parties' municipalities (national codes); a third party is saved with one of them.
INSERT INTO municipios (Codigo, Municipio, Departamento, ExigirBarrio, ExigirComuna) VALUES
  ('05001', 'MEDELLIN', 'ANTIOQUIA', 0, 0), ('08001', 'BARRANQUILLA', 'ATLANTICO', 0, 0),
  ('11001', 'BOGOTA D.C.', 'BOGOTA D.C.', 0, 0), ('13001', 'CARTAGENA', 'BOLIVAR', 0, 0),
  ('17001', 'MANIZALES', 'CALDAS', 0, 0), ('54001', 'CUCUTA', 'NORTE DE SANTANDER', 0, 0),
  ('66001', 'PEREIRA', 'RISARALDA', 0, 0), ('68001', 'BUCARAMANGA', 'SANTANDER', 0, 0),
  ('73001', 'IBAGUE', 'TOLIMA', 0, 0), ('76001', 'CALI', 'VALLE DEL CAUCA', 0, 0);

INSERT INTO terceros (IdTercero, TipoDocumento, DigitoVerif, Nombre, Apellido, TipoTercero, Direccion, CodMunicipio, Ciudad, Telefono, Regimen) VALUES
  ('222222222222', 'CC', '', 'CLIENTES', 'VARIOS', 'PN', 'N/A', '11001', 'BOGOTA D.C.', '', 'SIMPLIFICADO'),
  ('900000002', 'NIT', '2', 'DISTRIBUIDORA', 'EL CLIENTE S.A.S.', 'PJ', 'CARRERA 10 # 20-30', '05001', 'MEDELLIN', '6040000000', 'COMUN'),
  ('900000003', 'NIT', '3', 'PROVEEDORA', 'NACIONAL LTDA', 'PJ', 'AVENIDA 5 # 6-07', '76001', 'CALI', '6020000000', 'COMUN'),
  ('800000004', 'NIT', '4', 'IMPORTADORA', 'DEL EXTERIOR S.A.', 'PJ', 'ZONA FRANCA BODEGA 1', '13001', 'CARTAGENA', '6050000000', 'COMUN'),
  ('1000000005', 'CC', '', 'VENDEDOR', 'PRINCIPAL', 'PN', 'CALLE 1 # 1-01', '11001', 'BOGOTA D.C.', '3000000000', 'SIMPLIFICADO'),
  ('BODEGA CENTRAL', 'NIT', '', 'BODEGA', 'CENTRAL', '4', 'CALLE 2 # 2-02', '11001', 'BOGOTA D.C.', '', 'COMUN'),
  ('900000006', 'NIT', '6', 'SUMINISTROS', 'INDUSTRIALES S.A.S.', 'PJ', 'CALLE 80 # 60-10', '11001', 'BOGOTA D.C.', '6010000000', 'COMUN');

INSERT INTO vendedores (IdVendedor, Nombre, Codigo, Puesto, Multipuesto) VALUES ('1000000005', 'VENDEDOR PRINCIPAL', 'V01', 1, -1);

INSERT INTO clientes (IdCliente, TipoCliente, Vendedor, Plazo, Cupo, ListaPrecio, CodPlan, Cartera) VALUES
  ('222222222222', 1, NULL, 0, 0, 1, 'P01', 0),
  ('900000002', 2, '1000000005', 30, 5000000, 2, 'P03', -1);

INSERT INTO proveedores (IdProveedor, Plazo) VALUES ('900000003', 30), ('800000004', 60);
-- A supplier whose purchases carry withholding at source: the rate and minimum base of the
-- account that the purchase's withholding rule credits (236540, 2.5 %).
INSERT INTO proveedores (IdProveedor, Plazo, AplicaRetencion) VALUES ('900000006', 30, -1);

INSERT INTO declaraciones (IdDeclaracion, Fecha, Descripcion) VALUES
  ('DI-2026-0001', '2026-01-20', 'IMPORTACION DE MERCANCIA GENERAL'),
  ('DI-2026-0002', '2026-02-17', 'IMPORTACION DE PAPELERIA');
