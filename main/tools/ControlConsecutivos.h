#pragma once
// "Control de Consecutivos" (menu Test): walks the view "06ControlConsecutivos" in its order and
// logs rows without a date, dates going back and numbers missing from the sequence.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class ControlConsecutivos {
public:
    explicit ControlConsecutivos(dbaccess::TsrADO& ed) : ed_(ed) {}
    void mnuControlConsec_Click();

    // The number after a document number: one more in its numeric tail (digits, "." and ","),
    // the prefix kept and the tail's width kept as a minimum ("FV-0099" -> "FV-0100").
    static QString SumarExpresion(const QString& numero);

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
