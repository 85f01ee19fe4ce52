#pragma once
// One named recordset of a multi-sheet export: the name becomes the worksheet's name.
#include <QString>

#include "Recordset.h"

namespace telvar::dbaccess {

class TsrRS {
public:
    QString Key;
    ado::RecordsetPtr rs;
    QString CampoLlave;
    QString SepLlave;
};

}  // namespace telvar::dbaccess
