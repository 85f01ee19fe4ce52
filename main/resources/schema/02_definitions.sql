-- Definitions the generic windows configure themselves from: forms and their fields,
-- save maps, named views and scripts, menus, and the definition-text tables.

CREATE TABLE `modulosprog` (
  `IdMod` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `NombreModulo` varchar(50) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdMod`)
) ENGINE=InnoDB;

CREATE TABLE `modulos` (
  `IdModulo` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Nombre` varchar(50) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdModulo`)
) ENGINE=InnoDB;

CREATE TABLE `formularios` (
  `IdForm` varchar(20) NOT NULL DEFAULT '',
  `ObjetoSQL` varchar(64) DEFAULT NULL,
  `Modulo` tinyint(3) unsigned DEFAULT '0',
  `IdxSubMod` tinyint(3) unsigned DEFAULT '0',
  `Tipo_Obj_SQL` varchar(20) DEFAULT NULL,
  `FormPRG` varchar(40) DEFAULT NULL,
  `Titulo` varchar(60) DEFAULT NULL,
  `Tabla` varchar(130) DEFAULT NULL,
  `Llave` varchar(60) DEFAULT NULL,
  `PrimerEnfoque` tinyint(3) unsigned DEFAULT '0',
  `Llave1` varchar(60) DEFAULT NULL,
  `Llave2` varchar(60) DEFAULT NULL,
  `IdComplemento` tinyint(3) unsigned DEFAULT '255',
  `SePuedeAgregar` tinyint(1) NOT NULL DEFAULT '-1',
  `SePuedeModificar` tinyint(1) NOT NULL DEFAULT '-1',
  `SePuedeEliminar` tinyint(1) NOT NULL DEFAULT '-1',
  `VerFormPred` tinyint(1) DEFAULT '-1',
  `TieneDetalles` tinyint(1) DEFAULT '0',
  `NomDet` varchar(64) DEFAULT NULL,
  `NomCampoPri` varchar(60) DEFAULT NULL,
  `NomCampoSec` varchar(60) DEFAULT NULL,
  `QueryST` text,
  `Filtro` text,
  `ContextoAyuda` int(11) DEFAULT '0',
  `MostrarHasta` tinyint(3) unsigned DEFAULT '0',
  PRIMARY KEY (`IdForm`),
  KEY `ObjetoSQL` (`ObjetoSQL`),
  KEY `Modulo` (`Modulo`)
) ENGINE=InnoDB;

CREATE TABLE `campos` (
  `LlaveComb` varchar(90) NOT NULL DEFAULT '',
  `IdForm` varchar(20) NOT NULL DEFAULT '',
  `IndexC` smallint(6) DEFAULT NULL,
  `NomCampo` varchar(64) NOT NULL DEFAULT '',
  `Titulo` varchar(100) DEFAULT NULL,
  `Ancho` smallint(6) DEFAULT '0',
  `AnchoTitulo` smallint(6) DEFAULT '0',
  `B_AnchoDescrip` smallint(6) DEFAULT '0',
  `Alto` int(11) DEFAULT '0',
  `Alineacion` smallint(6) DEFAULT NULL,
  `Estilo` varchar(20) DEFAULT NULL,
  `ValorPredeterminado` varchar(255) DEFAULT NULL,
  `Formato` varchar(50) DEFAULT NULL,
  `FormaGenerar` varchar(30) DEFAULT NULL,
  `Formula` text,
  `FormOrigen` varchar(20) DEFAULT NULL,
  `LongitudMin` smallint(6) DEFAULT '0',
  `MensajeBE` varchar(255) DEFAULT NULL,
  `Tabla` varchar(64) DEFAULT NULL,
  `Campo` varchar(64) DEFAULT NULL,
  `Tipo` varchar(10) DEFAULT NULL,
  `Origen` varchar(20) DEFAULT NULL,
  `B_TipoOrigen` varchar(20) DEFAULT NULL,
  `B_SQL` text,
  `B_IdCampoDep` tinyint(3) unsigned DEFAULT '0',
  `B_IdCampoDev` tinyint(3) unsigned DEFAULT '0',
  `B_AnchoColumnas` varchar(100) DEFAULT NULL,
  `B_CantCampos` tinyint(3) unsigned DEFAULT '0',
  `B_ForzarLista` tinyint(1) DEFAULT '0',
  `AccionENTER` varchar(20) DEFAULT NULL,
  `IdxST` int(11) DEFAULT NULL,
  `EtiquetaST` varchar(60) DEFAULT NULL,
  `AnchoST` int(11) DEFAULT NULL,
  `OperacionST` int(11) DEFAULT NULL,
  `AnchoTitST` int(11) DEFAULT NULL,
  `FormatoST` varchar(30) DEFAULT NULL,
  `ValorST` decimal(19,4) DEFAULT '0.0000',
  PRIMARY KEY (`LlaveComb`),
  KEY `FormIndex` (`IdForm`, `IndexC`)
) ENGINE=InnoDB;

-- Save map: which form field goes to which column of which table.
CREATE TABLE `dat_guardar` (
  `Id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `IdForm` varchar(20) NOT NULL DEFAULT '',
  `IndexC` int(11) NOT NULL DEFAULT '0',
  `Tabla` varchar(64) NOT NULL DEFAULT '',
  `Campo` varchar(64) NOT NULL DEFAULT '',
  `NomCampo` varchar(64) NOT NULL DEFAULT '',
  `Origen` varchar(20) NOT NULL DEFAULT 'Index',
  `Tipo` varchar(10) NOT NULL DEFAULT 'TEXTOSL',
  PRIMARY KEY (`Id`),
  KEY `FormIndex` (`IdForm`, `IndexC`)
) ENGINE=InnoDB;

