-- The profit-and-loss template of the starter chart. Stock is counted by periods: purchases go
-- to 6205 (returns against it) and nothing posts a cost at the sale, so the cost of sales is the
-- stock the books held (1435, the last closing) plus purchases and other costs less the valued
-- stock at the end; the closing of results brings 1435 to that valued stock. Group balances are
-- signed by the nature of their class: 41 is net of its returns (4175).
-- Rows are valued in code order, so a total comes after the items it reads.
INSERT INTO estres (Item, Descripcion, Funcion, CODIGO) VALUES
  ('1', 'INGRESOS OPERACIONALES NETOS', 'GRP', '41'),
  ('11', 'DEVOLUCIONES EN VENTAS (INCLUIDAS)', 'GRP', '4175'),
  ('21', 'INVENTARIO INICIAL', 'GRP', '1435'),
  ('22', 'COMPRAS NETAS', 'GRP', '62'),
  ('23', 'OTROS COSTOS DE VENTAS', 'GRP', '61'),
  ('24', 'INVENTARIO FINAL', '=VALORIZAR', NULL),
  ('25', 'COSTO DE VENTAS', '=21+22+23-24', NULL),
  ('3', 'UTILIDAD BRUTA', '=1-25', NULL),
  ('41', 'GASTOS DE ADMINISTRACION', 'GRP', '51'),
  ('42', 'GASTOS DE VENTAS', 'GRP', '52'),
  ('43', 'GASTOS OPERACIONALES', '=41+42', NULL),
  ('5', 'UTILIDAD OPERACIONAL', '=3-43', NULL),
  ('61', 'INGRESOS NO OPERACIONALES', 'GRP', '42'),
  ('62', 'GASTOS NO OPERACIONALES', 'GRP', '53'),
  ('7', 'UTILIDAD ANTES DE IMPUESTOS', '=5+61-62', NULL),
  ('8', 'IMPUESTO DE RENTA Y COMPLEMENTARIOS', 'GRP', '54'),
  ('9', 'UTILIDAD (PERDIDA) DEL EJERCICIO', '=7-8', NULL);

-- The template's own form, beside the statement on the accounting menu.
INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0633', 'Parametros de P y G', NULL, 2, '0,1,2,3,4', 'Plantilla del estado de resultados: items, reglas y cuentas');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('06.1.06', 'C0633', 'Parametros de P y G', NULL, 'FRM', 0);

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'C0633', -1, -1, -1, -1, -1, -1, -1 FROM usuarios u WHERE u.IdUsuario IN ('root', 'Admin');
