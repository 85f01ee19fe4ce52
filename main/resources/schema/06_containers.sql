-- Import cargo containers: the container (its shipping company, container number, seal,
-- shipping line, destination and vessel), its items and its states.

CREATE TABLE `contenedores` (
  `Salida` varchar(20) NOT NULL DEFAULT '',
  `Fecha` date DEFAULT NULL,
  `Compania` varchar(15) DEFAULT NULL,
  `NumContenedor` varchar(20) NOT NULL DEFAULT '',
  `Sello` varchar(20) NOT NULL DEFAULT '',
  `Naviera` varchar(40) NOT NULL DEFAULT '',
  `Destino` varchar(40) NOT NULL DEFAULT '',
  `Vapor` varchar(40) NOT NULL DEFAULT '',
  `Tipo` VarChar(20) DEFAULT '',
  `Tamano` varchar(10) NOT NULL DEFAULT '',
  `Puerto` varchar(60) NOT NULL DEFAULT '',
  `PtoDestino` tinyint(3) unsigned DEFAULT NULL,
  `TasaCambio` decimal(16,4) NOT NULL DEFAULT '1.0000',
  `VrCmCub` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `TotalUS` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `TotalML` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Estado` varchar(20) NOT NULL DEFAULT '',
  `EstadoOper` varchar(20) DEFAULT '',
  `Facturado` tinyint(1) DEFAULT '0',
  `Aprobado` tinyint(1) DEFAULT '0',
  `AfectoCosto` tinyint(1) default '0',
  `Transaccion` varchar(15) DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`Salida`)
) ENGINE=InnoDB;

CREATE TABLE `itemsconte` (
  `IdItem` varchar(30) NOT NULL DEFAULT '',
  `Contenedor` varchar(20) NOT NULL DEFAULT '',
  `Orden` int(10) NOT NULL DEFAULT '0',
  `IdTercero` varchar(15) DEFAULT NULL,
  `MarcaClt` varchar(20) NOT NULL DEFAULT '',
  `Bultos` int(10) NOT NULL DEFAULT '0',
  `M1` double(7,2) NOT NULL DEFAULT '0.00',
  `M2` double(7,2) NOT NULL DEFAULT '0.00',
  `M3` double(7,2) NOT NULL DEFAULT '0.00',
  `PesoKg` double(12,3) NOT NULL DEFAULT '0.000',
  `Valor` decimal(19,4) NOT NULL DEFAULT '0.0000',
  PRIMARY KEY (`IdItem`),
  KEY `Contenedor` (`Contenedor`),
  CONSTRAINT `ItemsConte_Conte_fky` FOREIGN KEY (`Contenedor`) REFERENCES `contenedores` (`Salida`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- The state catalogue, shared by several uses (`USO`), and the states a container reached.
CREATE TABLE `estados` (
  `ID` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `USO` varchar(30) NOT NULL DEFAULT '',
  `Estado` varchar(40) NOT NULL DEFAULT '',
  `Orden` int(10) NOT NULL DEFAULT '0',
  `Opcional` tinyint(1) NOT NULL DEFAULT '0',
  `Descripcion` varchar(150) NOT NULL DEFAULT '',
  `Usuarios` varchar(255) DEFAULT '',
  PRIMARY KEY (`ID`),
  UNIQUE KEY `UsoEstado` (`USO`, `Estado`)
) ENGINE=InnoDB;

CREATE TABLE `estados_conte` (
  `IdEst` int(10) unsigned NOT NULL DEFAULT '0',
  `IdConte` varchar(20) NOT NULL DEFAULT '',
  `Fecha` datetime DEFAULT NULL,
  `Usuario` varchar(15) NOT NULL DEFAULT '',
  `Comentario` varchar(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdEst`, `IdConte`),
  KEY `IdConte` (`IdConte`),
  CONSTRAINT `EstadosConte_Estados_fky` FOREIGN KEY (`IdEst`) REFERENCES `estados` (`ID`) ON UPDATE CASCADE,
  CONSTRAINT `EstadosConte_Conte_fky` FOREIGN KEY (`IdConte`) REFERENCES `contenedores` (`Salida`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;
