-- Company, branches, cost centres, workstations, cash registers, months and periods,
-- general parameters and named configuration texts.

CREATE TABLE `empresas` (
  `Empresa` varchar(2) NOT NULL DEFAULT '',
  `Nit` varchar(20) NOT NULL DEFAULT '',
  `NombreEmpresa` varchar(100) NOT NULL DEFAULT '',
  `NombreEstablecimiento` varchar(100) NOT NULL DEFAULT '',
  `RepresentanteLegal` varchar(100) NOT NULL DEFAULT '',
  `Direccion` varchar(100) NOT NULL DEFAULT '',
  `Ciudad` varchar(60) NOT NULL DEFAULT '',
  `Pais` varchar(60) NOT NULL DEFAULT 'Colombia',
  `Telefono1` varchar(30) NOT NULL DEFAULT '',
  `Telefono2` varchar(30) NOT NULL DEFAULT '',
  `Fax` varchar(30) NOT NULL DEFAULT '',
  `Email` varchar(100) DEFAULT '',
  `REGIMEN` varchar(30) NOT NULL DEFAULT 'COMUN',
  `Logo` mediumblob,
  `LogoFact` mediumblob,
  `MesIni` varchar(4) DEFAULT '',
  `RutaBD` varchar(100) NOT NULL DEFAULT '',
  `BDsincro` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`Empresa`)
) ENGINE=InnoDB;

CREATE TABLE `sucursales` (
  `IdSucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Nombre` varchar(60) NOT NULL DEFAULT '',
  `Prefijo` varchar(4) NOT NULL DEFAULT '',
  `Formato` varchar(10) NOT NULL DEFAULT '',
  `Direccion` varchar(60) NOT NULL DEFAULT '',
  `Telefonos` varchar(60) NOT NULL DEFAULT '',
  `Empresa` varchar(2) DEFAULT NULL,
  PRIMARY KEY (`IdSucursal`),
  KEY `Empresa` (`Empresa`),
  CONSTRAINT `Sucursales_Empresas_fky` FOREIGN KEY (`Empresa`) REFERENCES `empresas` (`Empresa`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `centroscostos` (
  `IdCenCos` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Nombre` varchar(30) NOT NULL DEFAULT '',
  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  PRIMARY KEY (`IdCenCos`),
  KEY `Sucursal` (`Sucursal`),
  CONSTRAINT `CentrosCostos_Sucursales_fky` FOREIGN KEY (`Sucursal`) REFERENCES `sucursales` (`IdSucursal`) ON UPDATE CASCADE
) ENGINE=InnoDB;

-- A workstation is also a warehouse: stock is kept per workstation.
CREATE TABLE `puestos` (
  `IdPuesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Nombre` varchar(60) NOT NULL DEFAULT '',
  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `CentroCostos` tinyint(3) unsigned DEFAULT NULL,
  `Empresa` varchar(2) DEFAULT NULL,
  `Direccion` varchar(60) NOT NULL DEFAULT '',
  `Telefonos` varchar(60) NOT NULL DEFAULT '',
  `CuentaCajaPref` varchar(9) DEFAULT NULL,
  `PermiteExisNeg` tinyint(1) NOT NULL DEFAULT '0',
  `PerExNe` tinyint(1) NOT NULL DEFAULT '0',
  `Activo` tinyint(1) NOT NULL DEFAULT '-1',
  `IP_Nodo` varchar(60) NOT NULL DEFAULT 'LOCAL',
  `NombreBD` varchar(64) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdPuesto`),
  KEY `Sucursal` (`Sucursal`),
  KEY `CentroCostos` (`CentroCostos`),
  CONSTRAINT `Puestos_Sucursales_fky` FOREIGN KEY (`Sucursal`) REFERENCES `sucursales` (`IdSucursal`) ON UPDATE CASCADE,
  CONSTRAINT `Puestos_CentrosCostos_fky` FOREIGN KEY (`CentroCostos`) REFERENCES `centroscostos` (`IdCenCos`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `cajas` (
  `IdCaja` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Nombre` varchar(60) NOT NULL DEFAULT '',
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Activa` tinyint(1) NOT NULL DEFAULT '-1',
  PRIMARY KEY (`IdCaja`),
  KEY `Puesto` (`Puesto`),
  CONSTRAINT `Cajas_Puestos_fky` FOREIGN KEY (`Puesto`) REFERENCES `puestos` (`IdPuesto`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `def_meses` (
  `CodMes` varchar(4) NOT NULL DEFAULT '',
  `NombreMes` varchar(15) DEFAULT NULL,
  `AbrevMes` varchar(3) DEFAULT NULL,
  PRIMARY KEY (`CodMes`),
  KEY `NombreMes` (`NombreMes`),
  KEY `AbrevMes` (`AbrevMes`)
) ENGINE=InnoDB;

CREATE TABLE `meses` (
  `IdMes` varchar(4) NOT NULL default '',
  `CodMes` VARCHAR(2) NOT NULL DEFAULT '',
  `Mes` varchar(15) default NULL,
  `Estado` varchar(1) default NULL,
  PRIMARY KEY  (`IdMes`),
  KEY `IdMes` (`IdMes`),
  KEY `MesesMes` (`Mes`),
  CONSTRAINT `Meses_Def_Meses_fky` FOREIGN KEY (`CodMes`) REFERENCES `def_meses` (`CodMes`)
) ENGINE=InnoDB;

CREATE TABLE `periodos` (
  `IdPeriodo` varchar(5) NOT NULL DEFAULT '',
  `FechaInicial` date DEFAULT NULL,
  `FechaFinal` date DEFAULT NULL,
  `Estado` varchar(1) NOT NULL DEFAULT 'A',
  `Tipo` varchar(10) NOT NULL DEFAULT 'ANUAL',
  PRIMARY KEY (`IdPeriodo`)
) ENGINE=InnoDB;

CREATE TABLE `parametros` (
  `Variable` varchar(50) NOT NULL DEFAULT '',
  `Modulo` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Valor` varchar(255) DEFAULT NULL,
  `Tipo` varchar(20) DEFAULT 'Texto',
  `Formato` varchar(20) DEFAULT '',
  PRIMARY KEY (`Variable`)
) ENGINE=InnoDB;

CREATE TABLE `configuracion` (
  `Opcion` varchar(20) NOT NULL,
  `Descripcion` varchar(100) DEFAULT '',
  `datos` longtext,
  PRIMARY KEY (`Opcion`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE `impresoras` (
  `IdImpresora` varchar(30) NOT NULL DEFAULT '',
  `Descripcion` varchar(100) NOT NULL DEFAULT '',
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `NombreImpresora` varchar(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdImpresora`, `Puesto`)
) ENGINE=InnoDB;

-- The general parameter "MesInicial" (first month of the fiscal year).
DELIMITER $$
CREATE FUNCTION `04_fn_MesIni`() RETURNS varchar(4)
    READS SQL DATA
BEGIN
  RETURN (SELECT LEFT(Valor, 4) FROM parametros WHERE Variable = 'MesInicial' LIMIT 1);
END $$
DELIMITER ;
