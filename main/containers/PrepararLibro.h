#pragma once
// "Preparar Datos..." of the container invoicing window: a costing workbook made ready for its
// import. The summary sheet for the container, the columns the import needs, each costing row
// matched against the catalogue (product by name, brand and reference, unit, category, VAT
// tariff, with a question where an existing product disagrees), line and product codes where the
// row has none, and the four catalogue sheets of the codes the rows use. Only the workbook is
// written.
#include "ExcelHelpers.h"
#include "FacturacionIMP.h"

#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

class PrepararLibro {
public:
    PrepararLibro(dbaccess::TsrADO& ed, QString salida) : ed_(ed), salida_(std::move(salida)) {}

    // The preparation of an open workbook (the caller saves it); false when it stopped early.
    bool Preparar(xl::Workbook& libro);

private:
    // The row pass over "COSTEO"; false when a product query failed.
    bool Filas(const xl::Worksheet& hoja, ColeccionClaves& mapa, const xl::RangoHoja& rango);
    void Catalogos(xl::Workbook& libro);
    QString Dato(const QString& sql, const QString& columna);

    dbaccess::TsrADO& ed_;
    QString salida_;
    // The codes the rows use, in order of first use.
    ColeccionClaves subpartidas_, categorias_, unidades_, clientes_, productos_;
};

}  // namespace telvar::containers
