-- What has been applied to this database: one version row per component kind and one
-- row per numbered update step.

CREATE TABLE `controlversion` (
  `Tipo` varchar(20) NOT NULL DEFAULT '',
  `Version` varchar(20) NOT NULL DEFAULT '',
  `ForzarAct` tinyint(1) NOT NULL DEFAULT '0',
  `Comentario` varchar(100) DEFAULT '',
  PRIMARY KEY (`Tipo`)
) ENGINE=InnoDB;

CREATE TABLE `check_update` ( 
  `ID` Int(10) NOT NULL DEFAULT 0, 
  `Descripcion` varchar(100) NOT NULL DEFAULT '', 
  `Usuario` varchar(15) NOT NULL DEFAULT '', 
  `FechaHora` datetime  DEFAULT NULL, 
  PRIMARY KEY (`ID`) 
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
