/*
 * Looks up worksheets by name and reports where their used range lies, either in a workbook
 * already open or in a file opened just for that. ObtenerHoja relies on ExisteHoja for the lookup,
 * while LeerLibro searches by index; both measure through readBounds. Their work sits in a lambda,
 * so that one body runs bare in debug mode or inside a trap that shows the error and returns
 * false.
 */
#include "ExcelHelpers.h"

#include "Ask.h"
#include "VbError.h"

namespace telvar::xl::m_Excel {

namespace {

bool debugMode = false;

void showError(const VbError& e)
{
    Ask::msgBox(QStringLiteral(" Número de Error: ") + QString::number(e.number()) + QStringLiteral("\r\n")
                + QStringLiteral("Descripción: ") + e.description());
}

void readBounds(const Worksheet& hoja, RangoHoja& rango)
{
    const Range used = hoja.usedRange();
    // Held in 32 bits throughout: a used range may start anywhere on the sheet.
    RangoHoja r;
    r.FilaIni = used.row();
    // The end is start plus count minus 1: five rows from row 3 end at row 7.
    r.FilaFin = used.rowCount() + used.row() - 1;
    r.ColIni = used.column();
    r.ColFin = used.columnCount() + used.column() - 1;
    rango = r;
}

} // namespace

void setModoDepuracion(bool on) { debugMode = on; }
bool modoDepuracion() { return debugMode; }

bool ExisteHoja(const Workbook& Libro, const QString& NombreHoja, Worksheet& Hoja)
{
    const QString wanted = NombreHoja.toUpper();
    for (const Worksheet& s : Libro.worksheets().list()) {
        // Assigned before the names are compared, so after false Hoja holds the last sheet
        // visited. Use it only after true.
        Hoja = s;
        if (s.name().toUpper() == wanted)
            return true;
    }
    return false;
}

bool RangoUsado(const Worksheet& Hoja, RangoHoja& Rango)
{
    if (Hoja.isNull()) {
        Ask::msgBox(QStringLiteral("No se ha especificado una Hoja Valida"));
        return false;
    }
    readBounds(Hoja, Rango);
    return true;
}

bool LeerLibro(const QString& Archivo, RangoHoja& Rango, const Variant& NombreHoja)
{
    Application app;
    auto run = [&]() {
        Workbook libro = app.workbooks().open(Archivo);
        const QString wanted = NombreHoja.cStr().toUpper();
        Worksheets hojas = app.worksheets();
        const int n = hojas.count();
        bool found = false;
        for (int i = 1; i <= n; ++i)
            if (hojas.item(i).name().toUpper() == wanted) {
                found = true;
                break;
            }
        if (found) {
            RangoHoja r = Rango;
            readBounds(hojas.item(NombreHoja.cStr()), r);
            Rango = r;
        }
        // Closed without saving, always.
        app.activeWorkbook().close(false);
        app.quit();
        return found;
    };
    if (debugMode)
        return run();
    try {
        return run();
    } catch (const VbError& e) {
        showError(e);
        // An error can leave run before its own quit, so the application is quit here as well.
        app.quit();
        return false;
    }
}

bool ObtenerHoja(const Workbook& Libro, Worksheet& Hoja, const QString& NombreHoja, RangoHoja& Rango)
{
    auto run = [&]() {
        if (Libro.isNull()) {
            Ask::msgBox(QStringLiteral("No hay un libro abierto"));
            return false;
        }
        // The lookup goes into a local because ExisteHoja overwrites its argument even on a miss.
        // Hoja and Rango change only once the bounds have been read.
        Worksheet found;
        if (ExisteHoja(Libro, NombreHoja, found)) {
            RangoHoja r;
            readBounds(found, r);
            Hoja = found;
            Rango = r;
            return true;
        }
        Ask::msgBox(QStringLiteral("No existe una hoja llamada [") + NombreHoja + QStringLiteral("]"));
        return false;
    };
    if (debugMode)
        return run();
    try {
        return run();
    } catch (const VbError& e) {
        showError(e);
        return false;
    }
}

bool FinalizarLibro(Workbook& Libro)
{
    try {
        Libro.save();
        return true;
    } catch (const VbError&) {
        return false;
    }
}

} // namespace telvar::xl::m_Excel
