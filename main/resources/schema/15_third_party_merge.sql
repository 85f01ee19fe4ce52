-- Merges a wrong third-party code into the correct one: every column naming a third party
-- moves to the correct code, the correct code keeps its own client and supplier rows (the
-- wrong code's pass over when it has none) and the wrong code is deleted. The caller owns the
-- transaction; nothing here commits. It runs with the caller's rights.
-- The schema upgrade runs this file again on databases made before it.
DROP PROCEDURE IF EXISTS `CambiarCliente`;
DELIMITER $$
CREATE PROCEDURE `CambiarCliente`(IN pCorrecto VARCHAR(15), IN pErrado VARCHAR(15))
    MODIFIES SQL DATA
    SQL SECURITY INVOKER
BEGIN
  IF pCorrecto IS NULL OR pErrado IS NULL OR pCorrecto = '' OR pErrado = '' OR pCorrecto = pErrado
     OR (SELECT COUNT(*) FROM terceros WHERE IdTercero IN (pCorrecto, pErrado)) <> 2 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Los dos codigos deben ser terceros distintos';
  END IF;
  UPDATE diario SET Tercero = pCorrecto WHERE Tercero = pErrado;
  UPDATE documentos SET CodTercero = pCorrecto WHERE CodTercero = pErrado;
  UPDATE documentosentrada SET CodTercero = pCorrecto WHERE CodTercero = pErrado;
  UPDATE documentosentrada SET Tercero2 = pCorrecto WHERE Tercero2 = pErrado;
  UPDATE documentossalida SET CodTercero = pCorrecto WHERE CodTercero = pErrado;
  UPDATE documentossalida SET Tercero2 = pCorrecto WHERE Tercero2 = pErrado;
  UPDATE itemsconte SET IdTercero = pCorrecto WHERE IdTercero = pErrado;
  UPDATE basepedidos SET ProveedorUC = pCorrecto WHERE ProveedorUC = pErrado;
  IF EXISTS (SELECT 1 FROM clientes WHERE IdCliente = pCorrecto) THEN
    DELETE FROM clientes WHERE IdCliente = pErrado;
  ELSE
    UPDATE clientes SET IdCliente = pCorrecto WHERE IdCliente = pErrado;
  END IF;
  IF EXISTS (SELECT 1 FROM proveedores WHERE IdProveedor = pCorrecto) THEN
    DELETE FROM proveedores WHERE IdProveedor = pErrado;
  ELSE
    UPDATE proveedores SET IdProveedor = pCorrecto WHERE IdProveedor = pErrado;
  END IF;
  DELETE FROM terceros WHERE IdTercero = pErrado;
END $$
DELIMITER ;
