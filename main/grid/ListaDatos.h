#pragma once
// A holder of one value of rows, passed between windows by reference.
#include "Variant.h"

namespace telvar::grid {

class ListaDatos {
public:
    Variant Registros;
};

}  // namespace telvar::grid
