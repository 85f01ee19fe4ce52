-- The exchange between the master and its branches: the map of the tables that travel, and a
-- product without barcode stored as NULL so that any number of them pass its unique key.
-- Upgrades run this file again: it adds only the map rows missing and keeps the rows a company
-- wrote itself.

-- Every table with change marks whose keys are unique across branches (codes, or keys that carry
-- the branch's prefix), both ways, catalogues before the documents that name them. Tables keyed
-- by a bare counter of each database (medidas, productos_combinados) do not travel.
INSERT IGNORE INTO sincrobd (NomTabla, NomLlave, IdxLlave, SepTD, Origen, Destino, Filtro, Orden)
SELECT c.TABLE_NAME, c.COLUMN_NAME, c.ORDINAL_POSITION - 1,
       IF(c.DATA_TYPE IN ('char', 'varchar', 'text'), '''', ''), d.Origen, d.Destino, NULL, m.Orden + d.Paso
FROM (SELECT 'tarifas' AS Tabla, 'IdTar' AS Llave, 10 AS Orden
      UNION ALL SELECT 'categorias', 'IdCategoria', 20
      UNION ALL SELECT 'unidadescom', 'IdUnidad', 30
      UNION ALL SELECT 'marcas', 'Marca', 40
      UNION ALL SELECT 'subpartidas', 'Codigo', 50
      UNION ALL SELECT 'grupos_em', 'IdGrupo', 60
      UNION ALL SELECT 'productos', 'IdProd', 70
      UNION ALL SELECT 'costos', 'CodProducto', 80
      UNION ALL SELECT 'preciob', 'CodProducto', 90
      UNION ALL SELECT 'tiposcliente', 'IdTipoCliente', 100
      UNION ALL SELECT 'terceros', 'IdTercero', 110
      UNION ALL SELECT 'clientes', 'IdCliente', 120
      UNION ALL SELECT 'proveedores', 'IdProveedor', 130
      UNION ALL SELECT 'vendedores', 'IdVendedor', 140
      UNION ALL SELECT 'formaspago', 'IDFormaPago', 150
      UNION ALL SELECT 'contenedores', 'Salida', 160
      UNION ALL SELECT 'documentosentrada', 'IdDocEnt', 200
      UNION ALL SELECT 'itemsentradas', 'IdEntrada', 210
      UNION ALL SELECT 'documentossalida', 'IdDocSal', 220
      UNION ALL SELECT 'itemssalidas', 'IdSalida', 230
      UNION ALL SELECT 'transacciones', 'IdTransaccion', 300
      UNION ALL SELECT 'diario', 'Asiento', 310) m
JOIN information_schema.COLUMNS c
  ON c.TABLE_SCHEMA = DATABASE() AND c.TABLE_NAME = m.Tabla AND c.COLUMN_NAME = m.Llave
CROSS JOIN (SELECT 'NODO' AS Origen, 'MASTER' AS Destino, 0 AS Paso
            UNION ALL SELECT 'MASTER', 'NODO', 1) d;

-- The documents either end had pending when an exchange began (Lado: where; Tipo: E entry, S
-- exit; Nodo: the node of that exchange), with each server's place in its costing order then (UUID_SHORT): the master makes the
-- stock and the average cost again from them once they arrived, also after a run that was cut
-- off, and forgets them when a run leaves nothing pending.
CREATE TABLE IF NOT EXISTS `sincro_documentos` (
  `Tipo` char(1) NOT NULL DEFAULT 'E',
  `IdDoc` varchar(15) NOT NULL DEFAULT '',
  `Lado` varchar(6) NOT NULL DEFAULT 'NODO',
  `Nodo` varchar(190) NOT NULL DEFAULT '',
  `SecMaster` bigint(20) unsigned NOT NULL DEFAULT '0',
  `SecNodo` bigint(20) unsigned NOT NULL DEFAULT '0',
  PRIMARY KEY (`Tipo`, `IdDoc`, `Nodo`)
) ENGINE=InnoDB;
-- Each node's run keeps its own notes (server/database of the node; empty: noted before).
ALTER TABLE `sincro_documentos` ADD COLUMN IF NOT EXISTS `Nodo` varchar(190) NOT NULL DEFAULT '' AFTER `Lado`;
ALTER TABLE `sincro_documentos` DROP PRIMARY KEY, ADD PRIMARY KEY (`Tipo`, `IdDoc`, `Nodo`);

-- With several nodes a row at the master stays pending until every node holds it: for each
-- pending row, the nodes (server/database) that hold it and a print of the values they hold.
CREATE TABLE IF NOT EXISTS `sincro_nodos` (
  `Tabla` varchar(64) NOT NULL DEFAULT '',
  `Llave` varchar(200) NOT NULL DEFAULT '',
  `Nodo` varchar(190) NOT NULL DEFAULT '',
  `Huella` char(32) NOT NULL DEFAULT '',
  PRIMARY KEY (`Tabla`, `Llave`, `Nodo`)
) ENGINE=InnoDB;

-- An empty barcode is no barcode. Rows already synchronised stay so ('Z' becomes 'S').
DROP TRIGGER IF EXISTS `tri_codbarras_productos_bi`;
DROP TRIGGER IF EXISTS `tri_codbarras_productos_bu`;
DELIMITER $$
CREATE TRIGGER `tri_codbarras_productos_bi` BEFORE INSERT ON productos
FOR EACH ROW BEGIN
  SET NEW.CodBarras = NULLIF(TRIM(NEW.CodBarras), '');
END $$
CREATE TRIGGER `tri_codbarras_productos_bu` BEFORE UPDATE ON productos
FOR EACH ROW BEGIN
  SET NEW.CodBarras = NULLIF(TRIM(NEW.CodBarras), '');
END $$
DELIMITER ;

UPDATE productos SET CodBarras = NULL, Sinc = IF(Sinc = 'S', 'Z', Sinc) WHERE TRIM(CodBarras) = '';
