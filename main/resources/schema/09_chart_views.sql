-- The views of the chart, one text for the schema and for the accounting maintenance scripts that
-- recreate them (they include this file as the script resource "VISTASPUC").
-- The chart as the accounting windows read it: currency, third-party and open-item flags of the
-- sub-account, and whether the account is shown (neither a summary account nor hidden).
CREATE OR REPLACE VIEW `06puc` AS
SELECT p.Codigo, p.Descripcion, p.NaturalezaCta, LEFT(p.Codigo, 1) AS Clase, LEFT(p.Codigo, 2) AS Grupo,
  LEFT(p.Codigo, 4) AS Mayor, LEFT(p.Codigo, 6) AS SubCuenta, s.Moneda, m.Cambio, p.Resumen,
  s.ManejaTerceros, s.ManejaSaldosIniciales, p.Porcentaje, p.BaseMin, p.Visible,
  IF(p.Resumen <> -1 AND p.Visible <> 0, 'Si', 'No') AS Mostrar
FROM puc p
LEFT JOIN subcuentas s ON s.IdSubCuenta = p.SubCta
LEFT JOIN monedas m ON m.IdMoneda = s.Moneda
ORDER BY p.Codigo;

-- Final accounts only: the ones a journal line may carry.
CREATE OR REPLACE VIEW `06cuentas` AS
SELECT v.Codigo, v.Descripcion, UPPER(v.NaturalezaCta) AS NaturalezaCta, v.Cambio, v.Moneda, v.Resumen,
  v.ManejaTerceros, v.ManejaSaldosIniciales, c.IdClase, c.Clase, m.IdCuenta AS IdMayor, m.Mayor,
  s.IdSubCuenta, s.SubCuenta, v.Porcentaje, v.BaseMin
FROM `06puc` v
JOIN clases c ON c.IdClase = v.Clase
JOIN mayores m ON m.IdCuenta = v.Mayor
JOIN subcuentas s ON s.IdSubCuenta = v.SubCuenta
WHERE v.Mostrar = 'Si'
ORDER BY v.Codigo;
