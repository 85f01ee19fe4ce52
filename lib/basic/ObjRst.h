#pragma once
#include "Recordset.h"

#include <QString>

namespace telvar {

// A recordset kept under a text key (caches of open recordsets).
struct ObjRst {
    QString ID;
    ado::RecordsetPtr rs;
};

} // namespace telvar
