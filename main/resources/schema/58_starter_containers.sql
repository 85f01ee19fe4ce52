-- Two containers in process to try the container windows with: a complete one and a
-- consolidated one billed by cubic measure.

INSERT INTO contenedores (Salida, Fecha, Tipo, Tamano, Puerto, PtoDestino, TasaCambio, Estado) VALUES
  ('CONT-0001', MAKEDATE(@AnoFiscal, 15), 'COMPLETO', '40', 'CARTAGENA', 1, 4000, 'PROCESO'),
  ('CONT-0002', MAKEDATE(@AnoFiscal, 20), 'CONSOLIDADO', '40', 'BUENAVENTURA', 1, 4000, 'PROCESO');

-- The container windows (the consolidator's, the commercial one and the closing one) and the two
-- forms they open for one container (hidden from the menu, opened by code).
INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0701', 'Contenedores', NULL, 2, '0,1,2,3,4', 'Contenedores consolidados: cubicajes, estados y guias'),
  ('C0702', 'Contenedores Comerciales', NULL, 2, '0,1,2,3,4', 'Entradas de mercancia y costeo de los contenedores'),
  ('C0703', 'Cerrar Contenedores', NULL, 2, '0,1,2,3,4', 'Cierre contable de los costos de un contenedor'),
  ('P0730', 'Cubicajes', NULL, 0, '0,1,2,3,4', 'Cubicajes de las guias de un contenedor'),
  ('C0725', 'Liquidar Precios', NULL, 0, '0,1,2,3,4', 'Precios de venta de la mercancia de un contenedor');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('07', NULL, 'Contenedores', NULL, 'MOD', 0),
  ('07.1.01', 'C0701', 'Contenedores', NULL, 'FRM', 0),
  ('07.1.02', 'C0702', 'Contenedores Comerciales', NULL, 'FRM', 0),
  ('07.1.03', 'C0703', 'Cerrar Contenedores', NULL, 'FRM', 0),
  ('07.9.01', 'P0730', 'Cubicajes', NULL, 'FRM', 0),
  ('07.9.02', 'C0725', 'Liquidar Precios', NULL, 'FRM', 0);

-- A container's documents are made by their own windows: the container windows list them.
-- Cubic measures and prices are edited, never added or removed there. The closing window asks
-- the voucher type it works under: its closing buttons are the collection accounts' ("CC").
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar, Filtro)
SELECT u.IdUsuario, f.CodForm, -1, f.Ins, -1, f.Ins, 0, 0, 0, f.Filtro
FROM usuarios u JOIN (SELECT 'C0701' CodForm, -1 Ins, NULL Filtro UNION ALL SELECT 'C0702', -1, NULL
  UNION ALL SELECT 'C0703', 0, '''CC''' UNION ALL SELECT 'P0730', 0, NULL UNION ALL SELECT 'C0725', 0, NULL) f
WHERE u.IdUsuario IN ('root', 'Admin');

-- Shipping data, and one client's guide on the consolidated container, so that its cubic
-- measures and its export have rows to show.
UPDATE contenedores SET Compania = '800000004', NumContenedor = 'MSCU4000001', Sello = 'S-1001', Naviera = 'NAVIERA DEL CARIBE',
  Destino = 'BOGOTA D.C.', Vapor = 'ATLANTICO I' WHERE Salida = 'CONT-0001';
UPDATE contenedores SET Compania = '800000004', NumContenedor = 'MSCU4000002', Sello = 'S-1002', Naviera = 'NAVIERA DEL PACIFICO',
  Destino = 'MEDELLIN', Vapor = 'PACIFICO II' WHERE Salida = 'CONT-0002';

INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, Contenedor) VALUES
  ('SB-CONT0002', 'SB', '1', MAKEDATE(@AnoFiscal, 20), CONCAT(RIGHT(@AnoFiscal, 2), '01'), 1, '900000002', 'CONT-0002');
INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, CantCajas, UndEmp, CostoUS, M1, M2, M3, PesoKg) VALUES
  ('SB-CONT0002-1', 'SB-CONT0002', 1, 'GEN001', 20, 20, 24, 0.35, 0.40, 0.30, 0.25, 180),
  ('SB-CONT0002-2', 'SB-CONT0002', 2, 'PAP001', 10, 10, 50, 0.80, 0.60, 0.40, 0.30, 95);
UPDATE comprobantes_consec SET ValorActual = 1 WHERE Comprobante = 'SB' AND Sucursal = 1;


-- The costed goods of the complete container, staged for invoicing to two client marks.
INSERT INTO productos_facturacion (IDITEM, Salida, TasaCambio, MarcaClt, CodProducto, NomProd, Marca, Referencia, UnidadCom, IVA,
  CantCajas, UndEmp, Cant, CostoUS, CostoBase, PrecioVenta, Orden) VALUES
  ('CONT-0001-2', 'CONT-0001', 4000, '900000002', 'PAP002', 'LAPICERO NEGRO', 'GENERICA', 'CAJA X 12', 'CJ', 0.19, 10, 12, 120,
   0.05, 200, 900, 1),
  ('CONT-0001-3', 'CONT-0001', 4000, '900000002', 'GEN002', 'DETERGENTE EN POLVO', 'GENERICA', '1KG', 'UND', 0.19, 20, 25, 500,
   0.20, 800, 2500, 2),
  ('CONT-0001-4', 'CONT-0001', 4000, '222222222222', 'PAP002', 'LAPICERO NEGRO', 'GENERICA', 'CAJA X 12', 'CJ', 0.19, 5, 12, 60,
   0.05, 200, 950, 3);

-- Sales of container goods (C0314): invoices whose lines are taken from the staged rows of a
-- container (its item dialog names "FRMITEMSFVC"). The header fields are the view's first
-- columns, in order, the container the thirteenth; it names only columns that the older tables an
-- upgrade starts from also have.
CREATE OR REPLACE VIEW `07_ventascontenedor` AS SELECT IdDocSal, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, IdPeriodo, Puesto, CodTercero, Tercero2, Vendedor, FormaPago, Contenedor, Destino, Plazo, TasaCambio, SubTotal, Descuento, IVA, TotalDoc, NumCaja, DocumentoOrigen, IdDocOS, Estado, Excluir, Nota, Transaccion, PreAprobado, Aprobado, AnuladoPor, Orden, Sincronizado, Sinc, IdSinc
  FROM documentossalida WHERE TipoDocumento = 'FV';
INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0314', 'Ventas de Contenedor', '03FacturaVenta', 2, '0,1,2,3,4', 'Facturas de venta con la mercancia de un contenedor');
INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('07.1.04', 'C0314', 'Ventas de Contenedor', NULL, 'FRM', 0);
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'C0314', -1, -1, -1, -1, -1, -1, -1 FROM usuarios u WHERE u.IdUsuario IN ('root', 'Admin');
