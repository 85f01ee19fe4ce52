-- The counter windows' price code: the first three prices rounded, three digits of each (zeros
-- added), each reversed. Prices 4500, 4000 and 3500 give 054004053. The windows create it too
-- on a database that lacks it.
DROP FUNCTION IF EXISTS `ClaveCif`;
DELIMITER $$
CREATE FUNCTION `ClaveCif`(Precio01 decimal, Precio02 decimal, Precio03 decimal, Precio04 decimal, Precio05 decimal,
                           Precio06 decimal) RETURNS varchar(9)
    DETERMINISTIC
BEGIN
    DECLARE pv1 varchar(3);
    DECLARE pv2 varchar(3);
    DECLARE pv3 varchar(3);
    SET pv1:= left(CONCAT(round(Precio01), '000'), 3);
    SET pv2:= left(CONCAT(round(Precio02), '000'), 3);
    SET pv3:= left(CONCAT(round(Precio03), '000'), 3);
    RETURN CONCAT(REVERSE(pv1), REVERSE(pv2), REVERSE(pv3));
END $$
DELIMITER ;

-- The customers a counter document may be made for: code, name and type (the price list).
CREATE OR REPLACE VIEW `q_clientes` AS
  SELECT c.IdCliente AS Codigo,
         IF(ISNULL(t.Apellido) OR t.Apellido = '', t.Nombre, CONCAT(t.Nombre, ' ', t.Apellido)) AS Nombre,
         c.TipoCliente
  FROM clientes c JOIN terceros t ON t.IdTercero = c.IdCliente;
