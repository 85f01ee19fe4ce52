[CONFIG]
IdScript = ActInventario32
ModoExecute = Transaccion
Parametros = ANOFISCAL | {
PasoApaso = 0
Actualizado = 01/Dic/2010
Comentario = actualización inventario Version 3.2
[FINSECCION]
[SCRIPT]
# 1. Marcas de los tipos de documento
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS FormEspecifico tinyint(1) DEFAULT '0';
UPDATE comprobantes SET FormEspecifico = -1
WHERE IdComprobante IN ('FC', 'CO', 'CT', 'FV', 'TV', 'OS', 'RM', 'TM', 'TS', 'TE', 'AP', 'DA', 'P1', 'P2', 'SM', 'EM', 'EB', 'SB', 'TR', 'CP');
UPDATE comprobantes SET FormEspecifico = -1 WHERE IdComprobante IN ('IN', 'CC', 'GC', 'RC', 'CE', 'ND', 'NC');
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS ManejaPuntos tinyint(1) DEFAULT '0' AFTER ManejaResoluciones;
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS ManejaKardex tinyint(1) DEFAULT '0';
UPDATE comprobantes SET ManejaKardex = IF(Modulo IN (1, 2, 3) AND IdComprobante NOT IN ('CF', 'CT', 'P1', 'P2'), -1, 0);
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS IncluirVI tinyint(1) DEFAULT '0';
UPDATE comprobantes SET IncluirVI = IF(SubModulo IN ('INV_INI', 'ENTRADAS', 'SALIDAS')
  AND IdComprobante NOT IN ('AP', 'CF', 'CP', 'CT', 'DA', 'EB', 'EM', 'SB', 'SM', 'TR'), -1, 0);
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS ManejaPendientes tinyint(1) DEFAULT '0';
UPDATE comprobantes SET ManejaPendientes = IF(IdComprobante IN ('FC', 'OS', 'P1', 'P2', 'TV', 'FV'), -1, 0);
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS DisminuyePendientes tinyint(1) DEFAULT '0';
UPDATE comprobantes SET DisminuyePendientes = IF(IdComprobante IN ('EM', 'SM'), -1, 0);
ALTER TABLE comprobantes ADD COLUMN IF NOT EXISTS AfectaCostos tinyint(1) DEFAULT '0';
UPDATE comprobantes SET AfectaCostos = IF(IdComprobante IN ('FC', 'CO', 'II'), -1, 0);
#
# 2. Columnas nuevas de documentos, productos e items
ALTER TABLE documentos ADD COLUMN IF NOT EXISTS Orden int(10) DEFAULT NULL AFTER tabla;
ALTER TABLE productos ADD COLUMN IF NOT EXISTS UndEmpaque int(10) DEFAULT '0' AFTER PaisOrigen;
ALTER TABLE productos ADD COLUMN IF NOT EXISTS Med1 double(7,2) DEFAULT '0.00' AFTER UndEmpaque;
ALTER TABLE productos ADD COLUMN IF NOT EXISTS Med2 double(7,2) DEFAULT '0.00' AFTER Med1;
ALTER TABLE productos ADD COLUMN IF NOT EXISTS Med3 double(7,2) DEFAULT '0.00' AFTER Med2;
ALTER TABLE itemssalidas ADD COLUMN IF NOT EXISTS Puntos int(10) DEFAULT '0' AFTER Orden;
UPDATE itemssalidas i JOIN productos p ON p.IdProd = i.CodProducto
SET i.Puntos = p.Puntos
WHERE IFNULL(i.Puntos, 0) = 0;
#
# 3. Puesto y mes de los documentos
ALTER TABLE documentosentrada CHANGE COLUMN IF EXISTS Afectar Puesto tinyint(3) unsigned NOT NULL DEFAULT '0';
ALTER TABLE documentossalida CHANGE COLUMN IF EXISTS Afectar Puesto tinyint(3) unsigned NOT NULL DEFAULT '0';
UPDATE documentosentrada SET CodMes = '00' WHERE IFNULL(CodMes, '') = '' /*IGNOREERROR1054*/;
UPDATE documentossalida SET CodMes = '00' WHERE IFNULL(CodMes, '') = '' /*IGNOREERROR1054*/;
ALTER TABLE documentosentrada CHANGE COLUMN IF EXISTS CodMes Mes varchar(4) NOT NULL DEFAULT '';
ALTER TABLE documentossalida CHANGE COLUMN IF EXISTS CodMes Mes varchar(4) NOT NULL DEFAULT '';
#
# 4. Mes de cuatro caracteres (solo los que aun tienen el codigo de dos)
# MesInicial de dos caracteres: el mes anterior con los digitos del ano ("01" da el mes de apertura)
UPDATE parametros SET Valor = CONCAT('[ANOFISCAL]', LPAD(CAST(Valor AS UNSIGNED) - 1, 2, '0'))
WHERE Variable = 'MesInicial' AND CHAR_LENGTH(TRIM(Valor)) = 2 AND Valor > '00';
UPDATE documentosentrada
SET Mes = IF(TipoDocumento = 'II',
             IFNULL((SELECT LEFT(Valor, 4) FROM parametros WHERE Variable = 'MesInicial'), '[ANOFISCAL]00'),
             CONCAT('[ANOFISCAL]', IF(Fecha IS NULL, '00', DATE_FORMAT(Fecha, '%m'))))
WHERE CHAR_LENGTH(Mes) < 4;
UPDATE documentossalida
SET Mes = IF(TipoDocumento = 'II',
             IFNULL((SELECT LEFT(Valor, 4) FROM parametros WHERE Variable = 'MesInicial'), '[ANOFISCAL]00'),
             CONCAT('[ANOFISCAL]', IF(Fecha IS NULL, '00', DATE_FORMAT(Fecha, '%m'))))
WHERE CHAR_LENGTH(Mes) < 4;
#
# 5. Existencias mensuales: la tabla anterior se guarda como existencias_copiaact (solo si
# aun tiene la forma anterior)
DROP PROCEDURE IF EXISTS tmp_act_existencias32;
#RUTINA
CREATE PROCEDURE tmp_act_existencias32()
BEGIN
  IF NOT EXISTS (SELECT 1 FROM information_schema.COLUMNS
                 WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'existencias' AND COLUMN_NAME = 'EntraPAP') THEN
    IF EXISTS (SELECT 1 FROM information_schema.TABLES
               WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'existencias') THEN
      DROP TABLE IF EXISTS existencias_copiaact;
      RENAME TABLE existencias TO existencias_copiaact;
    END IF;
    CREATE TABLE existencias (
      Puesto tinyint(3) unsigned NOT NULL DEFAULT '0',
      Mes varchar(4) NOT NULL DEFAULT '',
      CodProducto varchar(15) NOT NULL DEFAULT '',
      EntPAP double(19,7) DEFAULT '0.0000000',
      SalPAP double(19,7) DEFAULT '0.0000000',
      EntraPAP double(19,7) DEFAULT '0.0000000',
      SalidPAP double(19,7) DEFAULT '0.0000000',
      ConteoFisico double(19,7) DEFAULT NULL,
      Marcado tinyint(1) DEFAULT '0',
      Llave varchar(30) DEFAULT NULL,
      PRIMARY KEY (Puesto, Mes, CodProducto),
      UNIQUE KEY Llave (Llave),
      KEY Puesto (Puesto),
      KEY CodProducto (CodProducto),
      CONSTRAINT Productos_Exis_fky FOREIGN KEY (CodProducto) REFERENCES productos (IdProd) ON UPDATE CASCADE
    ) ENGINE=InnoDB;
  END IF;
END
#FINRUTINA
CALL tmp_act_existencias32();
DROP PROCEDURE IF EXISTS tmp_act_existencias32;
#
# 6. Preaprobacion de documentos, recibido y entregado
ALTER TABLE documentosentrada ADD COLUMN IF NOT EXISTS PreAprobado tinyint(1) DEFAULT '0' AFTER FormaPago,
  ADD COLUMN IF NOT EXISTS Nota varchar(200) DEFAULT '';
ALTER TABLE documentossalida ADD COLUMN IF NOT EXISTS PreAprobado tinyint(1) DEFAULT '0' AFTER FormaPago,
  ADD COLUMN IF NOT EXISTS Nota varchar(200) DEFAULT '';
ALTER TABLE itemsentradas ADD COLUMN IF NOT EXISTS Recibido decimal(12,2) DEFAULT '0.00' AFTER Cant;
ALTER TABLE itemssalidas ADD COLUMN IF NOT EXISTS Entregado decimal(12,2) DEFAULT '0.00' AFTER Cant;
UPDATE documentosentrada SET PreAprobado = -1;
UPDATE documentossalida SET PreAprobado = -1;
UPDATE itemsentradas SET Cant = IFNULL(Cant, 0), Recibido = IFNULL(Recibido, 0);
UPDATE itemssalidas SET Cant = IFNULL(Cant, 0), Entregado = IFNULL(Entregado, 0);
#
# 7. Existencias preaprobadas de todos los documentos (el conteo fisico se conserva)
INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, Llave)
SELECT f.Puesto, f.Mes, f.CodProducto, f.EntPAP, f.SalPAP, f.EntraPAP, f.SalidPAP,
  TRIM(CONCAT(f.Puesto, '-', f.Mes, '-', f.CodProducto))
