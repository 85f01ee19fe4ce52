/*
 * Supplies what is needed to open a new year's database from the current one: SQL for stock per
 * product and balances per account, INSERT statements built from recordset rows, a check that the
 * result accounts are closed, and the opening date and month. The constructor prepares the
 * queries, which read user variables such as @PtoACT, @MesACT, @SUCURSAL and @CTA, so these must
 * be set on the connection that runs them. setNombreNuevaBD has to come before the opening date
 * and month are asked for, because they derive from the year it stores. Reads go through ED_Origen
 * and writes through ED_Destino.
 */
#include "cCrearBD.h"

#include <QStringList>

#include "Ask.h"
#include "Field.h"
#include "Fields.h"
#include "GeneralPRG.h"
#include "SentenciasSincro.h"
#include "SqlText.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "VbDate.h"

namespace telvar::schema {

using ado::Recordset;
using sync::SentenciasSincro;

namespace {

// The line break also separates the words of neighbouring pieces, so a piece needs no blank at its
// end.
QString Lineas(const QStringList& l) { return l.join(QStringLiteral("\r\n")); }

// Stock per product of one workstation, as its kardex holds it: pre-approved months before the
// current one, and the live documents (not yet pre-approved, or of the current month), entries by
// what was received and exits by what was delivered where the type tracks pending quantities.
// Goods sold and not yet delivered stay in the warehouse until their delivery (the books' valued
// stock leaves them out: they are the customer's). Annulled documents count nothing.
QString ConsultaExistencias() {
    // Three sources are stacked as entries and exits and then summed per product. With 100 in and
    // 30 out in earlier months, a live entry of 10 and a live exit of 4, the stock is 110 - 34 =
    // 76. Documents pre-approved in other months are left out of the live parts, or they would
    // count twice with existencias. A product whose sum is zero drops out, and one without a
    // costos row keeps its stock with a null cost.
    return Lineas({
        QStringLiteral("SELECT p.IdProd, CONCAT(p.NomProd, p.Marca, p.Referencia) AS NombreProd,"),
        QStringLiteral("  SUM(m.Entra) - SUM(m.Sale) AS Existencia, c.CostoBase AS Costo, c.Impuesto,"),
        QStringLiteral("  IF(p.Origen = 'IMP', p.Gasto, c.Gasto) AS Gasto, IF(p.Origen = 'IMP', p.CostoIMP, 0) AS CostoUS"),
        QStringLiteral("FROM ("),
        QStringLiteral("  SELECT e.CodProducto, CAST(IFNULL(e.EntPAP, 0) AS DECIMAL(24,7)) AS Entra,"),
        QStringLiteral("         CAST(IFNULL(e.SalPAP, 0) AS DECIMAL(24,7)) AS Sale"),
        QStringLiteral("  FROM existencias e WHERE e.Puesto = @PtoACT AND e.Mes < @MesACT"),
        QStringLiteral("  UNION ALL"),
        QStringLiteral("  SELECT i.CodProducto, IF(t.ManejaPendientes OR t.DisminuyePendientes, IFNULL(i.Recibido, 0), i.Cant), 0"),
        QStringLiteral("  FROM documentosentrada d"),
        QStringLiteral("  JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt"),
        QStringLiteral("  JOIN comprobantes t ON t.IdComprobante = d.TipoDocumento"),
        QStringLiteral("  WHERE d.Puesto = @PtoACT AND t.ManejaKardex <> 0 AND IFNULL(d.ANULADO, 0) = 0"),
        QStringLiteral("    AND (IFNULL(d.PreAprobado, 0) = 0 OR d.Mes = @MesACT)"),
        QStringLiteral("  UNION ALL"),
        QStringLiteral("  SELECT i.CodProducto, 0, IF(t.ManejaPendientes OR t.DisminuyePendientes, IFNULL(i.Entregado, 0), i.Cant)"),
        QStringLiteral("  FROM documentossalida d"),
        QStringLiteral("  JOIN itemssalidas i ON i.DocRelacionado = d.IdDocSal"),
        QStringLiteral("  JOIN comprobantes t ON t.IdComprobante = d.TipoDocumento"),
        QStringLiteral("  WHERE d.Puesto = @PtoACT AND t.ManejaKardex <> 0 AND IFNULL(d.ANULADO, 0) = 0"),
        QStringLiteral("    AND (IFNULL(d.PreAprobado, 0) = 0 OR d.Mes = @MesACT)"),
        QStringLiteral(") m"),
        QStringLiteral("JOIN productos p ON p.IdProd = m.CodProducto"),
        QStringLiteral("LEFT JOIN costos c ON c.CodProducto = p.IdProd"),
        QStringLiteral("GROUP BY p.IdProd"),
        QStringLiteral("HAVING Existencia <> 0"),
        QStringLiteral("ORDER BY NombreProd"),
    });
}

// Balances per account of the accounts without detailed opening balances; `filtro` picks the
// branch (or all branches under @CONSOL) or the one account.
QString ConsultaSaldos(const QString& filtro) {
    // The sign follows the account's nature: a credit account with debits of 200 and credits of
    // 500 gives SaldoME 300, and at a Cambio of 2 SaldoML is 600. Vouchers of type 'IN' count even
    // when Ok is not set. The filter is pasted between ANDs, so one containing an OR must bring
    // its own parentheses.
    return Lineas({
        QStringLiteral("SELECT d.Cuenta, p.NaturalezaCta,"),
        QStringLiteral("  IF(p.NaturalezaCta = 'DEBITO', SUM(d.Debito) - SUM(d.Credito), SUM(d.Credito) - SUM(d.Debito)) AS SaldoME,"),
        QStringLiteral("  IF(p.NaturalezaCta = 'DEBITO', SUM(d.Debito * d.Cambio) - SUM(d.Credito * d.Cambio),"),
        QStringLiteral("     SUM(d.Credito * d.Cambio) - SUM(d.Debito * d.Cambio)) AS SaldoML,"),
        QStringLiteral("  s.Moneda"),
        QStringLiteral("FROM diario d"),
        QStringLiteral("JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion"),
        QStringLiteral("JOIN puc p ON p.Codigo = d.Cuenta"),
        QStringLiteral("JOIN subcuentas s ON s.IdSubCuenta = p.SubCta"),
        QStringLiteral("WHERE IFNULL(s.ManejaSaldosIniciales, 0) = 0 AND ") + filtro,
        QStringLiteral("  AND (t.Ok <> 0 OR t.TipoComprobante = 'IN') AND IFNULL(t.ANULADO, 0) = 0 AND t.Mes >= @MesINI"),
        QStringLiteral("GROUP BY d.Cuenta, p.NaturalezaCta, s.Moneda"),
        QStringLiteral("ORDER BY d.Cuenta"),
    });
}

}  // namespace

// The texts are built once here and do not change with the branch or the account; those enter
// through the user variables.
cCrearBD::cCrearBD(QObject* parent) : QObject(parent) {
    sqlExistencias_ = ConsultaExistencias();
    sqlSaldosSucursal_ = ConsultaSaldos(QStringLiteral("(t.Sucursal = @SUCURSAL OR @CONSOL <> 0)"));
    // One row always, null balances when the account has no lines.
    sqlSaldoCuenta_ = Lineas({
        QStringLiteral("SELECT @CTA AS Cuenta, MAX(x.NaturalezaCta) AS NaturalezaCta, SUM(x.SaldoME) AS SaldoME,"),
        QStringLiteral("  SUM(x.SaldoML) AS SaldoML, MAX(x.Moneda) AS Moneda FROM ("),
        ConsultaSaldos(QStringLiteral("d.Cuenta = @CTA")),
        QStringLiteral(") x"),
    });
}

cCrearBD::~cCrearBD() = default;

// Takes the year from the last four characters: "Empresa2025" gives year "2025" and first period
// "2501". If they are not four digits the user decides whether to go on, and the year and period
// keep their earlier values. The name is stored in lower case even when the answer is no, so the
// caller must heed the result.
bool cCrearBD::setNombreNuevaBD(const QString& nombre) {
    const QString bajo = nombre.toLower();
    const QString ultimos = bajo.trimmed().right(4);
    // right(4) returns fewer characters for a short name, which the digit test alone would accept.
    bool numero = ultimos.size() == 4;
    for (QChar c : ultimos) numero = numero && c.isDigit();
    bool seguir = true;
    if (numero) {
        anoNuevo_ = ultimos;
        periodoInicial_ = ultimos.right(2) + QStringLiteral("01");
    } else {
        seguir = Ask::msgBox(QStringLiteral("Los Ultimos 4 Digitos del Nombre de la Base de Datos debe Corresponder al "
                                            "Año Proximo\r\n¿Desea Continuar?"),
                             vbYesNo, QStringLiteral("Error en Nombre de Base de Daros")) == vbYes;
    }
    nombreNuevaBD_ = bajo;
    return seguir;
}

// Reduces a server type to the four words that SentenciaInsert compares, so both must change
// together. It looks for fragments: "bigint(20)" is ENTERO, "timestamp" is FECHAHORA through TIME,
// and whatever matches nothing, blobs included, is TEXT.
QString cCrearBD::TipoColumna(const QString& tipoServidor) {
    const QString t = tipoServidor.toUpper();
    if (t.contains(QLatin1String("INT"))) return QStringLiteral("ENTERO");
    if (t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("DOUBLE")) || t.contains(QLatin1String("FLOAT")))
        return QStringLiteral("DECIMAL");
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) return QStringLiteral("FECHAHORA");
    return QStringLiteral("TEXT");
}

