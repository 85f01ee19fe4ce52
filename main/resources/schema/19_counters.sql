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

-- A counter window's new header in one call, under the id and registry number the caller took
-- and committed before: the registry row, the number of voucher type pComprobante (when pNumero,
-- the manual one, is NULL: pAntes, the digits padded with zeros to pCeros, pDespues; pCeros NULL
-- writes pAntes alone), the header's order and the header, in one transaction; then the header's
-- row as the window reads it. Kept compiled by the connection: the same statements sent as a
-- block cost the server their parse on every document. A number not taken signals 45101 with its
-- reason; any failure undoes it whole and puts the session's LAST_INSERT_ID() back.
DROP PROCEDURE IF EXISTS `sp_nuevo_encabezado`;
DELIMITER $$
CREATE PROCEDURE `sp_nuevo_encabezado`(pTabla VARCHAR(40), pId VARCHAR(255), pRegistro BIGINT, pTercero VARCHAR(255),
    pUsuario VARCHAR(255), pTipo VARCHAR(255), pComprobante VARCHAR(255), pSucursal INT, pResolucion INT,
    pNumero VARCHAR(255), pAntes VARCHAR(255), pCeros INT, pDespues VARCHAR(255), pFecha VARCHAR(255),
    pVendedor VARCHAR(255), pFormaPago INT, pMes VARCHAR(255), pPuesto INT, pEstado VARCHAR(255))
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  DECLARE vLid BIGINT UNSIGNED DEFAULT LAST_INSERT_ID();
  DECLARE vValor BIGINT;
  DECLARE vOrden BIGINT;
  DECLARE vNumero VARCHAR(255) DEFAULT pNumero;
  DECLARE vMotivo VARCHAR(512);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; DO LAST_INSERT_ID(vLid); RESIGNAL; END;
  IF pTabla IS NULL OR pTabla NOT IN ('documentossalida', 'documentosentrada') THEN
    SET vMotivo = CONCAT('No se generan encabezados en [', IFNULL(pTabla, ''), ']');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 45101, MESSAGE_TEXT = vMotivo;
  END IF;
  START TRANSACTION;
  INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, HechoElDia)
    VALUES (pId, pTabla, pRegistro, pTercero, pUsuario, NOW());
  -- The raises of fn_tomar_comprobante and fn_tomar_consecutivo written in: a function's call
  -- costs more than its UPDATE.
  IF vNumero IS NULL THEN
    IF pResolucion > 0 THEN
      UPDATE resoluciones x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + 1) WHERE x.ID = pResolucion AND x.Consecutivo >= 0;
    ELSE
      UPDATE comprobantes_consec x SET x.ValorActual = LAST_INSERT_ID(x.ValorActual + 1)
       WHERE x.Comprobante = pComprobante AND x.Sucursal = pSucursal AND x.ValorActual >= 0;
    END IF;
    SET vValor = IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL);
    IF vValor IS NULL OR vValor < 1 THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 45101, MESSAGE_TEXT = 'Ocurrio un Error incrementando el Consecutivo';
    END IF;
    SET vNumero = IF(pCeros IS NULL, pAntes,
                     CONCAT(pAntes, LPAD(vValor, GREATEST(pCeros, CHAR_LENGTH(vValor)), '0'), pDespues));
  END IF;
  UPDATE consecutivos x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + 1), x.UsuarioPC = CONNECTION_ID()
   WHERE x.Tabla = pTabla AND x.Consecutivo >= 0;
  SET vOrden = IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL);
  IF vOrden IS NULL OR vOrden < 1 THEN
    SET vMotivo = CONCAT('No existe el consecutivo [', pTabla, '] en la tabla consecutivos');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 45101, MESSAGE_TEXT = vMotivo;
  END IF;
  IF pTabla = 'documentossalida' THEN
    INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Vendedor, FormaPago, Mes, Puesto, CodTercero, Orden, Estado)
      VALUES (pId, pTipo, vNumero, pFecha, pVendedor, pFormaPago, pMes, pPuesto, pTercero, vOrden, pEstado);
  ELSE
    -- An entry header keeps no salesperson: pVendedor is not written.
    INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, FormaPago, Mes, Puesto, CodTercero, Orden, Estado)
      VALUES (pId, pTipo, vNumero, pFecha, pFormaPago, pMes, pPuesto, pTercero, vOrden, pEstado);
  END IF;
  COMMIT;
  DO LAST_INSERT_ID(vLid);
  -- The window's read of the header, its lookups joined by their keys: each subquery costs more.
  IF pTabla = 'documentossalida' THEN
    SELECT CONCAT(d.TipoDocumento, ' # ', d.NumeroDoc) Docum, f.FormaPago MedioPago,
           IF(ISNULL(c.Apellido) OR c.Apellido = '', c.Nombre, CONCAT(c.Nombre, ' ', c.Apellido)) NombreClt,
           k.TipoCliente TipoClienteDoc, d.*
      FROM documentossalida d LEFT JOIN formaspago f ON f.IdFormaPago = d.FormaPago
      LEFT JOIN terceros c ON c.IdTercero = d.CodTercero LEFT JOIN clientes k ON k.IdCliente = d.CodTercero
     WHERE d.IdDocSal = pId;
  ELSE
    SELECT CONCAT(d.TipoDocumento, ' # ', d.NumeroDoc) Docum, f.FormaPago MedioPago,
           IF(ISNULL(c.Apellido) OR c.Apellido = '', c.Nombre, CONCAT(c.Nombre, ' ', c.Apellido)) NombreClt,
           k.TipoCliente TipoClienteDoc, d.*
      FROM documentosentrada d LEFT JOIN formaspago f ON f.IdFormaPago = d.FormaPago
      LEFT JOIN terceros c ON c.IdTercero = d.CodTercero LEFT JOIN clientes k ON k.IdCliente = d.CodTercero
     WHERE d.IdDocEnt = pId;
  END IF;