FROM (SELECT m.Puesto, m.Mes, m.CodProducto, SUM(m.EntPAP) AS EntPAP, SUM(m.SalPAP) AS SalPAP,
  SUM(m.EntraPAP) AS EntraPAP, SUM(m.SalidPAP) AS SalidPAP
FROM (
  SELECT d.Puesto, d.Mes, i.CodProducto,
    IF(c.ManejaKardex, IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.Recibido, 0), IFNULL(i.Cant, 0)), 0) AS EntPAP,
    0 AS SalPAP, IF(c.IncluirVI, IFNULL(i.Cant, 0), 0) AS EntraPAP, 0 AS SalidPAP
  FROM documentosentrada d
  JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt
  JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento
  WHERE d.PreAprobado <> 0
  UNION ALL
  SELECT d.Puesto, d.Mes, i.CodProducto, 0,
    IF(c.SubModulo = 'SALIDAS', IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.Entregado, 0), IFNULL(i.Cant, 0)), 0),
    0, IF(c.IncluirVI, IFNULL(i.Cant, 0), 0)
  FROM documentossalida d
  JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal
  JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento
  WHERE d.PreAprobado <> 0
) m
GROUP BY m.Puesto, m.Mes, m.CodProducto) f
ON DUPLICATE KEY UPDATE EntPAP = VALUES(EntPAP), SalPAP = VALUES(SalPAP), EntraPAP = VALUES(EntraPAP),
  SalidPAP = VALUES(SalidPAP);
