/*
 * Runs three accounting actions on the connection and session of the host window. One opens a form
 * if the session stands in the initial month, one sums the initial vouchers per account for a
 * list, and one writes balancing lines into the journal. The first two share the same rule for
 * finding the initial month. The third reads all its candidates first, then inserts in a single
 * transaction, so either every line is stored or none is. A host without a connection ends the
 * database actions silently.
 */
#include "BalanceInicial.h"

#include "Ask.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::tools {

namespace {

// The session's mesInicial takes precedence; mesINI serves when it is empty.
QString MesInicial() { return Sesion().mesInicial.isEmpty() ? Sesion().mesINI : Sesion().mesInicial; }
}  // namespace

void BalanceInicial::cmdIngresar_Click() {
    if (Sesion().mesACT != MesInicial()) {
        Ask::msgBox(QStringLiteral("Este no es el Mes Inicial"), vbInformation, QStringLiteral("TelvarSQL - Contabilidad"));
        return;
    }
    host_.AbrirFormulario(QStringLiteral("C0631"));
}

// Each account of the initial-balance vouchers of the initial month, with its balance on the
// side of its nature, in a list the user only reads.
void BalanceInicial::cmdCosolidarIN_Click() {
    // The same connection must run both statements below, because @MesIN is a variable of the
    // database session.
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    // Without a MesInicial row the subquery gives NULL, and the IFNULL in the next query falls
    // back to the session's month.
    if (!ed->ExecuteSQL(QStringLiteral("SET @MesIN = (SELECT Valor FROM parametros WHERE Variable = 'MesInicial' LIMIT 1);")))
        return;
    // The sign follows the account's nature: credits of 500 and debits of 200 give 300 on a
    // CREDITO account and -300 on any other. A NULL Cambio counts as 1, so such a line is still
    // summed.
    ado::RecordsetPtr rs = ed->OpenRS(
        QStringLiteral("SELECT p.Codigo, p.Descripcion, p.NaturalezaCta, ") + kCrLf +
        QStringLiteral("  SUM(IF(p.NaturalezaCta = 'CREDITO', d.Credito - d.Debito, d.Debito - d.Credito) * IFNULL(d.Cambio, 1)) AS Saldo") +
        kCrLf + QStringLiteral("FROM transacciones t JOIN diario d ON d.CodTransaccion = t.IdTransaccion JOIN puc p ON p.Codigo = d.Cuenta") +
        kCrLf + QStringLiteral("WHERE t.TipoComprobante = 'IN' AND t.Mes = IFNULL(@MesIN, ") + ado::sqlLiteral(MesInicial()) +
        QStringLiteral(") GROUP BY p.Codigo, p.Descripcion, p.NaturalezaCta ORDER BY p.Codigo"));
    if (!rs) return;
    if (rs->RecordCount() <= 0) {
        Ask::msgBox(QStringLiteral("No hay Saldos Iniciales en el Mes Inicial"), vbInformation, GeneralPRG::TituloPrograma());
        return;
    }
    // The list call needs these variables to write to; nothing here reads them back.
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    GeneralBD::BuscarEnLista(QStringLiteral("1400; 4000; 1200; 2000"), QString(), 1, valor, QString(), descripcion, registro, filas,
                             QStringLiteral("BOUND"), QString(), QString(), nullptr, rs, QStringLiteral("Saldos Iniciales"));
}

