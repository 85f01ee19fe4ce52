-- A closed month is held at the server: its vouchers and journal lines, its documents with
-- their lines and payment splits, and its balances and stock rows take no new row, no change
-- and no deletion, whatever account or program writes them (the level accounts serve every
-- company of the server, and their passwords are on every workstation). A month is closed when
-- its row of meses holds a state other than 'A'; a month missing from meses does not block, as
-- in the program's own check. A row moved out of or into a closed month is refused too. Only an
-- administrator's account writes meses, so only an administrator reopens a month.
-- The schema upgrade, the restore and the year close run this file again.
DROP TRIGGER IF EXISTS `tri_mes_transacciones_bi`;
DROP TRIGGER IF EXISTS `tri_mes_transacciones_bu`;
DROP TRIGGER IF EXISTS `tri_mes_transacciones_bd`;
DROP TRIGGER IF EXISTS `tri_mes_diario_bi`;
DROP TRIGGER IF EXISTS `tri_mes_diario_bu`;
DROP TRIGGER IF EXISTS `tri_mes_diario_bd`;
DROP TRIGGER IF EXISTS `tri_mes_documentosentrada_bi`;
DROP TRIGGER IF EXISTS `tri_mes_documentosentrada_bu`;
DROP TRIGGER IF EXISTS `tri_mes_documentosentrada_bd`;
DROP TRIGGER IF EXISTS `tri_mes_documentossalida_bi`;
DROP TRIGGER IF EXISTS `tri_mes_documentossalida_bu`;
DROP TRIGGER IF EXISTS `tri_mes_documentossalida_bd`;
DROP TRIGGER IF EXISTS `tri_mes_itemsentradas_bi`;
DROP TRIGGER IF EXISTS `tri_mes_itemsentradas_bu`;
DROP TRIGGER IF EXISTS `tri_mes_itemsentradas_bd`;
DROP TRIGGER IF EXISTS `tri_mes_itemssalidas_bi`;
DROP TRIGGER IF EXISTS `tri_mes_itemssalidas_bu`;
DROP TRIGGER IF EXISTS `tri_mes_itemssalidas_bd`;
DROP TRIGGER IF EXISTS `tri_mes_documentossal_fp_bi`;
DROP TRIGGER IF EXISTS `tri_mes_documentossal_fp_bu`;
DROP TRIGGER IF EXISTS `tri_mes_documentossal_fp_bd`;
DROP TRIGGER IF EXISTS `tri_mes_saldos_bi`;
DROP TRIGGER IF EXISTS `tri_mes_saldos_bu`;
DROP TRIGGER IF EXISTS `tri_mes_saldos_bd`;
DROP TRIGGER IF EXISTS `tri_mes_existencias_bi`;
DROP TRIGGER IF EXISTS `tri_mes_existencias_bu`;
DROP TRIGGER IF EXISTS `tri_mes_existencias_bd`;
DROP PROCEDURE IF EXISTS `MesAbierto`;
DELIMITER $$
-- Stops the statement with the program's own words when the month is closed; NULL (a line
-- whose voucher or document is not there) passes.
CREATE PROCEDURE `MesAbierto`(IN pMes VARCHAR(4))
    READS SQL DATA
BEGIN
  DECLARE vTexto VARCHAR(128);
  IF pMes IS NOT NULL THEN
    SET vTexto = (SELECT CONCAT('El Mes ', IFNULL(Mes, IdMes), ' ya esta cerrado') FROM meses
                   WHERE IdMes = pMes AND (Estado IS NULL OR Estado <> 'A') LIMIT 1);
    IF vTexto IS NOT NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vTexto;
    END IF;
  END IF;
END $$

CREATE TRIGGER `tri_mes_transacciones_bi` BEFORE INSERT ON transacciones
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_transacciones_bu` BEFORE UPDATE ON transacciones
FOR EACH ROW BEGIN
  CALL `MesAbierto`(OLD.Mes);
  IF NOT (NEW.Mes <=> OLD.Mes) THEN CALL `MesAbierto`(NEW.Mes); END IF;
END $$
CREATE TRIGGER `tri_mes_transacciones_bd` BEFORE DELETE ON transacciones
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_diario_bi` BEFORE INSERT ON diario
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = NEW.CodTransaccion)) $$
CREATE TRIGGER `tri_mes_diario_bu` BEFORE UPDATE ON diario
FOR EACH ROW BEGIN
  CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = OLD.CodTransaccion));
  IF NOT (NEW.CodTransaccion <=> OLD.CodTransaccion) THEN
    CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = NEW.CodTransaccion));
  END IF;
