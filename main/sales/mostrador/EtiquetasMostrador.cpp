/*
 * Builds the barcode label query from the session's connection and prints a recordset through a
 * chosen report. Imprimir joins the two halves: Datos yields an open recordset with rows or
 * nullptr, and VerImprimir runs only for the former. VerImprimir works in two guarded steps, the
 * choice of report and then its generation, which share their results through local variables.
 */
#include "EtiquetasMostrador.h"

#include "ConsultaProducto.h"
#include "Reportes.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrImpresora.h"
#include "TsrVistas.h"

#include <QApplication>

namespace telvar::sales {

ado::RecordsetPtr EtiquetasMostrador::Datos(const QString& codigo, const QString& listaPred, const QString& generarClave,
                                            const QString& formulaCF) {
    if (!Sesion().fmED) return nullptr;
    dataforms::TsrVistas& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(Sesion().fmED);
    dataforms::TsrVistaPtr v = vistas.IdSql(QStringLiteral("03CodigoBarras"), QStringLiteral("VISTA"));
    if (!v) return nullptr;
    ConsultaProducto::FijarCodigo(*v, codigo);
    v->setParametro(QStringLiteral("ListaPred = ") + listaPred);
    v->setParametro(QStringLiteral("GenerarClave = ") + generarClave);
    v->setParametro(QStringLiteral("Todos = -1"));
    // The formula is set only on a view that declares the parameter; otherwise it is dropped and
    // the query still runs.
    if (!formulaCF.isEmpty() && v->ObtenerParametro(QStringLiteral("ClaveCif")))
        ConsultaProducto::Clausula(*v, QStringLiteral("ClaveCif"), formulaCF);
    if (!vistas.GenerarSQL(v)) return nullptr;
    // Stored before the query is opened, so the session keeps the text even when OpenRS gives
    // nothing.
    Sesion().ultimoSQL = v->StrSQL;
    ado::RecordsetPtr rs = Sesion().fmED->OpenRS(v->StrSQL);
    if (!rs || rs->RecordCount() < 1) return nullptr;
    return rs;
}

void EtiquetasMostrador::Imprimir(const QString& codigo, const QString& listaPred, const QString& generarClave,
                                  const QString& formulaCF) {
    if (ado::RecordsetPtr rs = Datos(codigo, listaPred, generarClave, formulaCF)) VerImprimir(1, rs, QStringLiteral("03CodigoBarras"));
}

void EtiquetasMostrador::VerImprimir(long destino, const ado::RecordsetPtr& rs, const QString& nombreBase) {
    StepRunner pasos(Sesion().modoDepuracion);
    pasos.setTitle(QStringLiteral("Error Inesperado DR"));
    QString nombre, carpeta;
    std::uint8_t tipo = 0;
    // elegido starts false, so a dialog step that fails before assigning it counts as nothing
    // chosen.
    bool excel = false, enumerar = false, elegido = false;
    pasos.step(QStringLiteral("Dialogo"), [&] {
        elegido = reports::Reportes::SeleccionarReporte(destino, nombreBase, nombre, tipo, carpeta, QStringLiteral("frmDocEnt"),
                                                        excel, enumerar);
    });
    if (!elegido || pasos.aborted()) return;
    // Lets pending events, such as repaints after the dialog closes, run before the report is
    // generated on this same thread.
    QApplication::processEvents();
    pasos.step(QStringLiteral("Generar"), [&] {
        reports::TsrImpresora impresora;
        impresora.CNN = Sesion().fmED;
        impresora.GenRpt(nombre, rs, destino, carpeta, excel);
    });
}

} // namespace telvar::sales