// Writes the recordset's current row as one INSERT, without moving the cursor. tabla and columnas
// are pasted as they come, so columnas must carry its own parentheses and follow the order of the
// fields. An empty result means the row could not be written, and the caller has to test for it
// before executing.
QString cCrearBD::SentenciaInsert(Recordset& rs, const QString& tabla, const QString& columnas,
                                  const QHash<QString, QString>& tipos) {
    QStringList valores;
    const ado::Fields campos = rs.Fields();
    try {
        for (int i = 0; i < campos.Count(); ++i) {
            const ado::Field f = campos.Item(i);
            const Variant v = f.Value();
            // A field missing from tipos yields an empty type and is handled as text.
            const QString tipo = tipos.value(f.Name());
            if (tipo == QLatin1String("FECHAHORA")) {
                if (v.isNull() || v.isEmpty()) {
                    valores << QStringLiteral("NULL");
                    continue;
                }
                // The column's type chose this branch, but the form depends on what the recordset
                // delivers: a value that arrives as neither date nor time is quoted as text.
                const auto clase = SentenciasSincro::ClaseDe(f.Type());
                // A date keeps its written form; date-times and times go whole.
                if (clase == SentenciasSincro::Clase::Fecha)
                    valores << QStringLiteral(" '") +
                                   VbDate::toQDate(v.cDate()).toString(QStringLiteral("yyyy/MM/dd")) +
                                   QLatin1Char('\'');
                else if (clase == SentenciasSincro::Clase::FechaHora || clase == SentenciasSincro::Clase::Hora)
                    valores << QLatin1Char(' ') + SentenciasSincro::ValorSQL(v, clase);
                else
                    valores << QLatin1Char(' ') + ado::sqlLiteral(v.toText());
            } else if (tipo == QLatin1String("ENTERO") || tipo == QLatin1String("DECIMAL")) {
                if (v.isNull() || v.isEmpty()) {
                    valores << QStringLiteral("NULL");
                    continue;
                }
                const QString n = SentenciasSincro::TextoNumero(v);
                // The whole row is given up, because skipping one value would shift the rest into
                // the wrong columns.
                if (n.isEmpty()) return {};
                valores << QLatin1Char(' ') + n;
            } else {
                if (v.isNull() || v.isEmpty()) {
                    valores << QStringLiteral(" NULL ");
                    continue;
                }
                // Binary content is written as bytes, since passing it through text could alter
                // it.
                if (v.type() == VarType::ByteArray) {
                    valores << QLatin1Char(' ') + SentenciasSincro::ValorSQL(v, SentenciasSincro::Clase::Bytes);
                    continue;
                }
                const QString texto = v.toText();
                // Empty text stays '' and is kept distinct from the NULL written above for a
                // missing value.
                valores << (texto.isEmpty() ? QStringLiteral(" ''") : QLatin1Char(' ') + ado::sqlLiteral(texto));
            }
        }
    } catch (const std::exception&) {
        // A value that fails to convert discards the statement, so no half-built INSERT gets out.
        return {};
    }
    return QStringLiteral("INSERT INTO ") + tabla + columnas + QStringLiteral(" VALUES (") +
           valores.join(QLatin1Char(',')) + QLatin1Char(')');
}

