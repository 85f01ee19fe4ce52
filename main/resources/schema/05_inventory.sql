-- Products with their costs, prices and stock, and the entry and exit documents with
-- their items, payment split, serials and transfers.

CREATE TABLE `categorias` (
  `IdCategoria` VarChar(5) NOT NULL DEFAULT '',
  `Descripcion` varchar(60) NOT NULL DEFAULT '',
  `Prefijo` varchar(5) NOT NULL DEFAULT '',
  `ManejaExistencias` tinyint(1) NOT NULL DEFAULT '-1',
  `Precio1` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Precio2` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Precio3` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Precio4` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Precio5` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdCategoria`)
) ENGINE=InnoDB;

CREATE TABLE `unidadescom` (
  `IdUnidad` varchar(5) NOT NULL DEFAULT '',
  `Descripcion` varchar(40) NOT NULL DEFAULT '',
  `Abreviatura` varchar(10) NOT NULL DEFAULT '',
  `Piezas` double(19,7) NOT NULL DEFAULT '1.0000000',
  `GramosUndCom` double(19,7) NOT NULL DEFAULT '0.0000000',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdUnidad`)
) ENGINE=InnoDB;

-- VAT rates.
CREATE TABLE `tarifas` (
  `IdTar` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Descripcion` varchar(40) NOT NULL DEFAULT '',
  `PorIva` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdTar`)
) ENGINE=InnoDB;

CREATE TABLE `origenes` (
  `IdOrigen` varchar(3) NOT NULL DEFAULT '',
  `Descripcion` varchar(40) NOT NULL DEFAULT '',
  `CambioCV` decimal(16,4) NOT NULL DEFAULT '1.0000',
  `CambioVI` decimal(16,4) NOT NULL DEFAULT '1.0000',
  PRIMARY KEY (`IdOrigen`)
) ENGINE=InnoDB;

CREATE TABLE `marcas` (
  `Marca` varchar(40) NOT NULL DEFAULT '',
  `Descripcion` varchar(100) NOT NULL DEFAULT '',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`Marca`)
) ENGINE=InnoDB;

CREATE TABLE `prioridadesped` (
  `IdPrioridad` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Descripcion` varchar(40) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdPrioridad`)
) ENGINE=InnoDB;

