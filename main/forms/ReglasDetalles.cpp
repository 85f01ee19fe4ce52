/*
 * Settles what a save leaves pending: whether a voucher balances, and the state of a container's
 * documents. ComprobarBalance sums the journal lines, decides the flag, writes it to transacciones
 * and returns the label captions. EstadoDocumentosContenedor reads the entry documents with
 * nothing left to dispatch, updates them one by one and then the exit documents in a single
 * statement. Neither opens a transaction of its own, so a failed update does not undo the ones
 * before it here.
 */
#include "ReglasDetalles.h"

#include <cmath>

#include "Ask.h"
#include "DlgPersonal.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"

namespace telvar::forms {

// An annulled voucher is queried too, but its sums are not judged: ok stays false and the flag
// goes to 0. When the query fails the function returns before the update, so the stored flag keeps
// its value and consultado is false.
EstadoComprobante ComprobarBalance(dbaccess::TsrADO& ed, const QString& tipo, const QString& idRS, bool anulado,
                                   int sucursal, double tolerancia, MomentoBalance momento) {
    EstadoComprobante e;
    e.anulado = anulado;
    const QString t = tipo.toUpper();
    e.inicial = t == QStringLiteral("IN");
    // Amounts are converted line by line before adding: a debit of 100 at rate 2 and a credit of
    // 200 at rate 1 give a difference of 0 and a total of 400.
    const QString sumas = QStringLiteral("SELECT CodTransaccion, SUM((Debito - Credito) * Cambio) Diferencia,  "
                                         "SUM((Debito + Credito) * Cambio) Total ");
    // Initial balances are judged as one sum for the branch, so a voucher that does not balance
    // alone passes if the others offset it.
    const QString sql =
        e.inicial ? sumas +
                        QStringLiteral("FROM transacciones t JOIN diario d ON IdTransaccion =  CodTransaccion \r\n"
                                       "WHERE TipoComprobante = 'IN' AND t.Sucursal = ") +
                        QString::number(sucursal) +
                        (momento == MomentoBalance::Cancelado ? QStringLiteral(" AND NOT t.ANULADO") : QString()) +
                        QStringLiteral(" GROUP BY TipoComprobante")
                  : sumas + QStringLiteral("FROM diario WHERE CodTransaccion = ") + ado::sqlLiteral(idRS.trimmed()) +
                        QStringLiteral(" GROUP BY CodTransaccion");
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(sql);
    auto rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error verificando que la transaccion estuviera Balanceada"));
        return e;
    }
    e.consultado = true;
    // A voucher without journal lines yields no row: ok stays false and the reason stays empty.
    if (rs->RecordCount() > 0 && !anulado) {
        const Variant diferencia = (*rs)["Diferencia"].Value();
        const Variant total = (*rs)["Total"].Value();
        if (diferencia.isNull()) {
            e.motivo = QStringLiteral("Esta transaccion tiene uno o mas Asientos con Valor NULO en Debito, Credito o Cambio.");
        } else if (total.isNull() || total.cDbl() == 0) {
            // Tested before the difference, because lines that are all zero also differ by 0 and
            // would pass as balanced.
            e.motivo = QStringLiteral("El total de Debitos y Creditos de esta transaccion es CERO.");
        } else if (diferencia.cDbl() != 0 && std::fabs(diferencia.cDbl()) >= tolerancia) {
            // With a tolerance of 1, a difference of 0.4 passes while 1 and -1 do not. The
            // separate test against 0 lets an exact balance pass even when the tolerance is 0.
            e.motivo = QStringLiteral("Esta transaccion esta descuadrada, en algunos casos es viable llevar las "
                                      "diferencias al Aprovechamiento.");
        } else {
            e.ok = true;
        }
    }
    const QString marca = e.ok ? QStringLiteral("-1") : QStringLiteral("0");
    // Only a mark that changes is written: a voucher merely shown (another branch's, arrived by
    // the exchange) must not read as changed here and be sent back.
    const QString actualizar =
        QStringLiteral("UPDATE transacciones SET Ok = ") + marca +
        (e.inicial ? QStringLiteral(" WHERE TipoComprobante = 'IN' AND Sucursal = ") + QString::number(sucursal)
                   : QStringLiteral(" WHERE IdTransaccion = ") + ado::sqlLiteral(idRS.trimmed())) +
        QStringLiteral(" AND Ok <> ") + marca + QStringLiteral(";");
    if (Sesion().modoDepuracion) DlgPersonal::MostrarTexto(actualizar);
    // A failed update is reported and no more: the labels below still follow the balance just
    // computed.
    if (!ed.ExecuteSQL(actualizar))
        Ask::msgBox(QStringLiteral(
            "Ocurrio un error mientras intentaba Actualizar el campo Ok en la tabla << transacciones >>"));

