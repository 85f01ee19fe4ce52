-- The program's administrators. The loader sets @ClaveRoot, @ClaveAdmin and @ClaveCaja from the
-- installation settings; only the server's password digest is stored. The company's
-- administrator also sells at the counter: a selling group takes its register at sign-in, and
-- sales invoices and tickets are numbered by that register's resolutions. The counter's
-- cashier (group CAJEROS) turns approved quotations into invoices and tickets; its starting
-- password (@ClaveCaja) is its own, never the administrator's.

INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, GrupoUser, Puesto, Caja, Email)
VALUES ('root', PASSWORD(@ClaveRoot), 'Administrador del sistema', 5, 'SOPORTE', 1, 1, ''),
       ('Admin', PASSWORD(@ClaveAdmin), 'Administrador', 5, 'ADMINISTRADOR VENTAS', 1, 1, ''),
       ('Caja', PASSWORD(@ClaveCaja), 'Cajero principal', 2, 'CAJEROS', 1, 1, '');
