-- The price lists the recalculation offers and the bases it may start from: client types 1 to 5,
-- the average cost (6) and, for a container's prices, its purchase cost (7). The embedded script
-- "03ActualizacionVentas" makes the same views again in configuration mode; the schema upgrade
-- runs this file on older databases.
CREATE OR REPLACE VIEW v_listas_manuales AS
SELECT IdTipoCliente AS IdLista, TipoCliente AS Descripcion
FROM tiposcliente
WHERE IdTipoCliente < 6 AND IFNULL(CalcularAuto, 0) = 0;

CREATE OR REPLACE VIEW v_lista_rpt AS
SELECT IdTipoCliente AS Lista, TipoCliente AS Descripcion
FROM tiposcliente
WHERE IdTipoCliente < 6;

CREATE OR REPLACE VIEW v_listas_base AS
SELECT IdTipoCliente AS IdLista, TipoCliente AS Descripcion FROM tiposcliente WHERE IdTipoCliente < 6
UNION ALL SELECT 6, 'CostoProm'
UNION ALL SELECT 7, 'Esta Compra';

CREATE OR REPLACE VIEW v_listas_base_lp AS
SELECT IdTipoCliente AS IdLista, TipoCliente AS Descripcion FROM tiposcliente WHERE IdTipoCliente < 6
UNION ALL SELECT 6, 'CostoProm';
