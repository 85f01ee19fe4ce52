#pragma once
// The table mirror as the configuration pull and the downloads use it: the host opens the local
// transaction with BEGIN, missing tables are created from the remote definition, a duplicate key
// asks what to do, and the pending scripts run afterwards.
#include "EspejoTablas.h"

namespace telvar::sync {

class SincMenu : public EspejoTablas {
    Q_OBJECT
public:
    explicit SincMenu(QObject* parent = nullptr);

    // Runs, one by one, the scripts of the local scripts table still pending.
    void EjecutarScripts();
    bool BEGIN();
};

}  // namespace telvar::sync