END $$
CREATE TRIGGER `tri_mes_diario_bd` BEFORE DELETE ON diario
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = OLD.CodTransaccion)) $$

CREATE TRIGGER `tri_mes_documentosentrada_bi` BEFORE INSERT ON documentosentrada
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_documentosentrada_bu` BEFORE UPDATE ON documentosentrada
FOR EACH ROW BEGIN
  CALL `MesAbierto`(OLD.Mes);
  IF NOT (NEW.Mes <=> OLD.Mes) THEN CALL `MesAbierto`(NEW.Mes); END IF;
END $$
CREATE TRIGGER `tri_mes_documentosentrada_bd` BEFORE DELETE ON documentosentrada
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_documentossalida_bi` BEFORE INSERT ON documentossalida
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_documentossalida_bu` BEFORE UPDATE ON documentossalida
FOR EACH ROW BEGIN
  CALL `MesAbierto`(OLD.Mes);
  IF NOT (NEW.Mes <=> OLD.Mes) THEN CALL `MesAbierto`(NEW.Mes); END IF;
END $$
CREATE TRIGGER `tri_mes_documentossalida_bd` BEFORE DELETE ON documentossalida
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_itemsentradas_bi` BEFORE INSERT ON itemsentradas
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = NEW.DocRelacionado)) $$
CREATE TRIGGER `tri_mes_itemsentradas_bu` BEFORE UPDATE ON itemsentradas
FOR EACH ROW BEGIN
  CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = OLD.DocRelacionado));
  IF NOT (NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
    CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = NEW.DocRelacionado));
  END IF;
END $$
CREATE TRIGGER `tri_mes_itemsentradas_bd` BEFORE DELETE ON itemsentradas
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = OLD.DocRelacionado)) $$

CREATE TRIGGER `tri_mes_itemssalidas_bi` BEFORE INSERT ON itemssalidas
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = NEW.DocRelacionado)) $$
CREATE TRIGGER `tri_mes_itemssalidas_bu` BEFORE UPDATE ON itemssalidas
FOR EACH ROW BEGIN
  CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = OLD.DocRelacionado));
  IF NOT (NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
    CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = NEW.DocRelacionado));
  END IF;
END $$
CREATE TRIGGER `tri_mes_itemssalidas_bd` BEFORE DELETE ON itemssalidas
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = OLD.DocRelacionado)) $$

CREATE TRIGGER `tri_mes_documentossal_fp_bi` BEFORE INSERT ON documentossal_fp
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = NEW.IdDoc)) $$
CREATE TRIGGER `tri_mes_documentossal_fp_bu` BEFORE UPDATE ON documentossal_fp
FOR EACH ROW BEGIN
  CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = OLD.IdDoc));
  IF NOT (NEW.IdDoc <=> OLD.IdDoc) THEN
    CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = NEW.IdDoc));
  END IF;
END $$
CREATE TRIGGER `tri_mes_documentossal_fp_bd` BEFORE DELETE ON documentossal_fp
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = OLD.IdDoc)) $$

CREATE TRIGGER `tri_mes_saldos_bi` BEFORE INSERT ON saldos
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_saldos_bu` BEFORE UPDATE ON saldos
FOR EACH ROW BEGIN
  CALL `MesAbierto`(OLD.Mes);
  IF NOT (NEW.Mes <=> OLD.Mes) THEN CALL `MesAbierto`(NEW.Mes); END IF;
END $$
CREATE TRIGGER `tri_mes_saldos_bd` BEFORE DELETE ON saldos
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_existencias_bi` BEFORE INSERT ON existencias
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_existencias_bu` BEFORE UPDATE ON existencias
FOR EACH ROW BEGIN
  CALL `MesAbierto`(OLD.Mes);
  IF NOT (NEW.Mes <=> OLD.Mes) THEN CALL `MesAbierto`(NEW.Mes); END IF;
END $$
CREATE TRIGGER `tri_mes_existencias_bd` BEFORE DELETE ON existencias
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$
DELIMITER ;
