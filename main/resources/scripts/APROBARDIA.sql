[CONFIG]
IdScript = 06AprobarDia
ModoExecute = Transaccion
Parametros = Sucursal Numero, FechaProg Fecha, TodoElMes LOGICO, ACCION, SW LOGICO, MesACT TEXTO, PtoACT NUMERO | {
PasoApaso = 0
Actualizado = 17/Dic/2010
Comentario = PreAprobar, Aprobar, Revertir Aprobado o Revertir PreAprobado en todos los documentos del dia
[FINSECCION]
[SCRIPT]
# Documentos del dia (o del mes) del puesto
UPDATE documentosentrada SET PreAprobado = {SW}, Aprobado = IF({ACCION} = 'AP', {SW}, Aprobado)
WHERE TipoDocumento NOT IN ('EB', 'CF') AND Puesto = {PtoACT} AND Mes = {MesACT} AND (Fecha = {FechaProg} OR {TodoElMes});
UPDATE documentossalida SET PreAprobado = {SW}, Aprobado = IF({ACCION} = 'AP', {SW}, Aprobado)
WHERE TipoDocumento NOT IN ('SB', 'CT') AND Puesto = {PtoACT} AND Mes = {MesACT} AND (Fecha = {FechaProg} OR {TodoElMes});
#
# Existencias del puesto en el mes
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movinv;
CREATE TEMPORARY TABLE telvar_temporal.tmp_movinv
SELECT m.Puesto, m.Mes, m.CodProducto,
  SUM(m.EntPAP) AS EntPAP, SUM(m.SalPAP) AS SalPAP, SUM(m.EntraPAP) AS EntraPAP, SUM(m.SalidPAP) AS SalidPAP,
  SUM(m.Vivo) AS Vivos
FROM (
  SELECT d.Puesto, d.Mes, i.CodProducto,
    IF(d.ANULADO <> 0, 0, IF(c.ManejaKardex, IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.Recibido, 0), IFNULL(i.Cant, 0)), 0)) AS EntPAP,
    0 AS SalPAP,
    IF(d.ANULADO <> 0, 0, IF(c.IncluirVI, IFNULL(i.Cant, 0), 0)) AS EntraPAP,
    0 AS SalidPAP,
    IF(d.ANULADO <> 0, 0, 1) AS Vivo
  FROM documentosentrada d
  JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt
  JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento
  WHERE d.PreAprobado <> 0 AND (c.ManejaKardex <> 0 OR c.IncluirVI <> 0) AND d.Puesto = {PtoACT} AND d.Mes = {MesACT}
  UNION ALL
  SELECT d.Puesto, d.Mes, i.CodProducto,
    0 AS EntPAP,
    IF(d.ANULADO <> 0, 0, IF(c.ManejaKardex, IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.Entregado, 0), IFNULL(i.Cant, 0)), 0)) AS SalPAP,
    0 AS EntraPAP,
    IF(d.ANULADO <> 0, 0, IF(c.IncluirVI, IFNULL(i.Cant, 0), 0)) AS SalidPAP,
    IF(d.ANULADO <> 0, 0, 1) AS Vivo
  FROM documentossalida d
  JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal
  JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento
  WHERE d.PreAprobado <> 0 AND (c.ManejaKardex <> 0 OR c.IncluirVI <> 0) AND d.Puesto = {PtoACT} AND d.Mes = {MesACT}
) m
GROUP BY m.Puesto, m.Mes, m.CodProducto;
# Existencias sin movimiento preaprobado: figuras en cero (el conteo fisico se conserva)
UPDATE existencias e
LEFT JOIN telvar_temporal.tmp_movinv m ON m.Puesto = e.Puesto AND m.Mes = e.Mes AND m.CodProducto = e.CodProducto
SET e.EntPAP = 0, e.SalPAP = 0, e.EntraPAP = 0, e.SalidPAP = 0
WHERE e.Puesto = {PtoACT} AND e.Mes = {MesACT} AND m.CodProducto IS NULL;
# Existencias nuevas
INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, Llave)
SELECT m.Puesto, m.Mes, m.CodProducto, m.EntPAP, m.SalPAP, m.EntraPAP, m.SalidPAP,
  TRIM(CONCAT(m.Puesto, '-', m.Mes, '-', m.CodProducto))
FROM telvar_temporal.tmp_movinv m
LEFT JOIN existencias e ON m.Puesto = e.Puesto AND m.Mes = e.Mes AND m.CodProducto = e.CodProducto
WHERE e.CodProducto IS NULL AND m.Vivos > 0;
# Existencias con movimiento preaprobado
UPDATE existencias e
JOIN telvar_temporal.tmp_movinv m ON m.Puesto = e.Puesto AND m.Mes = e.Mes AND m.CodProducto = e.CodProducto
SET e.EntPAP = m.EntPAP, e.SalPAP = m.SalPAP, e.EntraPAP = m.EntraPAP, e.SalidPAP = m.SalidPAP
WHERE m.Vivos > 0;
# Existencias vacias y sin conteo fisico
DELETE e FROM existencias e
WHERE e.Puesto = {PtoACT} AND e.Mes = {MesACT} AND IFNULL(e.EntPAP, 0) = 0 AND IFNULL(e.SalPAP, 0) = 0 AND IFNULL(e.EntraPAP, 0) = 0 AND IFNULL(e.SalidPAP, 0) = 0 AND IFNULL(e.ConteoFisico, 0) = 0;
#
# Comprobantes de los documentos del dia
UPDATE transacciones t
JOIN documentosentrada d ON d.TipoDocumento = t.TipoComprobante AND d.NumeroDoc = t.NumeroComp
SET t.PreAprobado = {SW}, t.Aprobado = IF({ACCION} = 'AP', {SW}, t.Aprobado)
WHERE d.Puesto = {PtoACT} AND t.Mes = {MesACT} AND (t.Fecha = {FechaProg} OR {TodoElMes});
UPDATE transacciones t
JOIN documentossalida d ON d.TipoDocumento = t.TipoComprobante AND d.NumeroDoc = t.NumeroComp
SET t.PreAprobado = {SW}, t.Aprobado = IF({ACCION} = 'AP', {SW}, t.Aprobado)
WHERE d.Puesto = {PtoACT} AND t.Mes = {MesACT} AND (t.Fecha = {FechaProg} OR {TodoElMes});
# Cuadre de cada comprobante (los de tipo IN se cuadran juntos)
UPDATE transacciones t
JOIN (SELECT d.CodTransaccion, SUM((d.Debito - d.Credito) * d.Cambio) AS Dif
      FROM diario d JOIN transacciones t2 ON t2.IdTransaccion = d.CodTransaccion
      WHERE t2.Sucursal = {Sucursal} AND t2.Mes = {MesACT}
      GROUP BY d.CodTransaccion) x ON x.CodTransaccion = t.IdTransaccion
