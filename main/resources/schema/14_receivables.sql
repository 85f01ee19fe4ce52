-- The receivables documents with their payments, for the year closing's crossing step: a line of
-- an account that keeps detailed opening balances and crosses nothing is a document, its amount
-- in the account's nature in Valor; a line that crosses one (CruzarCon) is a payment of it, its
-- debit and credit against the document's id. Grouped by account, third party and IdCartera, a
-- balance under 1 is a document fully paid. Lines of annulled vouchers are neither documents nor
-- payments. The schema upgrade runs this file on older databases.
CREATE OR REPLACE VIEW cartera_doc AS
SELECT d.Cuenta, d.Tercero, d.Asiento AS IdCartera,
  IF(s.Naturaleza = 'DEBITO', IFNULL(d.Debito, 0) - IFNULL(d.Credito, 0), IFNULL(d.Credito, 0) - IFNULL(d.Debito, 0)) AS Valor,
  CAST(0 AS DECIMAL(19,4)) AS Debito, CAST(0 AS DECIMAL(19,4)) AS Credito, s.Naturaleza, IFNULL(d.Plazo, 0) AS Plazo,
  CONCAT(d.Cuenta, '-', IFNULL(d.Tercero, ''), '-', d.Asiento) AS Llave, t.Fecha
FROM diario d
  JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion
  JOIN subcuentas s ON s.IdSubCuenta = LEFT(d.Cuenta, 6)
WHERE IFNULL(s.ManejaSaldosIniciales, 0) <> 0 AND IFNULL(d.CruzarCon, '') = '' AND IFNULL(t.ANULADO, 0) = 0
UNION ALL
SELECT d.Cuenta, d.Tercero, d.CruzarCon, CAST(0 AS DECIMAL(19,4)), IFNULL(d.Debito, 0), IFNULL(d.Credito, 0), s.Naturaleza,
  IFNULL(d.Plazo, 0), CONCAT(d.Cuenta, '-', IFNULL(d.Tercero, ''), '-', d.CruzarCon), t.Fecha
FROM diario d
  JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion
  JOIN subcuentas s ON s.IdSubCuenta = LEFT(d.Cuenta, 6)
WHERE IFNULL(s.ManejaSaldosIniciales, 0) <> 0 AND IFNULL(d.CruzarCon, '') <> '' AND IFNULL(t.ANULADO, 0) = 0;