// Open to root alone, and then only after authorization. The query groups the lines by voucher and
// adds up debit minus credit, each times its Cambio; the outer SELECT can then filter on those
// totals. MAX takes the third party from the 221005 lines, as the other lines contribute an empty
// text.
void BalanceInicial::cmdACPE_Click() {
    if (Sesion().usuario != QStringLiteral("root")) return;
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    QString accion = QStringLiteral("FORZARAUT"), mensaje = QStringLiteral("Esta rutina es para Ajustar la Cuenta por Pagar en moneda extrangera");
    QString usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("XXX"), QString(), 5, QStringLiteral("{root}"), accion, mensaje, QStringLiteral("BD"),
                               usuarioAut))
        return;
    // Approved vouchers are closed: they are never changed here.
    ado::RecordsetPtr rs = ed->OpenRS(
        QStringLiteral("SELECT * FROM (SELECT t.TipoComprobante, t.Fecha, d.CodTransaccion, ") + kCrLf +
        QStringLiteral("  MAX(IF(d.Cuenta = '221005', d.Tercero, '')) AS Tercero, SUM(d.Debito * d.Cambio) AS Debitos, ") + kCrLf +
        QStringLiteral("  SUM(d.Credito * d.Cambio) AS Creditos, SUM((d.Debito - d.Credito) * d.Cambio) AS Diferencia, ") + kCrLf +
        QStringLiteral("  GROUP_CONCAT(d.Cuenta) AS Ctas, t.Orden") + kCrLf +
        QStringLiteral("  FROM transacciones t JOIN diario d ON t.IdTransaccion = d.CodTransaccion") + kCrLf +
        QStringLiteral("  WHERE t.Fecha BETWEEN '2010-01-01' AND '2010-03-31' AND t.TipoComprobante <> 'IN' AND IFNULL(t.Aprobado, 0) = 0") +
        kCrLf + QStringLiteral("  GROUP BY d.CodTransaccion) x") + kCrLf +
        QStringLiteral("WHERE Ctas LIKE '%221005%' AND ABS(Diferencia) > 0 ORDER BY Orden"));
    if (!rs) {
        GeneralPRG::AvisoEstado(QStringLiteral("Ocurrio el error ") + QString::number(ed->LastErrorNumber()) + QStringLiteral(": ") +
                                ed->LastErrorDesc());
        return;
    }
    if (rs->RecordCount() <= 0) return;
    QStringList sinTercero;
    struct Linea {
        QString transaccion, tercero;
        Currency diferencia;
    };
    // The result is read to its end before the first insert, so writing to diario does not mix
    // with reading from it.
    QList<Linea> lineas;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const QString t = (*rs)[QStringLiteral("CodTransaccion")].Value().toText();
        const Variant tercero = (*rs)[QStringLiteral("Tercero")].Value();
        // Without a third party on the payable the adjustment line has none to carry.
        if (tercero.isNull() || tercero.toText().trimmed().isEmpty()) sinTercero << t;
        else lineas << Linea{t, tercero.toText(), (*rs)[QStringLiteral("Diferencia")].Value().cCur()};
    }
    if (!lineas.isEmpty()) {
        if (!ed->BEGIN()) return;
        for (const Linea& l : lineas) {
            const int orden = ed->TablaConsec(QStringLiteral("diario"));
            // The new line goes on the lighter side: a difference of -150 gives a debit of 150 and
            // a credit of 0, and 80 gives a credit of 80. Cambio is 1 because the amount has
            // already been converted.
            const Currency debito = l.diferencia < Currency() ? -l.diferencia : Currency();
            const Currency credito = l.diferencia < Currency() ? Currency() : l.diferencia;
            const QString sql =
                QStringLiteral("INSERT INTO diario (CodTransaccion, Cuenta, Debito, Credito, Cambio, Tercero, Orden, Asiento) VALUES (") +
                ado::sqlLiteral(l.transaccion) + QStringLiteral(", '421020', ") + debito.toString() + QStringLiteral(", ") +
                credito.toString() + QStringLiteral(", 1, ") + ado::sqlLiteral(l.tercero) + QStringLiteral(", %1, ").arg(orden) +
                ado::sqlLiteral(l.transaccion + QStringLiteral("-") + QString::number(orden)) + u')';
            // An order number of zero or less counts as a failure, and the statement built with it
            // is not run.
            if (orden <= 0 || !ed->ExecuteSQL(sql)) {
                // The error text is kept before ROLLBACK, which uses the same connection and could
                // replace it. The rollback also removes the lines inserted for earlier vouchers.
                const QString error = ed->LastErrorDesc();
                ed->ROLLBACK();
                Ask::msgBox(QStringLiteral("No se pudo ajustar el comprobante << ") + l.transaccion + QStringLiteral(" >>") + kCrLf + error +
                                kCrLf + QStringLiteral("No se ajusto ningun comprobante"),
                            vbExclamation, QStringLiteral("ADVERTENCIA"));
                return;
            }
        }
        if (!ed->COMMIT()) {
            // A failed COMMIT may have ended the transaction already, so it is rolled back only
            // while still open.
            if (ed->TransaccionIniciada()) ed->ROLLBACK();
            Ask::msgBox(QStringLiteral("No se pudo terminar el ajuste. No se ajusto ningun comprobante"), vbExclamation,
                        QStringLiteral("ADVERTENCIA"));
            return;
        }
    }
    // Also reached when no voucher could be adjusted, so the skipped ones are still reported.
    if (!sinTercero.isEmpty())
        Ask::msgBox(QStringLiteral("Estos comprobantes no tienen Tercero en la cuenta 221005 y no se ajustaron:") + kCrLf +
                        sinTercero.join(QStringLiteral(", ")),
                    vbInformation, GeneralPRG::TituloPrograma());
}

}  // namespace telvar::tools
