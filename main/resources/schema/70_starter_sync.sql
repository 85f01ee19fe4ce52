-- The starter's rows are the same in every copy of it: a branch made from a copy starts with
-- nothing pending to exchange. Each row is marked as an exchange leaves it (its key in IdSinc).

UPDATE `tarifas` SET Sinc = 'S', IdSinc = `IdTar` WHERE Sinc IN ('N', 'M');
UPDATE `categorias` SET Sinc = 'S', IdSinc = `IdCategoria` WHERE Sinc IN ('N', 'M');
UPDATE `unidadescom` SET Sinc = 'S', IdSinc = `IdUnidad` WHERE Sinc IN ('N', 'M');
UPDATE `marcas` SET Sinc = 'S', IdSinc = `Marca` WHERE Sinc IN ('N', 'M');
UPDATE `subpartidas` SET Sinc = 'S', IdSinc = `Codigo` WHERE Sinc IN ('N', 'M');
UPDATE `grupos_em` SET Sinc = 'S', IdSinc = `IdGrupo` WHERE Sinc IN ('N', 'M');
UPDATE `productos` SET Sinc = 'S', IdSinc = `IdProd` WHERE Sinc IN ('N', 'M');
UPDATE `costos` SET Sinc = 'S', IdSinc = `CodProducto` WHERE Sinc IN ('N', 'M');
UPDATE `preciob` SET Sinc = 'S', IdSinc = `CodProducto` WHERE Sinc IN ('N', 'M');
UPDATE `tiposcliente` SET Sinc = 'S', IdSinc = `IdTipoCliente` WHERE Sinc IN ('N', 'M');
UPDATE `terceros` SET Sinc = 'S', IdSinc = `IdTercero` WHERE Sinc IN ('N', 'M');
UPDATE `clientes` SET Sinc = 'S', IdSinc = `IdCliente` WHERE Sinc IN ('N', 'M');
UPDATE `proveedores` SET Sinc = 'S', IdSinc = `IdProveedor` WHERE Sinc IN ('N', 'M');
UPDATE `vendedores` SET Sinc = 'S', IdSinc = `IdVendedor` WHERE Sinc IN ('N', 'M');
UPDATE `formaspago` SET Sinc = 'S', IdSinc = `IDFormaPago` WHERE Sinc IN ('N', 'M');
UPDATE `contenedores` SET Sinc = 'S', IdSinc = `Salida` WHERE Sinc IN ('N', 'M');
UPDATE `documentosentrada` SET Sinc = 'S', IdSinc = `IdDocEnt` WHERE Sinc IN ('N', 'M');
UPDATE `itemsentradas` SET Sinc = 'S', IdSinc = `IdEntrada` WHERE Sinc IN ('N', 'M');
UPDATE `documentossalida` SET Sinc = 'S', IdSinc = `IdDocSal` WHERE Sinc IN ('N', 'M');
UPDATE `itemssalidas` SET Sinc = 'S', IdSinc = `IdSalida` WHERE Sinc IN ('N', 'M');
UPDATE `transacciones` SET Sinc = 'S', IdSinc = `IdTransaccion` WHERE Sinc IN ('N', 'M');
UPDATE `diario` SET Sinc = 'S', IdSinc = `Asiento` WHERE Sinc IN ('N', 'M');
