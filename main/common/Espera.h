#pragma once
// The wait cursor for as long as the object lives.
#include <QApplication>

namespace telvar {

class Espera {
public:
    Espera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Espera() { QApplication::restoreOverrideCursor(); }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
};

}  // namespace telvar
