-- What the shared server accounts may do with the user table, which they cannot write or read
-- the digests of: each routine runs with the rights of its definer and touches one row. The
-- schema upgrade runs this file again on older databases.

-- A user of levels 0 to 3 changes his own password: only the account of the row's own level may
-- call for it, and only with the current password. 1 changed, 0 refused.
DROP FUNCTION IF EXISTS `fn_cambiar_clave`;
DELIMITER $$
CREATE FUNCTION `fn_cambiar_clave`(pUsuario VARCHAR(15), pClave VARCHAR(255), pNueva VARCHAR(255)) RETURNS int(11)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vId VARCHAR(15) DEFAULT NULL;
  DECLARE vNivel INT DEFAULT NULL;
  DECLARE vClave VARCHAR(41) DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vId = NULL;
  SELECT IdUsuario, Nivel, PassWord INTO vId, vNivel, vClave
    FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  IF vId IS NULL OR vNivel IS NULL OR vNivel > 3 OR pNueva IS NULL
     OR LOWER(SUBSTRING_INDEX(USER(), '@', 1)) <> CONCAT('nivel', vNivel)
     OR vClave IS NULL OR vClave = '' OR vClave <> PASSWORD(IFNULL(pClave, '')) THEN
    RETURN 0;
  END IF;
  UPDATE usuarios SET PassWord = PASSWORD(pNueva) WHERE IdUsuario = vId;
  RETURN 1;
END $$
DELIMITER ;

-- A supervisor's authorisation: "level|-1" when the password is his, "level|0" when not, NULL for
-- an unknown user. No digest leaves the routine.
DROP FUNCTION IF EXISTS `fn_clave_supervisor`;
DELIMITER $$
CREATE FUNCTION `fn_clave_supervisor`(pUsuario VARCHAR(15), pClave VARCHAR(255)) RETURNS varchar(10)
    READS SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vFila VARCHAR(10) DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vFila = NULL;
  SELECT CONCAT(IFNULL(Nivel, ''), '|', IF(PassWord = PASSWORD(IFNULL(pClave, '')), -1, 0)) INTO vFila
    FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  RETURN vFila;
END $$
DELIMITER ;
