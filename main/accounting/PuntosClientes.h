#pragma once
// The export of the sales lines of products that carry points over a date range into a
// comma-separated file, and the list of customers whose code must be corrected.
#include <QString>

#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

class PuntosClientes {
public:
    // What the window's "Exportar" does: permission with the two dates, file, export, report.
    static void Exportar();
    // The sales lines with points in the range; nullptr after its message when the query fails.
    static ado::RecordsetPtr Consultar(dbaccess::TsrADO& ed, double fechaIni, double fechaFin);
    // Writes the file, one line per row; `clientes` receives the customers without a usable code.
    static bool Escribir(ado::Recordset& rs, const QString& ruta, QString& clientes);
    // One field as the file writes it: quoted when it holds a comma, a quote or a line break.
    static QString Campo(const QString& valor);
};

}  // namespace telvar::accounting
