[CONFIG]
IdScript = ActSucursales32
ModoExecute = Transaccion
Parametros = ANOFISCAL | {
PasoApaso = 0
Actualizado = 01/Dic/2010
Comentario = Implementar Sucursales
[FINSECCION]
[SCRIPT]
# 1. Privilegios con borrado y actualizacion en cascada; marcas de sincronizacion del menu
ALTER TABLE privilegios DROP FOREIGN KEY IF EXISTS MenuP_Privilegios_fky;
ALTER TABLE privilegios ADD CONSTRAINT MenuP_Privilegios_fky FOREIGN KEY IF NOT EXISTS (CodForm)
  REFERENCES menup (CodForm) ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE menup ADD COLUMN IF NOT EXISTS Sinc tinyint(1) DEFAULT '0';
ALTER TABLE menu ADD COLUMN IF NOT EXISTS Sinc tinyint(1) DEFAULT '0';
#
# 2. Tablas de definiciones de la version (solo si faltan)
CREATE TABLE IF NOT EXISTS forms32 (
  CodForm varchar(20) NOT NULL DEFAULT '',
  Titulo varchar(30) DEFAULT '',
  Fecha datetime DEFAULT NULL,
  Nota varchar(255) DEFAULT NULL,
  form longtext,
  Sinc tinyint(1) DEFAULT '0',
  PRIMARY KEY (CodForm)
) ENGINE=InnoDB;
CREATE TABLE IF NOT EXISTS vistas32 (
  ID varchar(60) NOT NULL DEFAULT '',
  Titulo varchar(100) DEFAULT '',
  Fecha datetime DEFAULT NULL,
  Nota varchar(255) DEFAULT NULL,
  vista longtext,
  TituloOld varchar(60) DEFAULT NULL,
  Sinc tinyint(1) DEFAULT '0',
  PRIMARY KEY (ID),
  UNIQUE KEY Titulo (Titulo)
) ENGINE=InnoDB;
CREATE TABLE IF NOT EXISTS rpts32 (
  ID varchar(50) NOT NULL DEFAULT '',
  NombreBase varchar(50) DEFAULT NULL,
  Titulo varchar(30) DEFAULT '',
  Fecha datetime DEFAULT NULL,
  rpt longtext,
  Sinc tinyint(1) DEFAULT '0',
  PRIMARY KEY (ID)
) ENGINE=InnoDB;
ALTER TABLE puc ADD COLUMN IF NOT EXISTS BaseMin decimal(19,4) DEFAULT '0.0000',
  ADD COLUMN IF NOT EXISTS Porcentaje decimal(7,4) DEFAULT '0.0000';
#
# 3. Sucursales y centros de costos
ALTER TABLE puestos DROP FOREIGN KEY IF EXISTS Puestos_Sucursales_fky;
ALTER TABLE puestos DROP FOREIGN KEY IF EXISTS Puestos_CentrosCostos_fky;
ALTER TABLE centroscostos DROP FOREIGN KEY IF EXISTS CentrosCostos_Sucursales_fky /*IGNOREERROR*/;
CREATE TABLE IF NOT EXISTS centroscostos (
  IdCenCos tinyint(3) unsigned NOT NULL DEFAULT '0',
  Nombre varchar(30) NOT NULL DEFAULT '',
  Sucursal tinyint(3) unsigned NOT NULL DEFAULT '1',
  PRIMARY KEY (IdCenCos),
  KEY Sucursal (Sucursal)
) ENGINE=InnoDB;
INSERT IGNORE INTO centroscostos (IdCenCos, Nombre, Sucursal) VALUES (10, 'General', 1);
CREATE TABLE IF NOT EXISTS sucursales (
  IdSucursal tinyint(3) unsigned NOT NULL DEFAULT '1',
  Nombre varchar(60) NOT NULL DEFAULT '',
  Prefijo varchar(4) NOT NULL DEFAULT '',
  Formato varchar(10) NOT NULL DEFAULT '',
  Direccion varchar(60) NOT NULL DEFAULT '',
  Telefonos varchar(60) NOT NULL DEFAULT '',
  Empresa varchar(2) NOT NULL DEFAULT '01',
  PRIMARY KEY (IdSucursal),
  KEY Empresa (Empresa)
) ENGINE=InnoDB;
INSERT IGNORE INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Direccion, Telefonos, Empresa)
VALUES (1, 'Sucursal01', '1', '', 'Direccion', 'Telefonos', '01');
#
# 4. Cada puesto en una sucursal y un centro de costos que existan
ALTER TABLE puestos ADD COLUMN IF NOT EXISTS Sucursal tinyint(3) unsigned DEFAULT '1' AFTER Nombre;
ALTER TABLE puestos ADD COLUMN IF NOT EXISTS CentroCostos tinyint(3) unsigned DEFAULT '10';
UPDATE puestos SET Sucursal = 1 WHERE Sucursal IS NULL OR Sucursal NOT IN (SELECT IdSucursal FROM sucursales);
UPDATE puestos SET CentroCostos = 10 WHERE CentroCostos IS NULL OR CentroCostos NOT IN (SELECT IdCenCos FROM centroscostos);
ALTER TABLE sucursales ADD CONSTRAINT Sucursales_Empresas_fky FOREIGN KEY IF NOT EXISTS (Empresa)
  REFERENCES empresas (Empresa) ON UPDATE CASCADE;
