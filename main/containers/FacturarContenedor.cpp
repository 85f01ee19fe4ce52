/*
 * Posts the pending collection accounts of a consolidated container to accounting. The command
 * reads the container's type and invoiced flag, asks for the matching permission, opens the view
 * of documents and, once confirmed, hands them one at a time to a single cContabilidad object.
 * Each stage is a StepRunner step; before posting, sigue starts false and turns true only when a
 * stage's checks pass, so a plain return inside a lambda stops the command. The accounting object
 * must be prepared and its log started before the first document.
 */
#include "FacturarContenedor.h"
#include "FinLinea.h"

#include "AnfitrionContenedor.h"
#include "Ask.h"
#include "GeneralPRGPermisos.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "cContabilidad.h"
#include "cContenedor.h"


namespace telvar::containers {

namespace {
// Callers need only the yes or no, so the user name that goes through Autorizar is dropped here.
bool PermisoFacturar(const QString& codigo, const QString& modulo, const QString& texto) {
    QString accion, mensaje = texto, usuario;
    return GeneralPRG::Autorizar(codigo, modulo, 5, QString(), accion, mensaje, QStringLiteral("BD"), usuario);
}
}  // namespace

void FacturarContenedor::CmdFacturar_Click() {
    dbaccess::TsrADO* ed = host_.EntornoDatos();
    if (!ed) return;
    StepRunner run(Sesion().modoDepuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió en error "));
    QString salida;
    bool sigue = false, facturado = false;
    const bool leido = run.step(QStringLiteral("Contenedor"), [&] {
        const auto rs = host_.ConjuntoDatos();
        if (!rs || rs->RecordCount() == 0 || rs->isEOF() || rs->isBOF()) return;
        const Variant s = (*rs)["Salida"].Value();
        if (s.isNull() || s.toText().isEmpty()) {
            Ask::msgBox(QStringLiteral("El valor del Campo Salida esta errado."));
            return;
        }
        salida = s.toText();
        // Type and invoiced flag are read from the table rather than taken from the window's
        // recordset, which may have been loaded before they changed.
        const auto c = ed->OpenRS(QStringLiteral("SELECT Salida, Tipo, Facturado FROM contenedores WHERE Salida = ") +
                                      ado::sqlLiteral((*rs)[0].Value().toText()),
                                  ado::adLockReadOnly, ado::adOpenStatic, false, true);
        if (!c) {
            Ask::msgBox(QStringLiteral("Ocurrio un error mientras consultaba la tabla [contenedores]"));
            return;
        }
        if (c->isEOF()) {
            Ask::msgBox(QStringLiteral("Hay una inconsistencia. Consulte a Soporte Tecnico"));
            return;
        }
        const Variant fac = (*c)["Facturado"].Value(), tipo = (*c)["Tipo"].Value();
        // A null flag counts as not yet invoiced.
        facturado = !fac.isNull() && fac.cBool();
        sigue = EsConsolidado(tipo);
    });
    if (!leido || !sigue) return;
    sigue = false;
    if (!run.step(QStringLiteral("Permiso"), [&] {
            // Repeating an invoiced container needs 07_024 and a first run needs 07_022. Both
            // paths meet 07_022 again after the view is opened.
            sigue = facturado ? PermisoFacturar(QStringLiteral("07_024"), QStringLiteral("Contenedores"),
                                        QStringLiteral("Este Contenedor ya esta Facturado desea Reprocesar?"))
                              : PermisoFacturar(QStringLiteral("07_022"), QStringLiteral("Contenedores"),
                                        QStringLiteral("¿Desea Facturar este Contenedor?"));
        }) ||
        !sigue)
        return;

    ado::RecordsetPtr docs;
    // sigue is still true from the permission step and must be cleared, or the early returns in
    // the next step would let the posting start.
    sigue = false;
    if (!run.step(QStringLiteral("Vista"), [&] {
            // The shared view service stays on this window's connection until the window closes.
            dataforms::VistasAPP().setEntornoDatos(ed);
            docs = AbrirVistaContenedor(QStringLiteral("06ContabCC"), QStringLiteral("SALIDA = ") + salida);
            if (!docs) return;
            if (Ask::msgBox(QStringLiteral("Desea Facturar este Contenedor"), vbYesNo, QStringLiteral("Interface Contable")) != vbYes)
                return;
            if (docs->RecordCount() == 0) {
                // Billing posts the container's collection accounts; without them there is nothing to post.
                Ask::msgBox(QStringLiteral("Este contenedor no tiene Cuentas de Cobro << TR >> por facturar.") + kCrLf +
                                QStringLiteral("Créelas con << Trasladar >> y repita esta opción"),
                            vbInformation, QStringLiteral("Facturacion..."));
                return;
            }
            sigue = PermisoFacturar(QStringLiteral("07_022"), host_.Titulo(), QString());
        }) ||
        !sigue)
        return;

    accounting::cContabilidad cc;
    cc.ED = ed;
    if (!run.step(QStringLiteral("Preparar"), [&] {
            // Done once, outside the loop, so that the documents of a run share one log.
            cc.PREPARAR();
            cc.IniciarLog();
        }))
        return;
    // An empty set has already stopped the command, so there is a row to move to; MoveFirst on an
    // empty recordset would raise an error.
    for (docs->MoveFirst(); !docs->isEOF(); docs->MoveNext()) {
        bool detener = false;
        if (!run.step(QStringLiteral("ContabDoc"), [&] {
                bool ok = true;
                cc.ContabDoc(*docs, QStringLiteral("CUENTASCOBROC"), ok, false);
                // The question appears only when ContabDoc sets ok to false. Yes skips to the next
                // document, and any other answer ends the run.
                detener = !ok && Ask::msgBox(QStringLiteral("Este documento ya esta Aprobado. ¿Desea Continuar con el siguiente?"),
                                             vbYesNo, QStringLiteral("Documento Aprobado")) != vbYes;
            }))
            return;
        if (detener) return;
    }
    run.step(QStringLiteral("Log"), [&] {
        // FinalizarLog runs whichever answer is given; the answer only goes in as its argument.
        // Without a usable log the user just gets the closing message.
        if (cc.LogOk)
            cc.FinalizarLog(Ask::msgBox(QStringLiteral("Proceso Terminado. ¿Desea ver un resumen del procedimiento?"), vbYesNo,
                                        QStringLiteral("Registro de eventos")) == vbYes);
        else
            Ask::msgBox(QStringLiteral("Proceso terminado"), vbInformation, QStringLiteral("Facturacion..."));
    });
}

}  // namespace telvar::containers