// True when no account starting with 4 to 7 keeps a balance in any branch this server answers for.
// Differences under half a cent count as closed: 0.004 passes, 0.005 does not. For fiscal year
// "2024" the months run from "2400", the opening month, onwards. A failed query also returns
// false, so the year is not closed on an unknown state.
bool cCrearBD::ResultadosCerrados() {
    auto rs = ED_Origen->OpenRS(Lineas({
        QStringLiteral("SELECT t.Sucursal, d.Cuenta, SUM(d.Debito - d.Credito) AS Saldo"),
        QStringLiteral("FROM diario d JOIN transacciones t ON t.IdTransaccion = d.CodTransaccion"),
        QStringLiteral("WHERE LEFT(d.Cuenta, 1) IN ('4', '5', '6', '7') AND IFNULL(t.ANULADO, 0) = 0"),
        QStringLiteral("  AND (t.Ok <> 0 OR t.TipoComprobante = 'IN') AND t.Mes >= ") +
            ado::sqlLiteral(Sesion().anioFiscal.right(2) + QStringLiteral("00")),
        QStringLiteral("  ") + SoloSucursalPropia(QStringLiteral("t.Sucursal")),
        QStringLiteral("GROUP BY t.Sucursal, d.Cuenta HAVING ABS(Saldo) >= 0.005"),
        QStringLiteral("ORDER BY t.Sucursal, d.Cuenta"),
    }));
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un error consultando los saldos de las cuentas de resultado"));
        return false;
    }
    if (rs->RecordCount() == 0) return true;
    QStringList cuentas;
    // At most ten accounts are named, to keep the message readable.
    for (; !rs->isEOF() && cuentas.size() < 10; rs->MoveNext())
        cuentas << QStringLiteral("Sucursal ") + rs->Fields().Item(0).Value().toText() + QStringLiteral(": ") +
                       rs->Fields().Item(1).Value().toText();
    Ask::msgBox(QStringLiteral("No se han cerrado los resultados del año: las cuentas de resultado (clases 4 a 7) tienen saldo.\r\n") +
                    cuentas.join(QStringLiteral("\r\n")) +
                    QStringLiteral("\r\nHaga el Cierre de Resultados en \"Estado de Resultados\" antes de cerrar el año."),
                vbExclamation, QStringLiteral("Cerrar Año"));
    return false;
}