-- Product groups with their customs sub-heading code.
CREATE TABLE `grupos_em` (
  `IdGrupo` varchar(200) NOT NULL DEFAULT '',
  `CodigoDian` varchar(15) DEFAULT '',
  `EspMin` varchar(255) DEFAULT '',
  `Ejemplo` longtext,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdGrupo`),
  KEY `CodigoDian` (`CodigoDian`)
) ENGINE=InnoDB;

CREATE TABLE `subpartidas` (
  `Codigo` varchar(15) NOT NULL DEFAULT '',
  `Grupo` varchar(200) NOT NULL DEFAULT '',
  `Arancel` double(19,7) DEFAULT '0.0000000',
  `Iva` double(19,7) DEFAULT '0.0000000',
  `EspMin` varchar(255) DEFAULT '',
  `Ejemplo` longtext,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY  (`Codigo`)
) ENGINE=InnoDB;

CREATE TABLE `productos` (
  `IdProd` varchar(15) NOT NULL DEFAULT '',
  `NomProd` varchar(100) NOT NULL DEFAULT '',
  `Marca` varchar(40) NOT NULL DEFAULT '',
  `Referencia` varchar(40) NOT NULL DEFAULT '',
  `Categoria` VarChar(5) DEFAULT NULL,
  `UndComercial` varchar(5) DEFAULT NULL,
  `Origen` varchar(3) NOT NULL DEFAULT 'NAL',
  `IVA` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `CodBarras` varchar(20) DEFAULT NULL,
  `IdManifiesto` varchar(20) NOT NULL DEFAULT '',
  `NombreFiscal` varchar(100) NOT NULL DEFAULT '',
  `NombreEspMin` varchar(255) NOT NULL DEFAULT '',
  `GrupoEM` varchar(200) DEFAULT NULL,
  `Remate` tinyint(1) NOT NULL DEFAULT 0,
  `StockMin` double(19,7) NOT NULL DEFAULT '0.0000000',
  `PrioridadPedido` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `CostoIMP` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Gasto` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `PaisOrigen` varchar(30) NOT NULL DEFAULT '',
  `UndEmpaque` int(10) DEFAULT '0',
  `Med1` double(7,2) DEFAULT '0.00',
  `Med2` double(7,2) DEFAULT '0.00',
  `Med3` double(7,2) DEFAULT '0.00',
  `PesoKg` double(12,3) NOT NULL DEFAULT '0.000',
  `Puntos` int(10) NOT NULL DEFAULT '0',
  `CodigoSP` VarChar(15) DEFAULT '0001',
  `CodigoOLD` varchar(15) DEFAULT NULL,
  `ExistTmp` double(19,7) default '0',
  `Activo` tinyint(1) NOT NULL DEFAULT '-1',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY `IdProd` (`IdProd`),
  UNIQUE KEY `Descripcion` (`NomProd`,`Marca`,`Referencia`),
  UNIQUE KEY `CodBarras` (`CodBarras`),
  KEY `Categoria` (`Categoria`),
  KEY `CodigoSP` (`CodigoSP`),
  CONSTRAINT `Productos_Catego_fky` FOREIGN KEY (`Categoria`) REFERENCES `categorias` (`IdCategoria`) ON UPDATE CASCADE,
  CONSTRAINT `subpartidas_productos_fky` FOREIGN KEY (`CodigoSP`) REFERENCES `subpartidas` (`Codigo`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `costos` (
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `CostoBase` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Gasto` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Impuesto` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `DescFN` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoVAL` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoPP` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoUC` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoMA` decimal(19,4) DEFAULT NULL,
  `CostoME` decimal(19,4) DEFAULT NULL,
  `FechaUC` date DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`CodProducto`),
  CONSTRAINT `Productos_Costos_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `preciob` (
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `PrecioVenta01` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `PrecioVenta02` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `PrecioVenta03` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `PrecioVenta04` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `PrecioVenta05` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `BackUP` decimal(19,4) DEFAULT '0.0000',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`CodProducto`),
  CONSTRAINT `Productos_Preciob_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE
) ENGINE=InnoDB;

-- One row per price or cost change; columns not given stay NULL.
CREATE TABLE `historial_precios` (
  `Id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Fecha` datetime NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `Usuario` varchar(15) DEFAULT NULL,
  `PrecioVenta01_old` decimal(19,4) DEFAULT NULL, `PrecioVenta01_new` decimal(19,4) DEFAULT NULL,
  `PrecioVenta02_old` decimal(19,4) DEFAULT NULL, `PrecioVenta02_new` decimal(19,4) DEFAULT NULL,
  `PrecioVenta03_old` decimal(19,4) DEFAULT NULL, `PrecioVenta03_new` decimal(19,4) DEFAULT NULL,
  `PrecioVenta04_old` decimal(19,4) DEFAULT NULL, `PrecioVenta04_new` decimal(19,4) DEFAULT NULL,
  `PrecioVenta05_old` decimal(19,4) DEFAULT NULL, `PrecioVenta05_new` decimal(19,4) DEFAULT NULL,
  `CostoIMP_old` decimal(19,4) DEFAULT NULL, `CostoIMP_new` decimal(19,4) DEFAULT NULL,
  `Gasto_old` decimal(19,4) DEFAULT NULL, `Gasto_new` decimal(19,4) DEFAULT NULL,
  `CostoBase_old` decimal(19,4) DEFAULT NULL, `CostoBase_new` decimal(19,4) DEFAULT NULL,
  `Impuesto_old` decimal(19,4) DEFAULT NULL, `Impuesto_new` decimal(19,4) DEFAULT NULL,
  `CostoVAL_old` decimal(19,4) DEFAULT NULL, `CostoVAL_new` decimal(19,4) DEFAULT NULL,
  PRIMARY KEY (`Id`),
  KEY `CodProducto` (`CodProducto`)
) ENGINE=InnoDB;

-- Stock per workstation, month and product (pre-approved movements and physical count). A
-- product's stock is the sum of its months up to the current one in each workstation: its key
-- holds the month, the workstation and both movements, so that sum is read from the key alone
-- (a row a month and workstation, each a read of the table otherwise).
CREATE TABLE `existencias` (
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Mes` varchar(4) NOT NULL DEFAULT '',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `EntPAP` double(19,7) DEFAULT '0.0000000',
  `SalPAP` double(19,7) DEFAULT '0.0000000',
  `EntraPAP` double(19,7) DEFAULT '0.0000000',
  `SalidPAP` double(19,7) DEFAULT '0.0000000',
  `ConteoFisico` double(19,7) DEFAULT NULL,
  `Marcado` tinyint(1) DEFAULT '0',
  `Llave` varchar(30) DEFAULT NULL,
  PRIMARY KEY (`Puesto`, `Mes`, `CodProducto`),
  UNIQUE KEY `Llave` (`Llave`),
  KEY `Puesto` (`Puesto`),
  KEY `CodProducto` (`CodProducto`, `Mes`, `Puesto`, `EntPAP`, `SalPAP`),
  CONSTRAINT `Productos_Exis_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `baseconteo` (
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Mes` varchar(4) NOT NULL DEFAULT '',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `ConteoFisico` double(19,7) DEFAULT NULL,
  PRIMARY KEY (`Puesto`, `Mes`, `CodProducto`),
  KEY `CodProducto` (`CodProducto`),
  CONSTRAINT `Productos_BaseConteo_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `basepedidos` (
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Sugerido` double(19,7) NOT NULL DEFAULT '0.0000000',
  `PedidoTmp` double(19,7) NOT NULL DEFAULT '0.0000000',
  `UndEmp` int(10) NOT NULL DEFAULT '0',
  `CostoUC` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `GastoUC` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `FechaUC` date DEFAULT NULL,
  `ProveedorUC` varchar(15) DEFAULT NULL,
  `Estado` varchar(10) NOT NULL DEFAULT 'NORMAL',
  `Orden` int(10) NOT NULL DEFAULT '0',
  `CostoEC` decimal(19,4) DEFAULT NULL,
  PRIMARY KEY (`CodProducto`),
  CONSTRAINT `Productos_BasePed_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `estadisticas_inv` (
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `PrimeraVenta` date DEFAULT NULL,
  `UltimaVenta` date DEFAULT NULL,
  `TotalUnds` double(19,7) NOT NULL DEFAULT '0.0000000',
  `TotalDias` int(10) NOT NULL DEFAULT '0',
  `PromedioDiario` double(19,7) NOT NULL DEFAULT '0.0000000',
  PRIMARY KEY (`CodProducto`),
  CONSTRAINT `Productos_Est_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Packing measures of a product.
CREATE TABLE `medidas` (
  `Id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `IdProducto` varchar(15) NOT NULL DEFAULT '',
  `Descripcion` varchar(60) NOT NULL DEFAULT '',
  `UndEmp` int(10) NOT NULL DEFAULT '0',
  `M1` double(7,2) NOT NULL DEFAULT '0.00',
  `M2` double(7,2) NOT NULL DEFAULT '0.00',
  `M3` double(7,2) NOT NULL DEFAULT '0.00',
  `PesoKg` double(12,3) NOT NULL DEFAULT '0.000',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`Id`),
  KEY `IdProducto` (`IdProducto`),
  CONSTRAINT `Productos_Medidas_fky` FOREIGN KEY (`IdProducto`)  REFERENCES `productos` (`IdProd`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Archive of the products that took part in a merge of two codes.
CREATE TABLE `productos_combinados` (
  `IdComb` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `ID` varchar(31) NOT NULL DEFAULT '',
  `Estado` varchar(10) NOT NULL DEFAULT '',
  `IdProd` varchar(15) NOT NULL DEFAULT '',
  `NomProd` varchar(100) DEFAULT NULL,
  `Marca` varchar(40) DEFAULT NULL,
  `Referencia` varchar(40) DEFAULT NULL,
  `Categoria` varchar(5) DEFAULT NULL,
  `UndComercial` varchar(5) DEFAULT NULL,
  `Origen` varchar(3) DEFAULT NULL,
  `IVA` tinyint(3) unsigned DEFAULT NULL,
  `CodBarras` varchar(20) DEFAULT NULL,
  `IdManifiesto` varchar(20) DEFAULT NULL,
  `Remate` tinyint(1) DEFAULT NULL,
  `StockMin` double(19,7) DEFAULT NULL,
  `PrioridadPedido` tinyint(3) unsigned DEFAULT NULL,
  `CostoIMP` decimal(19,4) DEFAULT NULL,
  `GastoProd` decimal(19,4) DEFAULT NULL,
  `UndEmpaque` int(10) DEFAULT NULL,
  `CostoBase` decimal(19,4) DEFAULT NULL,
  `Impuesto` decimal(19,4) DEFAULT NULL,
  `Gasto` decimal(19,4) DEFAULT NULL,
  `CostoVal` decimal(19,4) DEFAULT NULL,
  `PrecioVenta01` decimal(19,4) DEFAULT NULL,
  `PrecioVenta02` decimal(19,4) DEFAULT NULL,
  `PrecioVenta03` decimal(19,4) DEFAULT NULL,
  `PrecioVenta04` decimal(19,4) DEFAULT NULL,
  `PrecioVenta05` decimal(19,4) DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  `Orden` tinyint(3) unsigned NOT NULL DEFAULT '1',
  PRIMARY KEY (`ID`, `Estado`),
  UNIQUE KEY `IdComb` (`IdComb`)
) ENGINE=InnoDB;

CREATE TABLE `documentosentrada` (
  `IdDocEnt` varchar(15) NOT NULL DEFAULT '',
  `TipoDocumento` varchar(2) NOT NULL DEFAULT '',
  `NumeroDoc` varchar(20) NOT NULL DEFAULT '',
  `NumeroRef` varchar(20) NOT NULL DEFAULT '',
  `Fecha` date DEFAULT NULL,
  `Mes` varchar(4) NOT NULL DEFAULT '',
  `IdPeriodo` varchar(5) DEFAULT NULL,
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `CodTercero` varchar(60) DEFAULT NULL,
  `Tercero2` varchar(15) DEFAULT NULL,
  `FormaPago` int(10) DEFAULT NULL,
  `Plazo` smallint(5) unsigned NOT NULL DEFAULT '0',
  `OrigenCompra` varchar(3) NOT NULL DEFAULT 'NAL',
  `TasaCambio` decimal(16,4) NOT NULL DEFAULT '1.0000',
  `Flete` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `MetodoGasto` varchar(20) NOT NULL DEFAULT 'PORCENTAJE',
  `DtoFin` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `SubTotal` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Descuento` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `IVA` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `TotalDoc` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Contenedor` varchar(20) DEFAULT NULL,
  `DocumentoOrigen` varchar(15) DEFAULT '',
  `DocumentoSal` varchar(15) DEFAULT NULL,
  `Estado` varchar(20) NOT NULL DEFAULT '',
  `Nota` varchar(200) DEFAULT '',
  `Transaccion` varchar(15) DEFAULT NULL,
  `PreAprobado` tinyint(1) DEFAULT '0',
  `Aprobado` tinyint(1) DEFAULT '0',
  `ANULADO` tinyint(1) NOT NULL DEFAULT '0',
  `AnuladoPor` varchar(15) DEFAULT NULL,
  `NotaAnulacion` varchar(200) DEFAULT NULL,
  `Orden` int(10) NOT NULL DEFAULT '0',
  `Sincronizado` tinyint(1) NOT NULL DEFAULT '0',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  `Proveedor` varchar(60) DEFAULT NULL,
  `Metodo` tinyint(3) unsigned NOT NULL DEFAULT '0',
  PRIMARY KEY (`IdDocEnt`),
  KEY `TipoNumero` (`TipoDocumento`, `NumeroDoc`),
  KEY `PuestoMes` (`Puesto`, `Mes`),
  KEY `FechaPuesto` (`Fecha`, `Puesto`),
  KEY `CodTercero` (`CodTercero`),
  KEY `Contenedor` (`Contenedor`)
) ENGINE=InnoDB;

CREATE TABLE `documentossalida` (
  `IdDocSal` varchar(15) NOT NULL DEFAULT '',
  `TipoDocumento` varchar(2) NOT NULL DEFAULT '',
  `NumeroDoc` varchar(20) NOT NULL DEFAULT '',
  `NumeroRef` varchar(20) NOT NULL DEFAULT '',
  `Fecha` date DEFAULT NULL,
  `Mes` varchar(4) NOT NULL DEFAULT '',
  `IdPeriodo` varchar(5) DEFAULT NULL,
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `CodTercero` varchar(15) DEFAULT NULL,
  `Tercero2` varchar(15) DEFAULT NULL,
  `Vendedor` varchar(15) DEFAULT NULL,
  `FormaPago` int(10) DEFAULT NULL,
  `Destino` varchar(15) DEFAULT NULL,
  `Plazo` smallint(5) unsigned NOT NULL DEFAULT '0',
  `TasaCambio` decimal(16,4) NOT NULL DEFAULT '1.0000',
  `SubTotal` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Descuento` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `IVA` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `TotalDoc` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `NumCaja` tinyint(3) DEFAULT NULL,
  `Resolucion` VarChar(20) DEFAULT NULL,
  `Contenedor` varchar(20) DEFAULT NULL,
  `DocumentoOrigen` varchar(15) DEFAULT '',
  `IdDocOS` varchar(15) DEFAULT NULL,
  `Estado` varchar(20) NOT NULL DEFAULT '',
  `Excluir` tinyint(1) NOT NULL DEFAULT '0',
  `Nota` varchar(200) DEFAULT '',
  `Transaccion` varchar(15) DEFAULT NULL,
  `PreAprobado` tinyint(1) DEFAULT '0',
  `Aprobado` tinyint(1) DEFAULT '0',
  `ANULADO` tinyint(1) NOT NULL DEFAULT '0',
  `AnuladoPor` varchar(15) DEFAULT NULL,
  `NotaAnulacion` varchar(200) DEFAULT NULL,
  `Orden` int(10) NOT NULL DEFAULT '0',
  `Sincronizado` tinyint(1) NOT NULL DEFAULT '0',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdDocSal`),
  KEY `TipoNumero` (`TipoDocumento`, `NumeroDoc`),
  KEY `PuestoMes` (`Puesto`, `Mes`),
  KEY `FechaPuesto` (`Fecha`, `Puesto`),
  KEY `CodTercero` (`CodTercero`),
  KEY `Contenedor` (`Contenedor`),
  KEY `DocSal_Resoluciones_fky` (`Resolucion`),
  CONSTRAINT `DocSal_Resoluciones_fky` FOREIGN KEY (`Resolucion`) REFERENCES `resoluciones` (`NumeroRes`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `itemsentradas` (
  `IdEntrada` varchar(30) NOT NULL DEFAULT '',
  `DocRelacionado` varchar(15) NOT NULL DEFAULT '',
  `Orden` int(10) NOT NULL DEFAULT '0',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Cant` decimal(12,2) NOT NULL DEFAULT '0.00',
  `Recibido` decimal(12,2) DEFAULT '0.00',
  `ValorUnit` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Iva` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `DtoDir` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `CostoUS` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoFL` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Costo` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoIN` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoIM` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `DtoFN` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `bk_CostoIMP` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `bk_GastoIMP` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `AfectoCosto` tinyint(1) NOT NULL DEFAULT '0',
  `CantCajas` double(12,2) NOT NULL DEFAULT '0.00',
  `UndEmp` int(10) NOT NULL DEFAULT '0',
  `M1` double(7,2) NOT NULL DEFAULT '0.00',
  `M2` double(7,2) NOT NULL DEFAULT '0.00',
  `M3` double(7,2) NOT NULL DEFAULT '0.00',
  `PesoKg` double(12,3) NOT NULL DEFAULT '0.000',
  `VrCM` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Bultos` int(10) NOT NULL DEFAULT '0',
  `Contenedor` varchar(20) DEFAULT NULL,
  `IdSal` varchar(30) DEFAULT NULL,
  `IdItem` varchar(30) DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  `MarcaClt` varchar(20) DEFAULT NULL,
  `Sugerido` double(19,7) NOT NULL DEFAULT '0.0000000',
  `DeclaracionImp` varchar(30) DEFAULT NULL,
  -- What the weighted average of a costed line weighed against: the units held (below zero
  -- when more went out than came in; NULL when the line set the cost without averaging) and
  -- the product's cost before it (NULL when the line was not costed), and its run's place in
  -- the costing order, so that an annulled purchase can be taken out of the average again.
  `ExisCosto` decimal(19,4) DEFAULT NULL,
  `AntBase` decimal(19,4) DEFAULT NULL,
  `AntImpuesto` decimal(19,4) DEFAULT NULL,
  `AntGasto` decimal(19,4) DEFAULT NULL,
  `AntDescFN` decimal(19,4) DEFAULT NULL,
  `SecCosto` bigint(20) unsigned DEFAULT NULL,
  PRIMARY KEY (`IdEntrada`),
  KEY `DocRelacionado` (`DocRelacionado`),
  KEY `IdSal` (`IdSal`),
  KEY `IdItem` (`IdItem`),
  KEY `CodProducto` (`CodProducto`),
  CONSTRAINT `Productos_ItemsEnt_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `itemssalidas` (
  `IdSalida` varchar(30) NOT NULL DEFAULT '',
  `DocRelacionado` varchar(15) NOT NULL DEFAULT '',
  `Orden` int(10) NOT NULL DEFAULT '0',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Cant` decimal(12,2) NOT NULL DEFAULT '0.00',
  `Entregado` decimal(12,2) DEFAULT '0.00',
  `ValorUnit` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Iva` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `DtoDir` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `Costo` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `CostoUS` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `AfectoCosto` tinyint(1) NOT NULL DEFAULT '0',
  `Puntos` int(10) DEFAULT '0',
  `DesSinExis` tinyint(1) NOT NULL DEFAULT '0',
  `Faltante` float NOT NULL DEFAULT '0',
  `IdEnt` varchar(30) DEFAULT NULL,
  `CantCajas` double(12,2) NOT NULL DEFAULT '0.00',
  `UndEmp` int(10) NOT NULL DEFAULT '0',
  `M1` double(7,2) NOT NULL DEFAULT '0.00',
  `M2` double(7,2) NOT NULL DEFAULT '0.00',
  `M3` double(7,2) NOT NULL DEFAULT '0.00',
  `PesoKg` double(12,3) NOT NULL DEFAULT '0.000',
  `TarifaCm` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `VrCM` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Contenedor` varchar(20) DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  `MarcaClt` varchar(20) DEFAULT NULL,
  `Disp` double(12,2) NOT NULL DEFAULT '0.00',
  PRIMARY KEY (`IdSalida`),
  KEY `DocRelacionado` (`DocRelacionado`),
  KEY `CodProducto` (`CodProducto`),
  CONSTRAINT `Productos_ItemsSal_fky` FOREIGN KEY (`CodProducto`) REFERENCES `productos` (`IdProd`) ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Split of one sales document over several payment forms.
CREATE TABLE `documentossal_fp` (
`ID` varchar(15) NOT NULL DEFAULT '0',
`IdDoc` varchar(15) DEFAULT '0',
`FormaPago` int(10) DEFAULT NULL,
`Valor` decimal(19,4) DEFAULT '0.0000',
PRIMARY KEY (`ID`),
UNIQUE KEY `DocFP` (`IdDoc`,`FormaPago`),
CONSTRAINT `fky_DocSal` FOREIGN KEY (`IdDoc`) REFERENCES `documentossalida` (`IdDocSal`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Credit authorisations of sales documents beyond the customer's limit.
-- The credit authorisation of a sales document: at most one row, gone with the document.
CREATE TABLE `documentossal_aut` (
  `IdDoc` varchar(15) NOT NULL DEFAULT '',
  `FormaPago` int(10) DEFAULT NULL,
  `ValorAut` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Usuario` varchar(15) NOT NULL DEFAULT '',
  `FechaAut` timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  `Comentario` varchar(200) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdDoc`),
  KEY `DocSalAut_Usuarios_fky` (`Usuario`),
  CONSTRAINT `DocSalAut_Documentos_fky` FOREIGN KEY (`IdDoc`) REFERENCES `documentos` (`IdDocumento`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `DocSalAut_Usuarios_fky` FOREIGN KEY (`Usuario`) REFERENCES `usuarios` (`IdUsuario`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `seriales_entradas` (
  `ID` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `IdEntrada` varchar(30) NOT NULL DEFAULT '',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Serial` varchar(60) NOT NULL DEFAULT '',
  `Estado` varchar(15) NOT NULL DEFAULT 'DISPONIBLE',
  PRIMARY KEY (`ID`),
  -- Not unique: a physical count records serials its purchases recorded already.
  KEY `ProductoSerial` (`CodProducto`, `Serial`),
  KEY `IdEntrada` (`IdEntrada`)
) ENGINE=InnoDB;

CREATE TABLE `seriales_salidas` (
  `ID` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `IdSalida` varchar(30) NOT NULL DEFAULT '',
  `IdEntrada` varchar(30) NOT NULL DEFAULT '',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Serial` varchar(60) NOT NULL DEFAULT '',
  PRIMARY KEY (`ID`),
  KEY `IdSalida` (`IdSalida`),
  KEY `IdEntrada` (`IdEntrada`)
) ENGINE=InnoDB;

-- A stock transfer: the exit at the sending workstation and the entry at the receiving one.
CREATE TABLE `traslados` (
  `IdTraslado` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `IdDocSal` varchar(15) NOT NULL DEFAULT '',
  `IdDocEnt` varchar(15) DEFAULT NULL,
  `IdPuestoSal` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `IdPuestoEnt` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Fecha` datetime DEFAULT NULL,
  PRIMARY KEY (`IdTraslado`),
  UNIQUE KEY `IdDocSal` (`IdDocSal`),
  KEY `IdDocEnt` (`IdDocEnt`)
) ENGINE=InnoDB;

-- The workstation a transfer's destination stands for: a third party of type 4 is the
-- workstation named after it, one of type 7 (an assembler) the workstation it produces in.
CREATE OR REPLACE VIEW `v_puestos_te` AS
SELECT t.IdTercero, p.IdPuesto, p.Nombre
FROM terceros t JOIN puestos p ON p.Nombre = t.IdTercero
WHERE t.TipoTercero = '4'
UNION ALL
SELECT t.IdTercero, p.IdPuesto, p.Nombre
FROM terceros t JOIN puestos p ON p.IdPuesto = t.PuestoProd
WHERE t.TipoTercero = '7';

-- Price lists kept by hand and their items.
CREATE TABLE `listas` (
  `IdLista` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `Descripcion` varchar(60) NOT NULL DEFAULT '',
  `Fecha` date DEFAULT NULL,
  PRIMARY KEY (`IdLista`)
) ENGINE=InnoDB;

CREATE TABLE `itemslista` (
  `IdLista` int(10) unsigned NOT NULL DEFAULT '0',
  `CodProducto` varchar(15) NOT NULL DEFAULT '',
  `Precio` decimal(19,4) NOT NULL DEFAULT '0.0000',
  PRIMARY KEY (`IdLista`, `CodProducto`),
  CONSTRAINT `ItemsLista_Listas_fky` FOREIGN KEY (`IdLista`) REFERENCES `listas` (`IdLista`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Sales commission rates per salesperson and category.
CREATE TABLE `comisiones` (
  `IdVendedor` varchar(15) NOT NULL DEFAULT '',
  `Categoria` varchar(5) NOT NULL DEFAULT '',
  `Porcentaje` decimal(7,4) NOT NULL DEFAULT '0.0000',
  PRIMARY KEY (`IdVendedor`, `Categoria`)
) ENGINE=InnoDB;
