-- What the container runs need of every company: the voucher type of the entry transfers they
-- create and its posting rules, the rights that guard them and the liquidation of a container's cubic measures. The
-- schema upgrade runs this file again on older databases; rows a company already has keep its
-- own settings.
INSERT IGNORE INTO comprobantes (IdComprobante, Descripcion, Modulo, SubModulo, CategoriaDoc, VistaContab, GrupoContab,
  ManejaKardex, IncluirVI, ManejaResoluciones, ManejaPendientes, DisminuyePendientes, TIMP, TipoIVA,
  AfectaCostos, Interface, FormEspecifico, UsarEn) VALUES
  ('TR', 'TRASLADO DE CONTENEDOR', 7, 'CUENTASCOBROC', '', '06ContabCC', 'CUENTASCOBROC', -1, -1, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P');

INSERT IGNORE INTO comprobantes (IdComprobante, Descripcion, Modulo, SubModulo, CategoriaDoc, VistaContab, GrupoContab,
  ManejaKardex, IncluirVI, ManejaResoluciones, ManejaPendientes, DisminuyePendientes, TIMP, TipoIVA,
  AfectaCostos, Interface, FormEspecifico, UsarEn) VALUES
  ('CN', 'CIERRE DE CONTENEDOR', 5, 'CONTABILIDAD', '', '', 'CONTENEDORES', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P');

-- The collection accounts of a container: the closing window is opened under this type, which
-- shows its closing buttons.
INSERT IGNORE INTO comprobantes (IdComprobante, Descripcion, Modulo, SubModulo, CategoriaDoc, VistaContab, GrupoContab,
  ManejaKardex, IncluirVI, ManejaResoluciones, ManejaPendientes, DisminuyePendientes, TIMP, TipoIVA,
  AfectaCostos, Interface, FormEspecifico, UsarEn) VALUES
  ('CC', 'CUENTA DE COBRO', 7, 'CUENTASCOBROV', '', '', 'CUENTASCOBROV', 0, 0, 0, 0, 0, 0, 'N/A', 0, 0, -1, 'P');

-- A transfer entry is the collection account of the consolidator's client: billing posts it. A
-- consolidator's closing moves the costs caused to the container to purchases.
-- The collection accounts' receivable: the transfer run looks for it by this code.
INSERT IGNORE INTO puc (Codigo, Descripcion, NaturalezaCta, Porcentaje) VALUES
  ('13050501', 'CUENTAS DE COBRO CONTENEDORES', 'DEBITO', 0);

INSERT IGNORE INTO interface (TD, IdItem, partida, Cuenta, Concepto, Campo) VALUES
  ('TR', 1, 'Debito', '13050501', 'CUENTA DE COBRO CONTENEDOR', 'TOTAL'),
  ('TR', 2, 'Credito', '413595', 'FLETES CONTENEDOR', 'SUBTOTAL'),
  ('TR', 3, 'Credito', '240805', 'IVA GENERADO', 'IVA'),
  ('CN', 1, 'Debito', '620548', 'COSTOS CONTENEDOR', 'TOTAL'),
  ('CN', 2, 'Credito', '146501', 'TRASLADO A CUENTA DE COMPRAS', 'TOTAL');

INSERT IGNORE INTO permisos_especiales (Codigo, NivelReq, Descripcion, UsuariosPermitidos, Accion, RegistrarEvento) VALUES
  ('07_030', 5, 'Preparar contenedor para facturar por cubicaje', '', 'Solicitar', -1),
  ('07_031', 5, 'Autoliquidar cubicajes de un contenedor sin facturar', '', 'Solicitar', -1),
  ('07_032', 5, 'Autoliquidar cubicajes de un contenedor facturado', '', 'Solicitar', -1),
  ('07_033', 5, 'Cambiar cubicajes de un contenedor sin facturar', '', 'Solicitar', -1),
  ('07_034', 5, 'Cambiar cubicajes de un contenedor facturado', '', 'Solicitar', -1),
  ('07_010', 5, 'Cerrar contenedor', '', 'Solicitar', -1),
  ('07_022', 5, 'Facturar contenedor', '', 'Solicitar', -1),
  ('07_024', 5, 'Reprocesar la facturacion de un contenedor', '', 'Solicitar', -1),
  ('07_040', 5, 'Trasladar contenedor', '', 'Solicitar', -1),
  ('07_300', 5, 'Constear contenedor', '', 'Denegar', -1),
  ('07_350', 5, 'Revertir Costeo en Contenedor', '{root} {Admin}', 'ForzarAut', -1),
  ('TMP_REV', 5, 'Regenerar entradas de un contenedor revirtiendo', '', 'Solicitar', -1);

-- The cubic measures of a container's outgoing guides: each line's rate per cubic unit is the
-- price of its product's category in the client's price list, and its charge that rate over
-- its packages' volume. The collection accounts of a billed container (its transfer entries)
-- take the new rate of the guide line they came from.
DROP PROCEDURE IF EXISTS `05_ActCub`;
DELIMITER $$
CREATE PROCEDURE `05_ActCub`(IN pConte VARCHAR(20))
BEGIN
  UPDATE itemssalidas i
    JOIN (SELECT s.IdSalida, CASE IFNULL(c.TipoCliente, 1) WHEN 2 THEN k.Precio2 WHEN 3 THEN k.Precio3
                   WHEN 4 THEN k.Precio4 WHEN 5 THEN k.Precio5 ELSE k.Precio1 END Tarifa
          FROM itemssalidas s
            JOIN documentossalida d ON d.IdDocSal = s.DocRelacionado
            JOIN productos p ON p.IdProd = s.CodProducto
            JOIN categorias k ON k.IdCategoria = p.Categoria
            LEFT JOIN clientes c ON c.IdCliente = d.CodTercero
          WHERE d.Contenedor = pConte AND d.TipoDocumento = 'SB') t ON t.IdSalida = i.IdSalida
  SET i.VrCM = t.Tarifa, i.TarifaCm = ROUND(i.M1 * i.M2 * i.M3 * i.Cant * t.Tarifa, 4);
  IF EXISTS (SELECT 1 FROM contenedores WHERE Salida = pConte AND Facturado) THEN
    UPDATE itemsentradas e
      JOIN documentosentrada t ON t.IdDocEnt = e.DocRelacionado
      JOIN itemssalidas i ON i.IdSalida = e.IdSal
    SET e.VrCM = i.VrCM
    WHERE t.Contenedor = pConte AND t.TipoDocumento = 'TR' AND NOT t.Aprobado;
  END IF;
END $$
DELIMITER ;

-- A container's goods as its export lists them: per guide client and product, the packages,
-- quantity and cubic measure of its guide lines.
CREATE OR REPLACE VIEW `05_exis_res` AS
SELECT d.Contenedor, d.CodTercero AS Cliente, i.CodProducto, p.NomProd, p.Marca, p.Referencia,
       SUM(i.CantCajas) AS Cajas, SUM(i.Cant) AS Cantidad, ROUND(SUM(i.CantCajas * i.M1 * i.M2 * i.M3), 4) AS Cubicaje,
       SUM(i.PesoKg) AS PesoKg
FROM itemssalidas i JOIN documentossalida d ON d.IdDocSal = i.DocRelacionado
  JOIN productos p ON p.IdProd = i.CodProducto
WHERE d.Contenedor IS NOT NULL AND d.Contenedor <> '' AND d.TipoDocumento = 'SB'
GROUP BY d.Contenedor, d.CodTercero, i.CodProducto;

-- The clients and the suppliers the container invoicing offers for its documents.
CREATE OR REPLACE VIEW `06_terceros1` AS
SELECT t.IdTercero, TRIM(CONCAT(IFNULL(t.Nombre, ''), ' ', IFNULL(t.Apellido, ''))) Nombre, t.Ciudad
FROM terceros t JOIN clientes c ON c.IdCliente = t.IdTercero WHERE t.Activo ORDER BY Nombre;

CREATE OR REPLACE VIEW `06_terceros2` AS
SELECT t.IdTercero, TRIM(CONCAT(IFNULL(t.Nombre, ''), ' ', IFNULL(t.Apellido, ''))) Nombre, t.Ciudad
FROM terceros t JOIN proveedores p ON p.IdProveedor = t.IdTercero WHERE t.Activo ORDER BY Nombre;
