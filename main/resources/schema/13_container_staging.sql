-- The costed goods lines of a container, one row per line of its costing workbook, keyed by
-- the line's item key (container, "-", sheet row). The imports fill it; the container's
-- purchase and its sales invoices read it. The invoicing window and the schema upgrade run
-- this file again where the table is missing. Category and unit keys are the catalogue's own
-- text keys.
CREATE TABLE `productos_facturacion` (
  `IDITEM` varchar(30) NOT NULL,
  `Salida` varchar(20) NOT NULL DEFAULT '',
  `TasaCambio` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `MarcaClt` varchar(20) NOT NULL DEFAULT '',
  `CodProducto` varchar(15) DEFAULT NULL,
  `NomProd` varchar(120) NOT NULL DEFAULT '',
  `Marca` varchar(50) NOT NULL DEFAULT '',
  `Referencia` varchar(50) NOT NULL DEFAULT '',
  `IdUnd` varchar(5) DEFAULT NULL,
  `UnidadCom` varchar(20) NOT NULL DEFAULT '',
  `IdCategoria` varchar(5) DEFAULT NULL,
  `IVA` double(15,5) NOT NULL DEFAULT '0.00000',
  `CantCajas` decimal(12,2) NOT NULL DEFAULT '0.00',
  `UndEmp` decimal(12,2) NOT NULL DEFAULT '0.00',
  `Cant` decimal(12,2) NOT NULL DEFAULT '0.00',
  `CostoUS` decimal(19,6) NOT NULL DEFAULT '0.000000',
  `CostoBase` decimal(19,7) NOT NULL DEFAULT '0.0000000',
  `Gasto` decimal(19,7) NOT NULL DEFAULT '0.0000000',
  `PrecioVenta` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Orden` int(11) NOT NULL DEFAULT '0',
  `IdManifiesto` varchar(20) NOT NULL DEFAULT '',
  `IdSB` varchar(30) NOT NULL DEFAULT '',
  `DocRelacionado` varchar(15) DEFAULT NULL,
  `POSICION` varchar(15) NOT NULL DEFAULT '',
  PRIMARY KEY (`IDITEM`),
  KEY `Salida` (`Salida`),
  KEY `CodProducto` (`CodProducto`),
  KEY `NomProd` (`NomProd`),
  KEY `Marca` (`Marca`),
  KEY `Referencia` (`Referencia`),
  CONSTRAINT `Productos_Prodfactu_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE
) ENGINE=InnoDB;
