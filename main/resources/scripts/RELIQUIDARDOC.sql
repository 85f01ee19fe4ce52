[CONFIG]
IdScript = 01ReliquidarDoc
ModoExecute = Transaccion
Parametros = IDDOC, Lista Numero 1 tiposcliente, UtilidadNAL Numero 0, UtilidadIMP Numero 0, CalcularUtilidadSobre  | {
PasoApaso = 0
Actualizado = 10/Ene/2011
Comentario = Reliquida los precios de una salida desde una lista de precios
[FINSECCION]
[SCRIPT]
# Precio de cada item de la salida desde la lista escogida (6: costo valorizado)
UPDATE itemssalidas i
LEFT JOIN productos p ON p.IdProd = i.CodProducto
LEFT JOIN (SELECT pr.IdProd,
             pb.PrecioVenta01, pb.PrecioVenta02, pb.PrecioVenta03, pb.PrecioVenta04, pb.PrecioVenta05,
             c.CostoVAL AS PrecioVenta06
           FROM productos pr
           LEFT JOIN preciob pb ON pb.CodProducto = pr.IdProd
           LEFT JOIN costos c ON c.CodProducto = pr.IdProd) b ON b.IdProd = i.CodProducto
SET i.ValorUnit = IFNULL(
  IF(UPPER(TRIM({CalcularUtilidadSobre})) = 'VENTA',
     b.PrecioVenta0[Lista] / (1 - IF(p.Origen = 'IMP', {UtilidadIMP}, {UtilidadNAL}) / 100),
     b.PrecioVenta0[Lista] * (1 + IF(p.Origen = 'IMP', {UtilidadIMP}, {UtilidadNAL}) / 100)), 0)
WHERE i.DocRelacionado = {IDDOC};
[FINSECCION]
[HISTORIAL]
10/Ene/2011: lista 6 = costo valorizado
[FINSECCION]