ALTER TABLE centroscostos ADD CONSTRAINT CentrosCostos_Sucursales_fky FOREIGN KEY IF NOT EXISTS (Sucursal)
  REFERENCES sucursales (IdSucursal) ON UPDATE CASCADE;
ALTER TABLE puestos ADD CONSTRAINT Puestos_Sucursales_fky FOREIGN KEY IF NOT EXISTS (Sucursal)
  REFERENCES sucursales (IdSucursal) ON UPDATE CASCADE;
ALTER TABLE puestos ADD CONSTRAINT Puestos_CentrosCostos_fky FOREIGN KEY IF NOT EXISTS (CentroCostos)
  REFERENCES centroscostos (IdCenCos) ON UPDATE CASCADE;
#
# 5. Preaprobacion de comprobantes y saldos preaprobados
ALTER TABLE transacciones ADD COLUMN IF NOT EXISTS PreAprobado tinyint(1) DEFAULT '0' AFTER Conte;
ALTER TABLE transacciones ADD COLUMN IF NOT EXISTS Sucursal tinyint(3) unsigned NOT NULL DEFAULT '1' AFTER PreAprobado;
ALTER TABLE diario ADD COLUMN IF NOT EXISTS CentroCostos tinyint(3) unsigned DEFAULT NULL AFTER Orden;
ALTER TABLE diario ADD COLUMN IF NOT EXISTS Base decimal(19,4) DEFAULT '0.0000' AFTER Concepto;
CREATE TABLE IF NOT EXISTS saldos (
  Sucursal tinyint(3) unsigned NOT NULL DEFAULT '1',
  Mes varchar(4) NOT NULL DEFAULT '',
  Cuenta varchar(9) NOT NULL DEFAULT '',
  DebitoPAP decimal(19,4) DEFAULT '0.0000',
  CreditoPAP decimal(19,4) DEFAULT '0.0000',
  DebitosPAP decimal(19,4) DEFAULT '0.0000',
  CreditosPAP decimal(19,4) DEFAULT '0.0000',
  PRIMARY KEY (Sucursal, Mes, Cuenta),
  KEY Mes (Mes),
  KEY Cuenta (Cuenta)
) ENGINE=InnoDB;
#
# 6. Meses de cuatro caracteres: digitos del ano y mes; 00 apertura y 13 cierre
ALTER TABLE meses MODIFY IdMes varchar(4) NOT NULL DEFAULT '';
ALTER TABLE meses DROP COLUMN IF EXISTS MesIni;
DELETE FROM meses WHERE Mes IN ('INICIO', 'CIERRE');
UPDATE meses SET IdMes = CONCAT('[ANOFISCAL]', IdMes) WHERE CHAR_LENGTH(IdMes) = 2;
INSERT IGNORE INTO meses (IdMes, CodMes, Mes, Estado) VALUES ('[ANOFISCAL]00', '00', 'INICIO', 'A'), ('[ANOFISCAL]13', '13', 'CIERRE', 'A');
UPDATE meses SET Estado = 'A';
#
# 7. Mes de los comprobantes (solo los que aun tienen el codigo de dos caracteres)
ALTER TABLE transacciones MODIFY Mes varchar(4) NOT NULL DEFAULT '';
# MesInicial de dos caracteres: el mes anterior con los digitos del ano ("01" da el mes de apertura)
UPDATE parametros SET Valor = CONCAT('[ANOFISCAL]', LPAD(CAST(Valor AS UNSIGNED) - 1, 2, '0'))
WHERE Variable = 'MesInicial' AND CHAR_LENGTH(TRIM(Valor)) = 2 AND Valor > '00';
UPDATE transacciones
SET Mes = IFNULL((SELECT LEFT(Valor, 4) FROM parametros WHERE Variable = 'MesInicial'), '[ANOFISCAL]00')
WHERE TipoComprobante = 'IN' AND CHAR_LENGTH(Mes) < 4;
UPDATE transacciones
SET Mes = CONCAT('[ANOFISCAL]', IF(Fecha IS NULL, '00', DATE_FORMAT(Fecha, '%m')))
WHERE TipoComprobante <> 'IN' AND CHAR_LENGTH(Mes) < 4;
#
# 8. Valores vacios del diario
UPDATE diario SET Debito = 0 WHERE Debito IS NULL;
UPDATE diario SET Credito = 0 WHERE Credito IS NULL;
UPDATE diario SET Cambio = 1 WHERE Cambio IS NULL OR Cambio = 0;
#
# 9. Sucursal de los comprobantes de las salidas
UPDATE transacciones t
JOIN documentossalida d ON d.Transaccion = t.IdTransaccion
JOIN puestos p ON p.IdPuesto = d.Puesto
SET t.Sucursal = p.Sucursal /*IGNOREERROR*/;
#
# 10. Cuadre de todos los comprobantes (los IN juntos); los cuadrados quedan preaprobados
UPDATE transacciones t
JOIN (SELECT d.CodTransaccion, SUM((d.Debito - d.Credito) * d.Cambio) AS Dif FROM diario d GROUP BY d.CodTransaccion) x
  ON x.CodTransaccion = t.IdTransaccion
