#pragma once
// The number of the runtime error a call raises; 0 when it raises none.
#include "VbError.h"

#include <functional>

inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const telvar::VbError& e) {
        return e.number();
    }
    return 0;
}
