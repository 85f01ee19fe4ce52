-- What the master window's order and count panels write and read: the supplier order and the
-- count's surplus and shortage documents, the supplier orders still open line by line, and the
-- count base with each product's book stock (the workstation's movements up to the row's month)
-- and its valuation cost. Upgrades run it again.

INSERT IGNORE INTO comprobantes (IdComprobante, Descripcion, Modulo, SubModulo, CategoriaDoc, VistaContab, GrupoContab,
  ManejaKardex, IncluirVI, ManejaResoluciones, ManejaPendientes, DisminuyePendientes, TIMP, TipoIVA,
  AfectaCostos, Interface, FormEspecifico, UsarEn) VALUES
  ('PP', 'PEDIDO A PROVEEDOR DE IMPORTACION', 2, 'PEDIDOS_PROV', '', '', 'PEDIDOS_PROV', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'I'),
  ('SI', 'SOBRANTE DE INVENTARIO', 1, 'ENTRADAS', '', '06ContabDE', 'ENTRADAS', -1, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P'),
  ('FI', 'FALTANTE DE INVENTARIO', 1, 'SALIDAS', '', '06ContabDS', 'SALIDAS', -1, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P');

INSERT IGNORE INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual)
SELECT c.IdComprobante, s.IdSucursal, 0, 0 FROM comprobantes c CROSS JOIN sucursales s WHERE c.IdComprobante IN ('PP', 'SI', 'FI');

CREATE OR REPLACE VIEW `v_pedidos_consolidados` AS
SELECT p.Referencia, p.NomProd AS Descripcion, i.CantCajas AS Cant, i.UndEmp, i.CodProducto, d.CodTercero AS Proveedor
FROM documentosentrada d
     JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt
     JOIN productos p ON p.IdProd = i.CodProducto
WHERE d.TipoDocumento = 'PP' AND d.Estado = 'PEDIDO';

CREATE OR REPLACE VIEW `v_conteo_fisico` AS
SELECT x.IdProd, x.NombreProd, x.Puesto, x.Mes, x.Exis, x.ConteoFisico, x.ConteoFisico - x.Exis AS Diferencia, x.CostoVal
FROM (SELECT b.CodProducto AS IdProd, p.NomProd AS NombreProd, b.Puesto, b.Mes,
             IFNULL((SELECT SUM(IFNULL(e.EntPAP, 0) - IFNULL(e.SalPAP, 0)) FROM existencias e
                     WHERE e.Puesto = b.Puesto AND e.CodProducto = b.CodProducto AND e.Mes <= b.Mes), 0) AS Exis,
             IFNULL(b.ConteoFisico, 0) AS ConteoFisico,
             IFNULL((SELECT MAX(c.CostoVAL) FROM costos c WHERE c.CodProducto = b.CodProducto), 0) AS CostoVal
      FROM baseconteo b
           JOIN productos p ON p.IdProd = b.CodProducto) x;