SET t.Ok = IF(ABS(x.Dif) < 0.9, -1, 0)
WHERE t.TipoComprobante <> 'IN';
UPDATE transacciones t
JOIN (SELECT IF(ABS(SUM((d.Debito - d.Credito) * d.Cambio)) < 0.9, -1, 0) AS OkIN
      FROM diario d JOIN transacciones t2 ON t2.IdTransaccion = d.CodTransaccion
      WHERE t2.TipoComprobante = 'IN' HAVING COUNT(*) > 0) x
SET t.Ok = x.OkIN
WHERE t.TipoComprobante = 'IN';
UPDATE transacciones SET PreAprobado = IF(Ok = -1, -1, 0);
#
# 11. Saldos preaprobados por sucursal, mes y cuenta
DELETE FROM saldos;
INSERT INTO saldos (Sucursal, Mes, Cuenta, DebitoPAP, CreditoPAP, DebitosPAP, CreditosPAP)
SELECT t.Sucursal, t.Mes, d.Cuenta, SUM(d.Debito), SUM(d.Credito), SUM(d.Debito * d.Cambio), SUM(d.Credito * d.Cambio)
FROM transacciones t
JOIN diario d ON d.CodTransaccion = t.IdTransaccion
WHERE t.PreAprobado <> 0 AND t.Ok = -1
GROUP BY t.Sucursal, t.Mes, d.Cuenta;
DELETE FROM saldos WHERE IFNULL(DebitoPAP, 0) = 0 AND IFNULL(CreditoPAP, 0) = 0 AND IFNULL(DebitosPAP, 0) = 0 AND IFNULL(CreditosPAP, 0) = 0;
#
# 12. Uso de los comprobantes y consecutivos por sucursal (los valores vienen de las columnas
# anteriores de comprobantes; sin ellas los consecutivos ya fueron creados)
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS UsarEn varchar(1) DEFAULT 'P';
UPDATE comprobantes SET UsarEn = 'I' WHERE IdComprobante IN ('II', 'IN', 'P1', 'P2');
UPDATE comprobantes SET UsarEn = 'C' WHERE IdComprobante = 'CR';
CREATE TABLE IF NOT EXISTS comprobantes_consec (
  Comprobante varchar(2) NOT NULL DEFAULT '',
  Sucursal tinyint(3) unsigned NOT NULL DEFAULT '1',
  ValorInicial int(10) DEFAULT '0',
  ValorActual int(10) DEFAULT '0',
  PRIMARY KEY (Comprobante, Sucursal),
  KEY Comprobante (Comprobante),
  KEY Sucursal (Sucursal)
) ENGINE=InnoDB;
INSERT IGNORE INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual)
SELECT c.IdComprobante, s.IdSucursal, IFNULL(c.ValorInicial, 0), IFNULL(c.ValorActual, 0)
FROM comprobantes c CROSS JOIN sucursales s /*IGNOREERROR1054*/;
#
# 13. Contabilidad: vistas, subcuenta y cuentas resumen
DROP VIEW IF EXISTS `04_asientos`, `04_puc`, `04_cuentas`, `04_pca`, `04_puc_act`, `04_plancuentas`;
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
  LEFT(p.Codigo, 4) AS Mayor, LEFT(p.Codigo, 6) AS SubCuenta, p.Resumen, p.Visible, -1 AS Disponible
FROM puc p
WHERE p.Resumen = 0 AND p.Visible <> 0
ORDER BY p.Codigo;
DROP TABLE IF EXISTS `06puc_act` /*IGNOREERROR*/;
CREATE OR REPLACE VIEW `06puc_act` AS
SELECT a.Codigo, a.Descripcion, a.NaturalezaCta, a.Resumen, a.Visible, a.Disponible,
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
01/Dic/2010: version 3.2. Cada paso crea solo lo que falta, para que una nueva ejecucion termine el trabajo
[FINSECCION]
