-- What the shared server accounts may do with the user table, which they cannot write or read
-- the digests of: each routine runs with the rights of its definer and touches one row. The
-- schema upgrade runs this file again on older databases.

-- Refused password checks by user (the sign-in check, supervisor checks, password changes and
-- the mail password). After five in a row, a check within a minute of the last refused one is
-- refused unread, so passwords cannot be tried in bulk; a good one clears the row. The minute is
-- the server's own clock (SYSDATE()): NOW() follows a session's SET timestamp. The table is not transactional: a check made inside
-- a transaction that is then rolled back stays counted. The shared accounts only read it (the
-- rights upkeep guards it).
CREATE TABLE IF NOT EXISTS `intentos_supervisor` (
  `IdUsuario` varchar(15) NOT NULL,
  `Fallos` int(11) NOT NULL DEFAULT 0,
  `Ultimo` datetime DEFAULT NULL,
  PRIMARY KEY (`IdUsuario`)
) ENGINE=MyISAM;
ALTER TABLE `intentos_supervisor` ENGINE=MyISAM;

-- The one counter of those checks, which every routine below asks: S the password is the
-- user's (his count cleared), X it is not (counted), B held back (unread, not counted), N the
-- user has none stored, '' no such user. Any account may call it: it answers no more than the
-- sign-in check does, and a call counts like any other.
DROP FUNCTION IF EXISTS `fn_intento_clave`;
DELIMITER $$
CREATE FUNCTION `fn_intento_clave`(pUsuario VARCHAR(15), pClave VARCHAR(255)) RETURNS char(1)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vId VARCHAR(15) DEFAULT NULL;
  DECLARE vClave VARCHAR(41) DEFAULT NULL;
  DECLARE vFallos INT DEFAULT 0;
  DECLARE vUltimo DATETIME DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vId = vId;
  SELECT IdUsuario, PassWord INTO vId, vClave FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  IF vId IS NULL THEN
    RETURN '';
  END IF;
  IF vClave IS NULL OR vClave = '' THEN
    RETURN 'N';
  END IF;
  SELECT Fallos, Ultimo INTO vFallos, vUltimo FROM intentos_supervisor WHERE IdUsuario = vId;
  IF vFallos >= 5 AND vUltimo > SYSDATE() - INTERVAL 1 MINUTE THEN
    RETURN 'B';
  END IF;
  IF vClave = PASSWORD(IFNULL(pClave, '')) THEN
    DELETE FROM intentos_supervisor WHERE IdUsuario = vId;
    RETURN 'S';
  END IF;
  INSERT INTO intentos_supervisor (IdUsuario, Fallos, Ultimo) VALUES (vId, 1, SYSDATE())
    ON DUPLICATE KEY UPDATE Fallos = Fallos + 1, Ultimo = SYSDATE();
  RETURN 'X';
END $$
DELIMITER ;

-- A user of levels 0 to 3 changes his own password: only the account of the row's own level may
-- call for it, and only with the current password. 1 changed, 0 refused (also while his
-- refused checks hold him back).
DROP FUNCTION IF EXISTS `fn_cambiar_clave`;
DELIMITER $$
CREATE FUNCTION `fn_cambiar_clave`(pUsuario VARCHAR(15), pClave VARCHAR(255), pNueva VARCHAR(255)) RETURNS int(11)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vId VARCHAR(15) DEFAULT NULL;
  DECLARE vNivel INT DEFAULT NULL;
  DECLARE vClave VARCHAR(41) DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vId = vId;
  SELECT IdUsuario, Nivel, PassWord INTO vId, vNivel, vClave
    FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  IF vId IS NULL OR vNivel IS NULL OR vNivel > 3 OR pNueva IS NULL
     OR LOWER(SUBSTRING_INDEX(USER(), '@', 1)) <> CONCAT('nivel', vNivel)
     OR vClave IS NULL OR vClave = '' THEN
    RETURN 0;
  END IF;
  IF fn_intento_clave(vId, pClave) <> 'S' THEN
    RETURN 0;
  END IF;
  UPDATE usuarios SET PassWord = PASSWORD(pNueva) WHERE IdUsuario = vId;
  RETURN 1;
END $$
DELIMITER ;