CREATE TABLE `vistas` (
  `IdSQL` varchar(60) NOT NULL DEFAULT '',
  `Parametros` text,
  `BeforeOpen` longtext,
  `StrSQL` longtext,
  `Comentarios` text,
  PRIMARY KEY (`IdSQL`)
) ENGINE=InnoDB;

CREATE TABLE `scripts` (
  `IdSQL` varchar(60) NOT NULL DEFAULT '',
  `Comentario` varchar(100) NOT NULL DEFAULT '',
  `StrSQL` longtext,
  PRIMARY KEY (`IdSQL`)
) ENGINE=InnoDB;

CREATE TABLE `menu` (
  `IdItem` varchar(30) NOT NULL DEFAULT '',
  `CodForm` varchar(20) DEFAULT NULL,
  `Titulo` varchar(50) NOT NULL DEFAULT '',
  `NombreRpt` varchar(50) DEFAULT NULL,
  `Tipo` varchar(15) NOT NULL DEFAULT 'FRM',
  `Replica` tinyint(1) NOT NULL DEFAULT '0',
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`IdItem`),
  KEY `CodForm` (`CodForm`)
) ENGINE=InnoDB;

CREATE TABLE `menup` (
  `CodForm` varchar(20) NOT NULL DEFAULT '',
  `Titulo` varchar(50) NOT NULL DEFAULT '',
  `NombreRpt` varchar(50) DEFAULT NULL,
  `VerEnMenu` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `PriAdd` tinyint(1) NOT NULL DEFAULT '-1',
  `PriEdit` tinyint(1) NOT NULL DEFAULT '-1',
  `PriDelete` tinyint(1) NOT NULL DEFAULT '-1',
  `SecAdd` tinyint(1) NOT NULL DEFAULT '-1',
  `SecEdit` tinyint(1) NOT NULL DEFAULT '-1',
  `SecDelete` tinyint(1) NOT NULL DEFAULT '-1',
  `DistinguirTE` tinyint(1) NOT NULL DEFAULT '0',
  `Usos` varchar(50) NOT NULL DEFAULT '0,1,2,3',
  `Filtro` text,
  `ContextoAyuda` int(11) NOT NULL DEFAULT '0',
  `Informacion` text,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`CodForm`)
) ENGINE=InnoDB;

CREATE TABLE `forms32` (
  `CodForm` varchar(20) NOT NULL DEFAULT '',
  `Titulo` varchar(30) DEFAULT '',
  `Fecha` datetime DEFAULT NULL,
  `Nota` varchar(255) DEFAULT NULL,
  `form` longtext,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`CodForm`)
) ENGINE=InnoDB;

CREATE TABLE `vistas32` (
  `ID` varchar(60) NOT NULL DEFAULT '',
  `Titulo` varchar(100) DEFAULT '',
  `Fecha` datetime DEFAULT NULL,
  `Nota` varchar(255) DEFAULT NULL,
  `vista` longtext,
  `TituloOld` varchar(60) DEFAULT NULL,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`ID`),
  UNIQUE KEY `Titulo` (`Titulo`)
) ENGINE=InnoDB;

CREATE TABLE `rpts32` (
  `ID` varchar(50) NOT NULL,
  `NombreBase` varchar(50) NOT NULL DEFAULT '',
  `Titulo` varchar(30) DEFAULT '',
  `Fecha` datetime NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `rpt` longtext,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB;

-- The definition tables of the current version.
CREATE TABLE `vistas350` (
  `ID` varchar(60) NOT NULL DEFAULT '',
  `Titulo` varchar(100) DEFAULT NULL,
  `Fecha` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `Nota` varchar(255) DEFAULT NULL,
  `vista` longtext,
  `FechaMin` date DEFAULT NULL,
  `TituloOld` varchar(60) DEFAULT NULL,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`ID`),
  UNIQUE KEY `Titulo` (`Titulo`)
) ENGINE=InnoDB;

CREATE TABLE `forms350` (
  `CodForm` varchar(20) NOT NULL DEFAULT '',
  `Titulo` varchar(30) DEFAULT '',
  `Fecha` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `Nota` varchar(255) DEFAULT NULL,
  `form` longtext,
  `FechaMin` date DEFAULT NULL,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`CodForm`)
) ENGINE=InnoDB;

CREATE TABLE `rpts350` (
  `ID` varchar(50) NOT NULL DEFAULT '',
  `NombreBase` varchar(50) NOT NULL DEFAULT '',
  `Titulo` varchar(60) DEFAULT '',
  `Fecha` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `rpt` longtext,
  `FechaMin` date DEFAULT NULL,
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`ID`),
  KEY `NombreBase` (`NombreBase`)
) ENGINE=InnoDB;

CREATE TABLE `script350` (
  `ID` int(10) NOT NULL DEFAULT '0',
  `Comentario` varchar(100) DEFAULT '',
  `Fecha` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  `Sentencia` longtext,
  `FechaMin` date DEFAULT NULL,
  `Pendiente` tinyint(1) DEFAULT '-1',
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`ID`)
) ENGINE=InnoDB;

-- Tables carried into the next fiscal year's database, in copy order.
CREATE TABLE `documentador` (
  `Orden` int(11) NOT NULL DEFAULT '0',
  `NombreObj` varchar(120) NOT NULL DEFAULT '',
  `TipoObj` varchar(40) NOT NULL DEFAULT 'Table',
  `SQL` longtext,
  `Accion` varchar(40) NOT NULL DEFAULT 'Exportar',
  `AccionSQL` longtext,
  `Incluir` tinyint(4) NOT NULL DEFAULT '-1',
  PRIMARY KEY (`Orden`, `NombreObj`)
) ENGINE=InnoDB;
