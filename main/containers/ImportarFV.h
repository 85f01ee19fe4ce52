#pragma once
// "Importar FV" of the container invoicing window: sales invoices laid out one per sheet of a
// workbook. A first pass writes the summary sheet "Resumen" (one row per invoice sheet, ready or
// in error) for the user to type the numbers; a second pass makes one invoice of each ready row
// and writes its outcome back. Where the fields sit on a sheet says the cell map "ConfigFV.ini"
// beside the workbook, or the built-in one.
#include "ExcelHelpers.h"
#include "TsrDividirSeccion.h"

#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

// The built-in cell map, as the file would hold it.
QString MapaFacturasBasico();

class ImportarFV {
public:
    ImportarFV(dbaccess::TsrADO& ed, QString salida, const TsrDividirSeccion& mapa) : ed_(ed), salida_(std::move(salida)), mapa_(mapa) {}

    // The pass the workbook is due for; false when the first pass was abandoned (nothing saved).
    bool Ejecutar(xl::Workbook& libro);
    // The summary of the invoice sheets; false when abandoned.
    bool Preparar(xl::Workbook& libro);
    // The ready rows of the summary, each an invoice; the workbook is saved after each.
    void Importar(xl::Workbook& libro, const xl::Worksheet& resumen);
    // One invoice of container `salida` for `marca` from sheet `hoja`: header and lines in one
    // transaction. False, with `motivo` where there is one, when nothing was written.
    bool Factura(const xl::Worksheet& hoja, const QString& marca, const QString& numero, double fecha, QString& motivo);

    // The sheet's "Id" cell split at its first "-": container and mark (at most 100 characters).
    static std::pair<QString, QString> PartesId(const QString& id);

private:
    QString Direccion(const char* clave) const;

    dbaccess::TsrADO& ed_;
    QString salida_;
    const TsrDividirSeccion& mapa_;
};

}  // namespace telvar::containers
