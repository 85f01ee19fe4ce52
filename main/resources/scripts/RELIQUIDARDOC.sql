[CONFIG]
IdScript = 01ReliquidarDoc
ModoExecute = Transaccion
Parametros = IDDOC, Lista Numero 1 tiposcliente, UtilidadNAL Numero 0, UtilidadIMP Numero 0, CalcularUtilidadSobre  | {
PasoApaso = 0
Actualizado = 2011-04-16
Comentario = Reliquidar un Documento
[FINSECCION]
[SCRIPT]
#
# RELIQUIDA UN DOCUMENTO DE ACUERDO A UNA LSITA DE PRECIOS
#
# Una linea sin precio en la lista escogida (6: costo valorizado) conserva el suyo.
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
     b.PrecioVenta0[Lista] * (1 + IF(p.Origen = 'IMP', {UtilidadIMP}, {UtilidadNAL}) / 100)), i.ValorUnit)
WHERE i.DocRelacionado = {IDDOC};
[FINSECCION]
[HISTORIAL]
10/Ene/2011: creado; lista 6 = costo valorizado
16/Abr/2011: parametro CalcularUtilidadSobre, utilidad sobre la VENTA o sobre el COSTO
[FINSECCION]