SET t.Ok = IF(ABS(x.Dif) < 0.9, -1, 0)
WHERE t.Sucursal = {Sucursal} AND t.Mes = {MesACT} AND t.TipoComprobante <> 'IN';
UPDATE transacciones t
JOIN (SELECT IF(ABS(SUM((d.Debito - d.Credito) * d.Cambio)) < 0.9, -1, 0) AS OkIN
      FROM diario d JOIN transacciones t2 ON t2.IdTransaccion = d.CodTransaccion
      WHERE t2.Sucursal = {Sucursal} AND t2.Mes = {MesACT} AND t2.TipoComprobante = 'IN'
      HAVING COUNT(*) > 0) x
SET t.Ok = x.OkIN
WHERE t.Sucursal = {Sucursal} AND t.Mes = {MesACT} AND t.TipoComprobante = 'IN';
# Comprobantes que no cuadran pierden sus marcas
UPDATE transacciones SET PreAprobado = 0, Aprobado = 0
WHERE Sucursal = {Sucursal} AND Mes = {MesACT} AND IFNULL(ANULADO, 0) = 0 AND IFNULL(Ok, 0) = 0;
#
# Saldos de la sucursal en el mes
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movcta;
CREATE TEMPORARY TABLE telvar_temporal.tmp_movcta
SELECT t.Sucursal, t.Mes, d.Cuenta,
  SUM(d.Debito) AS DebitoPAP, SUM(d.Credito) AS CreditoPAP,
  SUM(d.Debito * d.Cambio) AS DebitosPAP, SUM(d.Credito * d.Cambio) AS CreditosPAP,
  SUM(IF(t.ANULADO <> 0, 0, d.Debito)) AS DebitoVivo, SUM(IF(t.ANULADO <> 0, 0, d.Credito)) AS CreditoVivo,
  SUM(IF(t.ANULADO <> 0, 0, d.Debito * d.Cambio)) AS DebitosVivo, SUM(IF(t.ANULADO <> 0, 0, d.Credito * d.Cambio)) AS CreditosVivo,
  SUM(IF(t.ANULADO <> 0, 0, 1)) AS Vivos
FROM transacciones t
JOIN diario d ON d.CodTransaccion = t.IdTransaccion
WHERE t.PreAprobado <> 0 AND t.Sucursal = {Sucursal} AND t.Mes = {MesACT}
GROUP BY t.Sucursal, t.Mes, d.Cuenta;
# Saldos sin movimiento preaprobado: en cero
UPDATE saldos s
LEFT JOIN telvar_temporal.tmp_movcta m ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
SET s.DebitoPAP = 0, s.CreditoPAP = 0, s.DebitosPAP = 0, s.CreditosPAP = 0
WHERE s.Sucursal = {Sucursal} AND s.Mes = {MesACT} AND m.Cuenta IS NULL;
# Saldos nuevos
INSERT INTO saldos (Sucursal, Mes, Cuenta, DebitoPAP, CreditoPAP, DebitosPAP, CreditosPAP)
SELECT m.Sucursal, m.Mes, m.Cuenta, m.DebitoPAP, m.CreditoPAP, m.DebitosPAP, m.CreditosPAP
FROM telvar_temporal.tmp_movcta m
LEFT JOIN saldos s ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
WHERE s.Cuenta IS NULL;
# Saldos con movimiento preaprobado
UPDATE saldos s
JOIN telvar_temporal.tmp_movcta m ON m.Sucursal = s.Sucursal AND m.Mes = s.Mes AND m.Cuenta = s.Cuenta
SET s.DebitoPAP = m.DebitoVivo, s.CreditoPAP = m.CreditoVivo, s.DebitosPAP = m.DebitosVivo, s.CreditosPAP = m.CreditosVivo
WHERE m.Vivos > 0;
# Saldos en cero
DELETE s FROM saldos s
WHERE s.Sucursal = {Sucursal} AND s.Mes = {MesACT} AND IFNULL(s.DebitoPAP, 0) = 0 AND IFNULL(s.CreditoPAP, 0) = 0 AND IFNULL(s.DebitosPAP, 0) = 0 AND IFNULL(s.CreditosPAP, 0) = 0;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movinv;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.tmp_movcta;
[FINSECCION]
[HISTORIAL]
17/Dic/2010: version 3.2 (saldos y existencias preaprobados)
[FINSECCION]
