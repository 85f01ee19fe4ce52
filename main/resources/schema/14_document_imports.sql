-- Views the document window's panel tools read. The schema upgrade runs this file again, after
-- adding the columns the views name, on older databases.

-- Goods of the entry documents that came in a container, with what is still to dispatch:
-- Disp in units (entered less what exit items took of each entry item), DispF in boxes.
CREATE OR REPLACE VIEW `05_eb_sb_det` AS
SELECT d.Contenedor, e.DocRelacionado IdEB, e.Orden, e.IdEntrada, e.IdEntrada Llave, e.CodProducto, e.Cant,
       IFNULL(SUM(s.Cant), 0) Despachado, e.Cant - IFNULL(SUM(s.Cant), 0) Disp,
       e.CantCajas - IFNULL(SUM(s.CantCajas), 0) DispF, e.UndEmp, e.M1, e.M2, e.M3, e.PesoKg, e.CostoUS
FROM itemsentradas e JOIN documentosentrada d ON d.IdDocEnt = e.DocRelacionado
LEFT JOIN itemssalidas s ON s.IdEnt = e.IdEntrada
GROUP BY e.IdEntrada;

-- Containers still in process: the list an import purchase's entry is tied to.
CREATE OR REPLACE VIEW `v_contenedores_proceso` AS
SELECT Salida, Fecha, Puerto FROM contenedores WHERE Estado = 'PROCESO';

-- A purchase's lines to invoice per customer mark. The invoicing reads a line's price by the
-- list's position: lists 1 to 5 stand at positions 1 to 5. PorIVA is the factor of a line's
-- amount with its VAT.
CREATE OR REPLACE VIEW `02_FacturacionMC` AS
SELECT e.DocRelacionado, IFNULL(b.PrecioVenta01, 0) PrecioVenta01, IFNULL(b.PrecioVenta02, 0) PrecioVenta02,
       IFNULL(b.PrecioVenta03, 0) PrecioVenta03, IFNULL(b.PrecioVenta04, 0) PrecioVenta04,
       IFNULL(b.PrecioVenta05, 0) PrecioVenta05, e.MarcaClt, p.IVA, e.IdEntrada, e.Orden, e.CodProducto, e.Cant,
       1 + p.IVA / 100 PorIVA
FROM itemsentradas e JOIN productos p ON p.IdProd = e.CodProducto
LEFT JOIN preciob b ON b.CodProducto = e.CodProducto;

-- The catalogue of the products with their minimum descriptions, as the catalogue form edits it.
CREATE OR REPLACE VIEW `05_catalogo` AS
SELECT IdProd, NomProd, Marca, Referencia, Categoria, UndComercial, IVA, CodBarras, Origen, UndEmpaque, Med1, Med2,
       Med3, PesoKg, NombreEspMin
FROM productos;
