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
DELIMITER $$
CREATE PROCEDURE `TotalesDocSalida`(IN pDoc VARCHAR(15))
BEGIN
  DECLARE vSub, vIva DECIMAL(19,4) DEFAULT 0;
  -- A sale prints each line's net in cents: the subtotal is the sum of those printed nets.
  SELECT IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2)), 0),
         ROUND(IFNULL(SUM(ROUND(Cant * ValorUnit * (1 - DtoDir), 2) * Iva), 0), 2)
    INTO vSub, vIva FROM itemssalidas WHERE DocRelacionado = pDoc;
  UPDATE documentossalida SET SubTotal = vSub, IVA = vIva, TotalDoc = vSub + vIva
   WHERE IdDocSal = pDoc AND NOT (SubTotal = vSub AND IVA = vIva AND TotalDoc = vSub + vIva);
END $$
CREATE PROCEDURE `TotalesDocEntrada`(IN pDoc VARCHAR(15))
BEGIN
  DECLARE vSub, vIva DECIMAL(19,4) DEFAULT 0;
  SELECT ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir)), 0), 2),
         ROUND(IFNULL(SUM(Cant * ValorUnit * (1 - DtoDir) * Iva), 0), 2)
    INTO vSub, vIva FROM itemsentradas WHERE DocRelacionado = pDoc;
  UPDATE documentosentrada SET SubTotal = vSub, IVA = vIva, TotalDoc = vSub + vIva
   WHERE IdDocEnt = pDoc AND NOT (SubTotal = vSub AND IVA = vIva AND TotalDoc = vSub + vIva);
END $$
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
