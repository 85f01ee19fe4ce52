-- The starter company's document forms, each a header with its item lines opened in the
-- document window. Each opens a view of its own document type; the view's name is the data
-- source that decides the window's behaviour (item dialog, option panel, work after a save).
-- The header takes its number from the document type when it is saved.

CREATE OR REPLACE VIEW `02_facturasventa` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'FV';
CREATE OR REPLACE VIEW `02_facturascompra` AS SELECT * FROM documentosentrada WHERE TipoDocumento = 'FC';

INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec) VALUES
  ('C0302', '02_facturasventa', 3, 'VIEW', 'FRMDOCUMENTOES',
   'Facturas de venta', 'documentossalida', 'IdDocSal', 3, 255, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0302D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL),
  ('C0201', '02_facturascompra', 2, 'VIEW', 'FRMDOCUMENTOES',
   'Facturas de compra', 'documentosentrada', 'IdDocEnt', 3, 4, -1, 'itemsentradas', 'IdDocEnt', 'DocRelacionado'),
  ('C0201D', 'itemsentradas', 2, 'TABLA', NULL, 'Items', 'itemsentradas', 'IdEntrada', 0, 255, 0, NULL, NULL, NULL);

INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Tipo, ValorPredeterminado,
  FormaGenerar, Tabla, Campo) VALUES
  ('C0302-IdDocSal', 'C0302', 0, 'IdDocSal', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0302-TipoDocumento', 'C0302', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'FV', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0302-NumeroDoc', 'C0302', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0302-Fecha', 'C0302', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0302-CodTercero', 'C0302', 8, 'CodTercero', 'Cliente', 2000, 1500, 'TEXTO', '222222222222', NULL, 'documentossalida', 'CodTercero'),
  ('C0302-FormaPago', 'C0302', 11, 'FormaPago', 'Forma de pago', 600, 1800, 'NUMERO', '1', NULL, 'documentossalida', 'FormaPago'),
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
  ('C0201-IdDocEnt', 'C0201', 0, 'IdDocEnt', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdDocEnt'),
  ('C0201-TipoDocumento', 'C0201', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'FC', NULL, 'documentosentrada', 'TipoDocumento'),
  ('C0201-NumeroDoc', 'C0201', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentosentrada', 'NumeroDoc'),
  ('C0201-Fecha', 'C0201', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', '@FECHAPROG', NULL, 'documentosentrada', 'Fecha'),
  ('C0201-CodTercero', 'C0201', 8, 'CodTercero', 'Proveedor', 2000, 1500, 'TEXTO', '900000003', NULL, 'documentosentrada', 'CodTercero'),
  ('C0201-NumeroRef', 'C0201', 3, 'NumeroRef', 'Factura proveedor', 1500, 1500, 'TEXTO', NULL, NULL, 'documentosentrada', 'NumeroRef'),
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

-- Quotations (C0303), sale tickets (C0304), exit orders (C0305), exit transfers (C0110, the
-- receiving workstation in Destino) and merchandise entries (C0111).

CREATE OR REPLACE VIEW `03cotizaciones` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'CT';
CREATE OR REPLACE VIEW `02_tiquetesventa` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'TV';
CREATE OR REPLACE VIEW `01_ordenessalida` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'OS';
CREATE OR REPLACE VIEW `01_trasladossalida` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'TS';
CREATE OR REPLACE VIEW `07entradasmcia` AS SELECT * FROM documentosentrada WHERE TipoDocumento = 'EM';
CREATE OR REPLACE VIEW `03remisiones` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'RM';
-- Customer returns (C0312), entries against a supplier's order (C0202) and physical counts (C0113):
-- text definitions whose item dialogs are the incoming ones. A form's header fields are the view's
-- first columns, in order.
CREATE OR REPLACE VIEW `03_devolucionesclientes` AS SELECT * FROM documentosentrada WHERE TipoDocumento = 'DC';
-- Import purchases (C0114) and customer orders (C0309), text definitions with the measured item
-- dialogs.
CREATE OR REPLACE VIEW `02_comprasimportacion` AS SELECT IdDocEnt, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, IdPeriodo, Puesto, CodTercero, OrigenCompra, Proveedor, Metodo, Tercero2, FormaPago, Plazo, TasaCambio, Flete, MetodoGasto, DtoFin, SubTotal, Descuento, IVA, TotalDoc, Contenedor, DocumentoOrigen, Estado, Nota, Transaccion, PreAprobado, Aprobado, ANULADO, AnuladoPor, NotaAnulacion, Orden, Sincronizado, Sinc, IdSinc
  FROM documentosentrada WHERE TipoDocumento = 'IM';
-- Receipts of a purchase (P0113) and deliveries of a sale ticket (P0114): filled from what their
-- origin document still has pending.
CREATE OR REPLACE VIEW `01_recepcionescompra` AS SELECT IdDocEnt, TipoDocumento, NumeroDoc, DocumentoOrigen, Fecha, Mes, IdPeriodo, Puesto, CodTercero, NumeroRef, Estado, Nota, Aprobado, ANULADO, Orden, Sincronizado, Sinc, IdSinc
  FROM documentosentrada WHERE TipoDocumento = 'EM';
CREATE OR REPLACE VIEW `01_entregastiquetes` AS SELECT IdDocSal, TipoDocumento, NumeroDoc, DocumentoOrigen, Fecha, Mes, IdPeriodo, Puesto, CodTercero, NumeroRef, Estado, Nota, Aprobado, Orden, Sincronizado, Sinc, IdSinc
  FROM documentossalida WHERE TipoDocumento = 'SM';
-- Import orders to a supplier (C0115): the entry documents the import purchases are generated from.
CREATE OR REPLACE VIEW `02_pedidosimportacion` AS SELECT IdDocEnt, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, IdPeriodo, Puesto, CodTercero, Proveedor, Estado, Nota, Aprobado, ANULADO, Orden, Sincronizado, Sinc, IdSinc
  FROM documentosentrada WHERE TipoDocumento = 'PI';
-- The orders' view names its columns: it stays valid over the older tables an upgrade starts from.
CREATE OR REPLACE VIEW `03pedidosclt` AS SELECT IdDocSal, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, IdPeriodo, Puesto, CodTercero, Tercero2, Vendedor, FormaPago, Destino, Plazo, TasaCambio, SubTotal, Descuento, IVA, TotalDoc, NumCaja, Contenedor, DocumentoOrigen, IdDocOS, Estado, Excluir, Nota, Transaccion, PreAprobado, Aprobado, AnuladoPor, Orden, Sincronizado, Sinc, IdSinc
  FROM documentossalida WHERE TipoDocumento = 'P1';
CREATE OR REPLACE VIEW `02_entradaspedido` AS SELECT IdDocEnt, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, IdPeriodo, Puesto, CodTercero, Proveedor, Metodo, Tercero2, FormaPago, Plazo, OrigenCompra, TasaCambio, Flete, MetodoGasto, DtoFin, SubTotal, Descuento, IVA, TotalDoc, Contenedor, DocumentoOrigen, Estado, Nota, Transaccion, PreAprobado, Aprobado, ANULADO, AnuladoPor, NotaAnulacion, Orden, Sincronizado, Sinc, IdSinc
  FROM documentosentrada WHERE TipoDocumento = 'EB';
CREATE OR REPLACE VIEW `01_conteosfisicos` AS SELECT IdDocEnt, TipoDocumento, NumeroDoc, NumeroRef, Fecha, Mes, IdPeriodo, Puesto, CodTercero, Estado, Tercero2, FormaPago, Plazo, OrigenCompra, TasaCambio, Flete, MetodoGasto, DtoFin, SubTotal, Descuento, IVA, TotalDoc, Contenedor, DocumentoOrigen, Nota, Transaccion, PreAprobado, Aprobado, ANULADO, AnuladoPor, NotaAnulacion, Orden, Sincronizado, Sinc, IdSinc, Proveedor, Metodo
  FROM documentosentrada WHERE TipoDocumento = 'CF';

INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec) VALUES
  ('C0303', '03cotizaciones', 3, 'VIEW', 'FRMDOCUMENTOES',
   'Cotizaciones', 'documentossalida', 'IdDocSal', 3, 255, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0303D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL),
  ('C0304', '02_tiquetesventa', 3, 'VIEW', 'FRMDOCUMENTOES',
   'Tiquetes de venta', 'documentossalida', 'IdDocSal', 3, 6, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0304D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL),
  ('C0305', '01_ordenessalida', 3, 'VIEW', 'FRMDOCUMENTOES',
   'Ordenes de salida', 'documentossalida', 'IdDocSal', 3, 5, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0305D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL),
  ('C0110', '01_trasladossalida', 1, 'VIEW', 'FRMDOCUMENTOES',
   'Traslados de salida', 'documentossalida', 'IdDocSal', 3, 3, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0110D', 'itemssalidas', 1, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL),
  ('C0111', '07entradasmcia', 1, 'VIEW', 'FRMDOCUMENTOES',
   'Entradas de mercancia', 'documentosentrada', 'IdDocEnt', 3, 255, -1, 'itemsentradas', 'IdDocEnt', 'DocRelacionado'),
  ('C0111D', 'itemsentradas', 1, 'TABLA', NULL, 'Items', 'itemsentradas', 'IdEntrada', 0, 255, 0, NULL, NULL, NULL);

INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Tipo, ValorPredeterminado,
  FormaGenerar, Tabla, Campo) VALUES
  ('C0303-IdDocSal', 'C0303', 0, 'IdDocSal', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0303-TipoDocumento', 'C0303', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'CT', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0303-NumeroDoc', 'C0303', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0303-NumeroRef', 'C0303', 3, 'NumeroRef', 'NumeroRef', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'NumeroRef'),
  ('C0303-Fecha', 'C0303', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0303-Mes', 'C0303', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Mes'),
  ('C0303-IdPeriodo', 'C0303', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'IdPeriodo'),
  ('C0303-Puesto', 'C0303', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'Puesto'),
  ('C0303-CodTercero', 'C0303', 8, 'CodTercero', 'Cliente', 2000, 1500, 'TEXTO', '222222222222', NULL, 'documentossalida', 'CodTercero'),
  ('C0303-Tercero2', 'C0303', 9, 'Tercero2', 'Tercero2', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Tercero2'),
  ('C0303-Vendedor', 'C0303', 10, 'Vendedor', 'Vendedor', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Vendedor'),
  ('C0303-FormaPago', 'C0303', 11, 'FormaPago', 'Forma de pago', 600, 1800, 'NUMERO', '1', NULL, 'documentossalida', 'FormaPago'),
  ('C0303D-IdSalida', 'C0303D', 0, 'IdSalida', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'IdSalida'),
  ('C0303D-DocRelacionado', 'C0303D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'DocRelacionado'),
  ('C0303D-Orden', 'C0303D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Orden'),
  ('C0303D-CodProducto', 'C0303D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'CodProducto'),
  ('C0303D-Cant', 'C0303D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemssalidas', 'Cant'),
  ('C0303D-Entregado', 'C0303D', 5, 'Entregado', 'Entregado', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Entregado'),
  ('C0303D-ValorUnit', 'C0303D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'ValorUnit'),
  ('C0304-IdDocSal', 'C0304', 0, 'IdDocSal', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0304-TipoDocumento', 'C0304', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'TV', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0304-NumeroDoc', 'C0304', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0304-NumeroRef', 'C0304', 3, 'NumeroRef', 'NumeroRef', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'NumeroRef'),
  ('C0304-Fecha', 'C0304', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0304-Mes', 'C0304', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Mes'),
  ('C0304-IdPeriodo', 'C0304', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'IdPeriodo'),
  ('C0304-Puesto', 'C0304', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'Puesto'),
  ('C0304-CodTercero', 'C0304', 8, 'CodTercero', 'Cliente', 2000, 1500, 'TEXTO', '222222222222', NULL, 'documentossalida', 'CodTercero'),
  ('C0304-Tercero2', 'C0304', 9, 'Tercero2', 'Tercero2', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Tercero2'),
  ('C0304-Vendedor', 'C0304', 10, 'Vendedor', 'Vendedor', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Vendedor'),
  ('C0304-FormaPago', 'C0304', 11, 'FormaPago', 'Forma de pago', 600, 1800, 'NUMERO', '1', NULL, 'documentossalida', 'FormaPago'),
  ('C0304D-IdSalida', 'C0304D', 0, 'IdSalida', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'IdSalida'),
  ('C0304D-DocRelacionado', 'C0304D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'DocRelacionado'),
  ('C0304D-Orden', 'C0304D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Orden'),
  ('C0304D-CodProducto', 'C0304D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'CodProducto'),
  ('C0304D-Cant', 'C0304D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemssalidas', 'Cant'),
  ('C0304D-Entregado', 'C0304D', 5, 'Entregado', 'Entregado', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Entregado'),
  ('C0304D-ValorUnit', 'C0304D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'ValorUnit'),
  ('C0305-IdDocSal', 'C0305', 0, 'IdDocSal', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0305-TipoDocumento', 'C0305', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'OS', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0305-NumeroDoc', 'C0305', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0305-NumeroRef', 'C0305', 3, 'NumeroRef', 'NumeroRef', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'NumeroRef'),
  ('C0305-Fecha', 'C0305', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0305-Mes', 'C0305', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Mes'),
  ('C0305-IdPeriodo', 'C0305', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'IdPeriodo'),
  ('C0305-Puesto', 'C0305', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'Puesto'),
  ('C0305-CodTercero', 'C0305', 8, 'CodTercero', 'Cliente', 2000, 1500, 'TEXTO', '222222222222', NULL, 'documentossalida', 'CodTercero'),
  ('C0305-Tercero2', 'C0305', 9, 'Tercero2', 'Tercero2', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Tercero2'),
  ('C0305-Vendedor', 'C0305', 10, 'Vendedor', 'Vendedor', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Vendedor'),
  ('C0305-FormaPago', 'C0305', 11, 'FormaPago', 'Forma de pago', 600, 1800, 'NUMERO', '1', NULL, 'documentossalida', 'FormaPago'),
  ('C0305D-IdSalida', 'C0305D', 0, 'IdSalida', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'IdSalida'),
  ('C0305D-DocRelacionado', 'C0305D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'DocRelacionado'),
  ('C0305D-Orden', 'C0305D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Orden'),
  ('C0305D-CodProducto', 'C0305D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'CodProducto'),
  ('C0305D-Cant', 'C0305D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemssalidas', 'Cant'),
  ('C0305D-Entregado', 'C0305D', 5, 'Entregado', 'Entregado', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Entregado'),
  ('C0305D-ValorUnit', 'C0305D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'ValorUnit'),
  ('C0110-IdDocSal', 'C0110', 0, 'IdDocSal', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0110-TipoDocumento', 'C0110', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'TS', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0110-NumeroDoc', 'C0110', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0110-NumeroRef', 'C0110', 3, 'NumeroRef', 'NumeroRef', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'NumeroRef'),
  ('C0110-Fecha', 'C0110', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0110-Mes', 'C0110', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Mes'),
  ('C0110-IdPeriodo', 'C0110', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'IdPeriodo'),
  ('C0110-Puesto', 'C0110', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'Puesto'),
  ('C0110-CodTercero', 'C0110', 8, 'CodTercero', 'CodTercero', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'CodTercero'),
  ('C0110-Tercero2', 'C0110', 9, 'Tercero2', 'Tercero2', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Tercero2'),
  ('C0110-Vendedor', 'C0110', 10, 'Vendedor', 'Vendedor', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Vendedor'),
  ('C0110-FormaPago', 'C0110', 11, 'FormaPago', 'FormaPago', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'FormaPago'),
  ('C0110-Destino', 'C0110', 12, 'Destino', 'Destino', 3000, 1500, 'TEXTO', NULL, NULL, 'documentossalida', 'Destino'),
  ('C0110D-IdSalida', 'C0110D', 0, 'IdSalida', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'IdSalida'),
  ('C0110D-DocRelacionado', 'C0110D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'DocRelacionado'),
  ('C0110D-Orden', 'C0110D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Orden'),
  ('C0110D-CodProducto', 'C0110D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'CodProducto'),
  ('C0110D-Cant', 'C0110D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemssalidas', 'Cant'),
  ('C0110D-Entregado', 'C0110D', 5, 'Entregado', 'Entregado', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Entregado'),
  ('C0110D-ValorUnit', 'C0110D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'ValorUnit'),
  ('C0111-IdDocEnt', 'C0111', 0, 'IdDocEnt', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdDocEnt'),
  ('C0111-TipoDocumento', 'C0111', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'EM', NULL, 'documentosentrada', 'TipoDocumento'),
  ('C0111-NumeroDoc', 'C0111', 2, 'NumeroDoc', 'Número', 1500, 1800, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentosentrada', 'NumeroDoc'),
  ('C0111-NumeroRef', 'C0111', 3, 'NumeroRef', 'Doc. proveedor', 1500, 1800, 'TEXTO', NULL, NULL, 'documentosentrada', 'NumeroRef'),
  ('C0111-Fecha', 'C0111', 4, 'Fecha', 'Fecha', 1300, 1800, 'FECHA', '@FECHAPROG', NULL, 'documentosentrada', 'Fecha'),
  ('C0111-Mes', 'C0111', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'Mes'),
  ('C0111-IdPeriodo', 'C0111', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdPeriodo'),
  ('C0111-Puesto', 'C0111', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentosentrada', 'Puesto'),
  ('C0111-CodTercero', 'C0111', 8, 'CodTercero', 'Proveedor', 2000, 1800, 'TEXTO', '900000003', NULL, 'documentosentrada', 'CodTercero'),
  ('C0111D-IdEntrada', 'C0111D', 0, 'IdEntrada', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'IdEntrada'),
  ('C0111D-DocRelacionado', 'C0111D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'DocRelacionado'),
  ('C0111D-Orden', 'C0111D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'Orden'),
  ('C0111D-CodProducto', 'C0111D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'CodProducto'),
  ('C0111D-Cant', 'C0111D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemsentradas', 'Cant'),
  ('C0111D-Recibido', 'C0111D', 5, 'Recibido', 'Recibido', 0, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'Recibido'),
  ('C0111D-ValorUnit', 'C0111D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'ValorUnit');

INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES
  ('C0303', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'),
  ('C0303', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0303', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0303', 4, 'documentossalida', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0303', 5, 'documentossalida', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0303', 7, 'documentossalida', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0303', 8, 'documentossalida', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0303', 11, 'documentossalida', 'FormaPago', 'FormaPago', 'INDEX', 'NUMERO'),
  ('C0303D', 0, 'itemssalidas', 'IdSalida', 'IdSalida', 'NUEVOIT', 'TEXTO'),
  ('C0303D', 1, 'itemssalidas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0303D', 3, 'itemssalidas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0303D', 4, 'itemssalidas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0303D', 6, 'itemssalidas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO'),
  ('C0304', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'),
  ('C0304', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0304', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0304', 4, 'documentossalida', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0304', 5, 'documentossalida', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0304', 7, 'documentossalida', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0304', 8, 'documentossalida', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0304', 11, 'documentossalida', 'FormaPago', 'FormaPago', 'INDEX', 'NUMERO'),
  ('C0304D', 0, 'itemssalidas', 'IdSalida', 'IdSalida', 'NUEVOIT', 'TEXTO'),
  ('C0304D', 1, 'itemssalidas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0304D', 3, 'itemssalidas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0304D', 4, 'itemssalidas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0304D', 6, 'itemssalidas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO'),
  ('C0305', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'),
  ('C0305', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0305', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0305', 4, 'documentossalida', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0305', 5, 'documentossalida', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0305', 7, 'documentossalida', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0305', 8, 'documentossalida', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0305', 11, 'documentossalida', 'FormaPago', 'FormaPago', 'INDEX', 'NUMERO'),
  ('C0305D', 0, 'itemssalidas', 'IdSalida', 'IdSalida', 'NUEVOIT', 'TEXTO'),
  ('C0305D', 1, 'itemssalidas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0305D', 3, 'itemssalidas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0305D', 4, 'itemssalidas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0305D', 6, 'itemssalidas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO'),
  ('C0110', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'),
  ('C0110', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0110', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0110', 4, 'documentossalida', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0110', 5, 'documentossalida', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0110', 7, 'documentossalida', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0110', 12, 'documentossalida', 'Destino', 'Destino', 'INDEX', 'TEXTO'),
  ('C0110D', 0, 'itemssalidas', 'IdSalida', 'IdSalida', 'NUEVOIT', 'TEXTO'),
  ('C0110D', 1, 'itemssalidas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0110D', 3, 'itemssalidas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0110D', 4, 'itemssalidas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0110D', 6, 'itemssalidas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO'),
  ('C0111', 0, 'documentosentrada', 'IdDocEnt', 'IdDocEnt', 'LLAVE', 'TEXTO'),
  ('C0111', 1, 'documentosentrada', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0111', 2, 'documentosentrada', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0111', 3, 'documentosentrada', 'NumeroRef', 'NumeroRef', 'INDEX', 'TEXTO'),
  ('C0111', 4, 'documentosentrada', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0111', 5, 'documentosentrada', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0111', 7, 'documentosentrada', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0111', 8, 'documentosentrada', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0111D', 0, 'itemsentradas', 'IdEntrada', 'IdEntrada', 'NUEVOIT', 'TEXTO'),
  ('C0111D', 1, 'itemsentradas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0111D', 3, 'itemsentradas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0111D', 4, 'itemsentradas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0111D', 6, 'itemsentradas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO');

INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0303', 'Cotizaciones', '03Cotizacion', 2, '0,1,2,3,4', 'Cotizaciones a clientes'),
  ('C0304', 'Tiquetes de venta', '03TiqueteVenta', 2, '0,1,2,3,4', 'Ventas de mostrador'),
  ('C0305', 'Ordenes de salida', '01OrdenSalida', 2, '0,1,2,3,4', 'Ordenes de salida de mercancia'),
  ('C0110', 'Traslados de salida', NULL, 2, '0,1,2,3,4', 'Mercancia enviada a otra bodega'),
  ('C0111', 'Entradas de mercancia', NULL, 2, '0,1,2,3,4', 'Mercancia recibida sin factura'),
  ('C0310', 'Precios de venta por compra', NULL, 2, '0,1,2,3,4', 'Precios de venta de los productos de una compra');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('03.1.03', 'C0303', 'Cotizaciones', NULL, 'FRM', 0),
  ('03.1.04', 'C0304', 'Tiquetes de venta', NULL, 'FRM', 0),
  ('03.1.05', 'C0305', 'Ordenes de salida', NULL, 'FRM', 0),
  ('01.1.04', 'C0110', 'Traslados de salida', NULL, 'FRM', 0),
  ('01.1.05', 'C0111', 'Entradas de mercancia', NULL, 'FRM', 0),
  ('03.1.10', 'C0310', 'Precios de venta por compra', NULL, 'FRM', 0);

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, f.CodForm, -1, -1, -1, -1, -1, -1, -1
FROM usuarios u JOIN (SELECT 'C0303' CodForm UNION ALL SELECT 'C0304' UNION ALL SELECT 'C0305' UNION ALL SELECT 'C0110'
  UNION ALL SELECT 'C0111') f
WHERE u.IdUsuario IN ('root', 'Admin');

-- The sale prices of a purchase's products are edited, never added or removed there.
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'C0310', -1, 0, -1, 0, 0, 0, 0
FROM usuarios u
WHERE u.IdUsuario IN ('root', 'Admin');

-- Returns to suppliers (C0204): goods of a purchase sent back, an exit that gives the supplier's
-- account (credit) or the cash (cash) back the purchase value of the lines.
CREATE OR REPLACE VIEW `02_devolucionesproveedor` AS SELECT * FROM documentossalida WHERE TipoDocumento = 'DP';
INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec) VALUES
  ('C0204', '02_devolucionesproveedor', 2, 'VIEW', 'FRMDOCUMENTOES',
   'Devoluciones a proveedores', 'documentossalida', 'IdDocSal', 3, 255, -1, 'itemssalidas', 'IdDocSal', 'DocRelacionado'),
  ('C0204D', 'itemssalidas', 2, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL);
INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Tipo, ValorPredeterminado,
  FormaGenerar, Tabla, Campo) VALUES
  ('C0204-IdDocSal', 'C0204', 0, 'IdDocSal', 'Documento', 1500, 1800, 'TEXTO', NULL, NULL, 'documentossalida', 'IdDocSal'),
  ('C0204-TipoDocumento', 'C0204', 1, 'TipoDocumento', 'Tipo', 600, 1800, 'TEXTO', 'DP', NULL, 'documentossalida', 'TipoDocumento'),
  ('C0204-NumeroDoc', 'C0204', 2, 'NumeroDoc', 'Número', 1500, 1800, 'TEXTO', NULL, 'NUEVOCONSEC', 'documentossalida', 'NumeroDoc'),
  ('C0204-NumeroRef', 'C0204', 3, 'NumeroRef', 'Doc. proveedor', 1500, 1800, 'TEXTO', NULL, NULL, 'documentossalida', 'NumeroRef'),
  ('C0204-Fecha', 'C0204', 4, 'Fecha', 'Fecha', 1300, 1800, 'FECHA', '@FECHAPROG', NULL, 'documentossalida', 'Fecha'),
  ('C0204-Mes', 'C0204', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Mes'),
  ('C0204-IdPeriodo', 'C0204', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'IdPeriodo'),
  ('C0204-Puesto', 'C0204', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentossalida', 'Puesto'),
  ('C0204-CodTercero', 'C0204', 8, 'CodTercero', 'Proveedor', 2000, 1800, 'TEXTO', '900000003', NULL, 'documentossalida', 'CodTercero'),
  ('C0204-Tercero2', 'C0204', 9, 'Tercero2', 'Tercero2', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Tercero2'),
  ('C0204-Vendedor', 'C0204', 10, 'Vendedor', 'Vendedor', 0, 0, 'TEXTO', NULL, NULL, 'documentossalida', 'Vendedor'),
  ('C0204-FormaPago', 'C0204', 11, 'FormaPago', 'Forma de pago', 600, 1800, 'NUMERO', '2', NULL, 'documentossalida', 'FormaPago'),
  ('C0204D-IdSalida', 'C0204D', 0, 'IdSalida', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'IdSalida'),
  ('C0204D-DocRelacionado', 'C0204D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'DocRelacionado'),
  ('C0204D-Orden', 'C0204D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Orden'),
  ('C0204D-CodProducto', 'C0204D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemssalidas', 'CodProducto'),
  ('C0204D-Cant', 'C0204D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemssalidas', 'Cant'),
  ('C0204D-Entregado', 'C0204D', 5, 'Entregado', 'Entregado', 0, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'Entregado'),
  ('C0204D-ValorUnit', 'C0204D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemssalidas', 'ValorUnit');
INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES
  ('C0204', 0, 'documentossalida', 'IdDocSal', 'IdDocSal', 'LLAVE', 'TEXTO'),
  ('C0204', 1, 'documentossalida', 'TipoDocumento', 'TipoDocumento', 'INDEX', 'TEXTO'),
  ('C0204', 2, 'documentossalida', 'NumeroDoc', 'NumeroDoc', 'INDEX', 'TEXTO'),
  ('C0204', 3, 'documentossalida', 'NumeroRef', 'NumeroRef', 'INDEX', 'TEXTO'),
  ('C0204', 4, 'documentossalida', 'Fecha', 'Fecha', 'INDEX', 'FECHA'),
  ('C0204', 5, 'documentossalida', 'Mes', 'Mes', 'MES', 'TEXTO'),
  ('C0204', 7, 'documentossalida', 'Puesto', 'Puesto', 'PTO', 'NUMERO'),
  ('C0204', 8, 'documentossalida', 'CodTercero', 'CodTercero', 'INDEX', 'TEXTO'),
  ('C0204', 11, 'documentossalida', 'FormaPago', 'FormaPago', 'INDEX', 'NUMERO'),
  ('C0204D', 0, 'itemssalidas', 'IdSalida', 'IdSalida', 'NUEVOIT', 'TEXTO'),
  ('C0204D', 1, 'itemssalidas', 'DocRelacionado', 'DocRelacionado', 'RELACION', 'TEXTO'),
  ('C0204D', 3, 'itemssalidas', 'CodProducto', 'CodProducto', 'INDEX', 'TEXTO'),
  ('C0204D', 4, 'itemssalidas', 'Cant', 'Cant', 'INDEX', 'NUMERO'),
  ('C0204D', 6, 'itemssalidas', 'ValorUnit', 'ValorUnit', 'INDEX', 'NUMERO');
INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0204', 'Devoluciones a proveedores', NULL, 2, '0,1,2,3,4', 'Mercancia de una compra devuelta al proveedor');
INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('02.1.06', 'C0204', 'Devoluciones a proveedores', NULL, 'FRM', 0);
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'C0204', -1, -1, -1, -1, -1, -1, -1
FROM usuarios u
WHERE u.IdUsuario IN ('root', 'Admin');

-- Sales lines (and the return's) take a direct discount, stored as a fraction of the line (0.1 is
-- 10 %); its column shows and takes it in per cent ("10" typed is 10 %), as the counter does.
-- The fields follow the table's columns: the VAT rate before it, kept by the save, not typed.
INSERT INTO campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Tipo, ValorPredeterminado,
  Formato, FormaGenerar, Tabla, Campo)
SELECT CONCAT(f.IdForm, '-', x.NomCampo), f.IdForm, x.IndexC, x.NomCampo, x.Titulo, x.Ancho, 0, 'NUMERO', '0', x.Formato,
       NULL, 'itemssalidas', x.NomCampo
  FROM formularios f
       JOIN (SELECT 7 IndexC, 'Iva' NomCampo, 'IVA' Titulo, 0 Ancho, NULL Formato
             UNION ALL SELECT 8, 'DtoDir', 'Descuento %', 1200, '0.00%') x
 WHERE f.IdForm IN ('C0302D', 'C0303D', 'C0304D', 'C0305D', 'C0204D');
INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo)
SELECT f.IdForm, 8, 'itemssalidas', 'DtoDir', 'DtoDir', 'INDEX', 'NUMERO'
  FROM formularios f WHERE f.IdForm IN ('C0302D', 'C0303D', 'C0304D', 'C0305D', 'C0204D');

-- Quantities and amounts of the lines show with their separators and two decimals ("1.234,50"),
-- as the totals below them do.
UPDATE campos SET Formato = '#,##0.00'
WHERE Tipo = 'NUMERO' AND NomCampo IN ('Cant', 'ValorUnit') AND Formato IS NULL
  AND Tabla IN ('itemssalidas', 'itemsentradas');

-- The payment form of a sale shows its name: "MULTIPLE" splits the payment over several forms.
UPDATE campos SET FormaGenerar = 'ESCOGER', B_TipoOrigen = 'SQL',
  B_SQL = 'SELECT IDFormaPago, FormaPago FROM formaspago ORDER BY IDFormaPago', B_IdCampoDep = 0, B_IdCampoDev = 1,
  B_AnchoColumnas = '600; 3000', B_ForzarLista = -1
WHERE NomCampo = 'FormaPago' AND Tabla = 'documentossalida';

-- An exit transfer is sent to a warehouse that takes transfers: its third party's code.
UPDATE campos SET FormaGenerar = 'ESCOGER', B_TipoOrigen = 'SQL',
  B_SQL = 'SELECT IdTercero, Nombre FROM v_puestos_te ORDER BY IdPuesto', B_IdCampoDep = 0, B_IdCampoDev = 1,
  B_AnchoColumnas = '2000; 3000', B_ForzarLista = 0
WHERE IdForm = 'C0110' AND NomCampo = 'Destino';

-- Quotations turned into sales ("P0305"): the quotation form, with the quotation-number box
-- that finds a quotation by its number and makes an order, invoice or ticket of it.
CREATE TEMPORARY TABLE t_formas AS SELECT * FROM formularios WHERE IdForm IN ('C0303', 'C0303D');
UPDATE t_formas SET IdForm = REPLACE(IdForm, 'C0303', 'P0305');
UPDATE t_formas SET Titulo = 'Generar ventas de cotizaciones' WHERE IdForm = 'P0305';
INSERT INTO formularios SELECT * FROM t_formas;
DROP TEMPORARY TABLE t_formas;

CREATE TEMPORARY TABLE t_campos AS SELECT * FROM campos WHERE IdForm IN ('C0303', 'C0303D');
UPDATE t_campos SET IdForm = REPLACE(IdForm, 'C0303', 'P0305'), LlaveComb = REPLACE(LlaveComb, 'C0303', 'P0305');
INSERT INTO campos SELECT * FROM t_campos;
DROP TEMPORARY TABLE t_campos;

INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo)
SELECT REPLACE(IdForm, 'C0303', 'P0305'), IndexC, Tabla, Campo, NomCampo, Origen, Tipo
FROM dat_guardar WHERE IdForm IN ('C0303', 'C0303D') ORDER BY Id;

INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('P0305', 'Generar ventas de cotizaciones', '03Cotizacion', 2, '0,1,2,3,4',
   'Ordenes, facturas y tiquetes a partir de una cotizacion aprobada');
INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('03.1.11', 'P0305', 'Generar ventas de cotizaciones', NULL, 'FRM', 0);
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'P0305', -1, -1, -1, -1, -1, -1, -1
FROM usuarios u
WHERE u.IdUsuario IN ('root', 'Admin');
-- The cashier sees the quotations, makes sales from them and sells at the counter.
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT 'Caja', f.CodForm, -1, f.Cambiar, f.Cambiar, 0, f.Cambiar, f.Cambiar, f.Cambiar
FROM (SELECT 'P0305' CodForm, -1 Cambiar UNION ALL SELECT 'C0302', -1 UNION ALL SELECT 'C0304', -1
      UNION ALL SELECT 'C0303', 0) f;

-- Copying tables from a second database: "Sincronizar..." of the exit orders' panel is the
-- administrators' (level 5); "Sincronizar" beside the quotation-number box is the cashier's
-- (level 2). Without its row a code is root's alone.
INSERT INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento) VALUES
  ('12_300', 5, 'Sincronizar tablas desde la base de datos de origen', '', 'Denegar', -1),
  ('ST_101', 2, 'Sincronizar tablas desde la base de datos de cotizaciones', '', 'Denegar', -1);

-- The counter sale screen (C0320): quotations at the counter, line by line, with photos and the
-- scanner. The user picks the document type among the ones his privilege lists.
INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec, Filtro) VALUES
  ('C0320', 'documentossalida', 3, 'TABLA', 'frmDocEnt', 'Venta de mostrador', 'documentossalida', 'IdDocSal', 3, 255, -1,
   'itemssalidas', 'IdDocSal', 'DocRelacionado', 'TIPODOCUMENTO'),
  ('C0320D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL, NULL);
-- The online sale screen (C0321): the same counter work on quotations that stay open from one
-- day to the next until the salesperson starts or reopens another.
INSERT INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec, Filtro) VALUES
  ('C0321', 'documentossalida', 3, 'TABLA', 'frmVentaEL', 'Venta en linea', 'documentossalida', 'IdDocSal', 3, 255, -1,
   'itemssalidas', 'IdDocSal', 'DocRelacionado', 'TIPODOCUMENTO'),
  ('C0321D', 'itemssalidas', 3, 'TABLA', NULL, 'Items', 'itemssalidas', 'IdSalida', 0, 255, 0, NULL, NULL, NULL, NULL);
INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0320', 'Venta de mostrador', NULL, 2, '0,1,2,3,4', 'Cotizaciones en el mostrador con fotos y lector'),
  ('C0321', 'Venta en linea', NULL, 2, '0,1,2,3,4', 'Cotizaciones abiertas de un dia a otro, con fotos y lector');
INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('03.1.12', 'C0320', 'Venta de mostrador', NULL, 'FRM', 0),
  ('03.1.13', 'C0321', 'Venta en linea', NULL, 'FRM', 0);
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar, Filtro)
SELECT u.IdUsuario, f.CodForm, -1, -1, -1, -1, -1, -1, -1, '''CT'''
FROM usuarios u JOIN (SELECT 'C0320' CodForm UNION ALL SELECT 'C0321') f
WHERE u.IdUsuario IN ('root', 'Admin');
-- The cashier sells at the counter too: quotations only, approved there with Ctrl+F5.
INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar, Filtro)
VALUES ('Caja', 'C0320', -1, -1, -1, 0, -1, -1, -1, '''CT''');
INSERT INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento) VALUES
  ('12_102', 2, 'Aprobar Cotizaciones', '', 'Solicitar', -1);
