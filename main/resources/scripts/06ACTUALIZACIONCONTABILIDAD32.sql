[CONFIG]
IdScript = 06ActualizacionContabilidad
ModoExecute = Transaccion
Parametros =
PasoApaso = 0
Actualizado = 05/Ene/2011
Comentario = Vistas de contabilidad, subcuenta y cuentas resumen del plan de cuentas
[FINSECCION]
[SCRIPT]
ALTER TABLE transacciones DROP COLUMN IF EXISTS IdPG;
ALTER TABLE parametros DROP COLUMN IF EXISTS IdPG;
#
# Asientos de comprobantes cuadrados (y saldos iniciales)
DROP TABLE IF EXISTS `06asientos` /*IGNOREERROR*/;
CREATE OR REPLACE VIEW `06asientos` AS
SELECT t.Mes, d.Cuenta, LEFT(d.Cuenta, 6) AS SubCuenta, LEFT(d.Cuenta, 4) AS Mayor, p.NaturalezaCta,
  t.TipoComprobante AS TC, t.Ok,
  IFNULL(d.Debito, 0) AS Debito, IFNULL(d.Credito, 0) AS Credito, IFNULL(d.Cambio, 0) AS Cambio,
  IF(p.NaturalezaCta = 'DEBITO', (IFNULL(d.Debito, 0) - IFNULL(d.Credito, 0)) * IFNULL(d.Cambio, 0), 0) AS IniD,
  IF(p.NaturalezaCta = 'CREDITO', (IFNULL(d.Credito, 0) - IFNULL(d.Debito, 0)) * IFNULL(d.Cambio, 0), 0) AS IniC,
  IFNULL(d.CentroCostos, 10) AS CentroCostos, IFNULL(pu.Sucursal, t.Sucursal) AS Sucursal
FROM diario d
JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion
LEFT JOIN puc p ON p.Codigo = d.Cuenta
LEFT JOIN puestos pu ON pu.IdPuesto = d.Puesto
WHERE t.Ok = -1 OR t.TipoComprobante = 'IN'
ORDER BY t.Mes, d.Cuenta;
#
# Subcuenta de cada cuenta, mantenida por disparadores
ALTER TABLE puc ADD COLUMN IF NOT EXISTS SubCta varchar(6) NOT NULL DEFAULT '' AFTER Codigo;
UPDATE puc SET SubCta = LEFT(Codigo, 6);
DROP TRIGGER IF EXISTS tri_puc_bu;
#RUTINA
CREATE TRIGGER tri_puc_bu BEFORE UPDATE ON puc
FOR EACH ROW BEGIN
  SET NEW.SubCta = LEFT(NEW.Codigo, 6);
END
#FINRUTINA
DROP TRIGGER IF EXISTS tri_puc_bi;
#RUTINA
CREATE TRIGGER tri_puc_bi BEFORE INSERT ON puc
FOR EACH ROW BEGIN
  SET NEW.SubCta = LEFT(NEW.Codigo, 6);
END
#FINRUTINA
#
# Base minima y porcentaje de retencion (antes de las vistas que los leen)
ALTER TABLE puc ADD COLUMN IF NOT EXISTS BaseMin decimal(19,4) DEFAULT '0.0000',
  ADD COLUMN IF NOT EXISTS Porcentaje decimal(7,4) DEFAULT '0.0000';
#
DROP TABLE IF EXISTS `06puc` /*IGNOREERROR*/;
#
# Cuentas resumen: mas cortas que la mas larga que comparte sus primeros 6 caracteres
UPDATE puc p
JOIN (SELECT LEFT(Codigo, 6) AS Prefijo, MAX(CHAR_LENGTH(Codigo)) AS Largo FROM puc GROUP BY LEFT(Codigo, 6)) x
  ON x.Prefijo = LEFT(p.Codigo, 6)
SET p.Resumen = IF(CHAR_LENGTH(p.Codigo) < x.Largo, -1, 0);
#
DROP TABLE IF EXISTS `06cuentas` /*IGNOREERROR*/;
#INCLUIR VISTASPUC
DROP TABLE IF EXISTS `06pca` /*IGNOREERROR*/;
CREATE OR REPLACE VIEW `06pca` AS
SELECT p.Codigo, p.Descripcion, p.NaturalezaCta, LEFT(p.Codigo, 1) AS Clase, LEFT(p.Codigo, 2) AS Grupo,
  LEFT(p.Codigo, 4) AS Mayor, LEFT(p.Codigo, 6) AS SubCuenta, p.Porcentaje, p.BaseMin, p.Resumen, p.Visible, -1 AS Disponible
FROM puc p
WHERE p.Resumen = 0 AND p.Visible <> 0
ORDER BY p.Codigo;
DROP TABLE IF EXISTS `06puc_act` /*IGNOREERROR*/;
CREATE OR REPLACE VIEW `06puc_act` AS
SELECT a.Codigo, a.Descripcion, a.NaturalezaCta, a.Porcentaje, a.BaseMin, a.Resumen, a.Visible, a.Disponible,
  mo.Cambio, s.Moneda, s.ManejaAuxiliares, s.ManejaTerceros, s.ManejaSaldosIniciales,
  c.IdClase, c.Clase, g.IdGrupo, g.Grupo, m.IdCuenta AS IdMayor, m.Mayor, s.IdSubCuenta, s.SubCuenta
FROM `06pca` a
JOIN clases c ON c.IdClase = a.Clase
JOIN grupos g ON g.IdGrupo = a.Grupo
JOIN mayores m ON m.IdCuenta = a.Mayor
JOIN subcuentas s ON s.IdSubCuenta = a.SubCuenta
JOIN monedas mo ON mo.IdMoneda = s.Moneda
ORDER BY a.Codigo;
DROP TABLE IF EXISTS `06plancuentas` /*IGNOREERROR*/;
CREATE OR REPLACE VIEW `06plancuentas` AS
SELECT IdClase AS Codigo, Clase AS Nombre, -1 AS Resumen, 0 AS Visible FROM clases
UNION ALL SELECT IdGrupo, Grupo, -1, 0 FROM grupos
UNION ALL SELECT IdCuenta, Mayor, -1, 0 FROM mayores
UNION ALL SELECT Codigo, Descripcion, Resumen, Visible FROM puc WHERE CHAR_LENGTH(Codigo) > 4
ORDER BY Codigo;
[FINSECCION]
[HISTORIAL]
05/Ene/2011: version 3.2
[FINSECCION]
