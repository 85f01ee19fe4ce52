-- Entry transfers (C0112): the goods another warehouse sent to this one, as the exit transfer
-- wrote them. The receiving branch sees and approves them here (Ctrl+F5); nothing is typed, added
-- or removed, since the lines follow the exit side. Upgrades run it again: a company that already
-- has the form, or a window of its own on the view, keeps what it has.

SET @te_nuevo = NOT EXISTS (SELECT 1 FROM formularios WHERE IdForm IN ('C0112', 'C0112D') OR ObjetoSQL = '01_trasladosentrada');

CREATE VIEW IF NOT EXISTS `01_trasladosentrada` AS SELECT * FROM documentosentrada WHERE TipoDocumento = 'TE';

CREATE TEMPORARY TABLE t_te_campos LIKE campos;
INSERT INTO t_te_campos (LlaveComb, IdForm, IndexC, NomCampo, Titulo, Ancho, AnchoTitulo, Tipo, ValorPredeterminado,
  FormaGenerar, Tabla, Campo, Formato) VALUES
  ('C0112-IdDocEnt', 'C0112', 0, 'IdDocEnt', 'Documento', 1500, 1500, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdDocEnt', NULL),
  ('C0112-TipoDocumento', 'C0112', 1, 'TipoDocumento', 'Tipo', 600, 1500, 'TEXTO', 'TE', NULL, 'documentosentrada', 'TipoDocumento', NULL),
  ('C0112-NumeroDoc', 'C0112', 2, 'NumeroDoc', 'Número', 1500, 1500, 'TEXTO', NULL, NULL, 'documentosentrada', 'NumeroDoc', NULL),
  ('C0112-NumeroRef', 'C0112', 3, 'NumeroRef', 'NumeroRef', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'NumeroRef', NULL),
  ('C0112-Fecha', 'C0112', 4, 'Fecha', 'Fecha', 1300, 1500, 'FECHA', NULL, NULL, 'documentosentrada', 'Fecha', NULL),
  ('C0112-Mes', 'C0112', 5, 'Mes', 'Mes', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'Mes', NULL),
  ('C0112-IdPeriodo', 'C0112', 6, 'IdPeriodo', 'IdPeriodo', 0, 0, 'TEXTO', NULL, NULL, 'documentosentrada', 'IdPeriodo', NULL),
  ('C0112-Puesto', 'C0112', 7, 'Puesto', 'Puesto', 0, 0, 'NUMERO', NULL, NULL, 'documentosentrada', 'Puesto', NULL),
  -- The sending workstation, as the exit side names it.
  ('C0112-CodTercero', 'C0112', 8, 'CodTercero', 'Sale de', 2000, 1500, 'TEXTO', NULL, NULL, 'documentosentrada', 'CodTercero', NULL),
  ('C0112D-IdEntrada', 'C0112D', 0, 'IdEntrada', 'Línea', 0, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'IdEntrada', NULL),
  ('C0112D-DocRelacionado', 'C0112D', 1, 'DocRelacionado', 'Documento', 0, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'DocRelacionado', NULL),
  ('C0112D-Orden', 'C0112D', 2, 'Orden', 'Orden', 0, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'Orden', NULL),
  ('C0112D-CodProducto', 'C0112D', 3, 'CodProducto', 'Producto', 1500, 0, 'TEXTO', NULL, NULL, 'itemsentradas', 'CodProducto', NULL),
  ('C0112D-Cant', 'C0112D', 4, 'Cant', 'Cantidad', 1000, 0, 'NUMERO', '1', NULL, 'itemsentradas', 'Cant', '#,##0.00'),
  ('C0112D-Recibido', 'C0112D', 5, 'Recibido', 'Recibido', 0, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'Recibido', NULL),
  ('C0112D-ValorUnit', 'C0112D', 6, 'ValorUnit', 'Valor unitario', 1500, 0, 'NUMERO', '0', NULL, 'itemsentradas', 'ValorUnit', '#,##0.00');
-- The running totals beside the panels, as every document form shows them.
UPDATE t_te_campos
   SET IdxST = CASE NomCampo WHEN 'CodProducto' THEN 1 WHEN 'Cant' THEN 2 ELSE 3 END,
       EtiquetaST = CASE NomCampo WHEN 'CodProducto' THEN 'Total' WHEN 'Cant' THEN 'SubTotal' ELSE 'IVA' END,
       AnchoTitST = 1200, AnchoST = 2200, OperacionST = 1, FormatoST = 'Currency'
 WHERE IdForm = 'C0112D' AND NomCampo IN ('CodProducto', 'Cant', 'ValorUnit');
UPDATE t_te_campos SET Formula = '|@Cant|*1' WHERE LlaveComb = 'C0112D-Recibido';
INSERT IGNORE INTO campos SELECT * FROM t_te_campos WHERE @te_nuevo;
DROP TEMPORARY TABLE t_te_campos;

INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo)
SELECT x.IdForm, x.IndexC, x.Tabla, x.Campo, x.Campo, x.Origen, x.Tipo
  FROM (SELECT 'C0112' IdForm, 0 IndexC, 'documentosentrada' Tabla, 'IdDocEnt' Campo, 'LLAVE' Origen, 'TEXTO' Tipo
        UNION ALL SELECT 'C0112', 1, 'documentosentrada', 'TipoDocumento', 'INDEX', 'TEXTO'
        UNION ALL SELECT 'C0112', 2, 'documentosentrada', 'NumeroDoc', 'INDEX', 'TEXTO'
        UNION ALL SELECT 'C0112', 4, 'documentosentrada', 'Fecha', 'INDEX', 'FECHA'
        UNION ALL SELECT 'C0112', 5, 'documentosentrada', 'Mes', 'MES', 'TEXTO'
        UNION ALL SELECT 'C0112', 7, 'documentosentrada', 'Puesto', 'PTO', 'NUMERO'
        UNION ALL SELECT 'C0112D', 0, 'itemsentradas', 'IdEntrada', 'NUEVOIT', 'TEXTO'
        UNION ALL SELECT 'C0112D', 1, 'itemsentradas', 'DocRelacionado', 'RELACION', 'TEXTO'
        UNION ALL SELECT 'C0112D', 3, 'itemsentradas', 'CodProducto', 'INDEX', 'TEXTO'
        UNION ALL SELECT 'C0112D', 4, 'itemsentradas', 'Cant', 'INDEX', 'NUMERO'
        UNION ALL SELECT 'C0112D', 5, 'itemsentradas', 'Recibido', 'INDEX', 'NUMERO'
        UNION ALL SELECT 'C0112D', 6, 'itemsentradas', 'ValorUnit', 'INDEX', 'NUMERO') x
 WHERE @te_nuevo AND NOT EXISTS (SELECT 1 FROM dat_guardar g WHERE g.IdForm IN ('C0112', 'C0112D'));

