[CONFIG]
IdScript = 06AprobarDoc
ModoExecute = Transaccion
Parametros = IDDOC, Sucursal Numero, MesACT, ACCION, SW LOGICO | {
PasoApaso = 0
Actualizado = 17/Dic/2010
Comentario = PreAprobar, Aprobar, Revertir Aprobado o Revertir PreAprobado en todos los documentos del dia
[FINSECCION]
[SCRIPT]
# Comprobantes del documento y el documento
UPDATE transacciones SET PreAprobado = {SW}, Aprobado = IF({ACCION} = 'AP', {SW}, Aprobado)
WHERE Documento = {IDDOC};
UPDATE documentosentrada SET PreAprobado = {SW}, Aprobado = IF({ACCION} = 'AP', {SW}, Aprobado)
WHERE IdDocEnt = {IDDOC};
UPDATE documentossalida SET PreAprobado = {SW}, Aprobado = IF({ACCION} = 'AP', {SW}, Aprobado)
WHERE IdDocSal = {IDDOC};
# Los comprobantes del documento que no cuadran pierden sus marcas
UPDATE transacciones SET PreAprobado = 0, Aprobado = 0
WHERE Documento = {IDDOC} AND IFNULL(Ok, 0) = 0;
#
# El mes y el puesto del documento
SET @PtoDoc = COALESCE((SELECT Puesto FROM documentosentrada WHERE IdDocEnt = {IDDOC}),
                       (SELECT Puesto FROM documentossalida WHERE IdDocSal = {IDDOC}));
SET @MesDoc = COALESCE((SELECT Mes FROM documentosentrada WHERE IdDocEnt = {IDDOC}),
                       (SELECT Mes FROM documentossalida WHERE IdDocSal = {IDDOC}), {MesACT});
# La sucursal y el mes de sus comprobantes
SET @SucCmp = COALESCE((SELECT MIN(Sucursal) FROM transacciones WHERE Documento = {IDDOC}),
                       (SELECT Sucursal FROM puestos WHERE IdPuesto = @PtoDoc), {Sucursal});
SET @MesCmp = COALESCE((SELECT MIN(Mes) FROM transacciones WHERE Documento = {IDDOC}), @MesDoc);
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movcta;
CREATE TEMPORARY TABLE telvar_temporal.tmp_movcta (KEY (Sucursal, Mes, Cuenta))
SELECT t.Sucursal, t.Mes, d.Cuenta,
  SUM(d.Debito) AS DebitoPAP, SUM(d.Credito) AS CreditoPAP,
  SUM(d.Debito * d.Cambio) AS DebitosPAP, SUM(d.Credito * d.Cambio) AS CreditosPAP,
  SUM(IF(t.ANULADO <> 0, 0, d.Debito)) AS DebitoVivo, SUM(IF(t.ANULADO <> 0, 0, d.Credito)) AS CreditoVivo,
  SUM(IF(t.ANULADO <> 0, 0, d.Debito * d.Cambio)) AS DebitosVivo, SUM(IF(t.ANULADO <> 0, 0, d.Credito * d.Cambio)) AS CreditosVivo,
  SUM(IF(t.ANULADO <> 0, 0, 1)) AS Vivos
FROM transacciones t
JOIN diario d ON d.CodTransaccion = t.IdTransaccion
WHERE t.PreAprobado <> 0 AND t.Sucursal = @SucCmp AND t.Mes = @MesCmp
GROUP BY t.Sucursal, t.Mes, d.Cuenta;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movinv;
CREATE TEMPORARY TABLE telvar_temporal.tmp_movinv (KEY (Puesto, Mes, CodProducto))
SELECT m.Puesto, m.Mes, m.CodProducto,
  SUM(m.EntPAP) AS EntPAP, SUM(m.SalPAP) AS SalPAP, SUM(m.EntraPAP) AS EntraPAP, SUM(m.SalidPAP) AS SalidPAP,
  SUM(m.Vivo) AS Vivos
FROM (
  SELECT d.Puesto, d.Mes, i.CodProducto,
    IF(c.ManejaKardex, IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.Recibido, 0), IFNULL(i.Cant, 0)), 0) AS EntPAP,
    0 AS SalPAP,
    IF(c.IncluirVI, IFNULL(i.Cant, 0), 0) AS EntraPAP,
    0 AS SalidPAP,
    IF(d.ANULADO <> 0, 0, 1) AS Vivo
  FROM documentosentrada d FORCE INDEX (PuestoMes)
  JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt
  JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento
  WHERE d.PreAprobado <> 0 AND (c.ManejaKardex <> 0 OR c.IncluirVI <> 0) AND d.Puesto = @PtoDoc AND d.Mes = @MesDoc
  UNION ALL
  SELECT d.Puesto, d.Mes, i.CodProducto,
    0 AS EntPAP,
    IF(c.ManejaKardex, IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.Entregado, 0), IFNULL(i.Cant, 0)), 0) AS SalPAP,
    0 AS EntraPAP,
    IF(c.IncluirVI, IFNULL(i.Cant, 0), 0) AS SalidPAP,
    IF(d.ANULADO <> 0, 0, 1) AS Vivo
  FROM documentossalida d FORCE INDEX (PuestoMes)
  JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal
  JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento
  WHERE d.PreAprobado <> 0 AND (c.ManejaKardex <> 0 OR c.IncluirVI <> 0) AND d.Puesto = @PtoDoc AND d.Mes = @MesDoc
) m
GROUP BY m.Puesto, m.Mes, m.CodProducto;
# Saldos sin movimiento preaprobado: en cero
UPDATE saldos s
LEFT JOIN telvar_temporal.tmp_movcta m ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
SET s.DebitoPAP = 0, s.CreditoPAP = 0, s.DebitosPAP = 0, s.CreditosPAP = 0
WHERE s.Sucursal = @SucCmp AND s.Mes = @MesCmp AND m.Cuenta IS NULL;
# Existencias sin movimiento preaprobado: figuras en cero (el conteo fisico se conserva)
UPDATE existencias e
LEFT JOIN telvar_temporal.tmp_movinv m ON m.Puesto = e.Puesto AND m.Mes = e.Mes AND m.CodProducto = e.CodProducto
SET e.EntPAP = 0, e.SalPAP = 0, e.EntraPAP = 0, e.SalidPAP = 0
WHERE e.Puesto = @PtoDoc AND e.Mes = @MesDoc AND m.CodProducto IS NULL;
# Saldos nuevos
INSERT INTO saldos (Sucursal, Mes, Cuenta, DebitoPAP, CreditoPAP, DebitosPAP, CreditosPAP)
SELECT m.Sucursal, m.Mes, m.Cuenta, m.DebitoPAP, m.CreditoPAP, m.DebitosPAP, m.CreditosPAP
FROM telvar_temporal.tmp_movcta m
LEFT JOIN saldos s ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
WHERE s.Cuenta IS NULL;
# Existencias nuevas
INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, Llave)
SELECT m.Puesto, m.Mes, m.CodProducto, m.EntPAP, m.SalPAP, m.EntraPAP, m.SalidPAP,
  TRIM(CONCAT(m.Puesto, '-', m.Mes, '-', m.CodProducto))
