-- Users, their rights per form, special permissions, sessions and mail profiles.

CREATE TABLE `usuarios` (
  `IdUsuario` varchar(15) NOT NULL DEFAULT '',
  `PassWord` varchar(41) NOT NULL DEFAULT '',
  `Nombre` varchar(60) NOT NULL DEFAULT '',
  `Nivel` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `GrupoUser` varchar(30) NOT NULL DEFAULT '',
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Caja` tinyint(3) DEFAULT NULL,
  `Email` varchar(60) DEFAULT '',
  `Activo` tinyint(1) NOT NULL DEFAULT '-1',
  PRIMARY KEY (`IdUsuario`),
  KEY `Puesto` (`Puesto`)
) ENGINE=InnoDB;

-- The sign-in check the guest account may run, `fn_acceso_usuario`, is made with the other
-- password routines (10_security_routines.sql), which count its wrong answers.

CREATE TABLE `privilegios` (
  `CodUser` varchar(15) NOT NULL DEFAULT '',
  `CodForm` varchar(20) NOT NULL DEFAULT '',
  `Ver` tinyint(1) NOT NULL DEFAULT '-1',
  `Buscar` tinyint(1) NOT NULL DEFAULT '-1',
  `PriInsertar` tinyint(1) NOT NULL DEFAULT '0',
  `PriEditar` tinyint(1) NOT NULL DEFAULT '0',
  `PriEliminar` tinyint(1) NOT NULL DEFAULT '0',
  `SecInsertar` tinyint(1) NOT NULL DEFAULT '0',
  `SecEditar` tinyint(1) NOT NULL DEFAULT '0',
  `SecEliminar` tinyint(1) NOT NULL DEFAULT '0',
  `Filtro` text,
  PRIMARY KEY (`CodUser`, `CodForm`),
  KEY `CodForm` (`CodForm`),
  CONSTRAINT `MenuP_Privilegios_fky` FOREIGN KEY (`CodForm`) REFERENCES `menup` (`CodForm`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Forms assigned to a user for the definition library's forms list.
CREATE TABLE `usuariosform` (
  `IdPermiso` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `CodUser` varchar(15) NOT NULL DEFAULT '',
  `CodForm` varchar(20) NOT NULL DEFAULT '',
  `VER` tinyint(1) NOT NULL DEFAULT '-1',
  `INSERTAR` tinyint(1) NOT NULL DEFAULT '0',
  `EDITAR` tinyint(1) NOT NULL DEFAULT '0',
  `ELIMINAR` tinyint(1) NOT NULL DEFAULT '0',
  `Filtro` text,
  PRIMARY KEY (`IdPermiso`),
  UNIQUE KEY `UserForm` (`CodUser`, `CodForm`),
  KEY `CodForm` (`CodForm`)
) ENGINE=InnoDB;

CREATE TABLE `permisos_especiales` (
  `Codigo` varchar(30) NOT NULL DEFAULT '',
  `NivelReq` tinyint(3) unsigned DEFAULT '5',
  `Descripcion` varchar(150) DEFAULT NULL,
  `UsuariosPermitidos` varchar(255) DEFAULT '',
  `Accion` varchar(20) DEFAULT 'Solicitar',
  `RegistrarEvento` tinyint(1) DEFAULT '-1',
  `Sinc` tinyint(1) DEFAULT '0',
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB;

CREATE TABLE `sesiones` (
  `Usuario` VarChar(15) DEFAULT NULL,
  `Hilo` Int(10) DEFAULT 1,
  `PC` varchar(100) DEFAULT '',
  `HDD` varchar(100) DEFAULT '',
  PRIMARY KEY (`Hilo`)
) ENGINE=InnoDB;

CREATE TABLE `perfiles_correo` (
  `IdPerfil` varchar(20) NOT NULL,
  `Servidor` varchar(100) DEFAULT '',
  `Puerto` int(10) unsigned DEFAULT '465',
  `Usuario` VarChar(60) DEFAULT '',
  `Clave` Varchar(40) DEFAULT '',
  `Nombre` Varchar(80) DEFAULT '',
  `RequiereAut` tinyint(1) DEFAULT '-1',
  `SSL` tinyint(1) DEFAULT '-1',
  `UsoExclusivo` tinyint(1) DEFAULT '-1',
  PRIMARY KEY (`IdPerfil`),
  KEY `Usuario` (`Usuario`),
  CONSTRAINT `Usuarios_PerfilesCorreo_fky` FOREIGN KEY (`IdPerfil`) REFERENCES `usuarios` (`IdUsuario`) ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Statements of the company's definitions an administrator accepted (by the SHA-256 of their
-- normal form): the program runs no other but its own and plain reads.
CREATE TABLE `sentencias_aceptadas` (
  `Huella` char(64) NOT NULL,
  `Sentencia` longtext,
  `Usuario` varchar(15) DEFAULT NULL,
  `Fecha` datetime DEFAULT NULL,
  PRIMARY KEY (`Huella`)
) ENGINE=InnoDB;
