[CONFIG]
IdScript = 06RevertirPreAprobacion
ModoExecute = Transaccion
Parametros = Sucursal Numero, Mes TEXTO, IDTRAN TEXTO | {
PasoApaso = 0
Actualizado = 14/Dic/2026
Comentario = Revierte la PreAprobacion de un comprobante y recalcula los saldos preaprobados de su sucursal y mes
[FINSECCION]
[SCRIPT]
# El comprobante deja de estar preaprobado (un comprobante aprobado no se toca)
UPDATE transacciones SET PreAprobado = 0
WHERE IdTransaccion = {IDTRAN} AND IFNULL(Aprobado, 0) = 0;
#
# Saldos de la sucursal en el mes, sin el comprobante
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movcta;
CREATE TEMPORARY TABLE telvar_temporal.tmp_movcta
SELECT t.Sucursal, t.Mes, d.Cuenta,
  SUM(d.Debito) AS DebitoPAP, SUM(d.Credito) AS CreditoPAP,
  SUM(d.Debito * d.Cambio) AS DebitosPAP, SUM(d.Credito * d.Cambio) AS CreditosPAP
FROM transacciones t
JOIN diario d ON d.CodTransaccion = t.IdTransaccion
WHERE t.PreAprobado <> 0 AND IFNULL(t.ANULADO, 0) = 0 AND t.Sucursal = {Sucursal} AND t.Mes = {Mes}
GROUP BY t.Sucursal, t.Mes, d.Cuenta;
UPDATE saldos s
LEFT JOIN telvar_temporal.tmp_movcta m ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
SET s.DebitoPAP = IFNULL(m.DebitoPAP, 0), s.CreditoPAP = IFNULL(m.CreditoPAP, 0),
    s.DebitosPAP = IFNULL(m.DebitosPAP, 0), s.CreditosPAP = IFNULL(m.CreditosPAP, 0)
WHERE s.Sucursal = {Sucursal} AND s.Mes = {Mes};
INSERT INTO saldos (Sucursal, Mes, Cuenta, DebitoPAP, CreditoPAP, DebitosPAP, CreditosPAP)
SELECT m.Sucursal, m.Mes, m.Cuenta, m.DebitoPAP, m.CreditoPAP, m.DebitosPAP, m.CreditosPAP
FROM telvar_temporal.tmp_movcta m
LEFT JOIN saldos s ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
WHERE s.Cuenta IS NULL;
DELETE s FROM saldos s
WHERE s.Sucursal = {Sucursal} AND s.Mes = {Mes} AND IFNULL(s.DebitoPAP, 0) = 0 AND IFNULL(s.CreditoPAP, 0) = 0 AND IFNULL(s.DebitosPAP, 0) = 0 AND IFNULL(s.CreditosPAP, 0) = 0;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movcta;
[FINSECCION]
