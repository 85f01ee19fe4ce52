[CONFIG]
IdScript = 12CombinarProductos
ModoExecute = Transaccion
Parametros = CodNuevo, CodViejo | {
PasoApaso = 0
Actualizado = 15/Feb/2011
Comentario = Combina dos codigos de producto en uno
[FINSECCION]
[SCRIPT]
# Los dos productos quedan registrados
REPLACE INTO productos_combinados (ID, Estado, IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, Origen,
  IVA, CodBarras, IdManifiesto, Remate, StockMin, PrioridadPedido, CostoIMP, GastoProd, UndEmpaque,
  CostoBase, Impuesto, Gasto, CostoVal, PrecioVenta01, PrecioVenta02, PrecioVenta03, PrecioVenta04, PrecioVenta05,
  Sinc, IdSinc, Orden)
SELECT CONCAT({CodNuevo}, '-', {CodViejo}), IF(p.IdProd = {CodNuevo}, 'ORIGINAL', 'COMBINADO'),
  p.IdProd, p.NomProd, p.Marca, p.Referencia, p.Categoria, p.UndComercial, p.Origen,
  p.IVA, p.CodBarras, p.IdManifiesto, p.Remate, p.StockMin, p.PrioridadPedido, p.CostoIMP, p.Gasto, p.UndEmpaque,
  c.CostoBase, c.Impuesto, c.Gasto, c.CostoVAL, pb.PrecioVenta01, pb.PrecioVenta02, pb.PrecioVenta03, pb.PrecioVenta04,
  pb.PrecioVenta05, p.Sinc, p.IdSinc, IF(p.IdProd = {CodNuevo}, 1, 2)
FROM productos p
LEFT JOIN costos c ON c.CodProducto = p.IdProd
LEFT JOIN preciob pb ON pb.CodProducto = p.IdProd
WHERE p.IdProd IN ({CodNuevo}, {CodViejo});
#
# Existencias de los dos codigos sumadas bajo el codigo que queda, solo donde el codigo
# que desaparece tiene existencias (las demas del codigo que queda no cambian)
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.existencias_preaprobadas_comb;
CREATE TEMPORARY TABLE telvar_temporal.existencias_preaprobadas_comb
SELECT e.Puesto, e.Mes, CAST({CodNuevo} AS CHAR(15)) AS CodProducto,
  SUM(IFNULL(e.EntPAP, 0)) AS EntPAP, SUM(IFNULL(e.SalPAP, 0)) AS SalPAP,
  SUM(IFNULL(e.EntraPAP, 0)) AS EntraPAP, SUM(IFNULL(e.SalidPAP, 0)) AS SalidPAP,
  SUM(IFNULL(e.ConteoFisico, 0)) AS ConteoFisico,
  CONCAT(e.Puesto, ' ', e.Mes, ' ', {CodNuevo}) AS Llave
FROM existencias e
JOIN (SELECT DISTINCT Puesto, Mes FROM existencias WHERE CodProducto = {CodViejo}) v ON v.Puesto = e.Puesto AND v.Mes = e.Mes
WHERE e.CodProducto IN ({CodNuevo}, {CodViejo})
GROUP BY e.Puesto, e.Mes;
#
# Los movimientos pasan al codigo que queda
UPDATE itemsentradas SET CodProducto = {CodNuevo} WHERE CodProducto = {CodViejo};
UPDATE itemssalidas SET CodProducto = {CodNuevo} WHERE CodProducto = {CodViejo};
#
DELETE e FROM existencias e JOIN telvar_temporal.existencias_preaprobadas_comb c ON c.Puesto = e.Puesto AND c.Mes = e.Mes
WHERE e.CodProducto IN ({CodNuevo}, {CodViejo});
DELETE FROM costos WHERE CodProducto = {CodViejo};
DELETE FROM preciob WHERE CodProducto = {CodViejo};
DELETE FROM baseconteo WHERE CodProducto = {CodViejo};
DELETE FROM basepedidos WHERE CodProducto = {CodViejo};
DELETE FROM estadisticas_inv WHERE CodProducto = {CodViejo};
DELETE FROM productos WHERE IdProd = {CodViejo};
#
INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, ConteoFisico, Llave)
SELECT Puesto, Mes, CodProducto, EntPAP, SalPAP, EntraPAP, SalidPAP, ConteoFisico, Llave
FROM telvar_temporal.existencias_preaprobadas_comb;
DROP TEMPORARY TABLE IF EXISTS telvar_temporal.existencias_preaprobadas_comb;
[FINSECCION]
[HISTORIAL]
15/Feb/2011: primera version
[FINSECCION]