// A condition to append to an existing WHERE, as it begins with AND. A node handles its own
// branch; any other server handles all but those of remote nodes. If its own branch is 1, branch 2
// has a remote IP_Nodo and branch 3 is 'LOCAL', then 1 and 3 pass and 2 does not. Null branches
// are left out of the subquery because a single null in a NOT IN list would reject every row not
// already matched.
QString cCrearBD::SoloSucursalPropia(const QString& columna) {
    const QString propia = QString::number(Sesion().sucursal);
    if (Sesion().tipoServidor.trimmed().toUpper() == QLatin1String("NODO"))
        return QStringLiteral(" AND ") + columna + QStringLiteral(" = ") + propia;
    // Otherwise its opening would reach the master twice, the master's and the node's.
    // The column stays outside the subquery, where a bare name means the caller's table.
    return QStringLiteral(" AND IFNULL(") + columna +
           QStringLiteral(", 0) NOT IN (SELECT nodo_.Sucursal FROM puestos nodo_ WHERE nodo_.IP_Nodo <> 'LOCAL' AND "
                          "nodo_.Sucursal IS NOT NULL AND nodo_.Sucursal <> ") +
           propia + QLatin1Char(')');
}

// "FV" and 12 give "FV-12"; without a prefix the number stands alone.
QString cCrearBD::IdComprobante(const QString& prefijo, int orden) {
    return prefijo.isEmpty() ? QString::number(orden) : prefijo + QLatin1Char('-') + QString::number(orden);
}

// Comes with its quotes, ready to paste into SQL: year "2025" gives '2025-01-01'.
QString cCrearBD::FechaApertura() const { return QLatin1Char('\'') + anoNuevo_ + QStringLiteral("-01-01'"); }

// Month 00 sorts before January: year "2025" gives '2500', while the first period is 2501.
QString cCrearBD::MesApertura() const { return QLatin1Char('\'') + anoNuevo_.right(2) + QStringLiteral("00'"); }

// Each note opens with a line break, so Warnings starts with one once it holds anything.
void cCrearBD::Anotar(const QString& nota) { Warnings += QStringLiteral("\r\n") + nota; }

// False both when the statement fails and when there is no destination connection yet.
bool cCrearBD::Ejecutar(const QString& sql) { return ED_Destino && ED_Destino->ExecuteSQL(sql); }

void cCrearBD::Estado(const QString& texto) { GeneralPRG::AvisoEstado(texto); }

}  // namespace telvar::schema
