#pragma once
// The table mirror as the import dialog uses it: Conectar opens the local transaction, a missing
// table stops the copy, columns are taken by position.
#include "EspejoTablas.h"

namespace telvar::sync {

class TsrSincro : public EspejoTablas {
    Q_OBJECT
public:
    explicit TsrSincro(QObject* parent = nullptr);
};

}  // namespace telvar::sync
