/*
 * Walks the user through a fixed run of month reviews and then pre-approves the month's documents.
 * Each press of the step button reaches EjecutarPaso, which lets Pasos open one view: no rows
 * marks the step as reviewed and moves on, while rows go to the grid and hold the run at that
 * step. PasoActual, the Revisado marks, CaptionPaso and AprobarHabilitado carry the progress
 * between presses, and Aviso puts it into words. AprobarMes stands apart from that sequence: it
 * asks, checks the month lock and the unposted documents, and only then executes the script.
 */
#include "CierreMes.h"

#include "Ask.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "Script.h"
#include "Scripts.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VbFormat.h"

namespace telvar::accounting {

// Slots 0 to 4 are real steps and slot 5, named FIN, is the end mark that Pasos compares by name;
// the seventh slot keeps its defaults. Pasos, Mas and QueHacer count on these positions, so adding
// or moving a step means changing them together. CaptionPaso already holds its initial text here,
// which lets AvisoEstado fill the notice before the first press.
CierreMes::CierreMes() {
    PasosRevision[0] = {QStringLiteral("Mes Incoherente"), QStringLiteral("06RevCompMES"), false, QString(), 2};
    PasosRevision[1] = {QStringLiteral("Comprobantes de Cartera"), QStringLiteral("06RevCompCartera"), false, QStringLiteral("P0405"), 2};
    PasosRevision[2] = {QStringLiteral("Comprobantes de Contenedores"), QStringLiteral("06RevCompConte"), false,
                        QStringLiteral("P0610"), 2};
    PasosRevision[3] = {QStringLiteral("Comprobantes de Diario"), QStringLiteral("06RevCompDiario"), false, QStringLiteral("04_09"), 2};
    PasosRevision[4] = {QStringLiteral("Documentos sin Contabilizar"), QStringLiteral("06RevDocSinContab"), false, QString(), 1};
    PasosRevision[5] = {QStringLiteral("FIN"), QString(), true, QString(), 0};
    AvisoEstado();
}

namespace {

// What the user does about the rows each review step lists.
QString QueHacer(int paso) {
    // The case numbers are positions in PasosRevision, and default serves step 4, the unposted
    // documents. Reordering the steps without this switch would give the user the advice of
    // another review.
    switch (paso) {
    case 0:
        return QStringLiteral("Estos comprobantes tienen la fecha de otro mes (o ninguna): corrija su fecha o su mes en "
                              "Contabilidad > \"Comprobantes\", o anúlelos.");
    case 1:
        return QStringLiteral("Estos comprobantes cruzan con asientos de cartera que ya no existen: ábralos con doble clic y "
                              "corrija o borre esas líneas, o anúlelos.");
    case 2:
        return QStringLiteral("Estos comprobantes nombran un contenedor que no existe: ábralos con doble clic y corrija esas "
                              "líneas, o anúlelos.");
    case 3:
        return QStringLiteral("Los débitos y créditos de estos comprobantes no cuadran: ábralos con doble clic y cuádrelos, o "
                              "anúlelos.");
    default:
        return QStringLiteral("Estos documentos no están contabilizados (o su comprobante está anulado): contabilícelos en "
                              "Contabilidad > \"Interface Contable\" con la fecha de cada uno, o anúlelos.");
    }
}

}  // namespace

// Enabled approval is tested first, so it empties the notice even in review-only mode.
// simplified() folds the double space of captions such as "Revisar Integridad  Mes Incoherente"
// into one for the sentence.
void CierreMes::AvisoEstado() {
    const QString mes = Sesion().mesACT;
    if (AprobarHabilitado) {
        Aviso.clear();
    } else if (SoloRevisar) {
        Aviso = QStringLiteral("En \"Solo Revisar\" el mes no se PreAprueba: quite la marca y revise el mes en orden para "
                               "poder PreAprobar sus documentos.");
    } else {
        Aviso = QStringLiteral("\"PreAprobar Documentos\" se habilita cuando todas las revisiones del mes << ") + mes +
                QStringLiteral(" >> salen sin inconsistencias: pulse \"") + CaptionPaso.simplified() +
                QStringLiteral("\".");
    }
}

// Reads PasoActual, so Pasos must call it while that still points to the step that listed the
// rows. filas is at least 1 here, because a step without rows returns earlier.
void CierreMes::AvisoPaso(int filas) {
    const PasoRevision& paso = PasosRevision[PasoActual];
    Aviso = QStringLiteral("El mes << ") + Sesion().mesACT + QStringLiteral(" >> no se puede PreAprobar todavía: la revisión << ") +
            paso.Nombre + QStringLiteral(" >> encontró ") + QString::number(filas) +
            (filas == 1 ? QStringLiteral(" registro (en la lista). ") : QStringLiteral(" registros (en la lista). ")) +
            QueHacer(PasoActual) + QStringLiteral(" Luego pulse de nuevo \"") + CaptionPaso.simplified() + QStringLiteral("\".");
}

void CierreMes::EjecutarPaso() {
    // The error question stays in debug mode too.
    StepRunner run(false);
    run.setTitle(QStringLiteral("Error Inesperado << CmdContab >>"));
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    bool listo = false;
    // listo turns true only when Pasos listed rows, and AvisoPaso has then already written Aviso.
    // After a step that passed or a view that did not open it stays false, and AvisoEstado
    // rebuilds the notice.
    run.step(QStringLiteral("Paso"), [&] { listo = Pasos(); });
    if (!listo) AvisoEstado();
}

bool CierreMes::Pasos() {
    Datos = ado::Recordset::create();
    if (!SoloRevisar) {
        // In the ordered mode the first step not yet marked Revisado is taken, whatever PasoActual
        // held: with steps 0 and 1 marked, i stops at 2. Reaching FIN means that all five are
        // marked, so approval is enabled without opening a view. Review-only mode skips the loop
        // and keeps the step chosen with Mas and Menos.
        for (int i = 0; i <= 5; ++i) {
            if (PasosRevision[i].Nombre == u"FIN") {
                Ask::msgBox(QStringLiteral("Todo esta Ok, Ya puede PreAprobar todos los Documentos para hacer el cierre de Mes"));
                AprobarHabilitado = true;
                return false;
            }
            if (!PasosRevision[i].Revisado) {
                PasoActual = i;
                break;
            }
        }
    }
    PasoRevision& paso = PasosRevision[PasoActual];
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(Sesion().fmED);
    auto v = vistas.IdSql(paso.Vista, QStringLiteral("VISTA"));
    if (!v || !vistas.ABRIR(v) || !v->DataSet1()) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Abriendo el DataSet"));
        return false;
    }
    Datos = v->DataSet1();
    if (Datos->RecordCount() < 1) {
        Ask::msgBox(QStringLiteral("No hay inconsistencias perceptibles en ") + paso.Nombre);
        paso.Revisado = true;
        // PasoActual is at most 4 here, so the next slot exists and is FIN at the latest. In that
        // case PasoActual stays at 4, on a real step, and approval is enabled only in the ordered
        // mode.
        const PasoRevision& siguiente = PasosRevision[PasoActual + 1];
        if (siguiente.Nombre == u"FIN") {
            if (!SoloRevisar) AprobarHabilitado = true;
            return false;
        }
        CaptionPaso = QStringLiteral("Revisar Integridad  ") + siguiente.Nombre;
        ++PasoActual;
        return false;
    }
    FormLink = SoloRevisar ? QString() : paso.FormLink;
    IdxLink = paso.IdxLink;
    // The grid receives Datos by reference and may replace it, so the count for the notice is read
    // afterwards.
    if (CargarRejilla) CargarRejilla(Datos);
    AvisoPaso(int(Datos->RecordCount()));
    return true;
}