-- Read-only for everyone: the form itself adds, edits and deletes nothing.
INSERT IGNORE INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion, PriAdd, PriEdit, PriDelete, SecAdd, SecEdit,
  SecDelete)
SELECT 'C0112', 'Traslados de entrada', NULL, 2, IFNULL((SELECT Usos FROM menup WHERE CodForm = 'C0110'), '0,1,2,3,4'),
       'Mercancia recibida de otra bodega', 0, 0, 0, 0, 0, 0
  FROM DUAL WHERE @te_nuevo;
INSERT IGNORE INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica)
SELECT '01.1.09', 'C0112', 'Traslados de entrada', NULL, 'FRM', 0 FROM DUAL WHERE @te_nuevo;
-- Whoever sees the exit transfers sees the entries.
INSERT IGNORE INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT CodUser, 'C0112', Ver, 0, 0, 0, 0, 0, 0 FROM privilegios WHERE CodForm = 'C0110' AND @te_nuevo;

-- Last, so that a run stopped above is run again whole.
INSERT IGNORE INTO formularios (IdForm, ObjetoSQL, Modulo, Tipo_Obj_SQL, FormPRG, Titulo, Tabla, Llave, PrimerEnfoque,
  IdComplemento, TieneDetalles, NomDet, NomCampoPri, NomCampoSec, QueryST)
SELECT 'C0112', '01_trasladosentrada', 1, 'VIEW', 'FRMDOCUMENTOES', 'Traslados de entrada', 'documentosentrada', 'IdDocEnt', 3, 3,
       -1, 'itemsentradas', 'IdDocEnt', 'DocRelacionado',
       'SELECT IdDocEnt, TotalDoc, SubTotal, IVA FROM documentosentrada WHERE IdDocEnt = |''IDRS''|'
  FROM DUAL WHERE @te_nuevo
UNION ALL
SELECT 'C0112D', 'itemsentradas', 1, 'TABLA', NULL, 'Items', 'itemsentradas', 'IdEntrada', 0, 255, 0, NULL, NULL, NULL, NULL
  FROM DUAL WHERE @te_nuevo;
