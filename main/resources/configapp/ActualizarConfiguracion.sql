# Opciones de configuracion del programa y metodo de codificacion de articulos.
CREATE TABLE `configuracion` (
  `Opcion` varchar(20) NOT NULL,
  `Descripcion` varchar(100) DEFAULT '',
  `datos` longtext,
  PRIMARY KEY (`Opcion`)
) ENGINE=InnoDB DEFAULT CHARSET=latin1 /*IGNOREERROR*/;
INSERT INTO configuracion (Opcion, Descripcion, datos) VALUES ('CodProd', 'Metodo de Codificacion para Articulos', '[GENERAL]
ForGenCodigo = PERSONALIZADO
LargoCons = 3
LargoCodigo = 6
[FINSECCION]
[Grupo1]
Origen = Descripcion
IdxCampo = 5
Largo = 3
[FINSECCION]
[Grupo2]
Origen = Campo
IdxCampo = 1
Largo = 3
[FINSECCION]
[Grupo3]
Origen = Consecutivo
Largo = 3
[FINSECCION]
Origen: Descripcion (letras de la descripcion desde IdxCampo), Campo (el campo numero IdxCampo del articulo) o Consecutivo (numero siguiente del grupo)') /*IGNOREERROR*/;
# Nombres y apellidos de terceros mas largos.
ALTER TABLE `terceros`
  CHANGE COLUMN `Nombre` `Nombre` varchar(35) DEFAULT '',
  CHANGE COLUMN `Apellido` `Apellido` varchar(60) DEFAULT '';
