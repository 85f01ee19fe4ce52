-- Document and voucher types with their flags, the numbering counter of each type in the
-- branch, named counters, the invoicing resolutions of the cash register, VAT rates,
-- payment forms, customer price lists and product origins.

-- An invoice is delivered when it is sold, so its lines leave stock by their quantity; tickets
-- and exit orders are delivered later from the delivery window and leave stock by what it
-- delivers.
INSERT INTO comprobantes (IdComprobante, Descripcion, Modulo, SubModulo, CategoriaDoc, VistaContab, GrupoContab,
  ManejaKardex, IncluirVI, ManejaResoluciones, ManejaPendientes, DisminuyePendientes, TIMP, TipoIVA,
  AfectaCostos, Interface, FormEspecifico, UsarEn) VALUES
  ('CT', 'COTIZACION', 3, 'COTIZACIONES', '', '', 'COTIZACIONES', 0, 0, 0, 0, 0, -1, 'N/A', 0, 0, -1, 'P'),
  ('OS', 'ORDEN DE SALIDA', 3, 'SALIDAS', 'VENTAS', '06ContabDS', 'SALIDAS', -1, -1, 0, -1, 0, -1, 'N/A', 0, 0, -1, 'P'),
  ('FV', 'FACTURA DE VENTA', 3, 'SALIDAS', 'VENTAS', '06ContabDS', 'SALIDAS', -1, -1, -1, 0, 0, -1, 'Desglosar', 0, -1, -1, 'P'),
  ('TV', 'TIQUETE DE VENTA', 3, 'SALIDAS', 'VENTAS', '06ContabDS', 'SALIDAS', -1, -1, -1, -1, 0, -1, 'Desglosar', 0, -1, -1, 'P'),
  ('RM', 'REMISION', 3, 'SALIDAS', 'VENTAS', '06ContabDS', 'SALIDAS', -1, -1, 0, 0, 0, -1, 'N/A', 0, 0, -1, 'P'),
  ('DC', 'DEVOLUCION DE CLIENTE', 3, 'ENTRADAS', 'DEVCLT', '06ContabDE', 'ENTRADAS', -1, -1, 0, 0, 0, -1, 'Desglosar', 0, -1, 0, 'P'),
  ('P1', 'PEDIDO DE CLIENTE', 3, 'PEDIDOS_CLT', '', '', 'PEDIDOS_CLT', 0, 0, 0, -1, 0, -1, 'N/A', 0, 0, -1, 'I'),
  ('FC', 'FACTURA DE COMPRA', 2, 'ENTRADAS', '', '06ContabDE', 'ENTRADAS', -1, -1, 0, -1, 0, -1, 'Adicionar', -1, -1, -1, 'P'),
  ('CO', 'COMPRA EN CONSIGNACION', 2, 'ENTRADAS', '', '06ContabDE', 'ENTRADAS', -1, -1, 0, 0, 0, -1, 'N/A', -1, -1, -1, 'P'),
  ('IM', 'COMPRA DE IMPORTACION', 2, 'ENTRADAS', '', '06ContabDE', 'ENTRADAS', -1, -1, 0, 0, 0, 0, 'N/A', -1, 0, 0, 'P'),
  ('DP', 'DEVOLUCION A PROVEEDOR', 2, 'SALIDAS', 'DEVPROV', '06ContabDS', 'SALIDAS', -1, -1, 0, 0, 0, -1, 'Adicionar', 0, -1, 0, 'P'),
  ('PI', 'PEDIDO DE IMPORTACION', 2, 'PEDIDOS_PROV', '', '', 'PEDIDOS_PROV', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'I'),
  ('P2', 'PEDIDO A PROVEEDOR', 2, 'PEDIDOS_PROV', '', '', 'PEDIDOS_PROV', 0, 0, 0, -1, 0, 0, 'N/A', 0, 0, -1, 'I'),
  ('TS', 'TRASLADO DE SALIDA', 1, 'SALIDAS', '', '06ContabDS', 'SALIDAS', -1, -1, 0, 0, 0, 0, 'N/A', 0, -1, -1, 'P'),
  ('TE', 'TRASLADO DE ENTRADA', 1, 'ENTRADAS', '', '06ContabDE', 'ENTRADAS', -1, -1, 0, 0, 0, 0, 'N/A', 0, -1, -1, 'P'),
  ('EM', 'ENTRADA DE MERCANCIA', 1, 'ENTRADAS', '', '06ContabDE', 'ENTRADAS', -1, 0, 0, 0, -1, 0, 'N/A', 0, 0, -1, 'P'),
  ('SM', 'SALIDA DE MERCANCIA', 1, 'SALIDAS', '', '06ContabDS', 'SALIDAS', -1, 0, 0, 0, -1, 0, 'N/A', 0, 0, -1, 'P'),
  ('CF', 'CONTEO FISICO', 1, 'CONTEOFISICO', '', '', 'CONTEOFISICO', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, 0, 'P'),
  ('II', 'INVENTARIO INICIAL', 1, 'INV_INI', '', '', 'INV_INI', -1, -1, 0, 0, 0, 0, 'N/A', -1, 0, 0, 'I'),
  ('EB', 'ENTRADA DE BULTOS', 7, 'ENTRADAS_BLT', '', '', 'ENTRADAS_BLT', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('SB', 'SALIDA DE BULTOS', 7, 'SALIDAS_BLT', '', '', 'SALIDAS_BLT', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('IN', 'SALDOS INICIALES', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'I'),
  ('RC', 'RECIBO DE CAJA', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('CE', 'COMPROBANTE DE EGRESO', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('NC', 'NOTA CREDITO', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('ND', 'NOTA DEBITO', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('GC', 'COMPROBANTE GENERAL', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('CR', 'CIERRE DE RESULTADOS', 5, 'CONTABILIDAD', '', '', 'CONTABILIDAD', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, 0, 'C');

INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual)
SELECT c.IdComprobante, s.IdSucursal, 0, 0 FROM comprobantes c CROSS JOIN sucursales s;

INSERT INTO consecutivos (Tabla, Consecutivo) VALUES
  ('documentos', 0), ('documentosentrada', 0), ('documentossalida', 0), ('itemsentradas', 0),
  ('itemssalidas', 0), ('diario', 0), ('transacciones', 0);

-- Invoices and sale tickets are numbered by an authorised range of the tax authority.
INSERT INTO resoluciones (Sucursal, TipDoc, NumeroRes, FechaRes, FechaVenc, Prefijo, ConsecutivoIni, ConsecutivoFin, Formato, Consecutivo)
VALUES (1, 'FV', '18760000000001', MAKEDATE(@AnoFiscal, 1), DATE_SUB(MAKEDATE(@AnoFiscal + 2, 1), INTERVAL 1 DAY), 'FV', 1, 100000, '0000000', 0),
       (1, 'TV', '18760000000002', MAKEDATE(@AnoFiscal, 1), DATE_SUB(MAKEDATE(@AnoFiscal + 2, 1), INTERVAL 1 DAY), 'TV', 1, 100000, '0000000', 0);

INSERT INTO cajas_res (CodCaja, CodRes, TipDoc)
SELECT 1, ID, TipDoc FROM resoluciones WHERE TipDoc IN ('FV', 'TV');

INSERT INTO tarifas (IdTar, Descripcion, PorIva) VALUES
  (0, 'EXCLUIDO 0%', 0), (1, 'TARIFA 5%', 5), (2, 'TARIFA GENERAL 19%', 19);

-- "MULTIPLE" splits a sale's payment over the forms allowed in sales; it is never one of them.
INSERT INTO formaspago (IDFormaPago, FormaPago, TipoFormaPago, CuentaPUC, PermitirEn, VariableFP) VALUES
  (1, 'EFECTIVO', 'CONTADO', 'CAJAPUESTO', 'ventas,compras', 'CONTADO'),
  (2, 'CREDITO', 'CREDITO', 'CARTERA', 'ventas,compras', 'CREDITO'),
  (3, 'TARJETA DEBITO O CREDITO', 'CONTADO', '11100501', 'ventas', 'CONTADO'),
  (4, 'TRANSFERENCIA', 'CONTADO', '11100501', 'ventas,compras', 'CONTADO'),
  (5, 'MULTIPLE', 'CONTADO', NULL, 'ventas', 'MULTIPLE');

INSERT INTO tiposcliente (IdTipoCliente, TipoCliente, Descuento, ListaBase, Porcentaje) VALUES
  (1, 'Consumidor', 0, 1, 0), (2, 'Distribuidor', 0, 1, 0);

INSERT INTO origenes (IdOrigen, Descripcion, CambioCV, CambioVI) VALUES
  ('NAL', 'NACIONAL', 1, 1), ('IMP', 'IMPORTADO', 1, 1);

INSERT INTO prioridadesped (IdPrioridad, Descripcion) VALUES (0, 'NORMAL'), (1, 'ALTA');

-- A container moves to the next mandatory state or to an optional one before it; the last two
-- are set by an administrator.
INSERT INTO estados (USO, Estado, Orden, Opcional, Descripcion, Usuarios) VALUES
  ('CONTENEDORES', 'EN TRANSITO', 1, 0, 'Embarcado hacia el puerto de destino', ''),
  ('CONTENEDORES', 'EN PUERTO', 2, -1, 'Descargado en el puerto', ''),
  ('CONTENEDORES', 'NACIONALIZADO', 3, 0, 'Mercancia nacionalizada', ''),
  ('CONTENEDORES', 'FACTURADO', 4, 0, 'Cuentas de cobro generadas', '{root} {Admin}'),
  ('CONTENEDORES', 'CERRADO', 5, 0, 'Contenedor cerrado con su contabilidad', '{root} {Admin}');

-- Posting rules of the sales and purchase documents: the payment side takes the account of
-- the document's payment form ("FORMAPAGO"). Purchases and their returns go to 620505: stock is
-- counted by periods and the closing of results values it (61_starter_results.sql). A return to a
-- supplier who withholds gives back the withholding of what it returns.
INSERT INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES
  ('FV', 1, 'Debito', 'FORMAPAGO', '', 'TOTAL'),
  ('FV', 2, 'Credito', '413595', 'VENTAS', 'SUBTOTAL'),
  ('FV', 3, 'Credito', '240805', 'IVA GENERADO', 'IVA'),
  ('TV', 1, 'Debito', 'FORMAPAGO', '', 'TOTAL'),
  ('TV', 2, 'Credito', '413595', 'VENTAS', 'SUBTOTAL'),
  ('TV', 3, 'Credito', '240805', 'IVA GENERADO', 'IVA'),
  ('DC', 1, 'Debito', '417535', 'DEVOLUCION EN VENTAS', 'SUBTOTAL'),
  ('DC', 2, 'Debito', '240805', 'IVA DEVOLUCION', 'IVA'),
  ('DC', 3, 'Credito', 'FORMAPAGO', '', 'TOTAL'),
  ('FC', 1, 'Debito', '620505', 'COMPRA DE MERCANCIA', 'SUBTOTAL'),
  ('FC', 2, 'Debito', '240810', 'IVA DESCONTABLE', 'IVA'),
  ('FC', 3, 'Credito', 'FORMAPAGO', '', 'TOTAL'),
  ('FC', 4, 'Credito', '236540', 'RETENCION EN LA FUENTE', 'RETEFUENTE'),
  ('DP', 1, 'Debito', 'FORMAPAGO', '', 'TOTAL'),
  ('DP', 2, 'Credito', '620505', 'DEVOLUCION EN COMPRAS', 'SUBTOTAL'),
  ('DP', 3, 'Credito', '240810', 'IVA DEVOLUCION', 'IVA'),
  ('DP', 4, 'Debito', '236540', 'RETENCION EN LA FUENTE', 'RETEFUENTE');

-- A transfer to another branch leaves the sending branch's inventory for goods in transit,
-- which the receiving branch's entry takes back; one inside a branch is not posted.
INSERT INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES
  ('TS', 1, 'Debito', '146505', 'MERCANCIA EN TRASLADO', 'SUBTOTAL'),
  ('TS', 2, 'Credito', '143505', 'TRASLADO DE SALIDA', 'SUBTOTAL'),
  ('TE', 1, 'Debito', '143505', 'TRASLADO DE ENTRADA', 'SUBTOTAL'),
  ('TE', 2, 'Credito', '146505', 'MERCANCIA EN TRASLADO', 'SUBTOTAL');
