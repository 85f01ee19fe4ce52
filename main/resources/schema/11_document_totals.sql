-- A document header keeps the totals of its lines: the subtotal after each line's discount,
-- the VAT at each line's rate (a fraction) and their sum. The subtotal and the VAT are money
-- owed, so each is rounded once for the whole document to cents, half away from zero (exact
-- decimals): the printed total is what is posted and what a payment settles. Whatever writes the lines (the item
-- dialogs, the grid, an import, the VAT fix after a save, a re-pricing) leaves the header right.
-- The schema upgrade runs this file again on databases made before it.
-- A writer of many lines of one document sets @totales_diferidos on its own connection, writes
-- them and then calls the document's procedure once: summing the document again on every line
-- grows with the square of its lines.
DROP TRIGGER IF EXISTS `tri_totales_itemssalidas_ai`;
DROP TRIGGER IF EXISTS `tri_totales_itemssalidas_ad`;
DROP TRIGGER IF EXISTS `tri_totales_itemssalidas_au`;
DROP TRIGGER IF EXISTS `tri_totales_itemsentradas_ai`;
DROP TRIGGER IF EXISTS `tri_totales_itemsentradas_ad`;
DROP TRIGGER IF EXISTS `tri_totales_itemsentradas_au`;
DROP PROCEDURE IF EXISTS `TotalesDocSalida`;
DROP PROCEDURE IF EXISTS `TotalesDocEntrada`;
DROP FUNCTION IF EXISTS `fn_lineas_itemssalidas`;
DROP FUNCTION IF EXISTS `fn_lineas_itemsentradas`;
DELIMITER $$
-- A line's INSERT that sets @lineas_documento to its document's id (in its VALUES) asks for
-- what its RETURNING answers besides the line, which may not read its own table: the sum below
-- puts it in the variable's place, as the document's function further down gives it, from the
-- same read of the lines (a second read inside the write cost the line more than its totals).
-- Every other write leaves the variable as it is.
CREATE PROCEDURE `TotalesDocSalida`(IN pDoc VARCHAR(15))
BEGIN
  DECLARE vSub, vIva DECIMAL(19,4) DEFAULT 0;
  DECLARE vLineas MEDIUMTEXT CHARSET utf8mb4;
  -- A sale prints each line's net in cents: the subtotal is the sum of those printed nets.
  IF BINARY pDoc = BINARY @lineas_documento THEN
    SELECT IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2)), 0),
           ROUND(IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2) * Iva), 0), 2),
           CONCAT(COUNT(*), ':', IFNULL(GROUP_CONCAT(CONCAT(IdSalida, CHAR(31 USING utf8mb4)) ORDER BY Orden SEPARATOR ''), ''))
      INTO vSub, vIva, vLineas FROM itemssalidas WHERE DocRelacionado = pDoc;
    SET @lineas_documento = CONCAT(ROUND(vSub, 2), ';', ROUND(vIva, 2), ';', vLineas);
  ELSE
    SELECT IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2)), 0),
           ROUND(IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2) * Iva), 0), 2)
      INTO vSub, vIva FROM itemssalidas WHERE DocRelacionado = pDoc;
  END IF;
  UPDATE documentossalida SET SubTotal = vSub, IVA = vIva, TotalDoc = vSub + vIva
   WHERE IdDocSal = pDoc AND NOT (SubTotal = vSub AND IVA = vIva AND TotalDoc = vSub + vIva);
END $$
CREATE PROCEDURE `TotalesDocEntrada`(IN pDoc VARCHAR(15))
BEGIN
  DECLARE vSub, vIva DECIMAL(19,4) DEFAULT 0;
  DECLARE vLineas MEDIUMTEXT CHARSET utf8mb4;
  IF BINARY pDoc = BINARY @lineas_documento THEN
    SELECT ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir)), 0), 2),
           ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir) * Iva), 0), 2),
           CONCAT(COUNT(*), ':', IFNULL(GROUP_CONCAT(CONCAT(IdEntrada, CHAR(31 USING utf8mb4)) ORDER BY Orden SEPARATOR ''), ''))
      INTO vSub, vIva, vLineas FROM itemsentradas WHERE DocRelacionado = pDoc;
    SET @lineas_documento = CONCAT(ROUND(vSub, 2), ';', ROUND(vIva, 2), ';', vLineas);
  ELSE
    SELECT ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir)), 0), 2),
           ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir) * Iva), 0), 2)
      INTO vSub, vIva FROM itemsentradas WHERE DocRelacionado = pDoc;
  END IF;
  UPDATE documentosentrada SET SubTotal = vSub, IVA = vIva, TotalDoc = vSub + vIva
   WHERE IdDocEnt = pDoc AND NOT (SubTotal = vSub AND IVA = vIva AND TotalDoc = vSub + vIva);
