#pragma once
// Vouchers carried between companies in a workbook: the export writes the vouchers of a type
// and date range with their journal lines (sheet "Datos", with "@" placeholders for new keys
// and numbers) and the taxpayers, third parties and accounts they use; the import checks the
// sheet against this company's names or writes its vouchers, in one transaction, under this
// company's keys and numbers, and writes them back into the workbook.
#include <QString>
#include <QStringList>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class DocumentosContables {
public:
    explicit DocumentosContables(dbaccess::TsrADO& ed) : ed_(ed) {}
    void mnuExpContabDocum_Click();
    void mnuImpContabDoc_Click();

    // The import of a workbook file, after the question whether to check it first.
    void Importar(const QString& archivo);

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
