#pragma once
// "Importar Datos..." of the container invoicing window: one container's goods from its prepared
// costing workbook. Sub-headings, third parties with their client records, products (found,
// created or updated, with their dependent rows and first list price), the container's staged
// rows, and the re-costing of the documents already made from them. Each sheet row is written
// whole or not at all; rows the server refused are named at the end.
#include "Decimal.h"
#include "ExcelHelpers.h"
#include "FacturacionIMP.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

// The column map of a sheet: every used column whose header cell (the used range's first row)
// is not empty, under its header as written; the first of two equal headers wins.
ColeccionClaves MapaColumnas(const xl::Worksheet& hoja, const xl::RangoHoja& rango);

class ImportarFacturacion {
public:
    explicit ImportarFacturacion(dbaccess::TsrADO& ed) : ed_(ed) {}

    // The run over an open workbook. True when the container's staged rows are to be shown
    // (`Filas`), false when it stopped before. `Salida` and `Tasa` are set once read, even when
    // a check then fails.
    bool Importar(xl::Workbook& libro);

    // The steps, each answering whether the import goes on.
    bool SubPartidas(const xl::Worksheet& hoja);
    bool Terceros(const xl::Worksheet& hoja);
    bool Costeo(const xl::Worksheet& hoja);
    // The unit values of the documents made from the container's staged rows, taken again from
    // them: entries and sales in one transaction. False when it was refused (nothing changed).
    bool Recostear();

    QString Salida;
    Decimal Tasa;
    ado::RecordsetPtr Filas;
    // "Fila n: reason" of each sheet row that was not written.
    QStringList Rechazadas;

private:
    // One goods line of the costing sheet, its values in SQL form where they are numbers.
    struct LineaCosteo {
        int fila = 0;
        QString desc, marca, ref, codigo, item, posicion, undCom, categoria, codIva, cliente, unidad;
        QString costoUS, costoBase, gasto, iva, cant, precio;
    };
    // A block of lines by set-based statements in one transaction; false when anything was
    // refused (nothing of it stays).
    bool BloqueCosteo(const xl::Worksheet& hoja, int colCodigo, const std::vector<LineaCosteo>& bloque);
    // One line with its questions; false when the user stops the import.
    bool LineaCosteoSola(const xl::Worksheet& hoja, int colCodigo, const LineaCosteo& l);

    dbaccess::TsrADO& ed_;
    QStringList puestos_;
    bool puestosLeidos_ = false;
};

}  // namespace telvar::containers
