/*
 * Decides whether a voucher may be edited and prepares it for that, working from its row in
 * transacciones. A blank month code is first filled in from the date; after that an approved
 * voucher is refused, and a pre-approved one needs authorisation and a successful run of the
 * reverting script. Ok only ever changes to false here, so the caller must pass it as true.
 */
#include "EdicionComprobante.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Script.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbDate.h"

namespace telvar::accounting {

void EdicionComprobante::AntesDeEditar(dbaccess::TsrADO& ed, const QString& idTransaccion, bool& Ok) {
    const auto& ses = Sesion();
    const QString id = idTransaccion.trimmed();
    auto rs = ed.OpenRS(QStringLiteral("SELECT IdTransaccion, IFNULL(Aprobado, 0) AS Aprobado, IFNULL(PreAprobado, 0) AS PreAprobado, "
                                       "Sucursal, IFNULL(Mes, '') AS Mes, Fecha FROM transacciones WHERE IdTransaccion = ") +
                        ado::sqlLiteral(id));
    if (!rs) {
        Ok = false;
        Ask::msgBox(QStringLiteral("Ocurrió un error Obteniendo inform|ación de Aprobación del Dcoumento. Consulte a Soporte Técnico"),
                    vbCritical, QStringLiteral("Error inesperado"));
        return;
    }
    // With no such voucher there is nothing to check, and Ok stays as the caller set it.
    if (rs->RecordCount() == 0) return;
    rs->MoveFirst();
    QString mes = (*rs)["Mes"].Value().toText().trimmed();
    if (mes.isEmpty()) {
        const Variant fecha = (*rs)["Fecha"].Value();
        if (fecha.isNull()) {
            Ask::msgBox(QStringLiteral("Este Dcoumento no tiene Fecha ni Codigo de Mes"));
            return;
        }
        if (QString::number(VbDate::year(fecha.cDate())) != ses.anioFiscal) {
            Ask::msgBox(QStringLiteral("La fecha de este documento no pertenece a este Año"));
            return;
        }
        // The code is stored in the row and also kept in mes, because the reverting script takes
        // the month as a parameter and the recordset was read while it was still blank.
        mes = MesCodigo(fecha.cDate());
        ed.ExecuteSQL(QStringLiteral("UPDATE transacciones SET Mes = ") + ado::sqlLiteral(mes) + QStringLiteral(" WHERE IdTransaccion = ") +
                      ado::sqlLiteral(id));
    }
    // The query turns null flags into 0, so a voucher that was never approved reads as false.
    if ((*rs)["Aprobado"].Value().cBool()) {
        Ask::msgBox(QStringLiteral("EsteDocumento ya fué Aprobado y no se puede Modificar"));
        Ok = false;
        return;
    }
    if (!(*rs)["PreAprobado"].Value().cBool()) return;
    // Reverting changes the month's balances: it needs the same permission as the day's revert.
    QString accion, mensaje, usuarioAut;
    if (!GeneralPRG::Autorizar(QStringLiteral("12_111"), QStringLiteral("Revertir PreAprobado"), 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuarioAut)) {
        Ok = false;
        return;
    }
    GeneralPRG::AvisoEstado(QStringLiteral("Revirtiendo PreAprobacion"));
    // fin stays false when the script is not found, its SQL is not generated or the execution does
    // not set it, and the voucher is then kept from editing.
    bool fin = false;
    auto s = scripts::Scripts::Global().IdScr(QStringLiteral("RevertirPreAprobacion"), QStringLiteral("RES"));
    if (s) {
        s->setParametro(QStringLiteral("Sucursal = ") + QString::number(ses.sucursal));
        s->setParametro(QStringLiteral("Mes = ") + mes);
        s->setParametro(QStringLiteral("IDTRAN = ") + id);
        if (scripts::Scripts::Global().GenerarSQL(*s)) {
            QString texto = s->StrSQL;
            if (ses.modoDepuracion) DlgPersonal::MostrarTexto(texto);
            ed.ExecuteScript(QString(), texto, fin, true);
        }
    }
    if (fin) {
        GeneralPRG::AvisoEstado(QStringLiteral("Se ha Revertido PreAprobacion de manera exitosa"));
    } else {
        GeneralPRG::AvisoEstado(QStringLiteral("No se pudo Revertr PreAprobacion. Consulte a Soporte Tecnico"));
        Ok = false;
    }
}

}  // namespace telvar::accounting
