/*
 * Asks which report to print and hands it to the generator, once for a single report or once per
 * record for a batch. Imprimir lowers the caller's cancel flag, runs Pasos and then settles the
 * batch flag and the Esc binding, so the early returns in Pasos can leave that to it. Pasos goes
 * from the dialog to the batch definition and then to the records, letting events run before each
 * one so that a cancel request can arrive.
 */
#include "ImpresionLote.h"

#include <QCoreApplication>

#include "Ask.h"
#include "FicherosINI.h"
#include "FileSystem.h"
#include "GeneralPRG.h"
#include "Reportes.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrImpresora.h"
#include "TsrVista.h"
#include "TsrVistas.h"

namespace telvar::reports {

void ImpresionLote::Imprimir() {
    // A request left over from an earlier run would otherwise raise the cancel question before the
    // first record.
    if (CancelarSolicitado) *CancelarSolicitado = false;
    Pasos();
    if (Imprimiendo) *Imprimiendo = false;
    if (EscCierra) EscCierra(true);
}

void ImpresionLote::Pasos() {
    auto& ses = Sesion();
    StepRunner run(ses.modoDepuracion);
    run.setButtons(StepRunner::Buttons::AbortRetryIgnore);
    run.setTitle(QStringLiteral("Error Inesperado DR"));
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    if (ReportesGenerados) ReportesGenerados->clear();
    QCoreApplication::processEvents();
    long destino = 1;
    QString nombre, folder;
    std::uint8_t tipo = 0;
    bool xls = false, enumerar = false, elegido = false;
    // The dialog's answer travels in elegido, apart from the step's own result, so a dialog that
    // ran without a choice ends here too.
    if (!run.step(QStringLiteral("SeleccionarReporte"), [&] {
            elegido = Reportes::SeleccionarReporte(destino, BaseReporte, nombre, tipo, folder, Ventana, xls, enumerar);
        }) ||
        !elegido)
        return;
    QCoreApplication::processEvents();
    if (EscCierra) EscCierra(false);
    // The local values are set afresh inside the step, so a repeated attempt starts from the same
    // key and zero position, not from what the last attempt left in them.
    const auto generar = [&](const QString& clave, ado::RecordsetPtr rs1, const QString& repetir, bool exportar) {
        return run.step(QStringLiteral("GenRpt"), [&] {
            TsrImpresora imp;
            imp.CNN = ses.fmED;
            QString archivo = clave;
            std::uint8_t posIni = 0;
            bool numerar = false;
            if (ReportesGenerados) *ReportesGenerados << clave;
            imp.GenRpt(archivo, rs1, false, 0, posIni, nullptr, destino, repetir, folder, nullptr, exportar, numerar);
        });
    };
    if (tipo != 9) {
        generar(nombre, Datos, QString(), ExcelInformeUnico && xls);
        return;
    }
    // A batch: the definition names the report printed once per record and where the records come from.
    const QString ruta = FileSystem::resolveCase(TsrImpresora::RutaDefinicion(folder, nombre));
    const QString reporte = FicherosINI::LeerINI(ruta, QStringLiteral("General"), QStringLiteral("Reporte"), Variant(QString()));
    int tipoLote = 0;
    if (!reporte.isEmpty())
        tipoLote = int(Variant(FicherosINI::LeerINI(ruta, QStringLiteral("General"), QStringLiteral("TipoInforme"), Variant(0))).cInt());
    // Read again from the same file the type is the batch's own 9, which would end every batch
    // that names its report without printing it: it prints as an ordinary batch.
    if (tipoLote == 9) tipoLote = 0;
    const QString origen = FicherosINI::LeerINI(ruta, QStringLiteral("General"), QStringLiteral("TipoOrigen"), Variant(QString()));
    ado::RecordsetPtr datos;
    if (origen.trimmed().toUpper() == u"VISTA") {
        auto& vistas = dataforms::VistasAPP();
        vistas.setEntornoDatos(ses.fmED);
        auto v = vistas.IdSql(QStringLiteral("02_TirillaAuditoria"), QStringLiteral("VISTA"));
        if (!v || !vistas.ABRIR(v) || !v->DataSet1()) {
            if (Imprimiendo) *Imprimiendo = false;
            Ask::msgBox(QStringLiteral("No se abrio el DataSet"));
            return;
        }
        datos = v->DataSet1();
        if (datos->RecordCount() <= 0) return;
    } else {
        // No other source exists: the batch has no records and ends here.
        Ask::msgBox(QStringLiteral("Esta opcion esta en desarrollo"));
        return;
    }
    if (tipoLote == 1) {
        Ask::msgBox(QStringLiteral("Esta Opcion esta en Desarrollo"));
        return;
    }
    // Types 0 and 2 go on to print; 1 has stopped above with a message, and another value, say 3,
    // ends here without one.
    if (tipoLote != 0 && tipoLote != 2) return;
    if (Imprimiendo) *Imprimiendo = true;
    const long total = datos->RecordCount();
    long n = 0;
    for (datos->MoveFirst(); !datos->isEOF(); datos->MoveNext()) {
        ++n;
        QCoreApplication::processEvents();
        // An Esc pressed while record 2 prints is seen here, before record 3 is sent. Answering No
        // lowers the flag, or the question would come back at the next record.
        if (CancelarSolicitado && *CancelarSolicitado) {
            if (Ask::msgBox(QStringLiteral("¿Está seguro(a) que desea Cancelar la Impresion?"), vbYesNo | vbQuestion) == vbYes)
                return;
            *CancelarSolicitado = false;
        }
        GeneralPRG::AvisoEstado(QStringLiteral("Impromiendo Reg. ") + QString::number(n) + QStringLiteral(" de ") +
                                QString::number(total));
        // The recordset is passed standing on the current record, and a false result ends the
        // batch with the later records unprinted.
        if (!generar(reporte, datos, QStringLiteral("TODO"), xls)) return;
    }
}

}  // namespace telvar::reports
