-- The program's administrators. The loader sets @ClaveRoot and @ClaveAdmin from the
-- installation settings; only the server's password digest is stored. The company's
-- administrator also sells at the counter: a selling group takes its register at sign-in, and
-- sales invoices and tickets are numbered by that register's resolutions. The counter's
-- cashier (group CAJEROS) turns approved quotations into invoices and tickets; it signs in
-- with the administrator's starting password until the administrator gives it its own.

INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, GrupoUser, Puesto, Caja, Email)
VALUES ('root', PASSWORD(@ClaveRoot), 'Administrador del sistema', 5, 'SOPORTE', 1, 1, ''),
       ('Admin', PASSWORD(@ClaveAdmin), 'Administrador', 5, 'ADMINISTRADOR VENTAS', 1, 1, ''),
       ('Caja', PASSWORD(@ClaveAdmin), 'Cajero principal', 2, 'CAJEROS', 1, 1, '');
