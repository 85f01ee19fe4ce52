[CONFIG]
IdScript = 06ActualizacionVentas
ModoExecute = Transaccion
Parametros =
PasoApaso = 0
Actualizado = 20/Mar/2011
Comentario = Vistas de las listas de precios
[FINSECCION]
[SCRIPT]
# Columnas de las listas calculadas (solo las que falten)
ALTER TABLE tiposcliente ADD COLUMN IF NOT EXISTS CalcularAuto tinyint(1) DEFAULT '0',
  ADD COLUMN IF NOT EXISTS Formula varchar(200) DEFAULT '';
#
# Listas que se pueden recalcular
CREATE OR REPLACE VIEW v_listas_manuales AS
SELECT IdTipoCliente AS IdLista, TipoCliente AS Descripcion
FROM tiposcliente
WHERE IdTipoCliente < 6 AND IFNULL(CalcularAuto, 0) = 0;
# Listas que se pueden imprimir
CREATE OR REPLACE VIEW v_lista_rpt AS
SELECT IdTipoCliente AS Lista, TipoCliente AS Descripcion
FROM tiposcliente
WHERE IdTipoCliente < 6;
# Bases del calculo de precios por contenedor
CREATE OR REPLACE VIEW v_listas_base AS
SELECT IdTipoCliente AS IdLista, TipoCliente AS Descripcion FROM tiposcliente WHERE IdTipoCliente < 6
UNION ALL SELECT 6, 'CostoProm'
UNION ALL SELECT 7, 'Esta Compra';
# Bases de la ventana de listas de precios
CREATE OR REPLACE VIEW v_listas_base_lp AS
SELECT IdTipoCliente AS IdLista, TipoCliente AS Descripcion FROM tiposcliente WHERE IdTipoCliente < 6
UNION ALL SELECT 6, 'CostoProm';
[FINSECCION]
[HISTORIAL]
20/Mar/2011: columnas CalcularAuto y Formula
[FINSECCION]
