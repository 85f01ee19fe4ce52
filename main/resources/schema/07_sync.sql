-- Branch synchronisation: the map of exchanged tables, the tables copied from a second
-- database, the requests filed for the other side, and the change marks.

CREATE TABLE `sincrobd` (
  `NomTabla` varchar(64) NOT NULL DEFAULT '',
  `NomLlave` varchar(64) NOT NULL DEFAULT '',
  `IdxLlave` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `SepTD` varchar(1) NOT NULL DEFAULT '''',
  `Origen` varchar(6) NOT NULL DEFAULT 'NODO',
  `Destino` varchar(6) NOT NULL DEFAULT 'MASTER',
  `Filtro` text,
  `Orden` int(10) NOT NULL DEFAULT '0',
  PRIMARY KEY (`NomTabla`, `Origen`)
) ENGINE=InnoDB;

CREATE TABLE `sincronizar` (
  `Orden` int(10) NOT NULL DEFAULT '0',
  `Incluir` tinyint(1) NOT NULL DEFAULT '-1',
  `OrigenAcces` text,
  `TablaMySQL` varchar(64) NOT NULL DEFAULT '',
  `NomLlave` varchar(64) NOT NULL DEFAULT '',
  `IdxLlave` tinyint(3) unsigned NOT NULL DEFAULT '0',
  PRIMARY KEY (`Orden`)
) ENGINE=InnoDB;

-- Requests (delete, disapprove) to be carried out on the other database.
CREATE TABLE `sincronizar_re` (
  `Id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `Tabla` varchar(64) NOT NULL DEFAULT '',
  `vCampoLlave` varchar(64) NOT NULL DEFAULT '',
  `AliasCampoLlave` varchar(64) NOT NULL DEFAULT '',
  `ValorLlave` varchar(60) NOT NULL DEFAULT '',
  `Accion` varchar(20) NOT NULL DEFAULT '',
  `Explicacion` varchar(255) NOT NULL DEFAULT '',
  `UsuarioLocal` varchar(15) NOT NULL DEFAULT '',
  `UsuarioRemoto` varchar(15) NOT NULL DEFAULT '',
  `DesActivadoPor` varchar(15) DEFAULT NULL,
  `Estado` varchar(20) NOT NULL DEFAULT 'PENDIENTE',
  `Fecha` datetime DEFAULT NULL,
  PRIMARY KEY (`Id`)
) ENGINE=InnoDB;

-- A row written by the exchange ('Z') is marked synchronised ('S'); any other change of a
-- synchronised row marks it changed ('M'), so the next exchange carries it.
DELIMITER $$
CREATE TRIGGER `tri_sinc_subpartidas_bu` BEFORE UPDATE ON subpartidas
FOR EACH ROW BEGIN
     IF NEW.Sinc = 'Z' THEN
        SET NEW.Sinc = 'S';
     ELSE
         IF OLD.Sinc = 'S' THEN
             SET NEW.Sinc = 'M';
         END IF;
     END IF;
END $$
CREATE TRIGGER `tri_sinc_grupos_em_bu` BEFORE UPDATE ON grupos_em
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_categorias_bu` BEFORE UPDATE ON categorias
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_unidadescom_bu` BEFORE UPDATE ON unidadescom
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_tarifas_bu` BEFORE UPDATE ON tarifas
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_marcas_bu` BEFORE UPDATE ON marcas
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_productos_bu` BEFORE UPDATE ON productos
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_costos_bu` BEFORE UPDATE ON costos
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_preciob_bu` BEFORE UPDATE ON preciob
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_medidas_bu` BEFORE UPDATE ON medidas
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_terceros_bu` BEFORE UPDATE ON terceros
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_clientes_bu` BEFORE UPDATE ON clientes
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_proveedores_bu` BEFORE UPDATE ON proveedores
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_vendedores_bu` BEFORE UPDATE ON vendedores
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_tiposcliente_bu` BEFORE UPDATE ON tiposcliente
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_formaspago_bu` BEFORE UPDATE ON formaspago
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_documentosentrada_bu` BEFORE UPDATE ON documentosentrada
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_documentossalida_bu` BEFORE UPDATE ON documentossalida
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_itemsentradas_bu` BEFORE UPDATE ON itemsentradas
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_itemssalidas_bu` BEFORE UPDATE ON itemssalidas
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_transacciones_bu` BEFORE UPDATE ON transacciones
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_diario_bu` BEFORE UPDATE ON diario
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
CREATE TRIGGER `tri_sinc_contenedores_bu` BEFORE UPDATE ON contenedores
FOR EACH ROW BEGIN
  IF NEW.Sinc = 'Z' THEN
    SET NEW.Sinc = 'S';
  ELSEIF OLD.Sinc = 'S' THEN
    SET NEW.Sinc = 'M';
  END IF;
END $$
DELIMITER ;
