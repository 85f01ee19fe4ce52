-- A closed month is held at the server: its vouchers and journal lines, its documents with
-- their lines and payment splits, its balances and stock rows, and the containers dated in it
-- with their items take no new row, no change and no deletion, whatever account or program
-- writes them (the level accounts serve every company of the server, and their passwords are on
-- every workstation). A month is closed when its row of meses holds a state other than 'A'; a
-- month missing from meses does not block, as in the program's own check. A row moved out of or
-- into a closed month is refused too. Only an administrator's account writes meses, so only an
-- administrator reopens a month.
-- The marks the program's own runs set on old rows (the receivables crossing, the review of a
-- voucher's lines, the exchange between branches) are no part of what a month says: an update
-- that changes nothing but them passes, on an administrator's or a user's own account (the year
-- close, the exchange). The shared accounts, whose passwords every workstation holds, change no
-- mark of a closed month: a mark decides what the year close carries and what the exchange
-- sends. Every other column is compared byte for byte.
-- Foreign keys cascade without firing triggers: a product code, a voucher type or a branch id
-- that a closed month uses is not renamed, and the resolution closed sales were issued under
-- keeps its number, dates, range and legends.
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
DROP TRIGGER IF EXISTS `tri_mes_contenedores_bi`;
DROP TRIGGER IF EXISTS `tri_mes_contenedores_bu`;
DROP TRIGGER IF EXISTS `tri_mes_contenedores_bd`;
DROP TRIGGER IF EXISTS `tri_mes_itemsconte_bi`;
DROP TRIGGER IF EXISTS `tri_mes_itemsconte_bu`;
DROP TRIGGER IF EXISTS `tri_mes_itemsconte_bd`;
DROP TRIGGER IF EXISTS `tri_mes_productos_bu`;
DROP TRIGGER IF EXISTS `tri_mes_resoluciones_bu`;
DROP TRIGGER IF EXISTS `tri_mes_resoluciones_bd`;
DROP TRIGGER IF EXISTS `tri_mes_comprobantes_bu`;
DROP TRIGGER IF EXISTS `tri_mes_sucursales_bu`;
DROP TRIGGER IF EXISTS `tri_mes_terceros_bu`;
DROP TRIGGER IF EXISTS `tri_mes_terceros_bd`;
DROP PROCEDURE IF EXISTS `MesAbierto`;
DROP FUNCTION IF EXISTS `MesContenedor`;
DROP FUNCTION IF EXISTS `MesCerradoProducto`;
DROP FUNCTION IF EXISTS `MesCerradoTercero`;
DROP FUNCTION IF EXISTS `MesCerradoResolucion`;
DROP FUNCTION IF EXISTS `MesCerradoComprobante`;
DROP FUNCTION IF EXISTS `MesCerradoSucursal`;
DROP FUNCTION IF EXISTS `CuentaCompartida`;
DELIMITER $$
-- Stops the statement with the program's own words when the month is closed; NULL (a line
-- whose voucher or document is not there) passes.
CREATE PROCEDURE `MesAbierto`(IN pMes VARCHAR(4))
    READS SQL DATA
