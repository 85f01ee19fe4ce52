-- The counters raised and read in one round trip: across the office's network a number costs a
-- workstation one call, not the UPDATE and then the read of LAST_INSERT_ID() apart. The program
-- calls the procedures: the raise is a statement of its own, which outside a transaction
-- commits as soon as the row is raised, so the row lock lasts no longer than the raise alone
-- (many workstations on one counter wait for nothing else); the number comes back as a one-row
-- result, and the session's LAST_INSERT_ID() is put back as the caller had it. A function's
-- UPDATE is committed only with the statement that called it, which keeps the row locked through
-- the function's return and that statement's end: the functions give the same number inside
-- another statement. A counter below 0 or NULL is not raised; NULL answers when no row gave a
-- number. They run with the caller's rights: an account that may not write the counter gets no
-- number. The schema upgrade runs this file again on older databases.

-- A named counter of `consecutivos` raised by pCuantos; the workstation's connection is noted.
DROP FUNCTION IF EXISTS `fn_tomar_consecutivo`;
DELIMITER $$
CREATE FUNCTION `fn_tomar_consecutivo`(pTabla VARCHAR(40), pCuantos INT) RETURNS bigint(20)
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  DECLARE vFilas INT DEFAULT 0;
  UPDATE consecutivos x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + pCuantos), x.UsuarioPC = CONNECTION_ID()
   WHERE x.Tabla = pTabla AND x.Consecutivo >= 0;
  SET vFilas = ROW_COUNT();
  IF vFilas < 1 THEN
    RETURN NULL;
  END IF;
  RETURN LAST_INSERT_ID();
END $$
DELIMITER ;

-- A voucher type's counter: its resolution's when pResolucion > 0, else the type's in the branch.
-- pCuantos below 0 gives numbers back, never below 0; with pValor the counter moves only while it
-- still reads that value.
DROP FUNCTION IF EXISTS `fn_tomar_comprobante`;
DELIMITER $$
CREATE FUNCTION `fn_tomar_comprobante`(pTipo VARCHAR(2), pSucursal INT, pResolucion INT, pCuantos INT, pValor BIGINT)
    RETURNS bigint(20)
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  DECLARE vFilas INT DEFAULT 0;
  IF pResolucion > 0 THEN
    UPDATE resoluciones x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + pCuantos)
     WHERE x.ID = pResolucion AND x.Consecutivo >= GREATEST(0, -pCuantos)
       AND (pValor IS NULL OR x.Consecutivo = pValor);
    SET vFilas = ROW_COUNT();
  ELSE
    UPDATE comprobantes_consec x SET x.ValorActual = LAST_INSERT_ID(x.ValorActual + pCuantos)
     WHERE x.Comprobante = pTipo AND x.Sucursal = pSucursal AND x.ValorActual >= GREATEST(0, -pCuantos)
       AND (pValor IS NULL OR x.ValorActual = pValor);
    SET vFilas = ROW_COUNT();
  END IF;
  IF vFilas < 1 THEN
    RETURN NULL;
  END IF;
  RETURN LAST_INSERT_ID();
END $$
DELIMITER ;

-- The functions' raise as a procedure: the function runs in a statement of its own, committed
-- (outside a transaction) as it returns, before the answer goes out; the function has put the
-- caller's LAST_INSERT_ID() back. The new value in column Numero.
DROP PROCEDURE IF EXISTS `sp_tomar_consecutivo`;
DELIMITER $$
CREATE PROCEDURE `sp_tomar_consecutivo`(pTabla VARCHAR(40), pCuantos INT)
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  DECLARE vNumero BIGINT DEFAULT NULL;
  SET vNumero = fn_tomar_consecutivo(pTabla, pCuantos);
  SELECT vNumero AS Numero;
END $$
DELIMITER ;

DROP PROCEDURE IF EXISTS `sp_tomar_comprobante`;
DELIMITER $$
CREATE PROCEDURE `sp_tomar_comprobante`(pTipo VARCHAR(2), pSucursal INT, pResolucion INT, pCuantos INT, pValor BIGINT)
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  DECLARE vNumero BIGINT DEFAULT NULL;
  SET vNumero = fn_tomar_comprobante(pTipo, pSucursal, pResolucion, pCuantos, pValor);
  SELECT vNumero AS Numero;
END $$
DELIMITER ;