END $$
-- What a line's INSERT answers besides the line (in its RETURNING, which may not read its own
-- table in a subquery) where its totals' sum did not give it: the document's subtotal and VAT as
-- its procedure above sums them, then the count of its lines and each one's key ended by
-- CHAR(31), in their order: "subtotal;iva;count:key<31>key<31>". Read inside the write, the lines
-- would be locked: a line another session holds is skipped instead of waited for (the caller then
-- reads the lines itself).
CREATE FUNCTION `fn_lineas_itemssalidas`(pDoc VARCHAR(15)) RETURNS MEDIUMTEXT CHARSET utf8mb4
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY INVOKER
RETURN (SELECT CONCAT(IFNULL(ROUND(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2)), 2), ''), ';',
                      IFNULL(ROUND(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2) * Iva), 2), ''), ';', COUNT(*), ':',
                      IFNULL(GROUP_CONCAT(CONCAT(IdSalida, CHAR(31 USING utf8mb4)) ORDER BY Orden SEPARATOR ''), ''))
          FROM itemssalidas WHERE DocRelacionado = pDoc LOCK IN SHARE MODE SKIP LOCKED) $$
CREATE FUNCTION `fn_lineas_itemsentradas`(pDoc VARCHAR(15)) RETURNS MEDIUMTEXT CHARSET utf8mb4
  NOT DETERMINISTIC READS SQL DATA SQL SECURITY INVOKER
RETURN (SELECT CONCAT(IFNULL(ROUND(SUM(Cant * ValorUnit * (1 - DtoDir)), 2), ''), ';',
                      IFNULL(ROUND(SUM(Cant * ValorUnit * (1 - DtoDir) * Iva), 2), ''), ';', COUNT(*), ':',
                      IFNULL(GROUP_CONCAT(CONCAT(IdEntrada, CHAR(31 USING utf8mb4)) ORDER BY Orden SEPARATOR ''), ''))
          FROM itemsentradas WHERE DocRelacionado = pDoc LOCK IN SHARE MODE SKIP LOCKED) $$
CREATE TRIGGER `tri_totales_itemssalidas_ai` AFTER INSERT ON itemssalidas
FOR EACH ROW IF @totales_diferidos IS NULL THEN CALL `TotalesDocSalida`(NEW.DocRelacionado); END IF $$
CREATE TRIGGER `tri_totales_itemssalidas_ad` AFTER DELETE ON itemssalidas
FOR EACH ROW IF @totales_diferidos IS NULL THEN CALL `TotalesDocSalida`(OLD.DocRelacionado); END IF $$
CREATE TRIGGER `tri_totales_itemssalidas_au` AFTER UPDATE ON itemssalidas
FOR EACH ROW BEGIN
  -- Cost and delivery columns change often and leave the totals as they are.
  IF @totales_diferidos IS NULL AND NOT (NEW.Cant <=> OLD.Cant AND NEW.ValorUnit <=> OLD.ValorUnit
          AND NEW.DtoDir <=> OLD.DtoDir AND NEW.Iva <=> OLD.Iva AND NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
    CALL `TotalesDocSalida`(NEW.DocRelacionado);
    IF NOT (NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
      CALL `TotalesDocSalida`(OLD.DocRelacionado);
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_totales_itemsentradas_ai` AFTER INSERT ON itemsentradas
FOR EACH ROW IF @totales_diferidos IS NULL THEN CALL `TotalesDocEntrada`(NEW.DocRelacionado); END IF $$
CREATE TRIGGER `tri_totales_itemsentradas_ad` AFTER DELETE ON itemsentradas
FOR EACH ROW IF @totales_diferidos IS NULL THEN CALL `TotalesDocEntrada`(OLD.DocRelacionado); END IF $$
CREATE TRIGGER `tri_totales_itemsentradas_au` AFTER UPDATE ON itemsentradas
FOR EACH ROW BEGIN
  IF @totales_diferidos IS NULL AND NOT (NEW.Cant <=> OLD.Cant AND NEW.ValorUnit <=> OLD.ValorUnit
          AND NEW.DtoDir <=> OLD.DtoDir AND NEW.Iva <=> OLD.Iva AND NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
    CALL `TotalesDocEntrada`(NEW.DocRelacionado);
    IF NOT (NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
      CALL `TotalesDocEntrada`(OLD.DocRelacionado);
    END IF;
  END IF;
END $$
DELIMITER ;
