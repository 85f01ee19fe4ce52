-- Chart of accounts, third parties, document types and their numbering, the document
-- registry, posting rules, vouchers, journal lines and pre-approved balances.

CREATE TABLE `monedas` (
  `IdMoneda` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Moneda` varchar(30) NOT NULL DEFAULT '',
  `Simbolo` varchar(5) NOT NULL DEFAULT '',
  `Cambio` decimal(16,4) DEFAULT '1.0000',
  PRIMARY KEY (`IdMoneda`)
) ENGINE=InnoDB;

-- Levels of an account code: class 1 character, group 2, ledger account 4,
-- sub-account 6; the accounts of `puc` have 6 or 8.
CREATE TABLE `clases` (
  `IdClase` varchar(1) NOT NULL DEFAULT '',
  `Clase` varchar(60) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdClase`)
) ENGINE=InnoDB;

CREATE TABLE `grupos` (
  `IdGrupo` varchar(2) NOT NULL DEFAULT '',
  `Grupo` varchar(100) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdGrupo`)
) ENGINE=InnoDB;

CREATE TABLE `mayores` (
  `IdCuenta` varchar(4) NOT NULL DEFAULT '',
  `Mayor` varchar(100) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdCuenta`)
) ENGINE=InnoDB;

CREATE TABLE `subcuentas` (
  `IdSubCuenta` varchar(6) NOT NULL DEFAULT '',
  `SubCuenta` varchar(100) NOT NULL DEFAULT '',
  `Moneda` tinyint(3) unsigned DEFAULT '1',
  `TasaCambio` decimal(16,4) DEFAULT '1.0000',
  `ManejaAuxiliares` tinyint(1) DEFAULT '0',
  `ManejaTerceros` tinyint(1) DEFAULT '0',
  `ManejaSaldosIniciales` tinyint(1) DEFAULT '0',
  `Naturaleza` varchar(7) NOT NULL DEFAULT 'DEBITO',
  PRIMARY KEY (`IdSubCuenta`),
  KEY `Moneda` (`Moneda`),
  CONSTRAINT `SubCuentas_Monedas_fky` FOREIGN KEY (`Moneda`) REFERENCES `monedas` (`IdMoneda`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `puc` (
  `Codigo` varchar(9) NOT NULL DEFAULT '',
  `SubCta` varchar(6) NOT NULL DEFAULT '',
  `Descripcion` varchar(100) NOT NULL DEFAULT '',
  `NaturalezaCta` varchar(7) NOT NULL DEFAULT 'DEBITO',
  `Visible` tinyint(1) NOT NULL DEFAULT '-1',
  `Resumen` tinyint(1) NOT NULL DEFAULT '0',
  `BaseMin` decimal(19,4) DEFAULT '0.0000',
  `Porcentaje` decimal(7,4) DEFAULT '0.0000',
  PRIMARY KEY (`Codigo`),
  KEY `SubCta` (`SubCta`)
) ENGINE=InnoDB;

DELIMITER $$
CREATE TRIGGER `tri_puc_bi` BEFORE INSERT ON `puc`
FOR EACH ROW BEGIN
  SET NEW.SubCta = LEFT(NEW.Codigo, 6);
END $$
CREATE TRIGGER `tri_puc_bu` BEFORE UPDATE ON `puc`
FOR EACH ROW BEGIN
  SET NEW.SubCta = LEFT(NEW.Codigo, 6);
END $$
DELIMITER ;

-- Third parties and their roles.
CREATE TABLE `municipios` (
  `Codigo` varchar(5) NOT NULL DEFAULT '',
  `Municipio` varchar(60) NOT NULL DEFAULT '',
  `Departamento` varchar(60) NOT NULL DEFAULT '',
  `ExigirBarrio` tinyint(1) NOT NULL DEFAULT '0',
  `ExigirComuna` tinyint(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB;

CREATE TABLE `zonas` (
  `Codigo` varchar(10) NOT NULL DEFAULT '',
  `NombreZona` varchar(60) NOT NULL DEFAULT '',
  `Municipio` varchar(5) NOT NULL DEFAULT '',
  PRIMARY KEY (`Codigo`),
  KEY `Municipio` (`Municipio`)
) ENGINE=InnoDB;

-- Taxpayers register (names of a tax id) used to fill third parties.
CREATE TABLE `contribuyentes` (
  `NumeroDocu` varchar(15) NOT NULL DEFAULT '',
  `CodigoContrib` varchar(10) NOT NULL DEFAULT '',
  `Nombre` varchar(60) NOT NULL DEFAULT '',
  `Nombre2` varchar(60) NOT NULL DEFAULT '',
  `Apellido` varchar(60) NOT NULL DEFAULT '',
  `Apellido2` varchar(60) NOT NULL DEFAULT '',
  PRIMARY KEY (`NumeroDocu`)
) ENGINE=InnoDB;

CREATE TABLE `ctas_bancarias` (
  `Codigo` varchar(10) NOT NULL DEFAULT '',
  `Tipo` varchar(20) NOT NULL DEFAULT 'CORRIENTE',
  `Banco` varchar(60) NOT NULL DEFAULT '',
  `Numero` varchar(30) NOT NULL DEFAULT '',
  `Observacion` varchar(255) NOT NULL DEFAULT '',
  PRIMARY KEY (`Codigo`)
) ENGINE=InnoDB;

CREATE TABLE `tipostercero` (
  `IdTipoTercero` varchar(2) NOT NULL DEFAULT '',
  `TipoTercero` varchar(40) NOT NULL DEFAULT '',
  PRIMARY KEY (`IdTipoTercero`)
) ENGINE=InnoDB;

CREATE TABLE `terceros` (
  `IdTercero` varchar(15) NOT NULL DEFAULT '',
  `TipoDocumento` varchar(5) NOT NULL DEFAULT 'CC',
  `DigitoVerif` varchar(1) NOT NULL DEFAULT '',
  `Nombre` varchar(35) DEFAULT '',
  `Apellido` varchar(60) DEFAULT '',
  `TipoTercero` varchar(2) NOT NULL DEFAULT 'PN',
  `Codigo` varchar(20) NOT NULL DEFAULT '',
  `Direccion` varchar(100) NOT NULL DEFAULT '',
  `Barrio` varchar(60) NOT NULL DEFAULT '',
  `CodMunicipio` varchar(5) DEFAULT NULL,
  `Ciudad` varchar(60) NOT NULL DEFAULT '',
  `Telefono` varchar(40) NOT NULL DEFAULT '',
  `Celular` varchar(40) NOT NULL DEFAULT '',
  `Email` varchar(100) NOT NULL DEFAULT '',
  `Contacto` varchar(60) NOT NULL DEFAULT '',
  `FechaNac` date DEFAULT NULL,
  `Regimen` varchar(30) NOT NULL DEFAULT 'SIMPLIFICADO',
  `Activo` tinyint(1) NOT NULL DEFAULT '-1',
  `PuestoProd` tinyint(3) unsigned DEFAULT NULL,
  `CodigoContrib` varchar(15) DEFAULT NULL,
  `FechaIngreso` date DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdTercero`),
  KEY `Nombre` (`Nombre`, `Apellido`)
) ENGINE=InnoDB;

CREATE TABLE `tiposcliente` (
  `IdTipoCliente` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `TipoCliente` varchar(40) NOT NULL DEFAULT '',
  `Descuento` double(7,2) DEFAULT '0.00',
  `ListaBase` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Porcentaje` double(7,2) NOT NULL DEFAULT '0.00',
  `CalcularAuto` tinyint(1) DEFAULT '0',
  `Formula` varchar(200) DEFAULT '',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdTipoCliente`)
) ENGINE=InnoDB;

CREATE TABLE `vendedores` (
  `IdVendedor` varchar(15) NOT NULL DEFAULT '',
  `Nombre` varchar(60) NOT NULL DEFAULT '',
  `Codigo` varchar(15) NOT NULL DEFAULT '',
  `Puesto` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Multipuesto` tinyint(1) NOT NULL DEFAULT '0',
  `Activo` tinyint(1) NOT NULL DEFAULT '-1',
  `Clave` varchar(41) NOT NULL DEFAULT '',
  `Comision` decimal(7,4) NOT NULL DEFAULT '0.0000',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdVendedor`)
) ENGINE=InnoDB;

CREATE TABLE `planescartera` (
  `IdPlan` varchar(10) NOT NULL DEFAULT '',
  `Descripcion` varchar(60) NOT NULL DEFAULT '',
  `Plazo` smallint(5) unsigned NOT NULL DEFAULT '0',
  `Cupo` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `ControlCupo` tinyint(1) NOT NULL DEFAULT '0',
  `PrimeroContado` tinyint(1) NOT NULL DEFAULT '0',
  `ExigirSaldoCero` tinyint(1) NOT NULL DEFAULT '0',
  `ExigirMoraCero` tinyint(1) NOT NULL DEFAULT '0',
  `RequiereAut` tinyint(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (`IdPlan`)
) ENGINE=InnoDB;

-- The five plans a company starts with.
INSERT INTO planescartera (IdPlan, Descripcion, ControlCupo, PrimeroContado, ExigirSaldoCero, ExigirMoraCero, RequiereAut) VALUES
  ('P01', 'CLIENTES NUEVOS', 0, -1, -1, -1, -1),
  ('P02', 'CLIENTE RECOMENDADO', -1, 0, 0, -1, -1),
  ('P03', 'CLIENTE DE CONFIANZA', -1, 0, 0, -1, 0),
  ('P04', 'VINCULADO COMERCIAL', 0, 0, 0, 0, 0),
  ('P05', 'EMPLEADO', 0, -1, 0, 0, 0);

CREATE TABLE `clientes` (
  `IdCliente` varchar(15) NOT NULL DEFAULT '',
  `TipoCliente` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Vendedor` varchar(15) DEFAULT NULL,
  `Plazo` smallint(5) unsigned NOT NULL DEFAULT '0',
  `Cupo` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `ControlCupo` tinyint(1) NOT NULL DEFAULT '0',
  `CodPlan` varchar(10) DEFAULT 'P01',
  `Cartera` tinyint(1) NOT NULL DEFAULT '0',
  `ListaPrecio` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Exento` tinyint(1) NOT NULL DEFAULT '0',
  `MarcaClt` varchar(20) NOT NULL DEFAULT '',
  `Zona` varchar(10) DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdCliente`),
  CONSTRAINT `Clientes_Terceros_fky` FOREIGN KEY (`IdCliente`) REFERENCES `terceros` (`IdTercero`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `proveedores` (
  `IdProveedor` varchar(15) NOT NULL DEFAULT '',
  `Plazo` smallint(5) unsigned NOT NULL DEFAULT '0',
  `Contacto` varchar(60) NOT NULL DEFAULT '',
  `AplicaRetencion` tinyint(1) NOT NULL DEFAULT '0',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IdProveedor`),
  CONSTRAINT `Proveedores_Terceros_fky` FOREIGN KEY (`IdProveedor`) REFERENCES `terceros` (`IdTercero`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `formaspago` (
  `IDFormaPago` int(10) NOT NULL DEFAULT '0',
  `FormaPago` varchar(40) NOT NULL DEFAULT '',
  `TipoFormaPago` varchar(20) NOT NULL DEFAULT 'CONTADO',
  `CuentaPUC` varchar(20) DEFAULT NULL,
  `PermitirEn` varchar(100) NOT NULL DEFAULT '',
  `VariableFP` varchar(20) NOT NULL DEFAULT '',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`IDFormaPago`)
) ENGINE=InnoDB;

-- Document and voucher types.
CREATE TABLE `comprobantes` (
  `IdComprobante` varchar(2) NOT NULL DEFAULT '',
  `Descripcion` varchar(60) DEFAULT NULL,
  `Modulo` tinyint(3) unsigned DEFAULT '0',
  `SubModulo` varchar(30) DEFAULT '',
  `CategoriaDoc` varchar(50) DEFAULT '',
  `VistaContab` varchar(50) DEFAULT '',
  `GrupoContab` varchar(50) DEFAULT '',
  `Mostrar` tinyint(1) DEFAULT '-1',
  `ManejaKardex` tinyint(1) DEFAULT '0',
  `IncluirVI` tinyint(1) DEFAULT '0',
  `ManejaResoluciones` tinyint(1) DEFAULT '0',
  `ManejaPuntos` tinyint(1) DEFAULT '0',
  `ConsecutivoManual` tinyint(1) DEFAULT '0',
  `ManejaPendientes` tinyint(1) DEFAULT '0',
  `DisminuyePendientes` tinyint(1) DEFAULT '0',
  `ManejaSerial` tinyint(1) DEFAULT '0',
  `TIMP` tinyint(1) DEFAULT '0',
  `TipoIVA` enum('N/A','Adicionar','Desglosar') NOT NULL DEFAULT 'N/A',
  `AfectaCostos` tinyint(1) DEFAULT '0',
  `Interface` tinyint(1) DEFAULT '0',
  `FormEspecifico` tinyint(1) DEFAULT '0',
  `IniPC` tinyint(1) DEFAULT '0',
  `Contrapartida` varchar(10) DEFAULT NULL,
  `UsarEn` varchar(1) DEFAULT 'P',
  PRIMARY KEY (`IdComprobante`)
) ENGINE=InnoDB;

CREATE TABLE `comprobantes_consec` (
  `Comprobante` varchar(2) NOT NULL DEFAULT '',
  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `ValorInicial` int(10) DEFAULT '0',
  `ValorActual` int(10) DEFAULT '0',
  PRIMARY KEY (`Comprobante`, `Sucursal`),
  KEY `Comprobante` (`Comprobante`),
  KEY `Sucursal` (`Sucursal`),
  CONSTRAINT `ComprobConsec_Comprob_fky` FOREIGN KEY (`Comprobante`) REFERENCES `comprobantes` (`IdComprobante`) ON DELETE CASCADE ON UPDATE CASCADE,
  CONSTRAINT `ComprobConsec_Sucursales_fky` FOREIGN KEY (`Sucursal`) REFERENCES `sucursales` (`IdSucursal`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Named counters (table keys): one row per counter.
CREATE TABLE `consecutivos` (
  `Tabla` varchar(40) NOT NULL DEFAULT '',
  `Consecutivo` int(10) NOT NULL DEFAULT '0',
  `UsuarioPC` varchar(100) DEFAULT '',
  PRIMARY KEY (`Tabla`)
) ENGINE=InnoDB;

CREATE TABLE `resoluciones` (
  `ID` int(10) NOT NULL AUTO_INCREMENT,
  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `TipDoc` varchar(2) NOT NULL DEFAULT '',
  `NumeroRes` varchar(20) NOT NULL DEFAULT '20000111111',
  `FechaRes` datetime DEFAULT NULL,
  `FechaVenc` datetime DEFAULT NULL,
  `Prefijo` varchar(6) NOT NULL DEFAULT '',
  `ConsecutivoIni` int(10) DEFAULT NULL,
  `ConsecutivoFin` int(10) DEFAULT NULL,
  `Formato` varchar(15) NOT NULL DEFAULT '000000000',
  `Consecutivo` int(10) DEFAULT NULL,
  `ResolucionL1` varchar(160) DEFAULT 'Resol. Dian {NumeroRes} de {FechaRes}',
  `ResolucionL2` varchar(160) DEFAULT 'Del {ConsecutivoIni} al {ConsecutivoFin}',
  `ResolucionL3` varchar(160) DEFAULT '*** Gracias por su Compra ***',
  `Activa` tinyint(1) DEFAULT '-1',
  `UsuarioPC` varchar(100) DEFAULT NULL,
  PRIMARY KEY (`ID`),
  UNIQUE KEY `NumeroResPrefijo` (`NumeroRes`,`Prefijo`),
  KEY `Resoluciones_Comprob_fky` (`TipDoc`),
  KEY `Resoluciones_Sucursales_fky` (`Sucursal`),
  CONSTRAINT `Resoluciones_Comprob_fky` FOREIGN KEY (`TipDoc`) REFERENCES `comprobantes` (`IdComprobante`) ON UPDATE CASCADE,
  CONSTRAINT `Resoluciones_Sucursales_fky` FOREIGN KEY (`Sucursal`) REFERENCES `sucursales` (`IdSucursal`) ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `cajas_res` (
  `CodCaja` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `CodRes` int(10) NOT NULL,
  `TipDoc` varchar(2) NOT NULL DEFAULT '',
  `ID` int(10) NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (`ID`),
  UNIQUE KEY `CajaTD` (`CodCaja`,`TipDoc`),
  KEY `CajasRes_Comprob_fky` (`TipDoc`),
  KEY `CajasRes_Resol_fky` (`CodRes`),
  CONSTRAINT `CajasRes_Cajas_fky` FOREIGN KEY (`CodCaja`) REFERENCES `cajas` (`IdCaja`),
  CONSTRAINT `CajasRes_Comprob_fky` FOREIGN KEY (`TipDoc`) REFERENCES `comprobantes` (`IdComprobante`),
  CONSTRAINT `CajasRes_Resol_fky` FOREIGN KEY (`CodRes`) REFERENCES `resoluciones` (`ID`)
) ENGINE=InnoDB;

-- Registry of every document id handed out; rows are marked, never deleted.
CREATE TABLE `documentos` (
  `IdDocumento` varchar(15) NOT NULL DEFAULT '',
  `TipoComp` varchar(2)  DEFAULT NULL,
  `Numero`   varchar(15) DEFAULT NULL,
  `Tabla` varchar(30) NOT NULL DEFAULT '',
  `Orden` int(10) DEFAULT NULL,
  `CodTercero` varchar(60) DEFAULT NULL,
  `HechoPor` varchar(15) DEFAULT NULL,
  `HechoElDia` datetime DEFAULT NULL,
  `ModificadoPor` varchar(15) DEFAULT NULL,
  `ModificadoElDia` datetime DEFAULT NULL,
  `EliminadoPor` varchar(15) DEFAULT NULL,
  `EliminadoElDia` datetime DEFAULT NULL,
  PRIMARY KEY (`IdDocumento`),
  KEY `Doc_Comprob_fky` (`TipoComp`),
  CONSTRAINT `Doc_Comprob_fky` FOREIGN KEY (`TipoComp`) REFERENCES `comprobantes` (`IdComprobante`)
) ENGINE=InnoDB;

-- Posting rules: one row per journal line to produce for a document type.
CREATE TABLE `interface` (
  `Id` int(10) NOT NULL AUTO_INCREMENT,
  `TD` varchar(2) NOT NULL DEFAULT '',
  `IdItem` int(10) NOT NULL DEFAULT '0',
  `partida` varchar(7) NOT NULL DEFAULT 'Debito',
  `Cuenta` varchar(20) NOT NULL DEFAULT '',
  `Concepto` varchar(60) NOT NULL DEFAULT '',
  `Campo` varchar(30) NOT NULL DEFAULT '',
  PRIMARY KEY (`Id`),
  UNIQUE KEY `TDItem` (`TD`, `IdItem`),
  CONSTRAINT `Interface_Comprob_fky` FOREIGN KEY (`TD`) REFERENCES `comprobantes` (`IdComprobante`) ON DELETE CASCADE ON UPDATE CASCADE
) ENGINE=InnoDB;

CREATE TABLE `transacciones` (
  `IdTransaccion` varchar(15) NOT NULL DEFAULT '',
  `TipoComprobante` varchar(2) NOT NULL DEFAULT '',
  `NumeroComp` varchar(20) NOT NULL DEFAULT '',
  `NumeroRef` varchar(20) NOT NULL DEFAULT '',
  `Fecha` date DEFAULT NULL,
  `Concepto` varchar(255) NOT NULL DEFAULT '',
  `Modulo` tinyint(3) unsigned NOT NULL DEFAULT '0',
  `Mes` varchar(4) NOT NULL DEFAULT '',
  `Conte` varchar(20) NOT NULL DEFAULT '',
  `PreAprobado` tinyint(1) DEFAULT '0',
  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Documento` varchar(15) DEFAULT NULL,
  `Auto` tinyint(1) NOT NULL DEFAULT '0',
  `Orden` int(10) NOT NULL DEFAULT '0',
  `Ok` tinyint(1) NOT NULL DEFAULT '0',
  `Aprobado` tinyint(1) DEFAULT '0',
  `ANULADO` tinyint(1) NOT NULL DEFAULT '0',
  `AnuladoPor` varchar(15) DEFAULT NULL,
  `NotaAnulacion` varchar(200) DEFAULT NULL,
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY `IdTransaccion` (`IdTransaccion`),
  UNIQUE KEY `TipoNumero` (`TipoComprobante`, `NumeroComp`),
  KEY `Mes` (`Mes`),
  KEY `Documento` (`Documento`)
) ENGINE=InnoDB;

CREATE TABLE `diario` (
  `Asiento` varchar(30) NOT NULL DEFAULT '',
  `CodTransaccion` varchar(15) NOT NULL DEFAULT '',
  `Cuenta` varchar(9) NOT NULL DEFAULT '',
  `Concepto` varchar(255) NOT NULL DEFAULT '',
  `Base` decimal(19,4) DEFAULT '0.0000',
  `Debito` decimal(19,4) DEFAULT '0.0000',
  `Credito` decimal(19,4) DEFAULT '0.0000',
  `Cambio` decimal(19,4) DEFAULT '1.0000',
  -- An entry transfer's third party is the sending workstation's name.
  `Tercero` varchar(60) DEFAULT NULL,
  `EsPrincipal` tinyint(1) NOT NULL DEFAULT '0',
  `Puesto` tinyint(3) unsigned DEFAULT NULL,
  `Fecha` date DEFAULT NULL,
  `Orden` int(10) NOT NULL DEFAULT '0',
  `CentroCostos` tinyint(3) unsigned DEFAULT NULL,
  `Conte` varchar(20) NOT NULL DEFAULT '',
  `VariableIC` varchar(50) DEFAULT '',
  `ConceptoGrp` varchar(30) DEFAULT '',
  `ConceptoGrl` varchar(60) DEFAULT '',
  `Plazo` smallint(5) unsigned DEFAULT '0',
  `CruzarCon` varchar(30) DEFAULT '',
  `Revisado` tinyint(1) NOT NULL DEFAULT '0',
  -- -1: a document fully paid, or a line that pays one (the year closing carries neither).
  `Cruzado` tinyint(1) NOT NULL DEFAULT '0',
  `Sinc` char(1) DEFAULT 'N',
  `IdSinc` varchar(200) DEFAULT '',
  PRIMARY KEY (`Asiento`),
  KEY `CodTransaccion` (`CodTransaccion`),
  KEY `Cuenta` (`Cuenta`),
  KEY `Tercero` (`Tercero`),
  CONSTRAINT `Diario_Transac_fky` FOREIGN KEY (`CodTransaccion`) REFERENCES `transacciones` (`IdTransaccion`) ON UPDATE CASCADE
) ENGINE=InnoDB;

-- Pre-approved movement per branch, month and account; rows are inserted without a
-- column list, so the order of these seven columns is fixed.
CREATE TABLE `saldos` (
  `Sucursal` tinyint(3) unsigned NOT NULL DEFAULT '1',
  `Mes` varchar(4) NOT NULL DEFAULT '',
  `Cuenta` varchar(9) NOT NULL DEFAULT '',
  `DebitoPAP` decimal(19,4) DEFAULT '0.0000',
  `CreditoPAP` decimal(19,4) DEFAULT '0.0000',
  `DebitosPAP` decimal(19,4) DEFAULT '0.0000',
  `CreditosPAP` decimal(19,4) DEFAULT '0.0000',
  PRIMARY KEY (`Sucursal`, `Mes`, `Cuenta`),
  KEY `Mes` (`Mes`),
  KEY `Cuenta` (`Cuenta`)
) ENGINE=InnoDB;

-- Profit-and-loss template and its values per period.
CREATE TABLE `estres` (
  `Item` varchar(10) NOT NULL DEFAULT '',
  `Descripcion` varchar(100) DEFAULT NULL,
  `Funcion` varchar(255) DEFAULT NULL,
  `CODIGO` varchar(20) DEFAULT NULL,
  PRIMARY KEY (`Item`)
) ENGINE=InnoDB;

CREATE TABLE `estresper` (
  `Item` varchar(10) NOT NULL DEFAULT '',
  `IdPer` varchar(5) NOT NULL DEFAULT '',
  `Valor1` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Valor2` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Valor3` decimal(19,4) NOT NULL DEFAULT '0.0000',
  `Valor4` decimal(19,4) NOT NULL DEFAULT '0.0000',
  PRIMARY KEY (`Item`, `IdPer`)
) ENGINE=InnoDB;

-- Next number of a document type for a cash register, without taking it: the
-- resolution of the register when the type is numbered by resolutions, otherwise the
-- counter of the register's branch. NULL when there is neither.
DELIMITER $$
CREATE FUNCTION `fnnuevoidtd`(pTipo VARCHAR(2), pCaja INT) RETURNS int(11)
    READS SQL DATA
BEGIN
  DECLARE porRes TINYINT DEFAULT 0;
  DECLARE siguiente INT DEFAULT NULL;
  SELECT ManejaResoluciones INTO porRes FROM comprobantes WHERE IdComprobante = pTipo;
  IF porRes THEN
    SELECT IFNULL(r.Consecutivo, 0) + 1 INTO siguiente
      FROM resoluciones r JOIN cajas_res cr ON cr.CodRes = r.ID
     WHERE cr.CodCaja = pCaja AND r.TipDoc = pTipo AND r.Activa LIMIT 1;
  ELSE
    SELECT IFNULL(cc.ValorActual, 0) + 1 INTO siguiente
      FROM comprobantes_consec cc
     WHERE cc.Comprobante = pTipo
       AND cc.Sucursal = IFNULL((SELECT p.Sucursal FROM cajas c JOIN puestos p ON p.IdPuesto = c.Puesto
                                  WHERE c.IdCaja = pCaja), 1)
     LIMIT 1;
  END IF;
  RETURN siguiente;
END $$
DELIMITER ;
