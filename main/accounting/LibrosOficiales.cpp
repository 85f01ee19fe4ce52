/*
 * Keeps the small table of official books and turns a list row into a report to print. The
 * constructor fills the table, from which the list names, the print caption and the report's base
 * name are derived. Printing passes that base name to the report dialog and, if one is chosen,
 * gives it to the report generator; each of the two runs as a guarded step. The last base name and
 * report stay in public fields.
 */
#include "LibrosOficiales.h"

#include "Ask.h"
#include "Reportes.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrImpresora.h"
#include "VbFormat.h"

namespace telvar::accounting {

LibrosOficiales::LibrosOficiales() {
    // Three of the five rows are filled; rows 3 and 4 stay empty, and Nombres and NombreBase stop
    // at row 2 accordingly.
    Libros[0] = {QString(), QStringLiteral("Libro Diario"), QStringLiteral("LibroDiario")};
    Libros[1] = {QString(), QStringLiteral("Libro Mayor y Balance"), QStringLiteral("LibroMayorBalance")};
    Libros[2] = {QString(), QStringLiteral("Libro Inventario y Balance"), QStringLiteral("LibroInventarioBalance")};
}

QStringList LibrosOficiales::Nombres() const {
    QStringList l;
    for (int i = 0; i <= 2; ++i) l << Libros[i][1];
    return l;
}

QString LibrosOficiales::NombreBase(int fila) const {
    if (fila < 0 || fila > 2) return {};
    // Row 1 gives "06GenerarLibroMayorBalance", the base name under which the dialog looks for
    // reports.
    return QStringLiteral("06Generar") + Libros[fila][2];
}

QString LibrosOficiales::CaptionImprimir(int fila) const {
    // Accepts the table's full height, so rows 3 and 4 read an empty name; a row outside it, such
    // as -1 for no selection, gives the bare "Imprimir ".
    return QStringLiteral("Imprimir ") + (fila >= 0 && fila <= 4 ? Libros[fila][1] : QString());
}

std::array<QString, 3> LibrosOficiales::Informacion() {
    const SesionPrg& s = Sesion();
    // A session may stand on a closed month: the label does not call it open.
    const bool cerrado = s.fmED && s.fmED->ObtenerDato(QStringLiteral("meses"), QStringLiteral("IdMes"), s.mesACT,
                                                       QStringLiteral("Estado"), QStringLiteral("'"), QString(),
                                                       QString()) == QStringLiteral("C");
    return {QStringLiteral("Mes Abierto: ") + s.mesACT + (cerrado ? QStringLiteral(" (cerrado)") : QString()),
            QStringLiteral("Fecha de Sesion: ") + VbFormat::format(Variant::fromDate(FechaSesion()), QStringLiteral("Short Date")),
            // The session opened base name and year suffix written together; the suffix is digits.
            QStringLiteral("Base de Datos: ") + (s.fmED ? s.fmED->BaseDatosActiva().toLower() : QString())};
}

bool LibrosOficiales::Imprimir(int fila) {
    StepRunner run(Sesion().modoDepuracion);
    run.setButtons(StepRunner::Buttons::AbortRetryIgnore);
    run.setTitle(QStringLiteral("Error Inesperado DR"));
    run.setMessagePrefix(QStringLiteral("Ocurrio el Error "));
    bool hecho = false;
    long destino = 0;
    QString nombre, folder;
    std::uint8_t tipo = 0;
    bool xls = false, enumerar = false;
    bool elegido = false;
    UltimoNombreBase = NombreBase(fila);
    UltimoReporte.clear();
    // Two ways to stop here: the step failed, or it ran and the user chose nothing. Both return
    // false with UltimoReporte empty.
    if (!run.step(QStringLiteral("SeleccionarReporte"), [&] {
            elegido = reports::Reportes::SeleccionarReporte(destino, UltimoNombreBase, nombre, tipo, folder, QString(), xls,
                                                            enumerar);
        }) ||
        !elegido)
        return false;
    // The dialog's destination, type, Excel and numbering choices do not apply to a book.
    run.step(QStringLiteral("GenRpt"), [&] {
        reports::TsrImpresora imp;
        imp.CNN = Sesion().fmED;
        // Recorded before generating, so the field names the report even when the generator fails.
        UltimoReporte = nombre;
        imp.GenRpt(nombre, nullptr, 0, folder);
        hecho = true;
    });
    return hecho && !run.aborted();
}

}  // namespace telvar::accounting
