/*
 * Runs the actions of a day's accounting screen against the session's connection and date. Posting
 * opens the view of the day's documents, lets the window show them, asks for confirmation, and
 * passes them to cContabilidad, whose results are matched to the rows by position for the summary.
 * Pre-approval runs a stored script whose direction comes from the button's caption, which the
 * mode switch alternates. The reports hand pointers to this object's flags to a batch printer, so
 * the window can follow the batch and ask for its cancellation while it runs.
 */
#include "InterfaceDia.h"

#include <QCoreApplication>

#include "Ask.h"
#include "ImpresionLote.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Script.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrParametro.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "cContabilidad.h"

namespace telvar::accounting {

namespace {

// The texts that Autorizar hands back are dropped: callers get a plain yes or no and word any
// refusal themselves.
bool Permiso(const QString& codigo, const QString& descripcion) {
    QString accion, mensaje, usuarioAut;
    return GeneralPRG::Autorizar(codigo, descripcion, 5, QString(), accion, mensaje, QStringLiteral("BD"), usuarioAut);
}

}  // namespace

// One line of the summary: the document and the first line of the reason it was not posted.
QString InterfaceDia::DocumentoPendiente(ado::Recordset& doc, const QString& motivo) {
    // A column the view does not bring gives an empty text instead of an error, since the entry
    // and exit lists come from different views.
    auto campo = [&](const QString& n) {
        return TsrAdoBL::ExisteCampoRS(&doc, n) ? doc.Fields()[n].Value().toText() : QString();
    };
    // Trimmed before it is cut, so a reason that begins with a line break still yields its first
    // real line. "Sin cuenta\r\nRevise" becomes "Sin cuenta".
    QString razon = motivo.trimmed().section(QStringLiteral("\r\n"), 0, 0).trimmed();
    if (razon.isEmpty()) razon = QStringLiteral("no se contabilizó");
    return campo(QStringLiteral("TipoDocumento")) + QStringLiteral(" No. ") + campo(QStringLiteral("NumeroDoc")) +
           QStringLiteral(": ") + razon;
}

QString InterfaceDia::FechaCorta() { return VbFormat::format(Variant::fromDate(FechaSesion()), QStringLiteral("Short Date")); }

void InterfaceDia::Contabilizar(int indice, const QString& titulo) {
    StepRunner run(Sesion().modoDepuracion);
    run.setTitle(QStringLiteral("Error Inesperado << CmdContab >>"));
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    // The whole posting is one step, so an error in any part of it ends in the runner's dialog
    // under this title.
    run.step(QStringLiteral("Contabilizar"), [&] { ContabilizarPasos(indice, titulo); });
}

void InterfaceDia::ContabilizarPasos(int indice, const QString& titulo) {
    auto& ses = Sesion();
    // Replaced before the permission is asked: a refusal or a view that fails leaves an empty
    // list, not the documents of an earlier click.
    Documentos = ado::Recordset::create();
    if (!Permiso(QStringLiteral("01_051"), titulo)) return;
    // Index 0 means entries; any other value means exits. The view chosen below follows the same
    // test, so the group and the listed documents agree.
    const QString grupo = indice == 0 ? QStringLiteral("ENTRADAS") : QStringLiteral("SALIDAS");
    auto& vistas = dataforms::VistasAPP();
    // Both lists read through the session's connection.
    vistas.setEntornoDatos(ses.fmED);
    auto v = vistas.IdSql(indice == 0 ? QStringLiteral("06ContabDE") : QStringLiteral("06ContabDS"), QStringLiteral("VISTA"));
    if (!v) return;
    v->setParametro(QStringLiteral("FechaProg = ") + GeneralPRG::FechaSQL(FechaSesion()));
    // The parameter is optional in the view's definition and is set only if it is there.
    if (auto* p = v->ObtenerParametro(QStringLiteral("INCLUIR"))) p->setValor(Variant(QStringLiteral("NORMAL")));
    if (!vistas.ABRIR(v) || !v->DataSet1()) {
        if (indice == 0)
            Ask::msgBox(QStringLiteral("Ocurrio un Error con la Vista [") + v->ID() + QStringLiteral("] No se pudo crear el DataSet"));
        else
            Ask::msgBox(QStringLiteral("Ocurrio un Error con la Vista [06ContabDS] No se pudo crear el DataSet\r\n") +
                        (ses.fmED ? ses.fmED->LastErrorDesc() : QString()));
        return;
    }
    Documentos = v->DataSet1();
    // The callback receives the pointer by reference and may replace or clear it, hence the null
    // test that follows even though the view's data set was already checked.
    if (CargarRejilla) CargarRejilla(Documentos);
    if (!Documentos || Documentos->RecordCount() == 0) {
        Ask::msgBox(QStringLiteral("No hay documentos para Contabilizar el dia ") +
                    VbFormat::format(Variant::fromDate(FechaSesion()), QStringLiteral("DD/MMM/YYYY")));
        return;
    }
    if (Ask::msgBox(QStringLiteral("Desea Contabilizar Estos Documentos"), vbYesNo | vbQuestion,
                    QStringLiteral("Interface Contable")) != vbYes)
        return;
    cContabilidad conta;
    conta.ED = ses.fmED;
    conta.PREPARAR();
    conta.IniciarLog();
    // Gives one result per document handled, in row order. It can be shorter than the list when
    // the posting object stops the run, so the loop below walks the results and not the rows.
    const auto resultados = conta.ContabDocs(*Documentos, grupo, false);
    const int vistos = int(resultados.size());
    int contabilizados = 0;
    QStringList pendientes;
    // The posting moved the cursor; it goes back to the first row so that each result meets its
    // own document.
    Documentos->MoveFirst();
    for (const auto& r : resultados) {
        if (r.contabilizado) ++contabilizados;
        else pendientes << DocumentoPendiente(*Documentos, r.motivo);
        Documentos->MoveNext();
    }
    // What was left unposted is told with the log's reason, not only written into the file.
    if (!pendientes.isEmpty()) {
        // Caps the message's length: with 18 documents left unposted, 15 are listed and the last
        // line says "... y 3 más".
        const int mostrar = 15;
        QString t = contabilizados == 0 ? QStringLiteral("No se contabilizó ningún documento.")
                                        : QStringLiteral("Se contabilizaron %1 de %2 documentos.").arg(contabilizados).arg(vistos);
        t += QStringLiteral("\r\n\r\n") + pendientes.mid(0, mostrar).join(QStringLiteral("\r\n"));
        if (pendientes.size() > mostrar) t += QStringLiteral("\r\n... y %1 más").arg(pendientes.size() - mostrar);
        Ask::msgBox(t, vbInformation, QStringLiteral("Interface Contable"));
    }
    if (conta.LogOk) {
        const int r = Ask::msgBox(QStringLiteral("Proceso Terminado. ¿Desea ver un resumen del procedimiento?"), vbYesNo | vbQuestion,
                                  QStringLiteral("Registro de eventos"));
        // The log is closed with either answer; the answer decides only the flag passed.
        conta.FinalizarLog(r == vbYes);
    } else {
        Ask::msgBox(QStringLiteral("Proceso terminado"), vbInformation, QStringLiteral("Facturacion..."));
    }
}

void InterfaceDia::PreAprobar() {
    auto& ses = Sesion();
    if (ses.nivelUsuario < 5) return;
    // The caption is the mode itself, not just its label, so changing that text from elsewhere
    // changes what this action does.
    const bool revertir = CaptionAP == kRevertir;
    const QString fecha = FechaCorta();
    // Each direction has its own permission code, so a user may be allowed to pre-approve and not
    // to revert.
    if (!Permiso(revertir ? QStringLiteral("12_111") : QStringLiteral("12_116"), QString())) {
        Ask::msgBox(QStringLiteral("Acceso no Autorizado"));
        return;
    }
    GeneralPRG::AvisoEstado((revertir ? QStringLiteral("Revirtiendo PreAprobado en Documentos del dia ")
                                        : QStringLiteral("PreAprobando Documentos del dia ")) +
                              fecha);
    const QString accion = revertir ? QStringLiteral("Revertir PreAprobado") : QStringLiteral("PreAprobar");
    const QString hecho = revertir ? QStringLiteral("Revertido PreAprobado") : QStringLiteral("PreAprobado");
    // The server refuses a closed month's documents one by one; said before anything runs.
    if (ses.fmED &&
        ses.fmED->DetieneMesCerrado(ado::sqlLiteral(MesCodigo(FechaSesion())), accion + QStringLiteral(" los documentos del dia ") + fecha,
                                    QStringLiteral("y sus documentos conservan su estado"),
                                    QStringLiteral("Para trabajar en un mes abierto cambie la fecha (menú Sistema > Cambiar Fecha "
                                                   "Temporal); no se hizo ningún cambio.")))
        return;
    auto s = scripts::Scripts::Global().IdScr(QStringLiteral("AprobarDia"), QStringLiteral("RES"));
    // Stays false if the script is missing, its SQL cannot be generated, there is no connection or
    // the execution does not set it. Those cases share the failure message at the end.
    bool fin = false;
    if (s) {
        s->setParametro(QStringLiteral("ACCION = PAP"));
        // The same script serves both directions: SW = -1 pre-approves and SW = 0 reverts.
        s->setParametro(revertir ? QStringLiteral("SW = 0") : QStringLiteral("SW = -1"));
        // A cancelled or unsafe substitution leaves nothing runnable: reported as a failure.
        if (scripts::Scripts::Global().GenerarSQL(*s) && ses.fmED) {
            QString texto = s->StrSQL;
            if (ses.modoDepuracion) DlgPersonal::MostrarTexto(texto);
            ses.fmED->ExecuteScript(QString(), texto, fin, true);
        }
    }
    QString t;
    if (fin) {
        auto* todo = s->ObtenerParametro(QStringLiteral("TodoElMes"));
        const double f = FechaSesion();
        if (todo && todo->Valor().toText() != u"" && todo->Valor().cBool())
            t = QStringLiteral("Se han ") + hecho + QStringLiteral(" correctamente los Documentos del mes ") +
                QString::number(VbDate::month(f)) + QStringLiteral(" de ") + QString::number(VbDate::year(f));
        else
            t = QStringLiteral("Se han ") + hecho + QStringLiteral(" correctamente los Documentos del dia ") + fecha;
    } else {
        t = QStringLiteral("No se pudo ") + accion + QStringLiteral(" el dia ") + fecha + QStringLiteral(". Consulte a Soporte Tecnico");
    }
    Ask::msgBox(t);
    GeneralPRG::AvisoEstado(t);
}

void InterfaceDia::AprobarDia() {
    if (Sesion().nivelUsuario < 5) return;
    Ask::msgBox(Permiso(QStringLiteral("12_106"), QString()) ? QStringLiteral("Opcion en desarrollo")
                                                             : QStringLiteral("Acceso no Autorizado"));
}

void InterfaceDia::AlternarModo() {
    if (Sesion().nivelUsuario < 5) return;
    // Any caption other than the pre-approve one switches back to it, so the mode cannot get stuck
    // on an unknown text.
    CaptionAP = CaptionAP == kPreAprobar ? kRevertir : kPreAprobar;
}

void InterfaceDia::Informes() {
    // Cleared first, or a cancellation asked during the previous batch would still be standing for
    // this one.
    CancelarSolicitado = false;
    reports::ImpresionLote lote;
    lote.BaseReporte = QStringLiteral("03ResumenFiscal");
    lote.Ventana = QStringLiteral("FrmInterface");
    // The batch works on this object's own members through these pointers, which is how the window
    // sees the progress and how its cancel request reaches the running batch.
    lote.Imprimiendo = &Imprimiendo;
    lote.CancelarSolicitado = &CancelarSolicitado;
    lote.EscCierra = EscCierra;
    lote.ReportesGenerados = &ReportesGenerados;
    lote.ExcelInformeUnico = true;
    lote.Imprimir();
}

}  // namespace telvar::accounting