BEGIN
  DECLARE vTexto VARCHAR(128);
  -- An open month, nearly every call, costs the read of its row alone: the message's read, whose
  -- preparation costs more than that, runs only for a closed one.
  IF pMes IS NOT NULL AND EXISTS (SELECT 1 FROM meses m WHERE m.IdMes = pMes AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
    -- 'K': "Cerrar Año" holds the year while it carries its balances; a year with no open month
    -- was closed: its work goes on in the next year's database.
    SET vTexto = (SELECT IF(m.Estado = 'K', CONCAT('Cerrar Año está cerrando el Mes ', IFNULL(m.Mes, m.IdMes),
                                                   ': espere a que termine e ingrese al año siguiente'),
                            CONCAT('El Mes ', IFNULL(m.Mes, m.IdMes), ' ya esta cerrado',
                                   IF(EXISTS (SELECT 1 FROM meses o WHERE LEFT(o.IdMes, 2) = LEFT(m.IdMes, 2) AND o.Estado = 'A'), '',
                                      ': su año se cerró, ingrese a la base de datos del año siguiente'))) FROM meses m
                   WHERE m.IdMes = pMes AND (m.Estado IS NULL OR m.Estado <> 'A') LIMIT 1);
    IF vTexto IS NOT NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vTexto;
    END IF;
  END IF;
END $$

-- The session signed in with a shared account (the guest or a level account): the login, not
-- the definer a routine runs as. The guards ask it last: most updates change a guarded column
-- (a line's totals on its header), and the call costs more than the comparison.
CREATE FUNCTION `CuentaCompartida`() RETURNS INT
    DETERMINISTIC NO SQL
RETURN LOWER(SUBSTRING_INDEX(USER(), '@', 1)) IN ('invitado', 'nivel0', 'nivel1', 'nivel2', 'nivel3') $$

-- A container belongs to the month of its date.
CREATE FUNCTION `MesContenedor`(pFecha DATE) RETURNS VARCHAR(4)
    DETERMINISTIC NO SQL
RETURN DATE_FORMAT(pFecha, '%y%m') $$

-- The first closed month whose lines or stock name the product; NULL when none does.
CREATE FUNCTION `MesCerradoProducto`(pProd VARCHAR(15)) RETURNS VARCHAR(4)
    READS SQL DATA
RETURN (SELECT MIN(x.Mes) FROM (
          SELECT d.Mes FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado
           WHERE i.CodProducto = pProd
          UNION SELECT d.Mes FROM itemsentradas i JOIN documentosentrada d ON d.IdDocEnt = i.DocRelacionado
           WHERE i.CodProducto = pProd
          UNION SELECT Mes FROM existencias WHERE CodProducto = pProd) x
        JOIN meses m ON m.IdMes = x.Mes WHERE (m.Estado IS NULL OR m.Estado <> 'A')) $$

-- The first closed month whose journal lines, documents or containers name the third party.
CREATE FUNCTION `MesCerradoTercero`(pTercero VARCHAR(60)) RETURNS VARCHAR(4)
    READS SQL DATA
RETURN (SELECT MIN(x.Mes) FROM (
          SELECT t.Mes FROM diario d JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion
           WHERE d.Tercero = pTercero
          UNION SELECT Mes FROM documentosentrada WHERE CodTercero = pTercero OR Tercero2 = pTercero
          UNION SELECT Mes FROM documentossalida WHERE CodTercero = pTercero OR Tercero2 = pTercero
          UNION SELECT `MesContenedor`(c.Fecha) FROM itemsconte i JOIN contenedores c ON c.Salida = i.Contenedor
           WHERE i.IdTercero = pTercero) x
        JOIN meses m ON m.IdMes = x.Mes WHERE (m.Estado IS NULL OR m.Estado <> 'A')) $$

-- The first closed month with a sale issued under the resolution number.
CREATE FUNCTION `MesCerradoResolucion`(pNumero VARCHAR(20)) RETURNS VARCHAR(4)
    READS SQL DATA
RETURN (SELECT MIN(d.Mes) FROM documentossalida d JOIN meses m ON m.IdMes = d.Mes
         WHERE d.Resolucion = pNumero AND (m.Estado IS NULL OR m.Estado <> 'A')) $$

-- The first closed month with a voucher or document of the type.
CREATE FUNCTION `MesCerradoComprobante`(pTipo VARCHAR(2)) RETURNS VARCHAR(4)
    READS SQL DATA
RETURN (SELECT MIN(x.Mes) FROM (
          SELECT Mes FROM transacciones WHERE TipoComprobante = pTipo
          UNION SELECT Mes FROM documentosentrada WHERE TipoDocumento = pTipo
          UNION SELECT Mes FROM documentossalida WHERE TipoDocumento = pTipo) x
        JOIN meses m ON m.IdMes = x.Mes WHERE (m.Estado IS NULL OR m.Estado <> 'A')) $$

-- The first closed month with vouchers or balances of the branch.
CREATE FUNCTION `MesCerradoSucursal`(pSucursal INT) RETURNS VARCHAR(4)
    READS SQL DATA
RETURN (SELECT MIN(x.Mes) FROM (
          SELECT Mes FROM transacciones WHERE Sucursal = pSucursal
          UNION SELECT Mes FROM saldos WHERE Sucursal = pSucursal) x
        JOIN meses m ON m.IdMes = x.Mes WHERE (m.Estado IS NULL OR m.Estado <> 'A')) $$

CREATE TRIGGER `tri_mes_transacciones_bi` BEFORE INSERT ON transacciones
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_transacciones_bu` BEFORE UPDATE ON transacciones
FOR EACH ROW BEGIN
  -- Only its marks (Sinc, IdSinc) change: the row still says what it said.
  IF NOT (BINARY NEW.`IdTransaccion` <=> BINARY OLD.`IdTransaccion`
      AND BINARY NEW.`TipoComprobante` <=> BINARY OLD.`TipoComprobante`
      AND BINARY NEW.`NumeroComp` <=> BINARY OLD.`NumeroComp`
      AND BINARY NEW.`NumeroRef` <=> BINARY OLD.`NumeroRef` AND BINARY NEW.`Fecha` <=> BINARY OLD.`Fecha`
      AND BINARY NEW.`Concepto` <=> BINARY OLD.`Concepto` AND BINARY NEW.`Modulo` <=> BINARY OLD.`Modulo`
      AND BINARY NEW.`Mes` <=> BINARY OLD.`Mes` AND BINARY NEW.`Conte` <=> BINARY OLD.`Conte`
      AND BINARY NEW.`PreAprobado` <=> BINARY OLD.`PreAprobado`
      AND BINARY NEW.`Sucursal` <=> BINARY OLD.`Sucursal` AND BINARY NEW.`Documento` <=> BINARY OLD.`Documento`
      AND BINARY NEW.`Auto` <=> BINARY OLD.`Auto` AND BINARY NEW.`Orden` <=> BINARY OLD.`Orden`
      AND BINARY NEW.`Ok` <=> BINARY OLD.`Ok` AND BINARY NEW.`Aprobado` <=> BINARY OLD.`Aprobado`
      AND BINARY NEW.`ANULADO` <=> BINARY OLD.`ANULADO` AND BINARY NEW.`AnuladoPor` <=> BINARY OLD.`AnuladoPor`
      AND BINARY NEW.`NotaAnulacion` <=> BINARY OLD.`NotaAnulacion`) OR `CuentaCompartida`() THEN
    CALL `MesAbierto`(OLD.Mes);
    IF NOT (NEW.Mes <=> OLD.Mes) THEN
      CALL `MesAbierto`(NEW.Mes);
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_transacciones_bd` BEFORE DELETE ON transacciones
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_diario_bi` BEFORE INSERT ON diario
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = NEW.CodTransaccion)) $$
CREATE TRIGGER `tri_mes_diario_bu` BEFORE UPDATE ON diario
FOR EACH ROW BEGIN
  -- Only its marks (Revisado, Cruzado, Sinc, IdSinc) change: the row still says what it said.
  IF NOT (BINARY NEW.`Asiento` <=> BINARY OLD.`Asiento`
      AND BINARY NEW.`CodTransaccion` <=> BINARY OLD.`CodTransaccion`
      AND BINARY NEW.`Cuenta` <=> BINARY OLD.`Cuenta` AND BINARY NEW.`Concepto` <=> BINARY OLD.`Concepto`
      AND BINARY NEW.`Base` <=> BINARY OLD.`Base` AND BINARY NEW.`Debito` <=> BINARY OLD.`Debito`
      AND BINARY NEW.`Credito` <=> BINARY OLD.`Credito` AND BINARY NEW.`Cambio` <=> BINARY OLD.`Cambio`
      AND BINARY NEW.`Tercero` <=> BINARY OLD.`Tercero`
      AND BINARY NEW.`EsPrincipal` <=> BINARY OLD.`EsPrincipal` AND BINARY NEW.`Puesto` <=> BINARY OLD.`Puesto`
      AND BINARY NEW.`Fecha` <=> BINARY OLD.`Fecha` AND BINARY NEW.`Orden` <=> BINARY OLD.`Orden`
      AND BINARY NEW.`CentroCostos` <=> BINARY OLD.`CentroCostos` AND BINARY NEW.`Conte` <=> BINARY OLD.`Conte`
      AND BINARY NEW.`VariableIC` <=> BINARY OLD.`VariableIC`
      AND BINARY NEW.`ConceptoGrp` <=> BINARY OLD.`ConceptoGrp`
      AND BINARY NEW.`ConceptoGrl` <=> BINARY OLD.`ConceptoGrl` AND BINARY NEW.`Plazo` <=> BINARY OLD.`Plazo`
      AND BINARY NEW.`CruzarCon` <=> BINARY OLD.`CruzarCon`) OR `CuentaCompartida`() THEN
    CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = OLD.CodTransaccion));
    IF NOT (NEW.CodTransaccion <=> OLD.CodTransaccion) THEN
      CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = NEW.CodTransaccion));
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_diario_bd` BEFORE DELETE ON diario
FOR EACH ROW CALL `MesAbierto`((SELECT Mes FROM transacciones WHERE IdTransaccion = OLD.CodTransaccion)) $$

CREATE TRIGGER `tri_mes_documentosentrada_bi` BEFORE INSERT ON documentosentrada
FOR EACH ROW IF EXISTS (SELECT 1 FROM meses m WHERE m.IdMes = NEW.Mes AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
  CALL `MesAbierto`(NEW.Mes);
END IF $$
CREATE TRIGGER `tri_mes_documentosentrada_bu` BEFORE UPDATE ON documentosentrada
FOR EACH ROW BEGIN
  -- The month first: an open one, nearly every update, costs the read of its row alone (the
  -- routine's call cost more than the read, on approvals, marks and totals alike).
  IF EXISTS (SELECT 1 FROM meses m WHERE m.IdMes IN (OLD.Mes, NEW.Mes) AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
    -- Only its marks (Sincronizado, Sinc, IdSinc) change: the row still says what it said.
    IF NOT (BINARY NEW.`IdDocEnt` <=> BINARY OLD.`IdDocEnt`
        AND BINARY NEW.`TipoDocumento` <=> BINARY OLD.`TipoDocumento`
        AND BINARY NEW.`NumeroDoc` <=> BINARY OLD.`NumeroDoc`
        AND BINARY NEW.`NumeroRef` <=> BINARY OLD.`NumeroRef` AND BINARY NEW.`Fecha` <=> BINARY OLD.`Fecha`
        AND BINARY NEW.`Mes` <=> BINARY OLD.`Mes` AND BINARY NEW.`IdPeriodo` <=> BINARY OLD.`IdPeriodo`
        AND BINARY NEW.`Puesto` <=> BINARY OLD.`Puesto` AND BINARY NEW.`CodTercero` <=> BINARY OLD.`CodTercero`
        AND BINARY NEW.`Tercero2` <=> BINARY OLD.`Tercero2` AND BINARY NEW.`FormaPago` <=> BINARY OLD.`FormaPago`
        AND BINARY NEW.`Plazo` <=> BINARY OLD.`Plazo` AND BINARY NEW.`OrigenCompra` <=> BINARY OLD.`OrigenCompra`
        AND BINARY NEW.`TasaCambio` <=> BINARY OLD.`TasaCambio` AND BINARY NEW.`Flete` <=> BINARY OLD.`Flete`
        AND BINARY NEW.`MetodoGasto` <=> BINARY OLD.`MetodoGasto` AND BINARY NEW.`DtoFin` <=> BINARY OLD.`DtoFin`
        AND BINARY NEW.`SubTotal` <=> BINARY OLD.`SubTotal` AND BINARY NEW.`Descuento` <=> BINARY OLD.`Descuento`
        AND BINARY NEW.`IVA` <=> BINARY OLD.`IVA` AND BINARY NEW.`TotalDoc` <=> BINARY OLD.`TotalDoc`
        AND BINARY NEW.`Contenedor` <=> BINARY OLD.`Contenedor`
        AND BINARY NEW.`DocumentoOrigen` <=> BINARY OLD.`DocumentoOrigen`
        AND BINARY NEW.`DocumentoSal` <=> BINARY OLD.`DocumentoSal`
        AND BINARY NEW.`Estado` <=> BINARY OLD.`Estado` AND BINARY NEW.`Nota` <=> BINARY OLD.`Nota`
        AND BINARY NEW.`Transaccion` <=> BINARY OLD.`Transaccion`
        AND BINARY NEW.`PreAprobado` <=> BINARY OLD.`PreAprobado`
        AND BINARY NEW.`Aprobado` <=> BINARY OLD.`Aprobado` AND BINARY NEW.`ANULADO` <=> BINARY OLD.`ANULADO`
        AND BINARY NEW.`AnuladoPor` <=> BINARY OLD.`AnuladoPor`
        AND BINARY NEW.`NotaAnulacion` <=> BINARY OLD.`NotaAnulacion`
        AND BINARY NEW.`Orden` <=> BINARY OLD.`Orden` AND BINARY NEW.`Proveedor` <=> BINARY OLD.`Proveedor`
        AND BINARY NEW.`Metodo` <=> BINARY OLD.`Metodo`) OR `CuentaCompartida`() THEN
      CALL `MesAbierto`(OLD.Mes);
      IF NOT (NEW.Mes <=> OLD.Mes) THEN
        CALL `MesAbierto`(NEW.Mes);
      END IF;
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_documentosentrada_bd` BEFORE DELETE ON documentosentrada
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_documentossalida_bi` BEFORE INSERT ON documentossalida
FOR EACH ROW IF EXISTS (SELECT 1 FROM meses m WHERE m.IdMes = NEW.Mes AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
  CALL `MesAbierto`(NEW.Mes);
END IF $$
CREATE TRIGGER `tri_mes_documentossalida_bu` BEFORE UPDATE ON documentossalida
FOR EACH ROW BEGIN
  -- The month first: an open one, nearly every update, costs the read of its row alone (the
  -- routine's call cost more than the read, on approvals, marks and totals alike).
  IF EXISTS (SELECT 1 FROM meses m WHERE m.IdMes IN (OLD.Mes, NEW.Mes) AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
    -- Only its marks (Sincronizado, Sinc, IdSinc) change: the row still says what it said.
    IF NOT (BINARY NEW.`IdDocSal` <=> BINARY OLD.`IdDocSal`
        AND BINARY NEW.`TipoDocumento` <=> BINARY OLD.`TipoDocumento`
        AND BINARY NEW.`NumeroDoc` <=> BINARY OLD.`NumeroDoc`
        AND BINARY NEW.`NumeroRef` <=> BINARY OLD.`NumeroRef` AND BINARY NEW.`Fecha` <=> BINARY OLD.`Fecha`
        AND BINARY NEW.`Mes` <=> BINARY OLD.`Mes` AND BINARY NEW.`IdPeriodo` <=> BINARY OLD.`IdPeriodo`
        AND BINARY NEW.`Puesto` <=> BINARY OLD.`Puesto` AND BINARY NEW.`CodTercero` <=> BINARY OLD.`CodTercero`
        AND BINARY NEW.`Tercero2` <=> BINARY OLD.`Tercero2` AND BINARY NEW.`Vendedor` <=> BINARY OLD.`Vendedor`
        AND BINARY NEW.`FormaPago` <=> BINARY OLD.`FormaPago` AND BINARY NEW.`Destino` <=> BINARY OLD.`Destino`
        AND BINARY NEW.`Plazo` <=> BINARY OLD.`Plazo` AND BINARY NEW.`TasaCambio` <=> BINARY OLD.`TasaCambio`
        AND BINARY NEW.`SubTotal` <=> BINARY OLD.`SubTotal` AND BINARY NEW.`Descuento` <=> BINARY OLD.`Descuento`
        AND BINARY NEW.`IVA` <=> BINARY OLD.`IVA` AND BINARY NEW.`TotalDoc` <=> BINARY OLD.`TotalDoc`
        AND BINARY NEW.`NumCaja` <=> BINARY OLD.`NumCaja` AND BINARY NEW.`Resolucion` <=> BINARY OLD.`Resolucion`
        AND BINARY NEW.`Contenedor` <=> BINARY OLD.`Contenedor`
        AND BINARY NEW.`DocumentoOrigen` <=> BINARY OLD.`DocumentoOrigen`
        AND BINARY NEW.`IdDocOS` <=> BINARY OLD.`IdDocOS` AND BINARY NEW.`Estado` <=> BINARY OLD.`Estado`
        AND BINARY NEW.`Excluir` <=> BINARY OLD.`Excluir` AND BINARY NEW.`Nota` <=> BINARY OLD.`Nota`
        AND BINARY NEW.`Transaccion` <=> BINARY OLD.`Transaccion`
        AND BINARY NEW.`PreAprobado` <=> BINARY OLD.`PreAprobado`
        AND BINARY NEW.`Aprobado` <=> BINARY OLD.`Aprobado` AND BINARY NEW.`ANULADO` <=> BINARY OLD.`ANULADO`
        AND BINARY NEW.`AnuladoPor` <=> BINARY OLD.`AnuladoPor`
        AND BINARY NEW.`NotaAnulacion` <=> BINARY OLD.`NotaAnulacion`
        AND BINARY NEW.`Orden` <=> BINARY OLD.`Orden`) OR `CuentaCompartida`() THEN
      CALL `MesAbierto`(OLD.Mes);
      IF NOT (NEW.Mes <=> OLD.Mes) THEN
        CALL `MesAbierto`(NEW.Mes);
      END IF;
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_documentossalida_bd` BEFORE DELETE ON documentossalida
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

-- A line's document's month first, as its header's guards: an open one costs that read alone.
CREATE TRIGGER `tri_mes_itemsentradas_bi` BEFORE INSERT ON itemsentradas
FOR EACH ROW IF EXISTS (SELECT 1 FROM documentosentrada d JOIN meses m ON m.IdMes = d.Mes
                         WHERE d.IdDocEnt = NEW.DocRelacionado AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
  CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = NEW.DocRelacionado));
END IF $$
CREATE TRIGGER `tri_mes_itemsentradas_bu` BEFORE UPDATE ON itemsentradas
FOR EACH ROW BEGIN
  -- Only its marks (Sinc, IdSinc) change: the row still says what it said.
  IF NOT (BINARY NEW.`IdEntrada` <=> BINARY OLD.`IdEntrada`
      AND BINARY NEW.`DocRelacionado` <=> BINARY OLD.`DocRelacionado`
      AND BINARY NEW.`Orden` <=> BINARY OLD.`Orden` AND BINARY NEW.`CodProducto` <=> BINARY OLD.`CodProducto`
      AND BINARY NEW.`Cant` <=> BINARY OLD.`Cant` AND BINARY NEW.`Recibido` <=> BINARY OLD.`Recibido`
      AND BINARY NEW.`ValorUnit` <=> BINARY OLD.`ValorUnit` AND BINARY NEW.`Iva` <=> BINARY OLD.`Iva`
      AND BINARY NEW.`DtoDir` <=> BINARY OLD.`DtoDir` AND BINARY NEW.`CostoUS` <=> BINARY OLD.`CostoUS`
      AND BINARY NEW.`CostoFL` <=> BINARY OLD.`CostoFL` AND BINARY NEW.`Costo` <=> BINARY OLD.`Costo`
      AND BINARY NEW.`CostoIN` <=> BINARY OLD.`CostoIN` AND BINARY NEW.`CostoIM` <=> BINARY OLD.`CostoIM`
      AND BINARY NEW.`DtoFN` <=> BINARY OLD.`DtoFN` AND BINARY NEW.`bk_CostoIMP` <=> BINARY OLD.`bk_CostoIMP`
      AND BINARY NEW.`bk_GastoIMP` <=> BINARY OLD.`bk_GastoIMP`
      AND BINARY NEW.`AfectoCosto` <=> BINARY OLD.`AfectoCosto`
      AND BINARY NEW.`CantCajas` <=> BINARY OLD.`CantCajas` AND BINARY NEW.`UndEmp` <=> BINARY OLD.`UndEmp`
      AND BINARY NEW.`M1` <=> BINARY OLD.`M1` AND BINARY NEW.`M2` <=> BINARY OLD.`M2`
      AND BINARY NEW.`M3` <=> BINARY OLD.`M3` AND BINARY NEW.`PesoKg` <=> BINARY OLD.`PesoKg`
      AND BINARY NEW.`VrCM` <=> BINARY OLD.`VrCM` AND BINARY NEW.`Bultos` <=> BINARY OLD.`Bultos`
      AND BINARY NEW.`Contenedor` <=> BINARY OLD.`Contenedor` AND BINARY NEW.`IdSal` <=> BINARY OLD.`IdSal`
      AND BINARY NEW.`IdItem` <=> BINARY OLD.`IdItem` AND BINARY NEW.`MarcaClt` <=> BINARY OLD.`MarcaClt`
      AND BINARY NEW.`Sugerido` <=> BINARY OLD.`Sugerido`
      AND BINARY NEW.`DeclaracionImp` <=> BINARY OLD.`DeclaracionImp`
      AND BINARY NEW.`ExisCosto` <=> BINARY OLD.`ExisCosto` AND BINARY NEW.`AntBase` <=> BINARY OLD.`AntBase`
      AND BINARY NEW.`AntImpuesto` <=> BINARY OLD.`AntImpuesto`
      AND BINARY NEW.`AntGasto` <=> BINARY OLD.`AntGasto` AND BINARY NEW.`AntDescFN` <=> BINARY OLD.`AntDescFN`
      AND BINARY NEW.`SecCosto` <=> BINARY OLD.`SecCosto`) OR `CuentaCompartida`() THEN
    CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = OLD.DocRelacionado));
    IF NOT (NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
      CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = NEW.DocRelacionado));
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_itemsentradas_bd` BEFORE DELETE ON itemsentradas
FOR EACH ROW IF EXISTS (SELECT 1 FROM documentosentrada d JOIN meses m ON m.IdMes = d.Mes
                         WHERE d.IdDocEnt = OLD.DocRelacionado AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
  CALL `MesAbierto`((SELECT Mes FROM documentosentrada WHERE IdDocEnt = OLD.DocRelacionado));
END IF $$

CREATE TRIGGER `tri_mes_itemssalidas_bi` BEFORE INSERT ON itemssalidas
FOR EACH ROW IF EXISTS (SELECT 1 FROM documentossalida d JOIN meses m ON m.IdMes = d.Mes
                         WHERE d.IdDocSal = NEW.DocRelacionado AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
  CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = NEW.DocRelacionado));
END IF $$
CREATE TRIGGER `tri_mes_itemssalidas_bu` BEFORE UPDATE ON itemssalidas
FOR EACH ROW BEGIN
  -- Only its marks (Sinc, IdSinc) change: the row still says what it said.
  IF NOT (BINARY NEW.`IdSalida` <=> BINARY OLD.`IdSalida`
      AND BINARY NEW.`DocRelacionado` <=> BINARY OLD.`DocRelacionado`
      AND BINARY NEW.`Orden` <=> BINARY OLD.`Orden` AND BINARY NEW.`CodProducto` <=> BINARY OLD.`CodProducto`
      AND BINARY NEW.`Cant` <=> BINARY OLD.`Cant` AND BINARY NEW.`Entregado` <=> BINARY OLD.`Entregado`
      AND BINARY NEW.`ValorUnit` <=> BINARY OLD.`ValorUnit` AND BINARY NEW.`Iva` <=> BINARY OLD.`Iva`
      AND BINARY NEW.`DtoDir` <=> BINARY OLD.`DtoDir` AND BINARY NEW.`Costo` <=> BINARY OLD.`Costo`
      AND BINARY NEW.`CostoUS` <=> BINARY OLD.`CostoUS`
      AND BINARY NEW.`AfectoCosto` <=> BINARY OLD.`AfectoCosto` AND BINARY NEW.`Puntos` <=> BINARY OLD.`Puntos`
      AND BINARY NEW.`DesSinExis` <=> BINARY OLD.`DesSinExis`
      AND BINARY NEW.`Faltante` <=> BINARY OLD.`Faltante` AND BINARY NEW.`IdEnt` <=> BINARY OLD.`IdEnt`
      AND BINARY NEW.`CantCajas` <=> BINARY OLD.`CantCajas` AND BINARY NEW.`UndEmp` <=> BINARY OLD.`UndEmp`
      AND BINARY NEW.`M1` <=> BINARY OLD.`M1` AND BINARY NEW.`M2` <=> BINARY OLD.`M2`
      AND BINARY NEW.`M3` <=> BINARY OLD.`M3` AND BINARY NEW.`PesoKg` <=> BINARY OLD.`PesoKg`
      AND BINARY NEW.`TarifaCm` <=> BINARY OLD.`TarifaCm` AND BINARY NEW.`VrCM` <=> BINARY OLD.`VrCM`
      AND BINARY NEW.`Contenedor` <=> BINARY OLD.`Contenedor`
      AND BINARY NEW.`MarcaClt` <=> BINARY OLD.`MarcaClt` AND BINARY NEW.`Disp` <=> BINARY OLD.`Disp`) OR `CuentaCompartida`() THEN
    CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = OLD.DocRelacionado));
    IF NOT (NEW.DocRelacionado <=> OLD.DocRelacionado) THEN
      CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = NEW.DocRelacionado));
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_itemssalidas_bd` BEFORE DELETE ON itemssalidas
FOR EACH ROW IF EXISTS (SELECT 1 FROM documentossalida d JOIN meses m ON m.IdMes = d.Mes
                         WHERE d.IdDocSal = OLD.DocRelacionado AND (m.Estado IS NULL OR m.Estado <> 'A')) THEN
  CALL `MesAbierto`((SELECT Mes FROM documentossalida WHERE IdDocSal = OLD.DocRelacionado));
END IF $$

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
  IF NOT (NEW.Mes <=> OLD.Mes) THEN
    CALL `MesAbierto`(NEW.Mes);
  END IF;
END $$
CREATE TRIGGER `tri_mes_saldos_bd` BEFORE DELETE ON saldos
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_existencias_bi` BEFORE INSERT ON existencias
FOR EACH ROW CALL `MesAbierto`(NEW.Mes) $$
CREATE TRIGGER `tri_mes_existencias_bu` BEFORE UPDATE ON existencias
FOR EACH ROW BEGIN
  CALL `MesAbierto`(OLD.Mes);
  IF NOT (NEW.Mes <=> OLD.Mes) THEN
    CALL `MesAbierto`(NEW.Mes);
  END IF;
END $$
CREATE TRIGGER `tri_mes_existencias_bd` BEFORE DELETE ON existencias
FOR EACH ROW CALL `MesAbierto`(OLD.Mes) $$

CREATE TRIGGER `tri_mes_contenedores_bi` BEFORE INSERT ON contenedores
FOR EACH ROW CALL `MesAbierto`(`MesContenedor`(NEW.Fecha)) $$
CREATE TRIGGER `tri_mes_contenedores_bu` BEFORE UPDATE ON contenedores
FOR EACH ROW BEGIN
  -- Only its marks (Sinc, IdSinc) change: the row still says what it said.
  IF NOT (BINARY NEW.`Salida` <=> BINARY OLD.`Salida` AND BINARY NEW.`Fecha` <=> BINARY OLD.`Fecha`
      AND BINARY NEW.`Compania` <=> BINARY OLD.`Compania`
      AND BINARY NEW.`NumContenedor` <=> BINARY OLD.`NumContenedor`
      AND BINARY NEW.`Sello` <=> BINARY OLD.`Sello` AND BINARY NEW.`Naviera` <=> BINARY OLD.`Naviera`
      AND BINARY NEW.`Destino` <=> BINARY OLD.`Destino` AND BINARY NEW.`Vapor` <=> BINARY OLD.`Vapor`
      AND BINARY NEW.`Tipo` <=> BINARY OLD.`Tipo` AND BINARY NEW.`Tamano` <=> BINARY OLD.`Tamano`
      AND BINARY NEW.`Puerto` <=> BINARY OLD.`Puerto` AND BINARY NEW.`PtoDestino` <=> BINARY OLD.`PtoDestino`
      AND BINARY NEW.`TasaCambio` <=> BINARY OLD.`TasaCambio` AND BINARY NEW.`VrCmCub` <=> BINARY OLD.`VrCmCub`
      AND BINARY NEW.`TotalUS` <=> BINARY OLD.`TotalUS` AND BINARY NEW.`TotalML` <=> BINARY OLD.`TotalML`
      AND BINARY NEW.`Estado` <=> BINARY OLD.`Estado` AND BINARY NEW.`EstadoOper` <=> BINARY OLD.`EstadoOper`
      AND BINARY NEW.`Facturado` <=> BINARY OLD.`Facturado` AND BINARY NEW.`Aprobado` <=> BINARY OLD.`Aprobado`
      AND BINARY NEW.`AfectoCosto` <=> BINARY OLD.`AfectoCosto`
      AND BINARY NEW.`Transaccion` <=> BINARY OLD.`Transaccion`) OR `CuentaCompartida`() THEN
    CALL `MesAbierto`(`MesContenedor`(OLD.Fecha));
    IF NOT (NEW.Fecha <=> OLD.Fecha) THEN
      CALL `MesAbierto`(`MesContenedor`(NEW.Fecha));
    END IF;
  END IF;
END $$
CREATE TRIGGER `tri_mes_contenedores_bd` BEFORE DELETE ON contenedores
FOR EACH ROW CALL `MesAbierto`(`MesContenedor`(OLD.Fecha)) $$

CREATE TRIGGER `tri_mes_itemsconte_bi` BEFORE INSERT ON itemsconte
FOR EACH ROW CALL `MesAbierto`((SELECT `MesContenedor`(Fecha) FROM contenedores WHERE Salida = NEW.Contenedor)) $$
CREATE TRIGGER `tri_mes_itemsconte_bu` BEFORE UPDATE ON itemsconte
FOR EACH ROW BEGIN
  CALL `MesAbierto`((SELECT `MesContenedor`(Fecha) FROM contenedores WHERE Salida = OLD.Contenedor));
  IF NOT (NEW.Contenedor <=> OLD.Contenedor) THEN
    CALL `MesAbierto`((SELECT `MesContenedor`(Fecha) FROM contenedores WHERE Salida = NEW.Contenedor));
  END IF;
END $$
CREATE TRIGGER `tri_mes_itemsconte_bd` BEFORE DELETE ON itemsconte
FOR EACH ROW CALL `MesAbierto`((SELECT `MesContenedor`(Fecha) FROM contenedores WHERE Salida = OLD.Contenedor)) $$

CREATE TRIGGER `tri_mes_productos_bu` BEFORE UPDATE ON productos
FOR EACH ROW IF NOT (BINARY NEW.IdProd <=> BINARY OLD.IdProd) THEN
  CALL `MesAbierto`(`MesCerradoProducto`(OLD.IdProd));
END IF $$
CREATE TRIGGER `tri_mes_resoluciones_bu` BEFORE UPDATE ON resoluciones
FOR EACH ROW BEGIN
  -- Its counter, its state and who holds it go on; what a printed sale shows does not change.
  IF NOT (BINARY NEW.`ID` <=> BINARY OLD.`ID` AND BINARY NEW.`Sucursal` <=> BINARY OLD.`Sucursal`
      AND BINARY NEW.`TipDoc` <=> BINARY OLD.`TipDoc` AND BINARY NEW.`NumeroRes` <=> BINARY OLD.`NumeroRes`
      AND BINARY NEW.`FechaRes` <=> BINARY OLD.`FechaRes` AND BINARY NEW.`FechaVenc` <=> BINARY OLD.`FechaVenc`
      AND BINARY NEW.`Prefijo` <=> BINARY OLD.`Prefijo`
      AND BINARY NEW.`ConsecutivoIni` <=> BINARY OLD.`ConsecutivoIni`
      AND BINARY NEW.`ConsecutivoFin` <=> BINARY OLD.`ConsecutivoFin`
      AND BINARY NEW.`Formato` <=> BINARY OLD.`Formato`
      AND BINARY NEW.`ResolucionL1` <=> BINARY OLD.`ResolucionL1`
      AND BINARY NEW.`ResolucionL2` <=> BINARY OLD.`ResolucionL2`
      AND BINARY NEW.`ResolucionL3` <=> BINARY OLD.`ResolucionL3`) THEN
    CALL `MesAbierto`(`MesCerradoResolucion`(OLD.NumeroRes));
  END IF;
END $$
CREATE TRIGGER `tri_mes_resoluciones_bd` BEFORE DELETE ON resoluciones
FOR EACH ROW CALL `MesAbierto`(`MesCerradoResolucion`(OLD.NumeroRes)) $$
CREATE TRIGGER `tri_mes_comprobantes_bu` BEFORE UPDATE ON comprobantes
FOR EACH ROW IF NOT (BINARY NEW.IdComprobante <=> BINARY OLD.IdComprobante) THEN
  CALL `MesAbierto`(`MesCerradoComprobante`(OLD.IdComprobante));
END IF $$
CREATE TRIGGER `tri_mes_sucursales_bu` BEFORE UPDATE ON sucursales
FOR EACH ROW IF NOT (NEW.IdSucursal <=> OLD.IdSucursal) THEN
  CALL `MesAbierto`(`MesCerradoSucursal`(OLD.IdSucursal));
END IF $$
-- A third party a closed month names keeps its code, and stays.
CREATE TRIGGER `tri_mes_terceros_bu` BEFORE UPDATE ON terceros
FOR EACH ROW IF NOT (BINARY NEW.IdTercero <=> BINARY OLD.IdTercero) THEN
  CALL `MesAbierto`(`MesCerradoTercero`(OLD.IdTercero));
END IF $$
CREATE TRIGGER `tri_mes_terceros_bd` BEFORE DELETE ON terceros
FOR EACH ROW CALL `MesAbierto`(`MesCerradoTercero`(OLD.IdTercero)) $$
DELIMITER ;