    if (anulado) {
        e.estadoVisible = true;
        e.estadoTexto = QStringLiteral("TRANSACCION ANULADA");
    } else if (e.ok) {
        // both hidden, the state's caption cleared
    } else if (e.inicial) {
        // Initial balances raise no message here; the reason stays in e.motivo for the caller.
        e.balanceoVisible = true;
        e.balanceoTexto = QStringLiteral("BALANCE INICIAL DESCUADRADO");
    } else {
        if (momento != MomentoBalance::Mostrado)
            Ask::msgBox(e.motivo + QStringLiteral("\r\n\r\n") +
                        QStringLiteral("Se ha guardado como una TRANSACION TEMPORAL pero debe corregir esta "
                                       "inconsistencias para que el sistema la Acepte como valida"),
                        vbInformation, QStringLiteral("Transaccion Temporal"));
        // Cleared whether or not it was shown, so for an ordinary voucher the caller gets the
        // caption but no reason.
        e.motivo.clear();
        e.estadoVisible = true;
        e.estadoTexto = QStringLiteral("TRANSACCION TEMPORAL");
    }
    return e;
}

bool EstadoDocumentosContenedor(dbaccess::TsrADO& ed, const QString& salida, const QString& estado) {
    const QString e = estado.toUpper();
    // The state is compared without regard to case but not trimmed; another text, an empty one
    // included, counts as not sent.
    const bool enviado = e == QStringLiteral("CERRADO") || e == QStringLiteral("TRANSITO");
    const QString literal = ado::sqlLiteral(salida);
    // Disp is added up per entry document within the container: rows of 5 and 0 leave the document
    // out, rows of 0 and 0 select it.
    const QString sql = QStringLiteral("SELECT * FROM (SELECT Contenedor, IdEB, SUM(Disp) AS Disp FROM 05_eb_sb_det WHERE Contenedor = ") +
                        literal + QStringLiteral(" GROUP BY IdEB)z WHERE Disp = 0;");
    auto rs = ed.OpenRS(sql, ado::adLockReadOnly, ado::adOpenStatic, false, true);
    if (!rs) {
        Ask::msgBox(enviado ? QStringLiteral("Ocurrio un error mientras consultaba la tabla la view [05_eb_sb_det]")
                            : QStringLiteral("Ocurrio un error mientras consultaba la view [05_eb_sb_det]"));
        return false;
    }
    const QString nuevo = enviado ? QStringLiteral("'ENVIADO'") : QStringLiteral("'PROCESO'");
    // The results of these updates, and of the one for exit documents, are not looked at: true
    // means that the goods could be read, not that the states were written.
    for (; rs->RecordCount() > 0 && !rs->isEOF(); rs->MoveNext())
        ed.ExecuteSQL(QStringLiteral("UPDATE documentosentrada SET Estado = ") + nuevo + QStringLiteral(" WHERE IdDocEnt = ") +
                      ado::sqlLiteral(rs->Fields().Item(QStringLiteral("IdEB")).Value().toText()) + u';');
    const QString salidas = QStringLiteral("UPDATE documentossalida SET Estado = ") + nuevo +
                            QStringLiteral(" WHERE Contenedor = ") + literal + u';';
    if (enviado && Sesion().modoDepuracion) DlgPersonal::MostrarTexto(salidas);
    ed.ExecuteSQL(salidas);
    return true;
}

}  // namespace telvar::forms