void CierreMes::Mas() {
    // Stops at 4, the last real step, since 5 is the end mark and has no view. The choice counts
    // only in review-only mode; the ordered mode works out PasoActual again on each run.
    if (PasoActual >= 4) return;
    ++PasoActual;
    CaptionPaso = QStringLiteral("Revisar Integridad  ") + PasosRevision[PasoActual].Nombre;
}

void CierreMes::Menos() {
    if (PasoActual <= 0) return;
    --PasoActual;
    CaptionPaso = QStringLiteral("Revisar Integridad  ") + PasosRevision[PasoActual].Nombre;
}

void CierreMes::setSoloRevisar(bool on) {
    SoloRevisar = on;
    if (on) {
        MenosHabilitado = MasHabilitado = true;
        AvisoEstado();
        return;
    }
    // Leaving review-only mode goes back to the first step and withdraws approval until a run of
    // Pasos grants it again. The flags must change before AvisoEstado, which reads them.
    PasoActual = 0;
    CaptionPaso = QStringLiteral("Revisar integridad ") + PasosRevision[0].Nombre;
    MenosHabilitado = MasHabilitado = AprobarHabilitado = false;
    AvisoEstado();
}

QString CierreMes::SinContabilizar() {
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(Sesion().fmED);
    auto v = vistas.IdSql(QStringLiteral("06RevDocSinContab"), QStringLiteral("VISTA"));
    // A view that does not open answers a text instead of an empty string, so AprobarMes, which
    // reads empty as nothing pending, stops rather than approving an unchecked month.
    if (!v || !vistas.ABRIR(v) || !v->DataSet1()) return QStringLiteral("(no se pudo revisar: ocurrio un error abriendo la vista)\r");
    auto rs = v->DataSet1();
    QString lista;
    if (rs->RecordCount() > 0)
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
            // A number that carries its type ("FV-0000003") is not prefixed again.
            const QString tipo = (*rs)[QStringLiteral("TipoDocumento")].Value().toText();
            // For type FV, the number 15 is listed as "FV 15", while "FV-0000003" stays as it is.
            const QString numero = (*rs)[QStringLiteral("NumeroDoc")].Value().toText();
            lista += (!tipo.isEmpty() && numero.contains(tipo) ? numero : tipo + u' ' + numero) + QStringLiteral("  ") +
                     (*rs)[QStringLiteral("IdDoc")].Value().toText() + u'\r';
        }
    return lista;
}

