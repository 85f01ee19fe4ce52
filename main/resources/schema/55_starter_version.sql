-- A new database is at the current version: every component row and every numbered
-- update step is recorded, so the login offers no upgrade.

INSERT INTO controlversion (Tipo, Version, ForzarAct, Comentario) VALUES
  ('EJECUTABLE', '3.5.5', -1, 'Provisional'),
  ('BASEDATOS', '3.5.5', 0, ''),
  ('FORMULARIOS', '3.5.5', 0, ''),
  ('REPORTES', '3.5.5', 0, '');

INSERT INTO check_update (ID, Descripcion, Usuario, FechaHora) VALUES
  (1, 'Implementar Sucursales', 'root', NOW()),
  (2, 'actualización inventario Version 3.2', 'root', NOW()),
  (4, 'Implementar Anulación de Documentos', 'root', NOW()),
  (5, 'Implementar opcion de ocultar opciones del Menu Ppal', 'root', NOW()),
  (6, 'Columnas del Estado de Resultados', 'root', NOW()),
  (7, 'Columnas de documentos, traslados, items y comprobantes', 'root', NOW()),
  (8, 'Rutinas de claves para las cuentas compartidas', 'root', NOW()),
  (9, 'Planes de cartera y autorizaciones de crédito', 'root', NOW()),
  (10, 'Producto de los seriales de salida', 'root', NOW()),
  (11, 'Totales de los documentos desde sus items', 'root', NOW()),
  (12, 'Columnas y permisos de los contenedores', 'root', NOW()),
  (13, 'Campo llave de las solicitudes de sincronizacion', 'root', NOW()),
  (14, 'Vistas de las listas de precios', 'root', NOW()),
  (15, 'Tablas de facturacion de contenedores', 'root', NOW()),
  (16, 'Marca de cliente en las lineas de documentos', 'root', NOW()),
  (17, 'Vistas de importacion de documentos', 'root', NOW()),
  (18, 'Columnas de la facturacion de contenedores', 'root', NOW()),
  (19, 'Vistas de clientes y proveedores', 'root', NOW()),
  (20, 'Clave de precio y clientes del mostrador', 'root', NOW()),
  (21, 'Ajustes de ventas de mostrador', 'root', NOW()),
  (22, 'Cruce de cartera para el cierre de año', 'root', NOW()),
  (24, 'Combinación de códigos de terceros', 'root', NOW()),
  (28, 'Pedidos a proveedores y conteo fisico', 'root', NOW()),
  (29, 'Totales de documentos sumados una vez por escritura', 'root', NOW()),
  (33, 'Totales de documentos en centavos', 'root', NOW()),
  (34, 'Retenciones de proveedores', 'root', NOW()),
  (35, 'Cuenta de clientes y tercero de los traslados en el diario', 'root', NOW()),
  (40, 'Limite de intentos de la clave de supervisor', 'root', NOW()),
  (43, 'Cartera sin comprobantes anulados', 'root', NOW()),
  (44, 'Historia del costo promedio de las compras', 'root', NOW()),
  (30, 'Declaraciones de importacion', 'root', NOW()),
  (41, 'Indices de fecha de los documentos', 'root', NOW()),
  (46, 'Meses cerrados protegidos en el servidor', 'root', NOW()),
  (48, 'Intercambio con sucursales: mapa y productos sin codigo de barras', 'root', NOW());
