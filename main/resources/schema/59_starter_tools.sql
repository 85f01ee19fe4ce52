-- The master forms that carry the panel tools and were not in the menu yet: the cash boxes with
-- their numbering resolutions, the named views with their export, the price lists with their
-- recalculation, the initial balances and the sub-accounts' balances, and the clients' credit,
-- which only its panel's options change.

INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C1210', 'Cajas', NULL, 2, '0,1,2,3,4', 'Cajas de los puestos y sus resoluciones de facturacion'),
  ('C1216', 'Vistas', NULL, 2, '0,1,2,3,4', 'Consultas con nombre del programa y su exportacion'),
  ('C0330', 'Credito de clientes', NULL, 2, '0,1,2,3,4', 'Tipo, vendedor, plazo y cupo de cada cliente'),
  ('C0120', 'Listas de precios', NULL, 2, '0,1,2,3,4', 'Precios de venta de cada lista y su recalculo'),
  ('C0632', 'Balance Inicial', NULL, 2, '0,1,2,3,4', 'Saldos iniciales del mes inicial por cuenta'),
  ('C0635', 'Saldos de Cuentas', NULL, 2, '0,1,2,3,4', 'Subcuentas con su moneda y tasa de cambio');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('12.1.10', 'C1210', 'Cajas', NULL, 'FRM', 0),
  ('12.1.11', 'C1216', 'Vistas', NULL, 'FRM', 0),
  ('03.1.30', 'C0330', 'Credito de clientes', NULL, 'FRM', 0),
  ('01.1.20', 'C0120', 'Listas de precios', NULL, 'FRM', 0),
  ('06.1.20', 'C0632', 'Balance Inicial', NULL, 'FRM', 0),
  ('06.1.21', 'C0635', 'Saldos de Cuentas', NULL, 'FRM', 0);

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, f.CodForm, -1, -1, -1, -1, -1, -1, -1
FROM usuarios u JOIN (SELECT 'C1210' CodForm UNION ALL SELECT 'C1216') f
WHERE u.IdUsuario IN ('root', 'Admin');

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, f.CodForm, -1, 0, 0, 0, 0, 0, 0
FROM usuarios u JOIN (SELECT 'C0330' CodForm UNION ALL SELECT 'C0120' UNION ALL SELECT 'C0632' UNION ALL SELECT 'C0635') f
WHERE u.IdUsuario IN ('root', 'Admin');

-- The count base of the working month, the import-order base and the clients' loyalty points.
-- The count and the points are read here; only the order's planned quantities are typed.
INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES
  ('C0140', 'Base del conteo fisico', NULL, 2, '0,1,2,3,4', 'Conteo del mes contra la existencia y su ajuste'),
  ('C0141', 'Base de pedidos', NULL, 2, '0,1,2,3,4', 'Cantidades a pedir a cada proveedor de importacion'),
  ('C0336', 'Puntos de clientes', NULL, 2, '0,1,2,3,4', 'Puntos acumulados por cada cliente');

INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES
  ('01.1.21', 'C0140', 'Base del conteo fisico', NULL, 'FRM', 0),
  ('01.1.22', 'C0141', 'Base de pedidos', NULL, 'FRM', 0),
  ('03.1.31', 'C0336', 'Puntos de clientes', NULL, 'FRM', 0);

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, f.CodForm, -1, 0, 0, 0, 0, 0, 0
FROM usuarios u JOIN (SELECT 'C0140' CodForm UNION ALL SELECT 'C0336') f
WHERE u.IdUsuario IN ('root', 'Admin');

INSERT INTO privilegios (CodUser, CodForm, Ver, PriInsertar, PriEditar, PriEliminar, SecInsertar, SecEditar, SecEliminar)
SELECT u.IdUsuario, 'C0141', -1, 0, -1, 0, 0, 0, 0
FROM usuarios u
WHERE u.IdUsuario IN ('root', 'Admin');

-- Something to count and to order: the products that keep stock, in the count base of the main
-- workstation for the month the company is made in and in the import-order base (the imported
-- one with its usual supplier).
INSERT INTO baseconteo (Puesto, Mes, CodProducto, ConteoFisico)
SELECT 1, DATE_FORMAT(CURDATE(), '%y%m'), p.IdProd, NULL
FROM productos p JOIN categorias c ON c.IdCategoria = p.Categoria
WHERE p.Activo AND c.ManejaExistencias;

INSERT INTO basepedidos (CodProducto, UndEmp, CostoUC, ProveedorUC, Estado)
SELECT p.IdProd, IFNULL(p.UndEmpaque, 0), p.CostoIMP, IF(p.Origen = 'IMP', '800000004', ''), 'NORMAL'
FROM productos p JOIN categorias c ON c.IdCategoria = p.Categoria
WHERE p.Activo AND NOT p.Remate AND c.ManejaExistencias;
