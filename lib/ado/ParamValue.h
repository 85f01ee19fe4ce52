#pragma once
// A value bound to a statement parameter: a recordset cell or a value of its own.
#include <cstdint>

#include "Variant.h"

namespace telvar::ado {

class RecordStore;

struct ParamValue {
    const RecordStore* store = nullptr;   // a recordset cell ...
    int field = -1;
    std::uint32_t row = 0;
    Variant value;                        // ... or a value of its own

    static ParamValue cell(const RecordStore& s, int f, std::uint32_t r) {
        ParamValue p;
        p.store = &s;
        p.field = f;
        p.row = r;
        return p;
    }
    static ParamValue of(const Variant& v) {
        ParamValue p;
        p.value = v;
        return p;
    }
};

}  // namespace telvar::ado