END $$
DELIMITER ;

-- sp_nuevo_encabezado's header, and then (pBloque not NULL) the next document's numbers taken for
-- it: its registry number and the first pBloque order numbers of its lines in pItems, in the two
-- columns after the header's (NULL when not taken). The caller keeps them for its next document.
DROP PROCEDURE IF EXISTS `sp_nuevo_encabezado_siguiente`;
DELIMITER $$
CREATE PROCEDURE `sp_nuevo_encabezado_siguiente`(pTabla VARCHAR(40), pId VARCHAR(255), pRegistro BIGINT, pTercero VARCHAR(255),
    pUsuario VARCHAR(255), pTipo VARCHAR(255), pComprobante VARCHAR(255), pSucursal INT, pResolucion INT,
    pNumero VARCHAR(255), pAntes VARCHAR(255), pCeros INT, pDespues VARCHAR(255), pFecha VARCHAR(255),
    pVendedor VARCHAR(255), pFormaPago INT, pMes VARCHAR(255), pPuesto INT, pEstado VARCHAR(255),
    pItems VARCHAR(40), pBloque INT)
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  DECLARE vLid BIGINT UNSIGNED DEFAULT LAST_INSERT_ID();
  DECLARE vValor BIGINT;
  DECLARE vOrden BIGINT;
  DECLARE vNumero VARCHAR(255) DEFAULT pNumero;
  DECLARE vMotivo VARCHAR(512);
  DECLARE vSiguiente, vBloque BIGINT DEFAULT NULL;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; DO LAST_INSERT_ID(vLid); RESIGNAL; END;
  IF pTabla IS NULL OR pTabla NOT IN ('documentossalida', 'documentosentrada') THEN
    SET vMotivo = CONCAT('No se generan encabezados en [', IFNULL(pTabla, ''), ']');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 45101, MESSAGE_TEXT = vMotivo;
  END IF;
  START TRANSACTION;
  INSERT INTO documentos (IdDocumento, Tabla, Orden, CodTercero, HechoPor, HechoElDia)
    VALUES (pId, pTabla, pRegistro, pTercero, pUsuario, NOW());
  -- The raises of fn_tomar_comprobante and fn_tomar_consecutivo written in: a function's call
  -- costs more than its UPDATE.
  IF vNumero IS NULL THEN
    IF pResolucion > 0 THEN
      UPDATE resoluciones x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + 1) WHERE x.ID = pResolucion AND x.Consecutivo >= 0;
    ELSE
      UPDATE comprobantes_consec x SET x.ValorActual = LAST_INSERT_ID(x.ValorActual + 1)
       WHERE x.Comprobante = pComprobante AND x.Sucursal = pSucursal AND x.ValorActual >= 0;
    END IF;
    SET vValor = IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL);
    IF vValor IS NULL OR vValor < 1 THEN
      SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 45101, MESSAGE_TEXT = 'Ocurrio un Error incrementando el Consecutivo';
    END IF;
    SET vNumero = IF(pCeros IS NULL, pAntes,
                     CONCAT(pAntes, LPAD(vValor, GREATEST(pCeros, CHAR_LENGTH(vValor)), '0'), pDespues));
  END IF;
  UPDATE consecutivos x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + 1), x.UsuarioPC = CONNECTION_ID()
   WHERE x.Tabla = pTabla AND x.Consecutivo >= 0;
  SET vOrden = IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL);
  IF vOrden IS NULL OR vOrden < 1 THEN
    SET vMotivo = CONCAT('No existe el consecutivo [', pTabla, '] en la tabla consecutivos');
    SIGNAL SQLSTATE '45000' SET MYSQL_ERRNO = 45101, MESSAGE_TEXT = vMotivo;
  END IF;
  IF pTabla = 'documentossalida' THEN
    INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Vendedor, FormaPago, Mes, Puesto, CodTercero, Orden, Estado)
      VALUES (pId, pTipo, vNumero, pFecha, pVendedor, pFormaPago, pMes, pPuesto, pTercero, vOrden, pEstado);
  ELSE
    -- An entry header keeps no salesperson: pVendedor is not written.
    INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, FormaPago, Mes, Puesto, CodTercero, Orden, Estado)
      VALUES (pId, pTipo, vNumero, pFecha, pFormaPago, pMes, pPuesto, pTercero, vOrden, pEstado);
  END IF;
  COMMIT;
  -- The next document's registry number and its lines' first pBloque order numbers, each raise a
  -- statement of its own that commits as it ends (so only with the session in autocommit): the
  -- next document sends no take of its own. A raise that fails, or an answer lost, leaves gaps.
  IF pBloque >= 0 AND @@autocommit = 1 THEN
    BEGIN
      DECLARE CONTINUE HANDLER FOR SQLEXCEPTION SET vSiguiente = NULL;
      UPDATE consecutivos x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + 1), x.UsuarioPC = CONNECTION_ID()
       WHERE x.Tabla = 'documentos' AND x.Consecutivo >= 0;
      SET vSiguiente = IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL);
    END;
    IF vSiguiente > 0 AND pBloque > 0 THEN
      BEGIN
        DECLARE CONTINUE HANDLER FOR SQLEXCEPTION SET vBloque = NULL;
        UPDATE consecutivos x SET x.Consecutivo = LAST_INSERT_ID(x.Consecutivo + pBloque), x.UsuarioPC = CONNECTION_ID()
         WHERE x.Tabla = pItems AND x.Consecutivo >= 0;
        SET vBloque = IF(ROW_COUNT() > 0, LAST_INSERT_ID(), NULL);
      END;
    END IF;
  END IF;
  DO LAST_INSERT_ID(vLid);
  -- What the window reads of the new header, its lookups joined by their keys (each subquery
  -- costs more); a report printing it reads the whole row itself. Every column costs the
  -- client's driver its description at each call.
  IF pTabla = 'documentossalida' THEN
    SELECT CONCAT(d.TipoDocumento, ' # ', d.NumeroDoc) Docum, f.FormaPago MedioPago,
           IF(ISNULL(c.Apellido) OR c.Apellido = '', c.Nombre, CONCAT(c.Nombre, ' ', c.Apellido)) NombreClt,
           k.TipoCliente TipoClienteDoc, d.IdDocSal, d.TipoDocumento, d.Puesto, d.Aprobado,
           vSiguiente telvar_siguiente, vBloque telvar_bloque
      FROM documentossalida d LEFT JOIN formaspago f ON f.IdFormaPago = d.FormaPago
      LEFT JOIN terceros c ON c.IdTercero = d.CodTercero LEFT JOIN clientes k ON k.IdCliente = d.CodTercero
     WHERE d.IdDocSal = pId;
  ELSE
    SELECT CONCAT(d.TipoDocumento, ' # ', d.NumeroDoc) Docum, f.FormaPago MedioPago,
           IF(ISNULL(c.Apellido) OR c.Apellido = '', c.Nombre, CONCAT(c.Nombre, ' ', c.Apellido)) NombreClt,
           k.TipoCliente TipoClienteDoc, d.IdDocEnt, d.TipoDocumento, d.Puesto, d.Aprobado,
           vSiguiente telvar_siguiente, vBloque telvar_bloque
      FROM documentosentrada d LEFT JOIN formaspago f ON f.IdFormaPago = d.FormaPago
      LEFT JOIN terceros c ON c.IdTercero = d.CodTercero LEFT JOIN clientes k ON k.IdCliente = d.CodTercero
     WHERE d.IdDocEnt = pId;
  END IF;
END $$
DELIMITER ;
