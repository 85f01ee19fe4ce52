-- The starter company's document forms: the sales invoice (C0302) and the purchase invoice
-- (C0201), each a header with its item lines, opened in the document window. The header takes
-- its number from the document type when it is saved.

INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec) VALUES
  ('C0302', 'documentossalida', 3, 'VIEW', 'FRMDOCUMENTOES',
   'Facturas de venta', 'documentossalida', 'IdDocSal', 3, 255, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0302D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL),
  ('C0201', 'documentosentrada', 2, 'VIEW', 'FRMDOCUMENTOES',
   'Facturas de compra', 'documentosentrada', 'IdDocEnt', 3, 4, -1, 'itemsentradas', 'IdDocEnt', 'DocRelacionado'),
  ('C0201D', 'itemsentradas', 2, 'TABLA', NULL, 'Items', 'itemsentradas', 'IdEntrada', 0, 255, 0, NULL, NULL, NULL);

INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Tipo, ValorPredeterminado,
  FormaGenerar, Tabla, Campo) VALUES
  ('C0302-IdDocSal', 'C0302', 0, 'IdDocSal', 'Documento', 1500, 1200, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0302-TipoDocumento', 'C0302', 1, 'TipoDocumento', 'Tipo', 600, 1200, 'TEXTO', 'FV', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0302-NumeroDoc', 'C0302', 2, 'NumeroDoc', 'Número', 1500, 1200, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0302-Fecha', 'C0302', 4, 'Fecha', 'Fecha', 1300, 1200, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0302-CodTercero', 'C0302', 8, 'CodTercero', 'Cliente', 1500, 1200, 'TEXTO', '222222222222', NULL, 'documentossalida', 'CodTercero'),
  ('C0302-FormaPago', 'C0302', 11, 'FormaPago', 'Forma de pago', 600, 1200, 'NUMERO', '1', NULL, 'documentossalida', 'FormaPago'),
  ('C0302-NumeroRef', 'C0302', 3, 'NumeroRef', 'NumeroRef', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'NumeroRef'),
  ('C0302-Mes', 'C0302', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Mes'),
  ('C0302-IdPeriodo', 'C0302', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'IdPeriodo'),
  ('C0302-Puesto', 'C0302', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'Puesto'),
  ('C0302-Tercero2', 'C0302', 9, 'Tercero2', 'Tercero2', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Tercero2'),
  ('C0302-Vendedor', 'C0302', 10, 'Vendedor', 'Vendedor', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Vendedor'),
  ('C0302D-IdSalida', 'C0302D', 0, 'IdSalida', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'IdSalida'),
  ('C0302D-DocRelacionado', 'C0302D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'DocRelacionado'),
  ('C0302D-Orden', 'C0302D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Orden'),
  ('C0302D-CodProducto', 'C0302D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'CodProducto'),
  ('C0302D-Cant', 'C0302D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemssalidas', 'Cant'),
  ('C0302D-Entregado', 'C0302D', 5, 'Entregado', 'Entregado', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Entregado'),
  ('C0302D-ValorUnit', 'C0302D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'ValorUnit'),
  ('C0201-IdDocEnt', 'C0201', 0, 'IdDocEnt', 'Documento', 1500, 1200, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdDocEnt'),
  ('C0201-TipoDocumento', 'C0201', 1, 'TipoDocumento', 'Tipo', 600, 1200, 'TEXTO', 'FC', NULL, 'documentosentrada', 'TipoDocumento'),
  ('C0201-NumeroDoc', 'C0201', 2, 'NumeroDoc', 'Número', 1500, 1200, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentosentrada', 'NumeroDoc'),
  ('C0201-Fecha', 'C0201', 4, 'Fecha', 'Fecha', 1300, 1200, 'FECHA', '@FECHAPROG', NULL, 'documentosentrada', 'Fecha'),
  ('C0201-CodTercero', 'C0201', 8, 'CodTercero', 'Proveedor', 1500, 1200, 'TEXTO', '900000003', NULL, 'documentosentrada', 'CodTercero'),
  ('C0201-NumeroRef', 'C0201', 3, 'NumeroRef', 'Factura proveedor', 1500, 1200, 'TEXTO', NULL, NULL, 'documentosentrada', 'NumeroRef'),
  ('C0201-Mes', 'C0201', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'Mes'),
  ('C0201-IdPeriodo', 'C0201', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdPeriodo'),
  ('C0201-Puesto', 'C0201', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentosentrada', 'Puesto'),
  ('C0201D-IdEntrada', 'C0201D', 0, 'IdEntrada', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'IdEntrada'),
  ('C0201D-DocRelacionado', 'C0201D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'DocRelacionado'),
  ('C0201D-Orden', 'C0201D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'Orden'),
  ('C0201D-CodProducto', 'C0201D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'CodProducto'),
  ('C0201D-Cant', 'C0201D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemsentradas', 'Cant'),
  ('C0201D-Recibido', 'C0201D', 5, 'Recibido', 'Recibido', 0, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'Recibido'),
  ('C0201D-ValorUnit', 'C0201D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'ValorUnit');

INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES
  ('C0302', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'),
  ('C0302', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0302', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0302', 4, 'documentossalida', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0302', 8, 'documentossalida', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0302', 11, 'documentossalida', 'FormaPago', 'FormaPago', 'INDEX', 'NUMERO'),
  ('C0302', 5, 'documentossalida', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0302', 7, 'documentossalida', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0201', 0, 'documentosentrada', 'IdDocEnt', 'IdDocEnt', 'LLAVE', 'TEXTO'),
  ('C0201', 1, 'documentosentrada', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0201', 2, 'documentosentrada', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0201', 4, 'documentosentrada', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0201', 8, 'documentosentrada', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0201', 3, 'documentosentrada', 'NumeroRef', 'NumeroRef', 'INDEX', 'TEXTO'),
  ('C0201', 5, 'documentosentrada', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0201', 7, 'documentosentrada', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0302D', 0, 'itemssalidas', 'IdSalida', 'IdSalida', 'NUEVOIT', 'TEXTO'),
  ('C0302D', 1, 'itemssalidas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0302D', 3, 'itemssalidas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0302D', 4, 'itemssalidas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0302D', 6, 'itemssalidas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO'),
  ('C0201D', 0, 'itemsentradas', 'IdEntrada', 'IdEntrada', 'NUEVOIT', 'TEXTO'),
  ('C0201D', 1, 'itemsentradas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0201D', 3, 'itemsentradas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0201D', 4, 'itemsentradas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0201D', 6, 'itemsentradas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO');

INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0201', 'Facturas de compra', NULL, 2, '0,1,2,3,4', 'Compras a proveedores');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('02', NULL, 'Compras', NULL, 'MOD', 0),
  ('02.1.01', 'C0201', 'Facturas de compra', NULL, 'FRM', 0);

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'C0201', -1, -1, -1, -1, -1, -1, -1
FROM usuarios u
WHERE u.IdUsuario IN ('root', 'Admin');
