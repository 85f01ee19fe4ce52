#pragma once
// A recordset kept under a key in the grid's keyed collection (the rows picked per column).
#include <QString>

#include "Recordset.h"

namespace telvar::grid {

class cCursor {
public:
    const QString& ID() const { return id_; }
    // Only the first key given counts; later ones are ignored.
    void setID(const QString& id);
    ado::RecordsetPtr rs;

private:
    QString id_;
    bool idAsignado_ = false;
};

}  // namespace telvar::grid
