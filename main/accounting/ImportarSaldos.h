#pragma once
// The import of initial balances from a workbook's sheet "SaldosIN": every data row is one
// journal line, every run of rows with the same third party one "IN" voucher. One transaction
// on the window's connection: the import stays whole or not at all.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

class ImportarSaldos {
public:
    // Asks for the file (.xlsx or .xls) and imports it; what the button does.
    static void Importar(dbaccess::TsrADO& ed);
    // Imports the file; false when nothing was stored (the user was told why).
    static bool ImportarArchivo(dbaccess::TsrADO& ed, const QString& ruta);
};

}  // namespace telvar::accounting