FROM telvar_temporal.tmp_movinv m
LEFT JOIN existencias e ON m.Puesto = e.Puesto AND m.Mes = e.Mes AND m.CodProducto = e.CodProducto
WHERE e.CodProducto IS NULL;
# Saldos con movimiento preaprobado
UPDATE saldos s
JOIN telvar_temporal.tmp_movcta m ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
SET s.DebitoPAP = m.DebitoPAP, s.CreditoPAP = m.CreditoPAP, s.DebitosPAP = m.DebitosPAP, s.CreditosPAP = m.CreditosPAP;
# Existencias con movimiento preaprobado
UPDATE existencias e
JOIN telvar_temporal.tmp_movinv m ON m.Puesto = e.Puesto AND m.Mes = e.Mes AND m.CodProducto = e.CodProducto
SET e.EntPAP = m.EntPAP, e.SalPAP = m.SalPAP, e.EntraPAP = m.EntraPAP, e.SalidPAP = m.SalidPAP;
# Saldos en cero
DELETE s FROM saldos s
WHERE s.Sucursal = @SucCmp AND s.Mes = @MesCmp AND IFNULL(s.DebitoPAP, 0) = 0 AND IFNULL(s.CreditoPAP, 0) = 0 AND IFNULL(s.DebitosPAP, 0) = 0 AND IFNULL(s.CreditosPAP, 0) = 0;
# Existencias vacias y sin conteo fisico
DELETE e FROM existencias e
WHERE e.Puesto = @PtoDoc AND e.Mes = @MesDoc AND IFNULL(e.EntPAP, 0) = 0 AND IFNULL(e.SalPAP, 0) = 0 AND IFNULL(e.EntraPAP, 0) = 0 AND IFNULL(e.SalidPAP, 0) = 0 AND IFNULL(e.ConteoFisico, 0) = 0;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movinv;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movcta;
[FINSECCION]
[HISTORIAL]
Recalcula solo el mes y el puesto del documento y los saldos del mes de sus comprobantes
[FINSECCION]
