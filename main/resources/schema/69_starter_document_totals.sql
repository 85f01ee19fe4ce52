-- The running totals of every starter document form: the header's subtotal, VAT and total
-- (kept from the lines by the schema's triggers) in the subtotal boxes beside the option
-- panels, the first one titled "Total" (the document total the window reads), always in sight.
-- Numbered after every other starter file so that it reaches each document form made before.

UPDATE formularios
   SET QueryST = IF(Tabla = 'documentosentrada',
                    'SELECT IdDocEnt, TotalDoc, SubTotal, IVA FROM documentosentrada WHERE IdDocEnt = |''IDRS''|',
                    'SELECT IdDocSal, TotalDoc, SubTotal, IVA FROM documentossalida WHERE IdDocSal = |''IDRS''|')
 WHERE Tabla IN ('documentossalida', 'documentosentrada') AND IFNULL(TieneDetalles, 0) <> 0;

-- A form with item lines takes its subtotal rows from its detail form's fields; with a subtotal
-- query the row's order is the query's column.
UPDATE campos c JOIN formularios f ON f.IdForm = c.IdForm
   SET c.IdxST = CASE c.NomCampo WHEN 'CodProducto' THEN 1 WHEN 'Cant' THEN 2 ELSE 3 END,
       c.EtiquetaST = CASE c.NomCampo WHEN 'CodProducto' THEN 'Total' WHEN 'Cant' THEN 'SubTotal' ELSE 'IVA' END,
       c.AnchoTitST = 1200, c.AnchoST = 2200, c.OperacionST = 1, c.FormatoST = 'Currency'
 WHERE f.ObjetoSQL IN ('itemssalidas', 'itemsentradas') AND c.NomCampo IN ('CodProducto', 'Cant', 'ValorUnit');

-- Goods come with the purchase: a line typed in the grid is received in full (its "Recibido" is
-- its quantity), so the approved purchase gives stock.
UPDATE campos c JOIN formularios f ON f.IdForm = c.IdForm
   SET c.Formula = '|@Cant|*1'
 WHERE f.ObjetoSQL = 'itemsentradas' AND c.NomCampo = 'Recibido';

INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo)
SELECT c.IdForm, c.IndexC, 'itemsentradas', 'Recibido', 'Recibido', 'INDEX', 'NUMERO'
  FROM campos c JOIN formularios f ON f.IdForm = c.IdForm
 WHERE f.ObjetoSQL = 'itemsentradas' AND c.NomCampo = 'Recibido'
   AND NOT EXISTS (SELECT 1 FROM dat_guardar g WHERE g.IdForm = c.IdForm AND g.Campo = 'Recibido');
