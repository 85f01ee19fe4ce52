-- The import declarations an entry line may name (itemsentradas.DeclaracionImp, set with the
-- line's serials on the counter screen). Upgrades run it where the table is missing.
CREATE TABLE `declaraciones` (
  `IdDeclaracion` varchar(30) NOT NULL,
  `Fecha` date DEFAULT NULL,
  `Descripcion` varchar(100) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdDeclaracion`)
) ENGINE=InnoDB;