-- A supervisor's authorisation: "level|-1" when the password is his, "level|0" when not,
-- "level|-2" while his checks are held back, NULL for an unknown user. No digest leaves the
-- routine.
DROP FUNCTION IF EXISTS `fn_clave_supervisor`;
DELIMITER $$
CREATE FUNCTION `fn_clave_supervisor`(pUsuario VARCHAR(15), pClave VARCHAR(255)) RETURNS varchar(10)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vHay INT DEFAULT 0;
  DECLARE vNivel VARCHAR(5) DEFAULT '';
  DECLARE vVacia INT DEFAULT 0;
  DECLARE vIntento CHAR(1) DEFAULT '';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vHay = vHay;
  SELECT 1, IFNULL(Nivel, ''), IF(PassWord = '', 1, 0) INTO vHay, vNivel, vVacia
    FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  IF vHay = 0 THEN
    RETURN NULL;
  END IF;
  SET vIntento = fn_intento_clave(pUsuario, pClave);
  IF vIntento = 'B' THEN
    RETURN CONCAT(vNivel, '|-2');
  END IF;
  -- A supervisor without a password authorises with none, as before.
  IF vIntento = 'S' OR (vIntento = 'N' AND vVacia = 1 AND IFNULL(pClave, '') = '') THEN
    RETURN CONCAT(vNivel, '|-1');
  END IF;
  RETURN CONCAT(vNivel, '|0');
END $$
DELIMITER ;

-- The stored password of a user's mail profile, which no workstation account reads: answered
-- to the user's own account (levels 4 and up, Admin, root: the server checked the password), or
-- to the account of his level with his password (levels 0 to 3), counted like the checks above.
-- NULL otherwise, and without a profile.
DROP FUNCTION IF EXISTS `fn_clave_correo`;
DELIMITER $$
CREATE FUNCTION `fn_clave_correo`(pUsuario VARCHAR(15), pClave VARCHAR(255)) RETURNS varchar(40)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vId VARCHAR(15) DEFAULT NULL;
  DECLARE vNivel INT DEFAULT NULL;
  DECLARE vClave VARCHAR(41) DEFAULT NULL;
  DECLARE vCuenta VARCHAR(128) DEFAULT LOWER(SUBSTRING_INDEX(USER(), '@', 1));
  DECLARE vCorreo VARCHAR(40) DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vId = vId;
  SELECT IdUsuario, Nivel, PassWord INTO vId, vNivel, vClave
    FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  IF vId IS NULL OR vNivel IS NULL THEN
    RETURN NULL;
  END IF;
  IF vCuenta IN ('invitado', 'nivel0', 'nivel1', 'nivel2', 'nivel3') THEN
    IF vNivel > 3 OR vCuenta <> CONCAT('nivel', vNivel) OR vClave IS NULL OR vClave = '' THEN
      RETURN NULL;
    END IF;
    IF fn_intento_clave(vId, pClave) <> 'S' THEN
      RETURN NULL;
    END IF;
  ELSEIF vCuenta <> LOWER(vId) THEN
    RETURN NULL;
  END IF;
  SELECT Clave INTO vCorreo FROM perfiles_correo WHERE IdPerfil = vId LIMIT 1;
  RETURN vCorreo;
END $$
DELIMITER ;

-- The sign-in check the guest account may run: it reads `usuarios` with the rights of its
-- definer and answers only "level|password|active|user" ("" for an unknown user). Password:
-- S right, X wrong, N none stored, C the user proves it by opening his own server account
-- (levels 4 and up), B held back after too many wrong ones (counted as above). No digest ever
-- leaves the routine.
DROP FUNCTION IF EXISTS `fn_acceso_usuario`;
DELIMITER $$
CREATE FUNCTION `fn_acceso_usuario`(pUsuario VARCHAR(15), pClave VARCHAR(255)) RETURNS varchar(40)
    MODIFIES SQL DATA
    SQL SECURITY DEFINER
BEGIN
  DECLARE vId VARCHAR(15) DEFAULT NULL;
  DECLARE vNivel INT DEFAULT 0;
  DECLARE vClave VARCHAR(41) DEFAULT NULL;
  DECLARE vActivo INT DEFAULT 0;
  DECLARE vEstado CHAR(1) DEFAULT 'X';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vId = vId;
  SELECT IdUsuario, Nivel, PassWord, IFNULL(Activo, 0) INTO vId, vNivel, vClave, vActivo
    FROM usuarios WHERE IdUsuario = pUsuario LIMIT 1;
  IF vId IS NULL THEN
    RETURN '';
  END IF;
  IF vNivel > 3 THEN
    SET vEstado = 'C';
  ELSE
    SET vEstado = fn_intento_clave(vId, pClave);
  END IF;
  RETURN CONCAT_WS('|', vNivel, vEstado, vActivo, vId);
END $$
DELIMITER ;
