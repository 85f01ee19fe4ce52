#pragma once

#include "Variant.h"

namespace telvar {

// Number functions of the runtime over Variants. Null gives Null; the result keeps the
// argument's type (Currency stays exact money, a text is read as a Double).
class VbMath {
public:
    // Round: half to even at `decimals` (0..22 for Doubles; error 5 when negative).
    static Variant round(const Variant& value, int decimals = 0);
    // Int: towards minus infinity. Fix: towards zero.
    static Variant intPart(const Variant& value);
    static Variant fix(const Variant& value);
    static Variant abs(const Variant& value);
    // Sgn: -1, 0 or 1 as an Integer.
    static Variant sgn(const Variant& value);
};

} // namespace telvar