void CierreMes::AprobarMes() {
    auto& ses = Sesion();
    const QString mes = ses.mesACT;
    if (Ask::msgBox(QStringLiteral("Si PreAprueba todas las transacciones del Mes ") + mes +
                        QStringLiteral(" No podra hacer ninguna modificacion a ninguna de las Transacciones PreAprobadas") + u'\r' +
                        QStringLiteral("Este proceso se hace normalmente para cerrar un Mes. ") + QStringLiteral("\r\r") +
                        QStringLiteral("¿Esta realmente seguro(a) de PreAprobar todas las transacciones de mes ") + mes + u'?',
                    vbYesNo, QStringLiteral("Advertencia")) != vbYes)
        return;
    GeneralPRG::AvisoEstado(QStringLiteral("PreAprobando Documentos del Mes ") + mes);
    // fin stays false unless ExecuteScript sets it, so a missing script, SQL that is not generated
    // or an absent fmED all end in the failure message.
    bool fin = false;
    // A closed month is not approved again.
    QString codigo, descripcion;
    if (ses.fmED && ses.fmED->DependenciaMes(QStringLiteral("transacciones"), mes, codigo, &descripcion)) {
        Ask::msgBox(QStringLiteral("Codigo de Bloqueo ") + codigo + QStringLiteral(": ") + descripcion, vbInformation,
                    QStringLiteral("Control de Dependencias"));
        return;
    }
    // A document whose type posts and that has no live voucher would leave the books short of it.
    if (const QString sin = SinContabilizar(); !sin.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se puede PreAprobar el Mes ") + mes +
                        QStringLiteral(": estos documentos no estan contabilizados (o su comprobante esta anulado):\r\r") + sin +
                        QStringLiteral("\rContabilicelos en la Interface Contable (o anulelos) y vuelva a cerrar el Mes."),
                    vbExclamation, QStringLiteral("Documentos sin Contabilizar"));
        GeneralPRG::AvisoEstado(QStringLiteral("Cierre del Mes ") + mes + QStringLiteral(" detenido: documentos sin contabilizar"));
        return;
    }
    auto s = scripts::Scripts::Global().IdScr(QStringLiteral("AprobarMes"), QStringLiteral("RES"));
    if (s) {
        s->setParametro(QStringLiteral("ACCION = AP"));
        s->setParametro(QStringLiteral("SW = -1"));
        // The month it names: the opening month (YY00) and the closing one (YY13) are no date's month.
        s->setParametro(QStringLiteral("MesACT = ") + mes);
        if (scripts::Scripts::Global().GenerarSQL(*s) && ses.fmED) {
            QString texto = s->StrSQL;
            if (ses.modoDepuracion) DlgPersonal::MostrarTexto(texto, QString());
            ses.fmED->ExecuteScript(QString(), texto, fin, true);
        }
    }
    const QString t = fin ? QStringLiteral("Se han PreAprobado correctamente los Documentos del Mes << ") + mes + QStringLiteral(" >>")
                          : QStringLiteral("No se pudo PreAprobar el dia ") +
                                VbFormat::format(Variant::fromDate(FechaSesion()), QStringLiteral("Short Date")) +
                                QStringLiteral(". Consulte a Soporte Tecnico");
    Ask::msgBox(t);
    GeneralPRG::AvisoEstado(t);
}

}  // namespace telvar::accounting
