[CONFIG]
IdScript = ActInventario32_2
ModoExecute = Transaccion
Parametros = ANOFISCAL | {
PasoApaso = 0
Comentario = Complemento actualización inventario Version 3.2 Centros de Distribucion
[FINSECCION]
[SCRIPT]
# 1. Menu principal: los formularios de inventario, compras y ventas (modulos 01 a 03) se usan
# tambien en los centros de distribucion (tipo de empresa 2).
UPDATE menup SET Usos = IF(TRIM(Usos) = '', '2', CONCAT(TRIM(Usos), ',2'))
WHERE MID(CodForm, 2, 2) IN ('01', '02', '03') AND FIND_IN_SET('2', REPLACE(Usos, ' ', '')) = 0;
#
# 2. Existencias por puesto: cada centro de distribucion lleva las suyas; los renglones que llegaron
# sin llave la reciben.
UPDATE existencias SET Llave = TRIM(CONCAT(Puesto, '-', Mes, '-', CodProducto)) WHERE Llave IS NULL;
[FINSECCION]
