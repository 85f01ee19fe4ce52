#pragma once
// "Revisar Fechas" (menu Test): the exit documents listed in `docsalfechaerrada` take the date of
// the sales tickets around them when both carry the same date, and are posted again.
#include <QString>

#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class RevisarFechas {
public:
    explicit RevisarFechas(dbaccess::TsrADO& ed) : ed_(ed) {}
    void mnuRevFechas_Click();

    // Posts one document again: `rs` on the document (IdDocSal or IdDocEnt), grupoDatos
    // "SALIDAS" (any case) for exit documents, anything else for entry documents.
    static void ContabDocum(dbaccess::TsrADO& ed, const ado::RecordsetPtr& rs, const QString& grupoDatos);

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
