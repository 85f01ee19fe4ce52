-- Sample vouchers: the costs caused to the starter's complete container (freight, insurance and
-- customs agency, each owed to the importer), so that its closing window has costs to move to
-- purchases. Numbered as the program numbers vouchers; the counters continue after them.

INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Concepto, Modulo, Mes, Sucursal, Orden, Ok) VALUES
  ('1', 'GC', '1', MAKEDATE(@AnoFiscal, 25), 'Flete maritimo CONT-0001', 5, CONCAT(RIGHT(@AnoFiscal, 2), '01'), 1, 1, -1),
  ('2', 'GC', '2', MAKEDATE(@AnoFiscal, 26), 'Seguro de carga CONT-0001', 5, CONCAT(RIGHT(@AnoFiscal, 2), '01'), 1, 2, -1),
  ('3', 'GC', '3', MAKEDATE(@AnoFiscal, 30), 'Agenciamiento aduanero CONT-0001', 5, CONCAT(RIGHT(@AnoFiscal, 2), '01'), 1, 3, -1);

INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Base, Debito, Credito, Tercero, EsPrincipal, Puesto, Orden, Conte) VALUES
  ('1-1', '1', '146501', 'FLETE MARITIMO', 3200000, 3200000, 0, '800000004', -1, 1, 1, 'CONT-0001'),
  ('1-2', '1', '220505', 'FLETE MARITIMO', 0, 0, 3200000, '800000004', 0, 1, 2, 'CONT-0001'),
  ('2-3', '2', '146501', 'SEGURO DE CARGA', 450000, 450000, 0, '800000004', -1, 1, 3, 'CONT-0001'),
  ('2-4', '2', '220505', 'SEGURO DE CARGA', 0, 0, 450000, '800000004', 0, 1, 4, 'CONT-0001'),
  ('3-5', '3', '146501', 'AGENCIAMIENTO ADUANERO', 780000, 780000, 0, '800000004', -1, 1, 5, 'CONT-0001'),
  ('3-6', '3', '220505', 'AGENCIAMIENTO ADUANERO', 0, 0, 780000, '800000004', 0, 1, 6, 'CONT-0001');

UPDATE consecutivos SET Consecutivo = 3 WHERE Tabla = 'transacciones';
UPDATE consecutivos SET Consecutivo = 6 WHERE Tabla = 'diario';
UPDATE comprobantes_consec SET ValorActual = 3 WHERE Comprobante = 'GC' AND Sucursal = 1;