DELETE FROM existencias
WHERE Puesto = @PtoACT AND Mes = @MesACT AND IFNULL(EntPAP, 0) = 0 AND IFNULL(SalPAP, 0) = 0
  AND IFNULL(EntraPAP, 0) = 0 AND IFNULL(SalidPAP, 0) = 0 AND IFNULL(ConteoFisico, 0) = 0;
#
# 8. Documento de origen y listas de precios
ALTER TABLE documentosentrada ADD COLUMN IF NOT EXISTS DocumentoOrigen varchar(15) DEFAULT '';
ALTER TABLE tiposcliente ADD COLUMN IF NOT EXISTS Descuento double(7,2) DEFAULT '0.00';
INSERT IGNORE INTO tiposcliente (IdTipoCliente, TipoCliente, Descuento, ListaBase, Porcentaje)
VALUES (1, 'Consumidor', 0, 1, 0), (2, 'Distribuidor', 0, 1, 0);
#
# 9. Vistas de productos y salidas
CREATE OR REPLACE VIEW consproductos AS
SELECT p.IdProd, p.NomProd, CONCAT(p.NomProd, ' ', IFNULL(p.Marca, ''), ' ', IFNULL(p.Referencia, '')) AS NombreCompleto,
  p.UndComercial, p.Categoria, p.Origen, p.IVA, IFNULL(c.CostoVAL, 0) AS Costo
FROM productos p
LEFT JOIN costos c ON c.CodProducto = p.IdProd;
CREATE OR REPLACE VIEW infsalidas AS
SELECT d.IdDocSal, d.TipoDocumento, d.NumeroDoc, d.Fecha, d.Mes, d.Puesto, d.CodTercero, d.FormaPago,
  i.CodProducto, i.Cant, i.ValorUnit, i.Iva,
  IF(IFNULL(cp.TIMP, 0) = -1 AND IFNULL(cl.Exento, 0) = 0, i.ValorUnit / (1 + i.Iva / 100), i.ValorUnit) AS ValorSinIVA
FROM documentossalida d
JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal
LEFT JOIN comprobantes cp ON cp.IdComprobante = d.TipoDocumento
LEFT JOIN clientes cl ON cl.IdCliente = d.CodTercero;
#
# 10. Mes inicial desde el servidor
DROP FUNCTION IF EXISTS `04_fn_MesIni`;
#RUTINA
CREATE FUNCTION `04_fn_MesIni`() RETURNS varchar(4)
READS SQL DATA
BEGIN
  RETURN (SELECT LEFT(Valor, 4) FROM parametros WHERE Variable = 'MesInicial');
END
#FINRUTINA
[FINSECCION]
[HISTORIAL]
01/Dic/2010: version 3.2. Cada paso crea solo lo que falta, para que una nueva ejecucion termine el trabajo
[FINSECCION]
