#pragma once
// Internal: values bound to statement parameters.
#include <vector>

#include "OdbcSupport.h"
#include "RecordStore.h"
#include "ParamValue.h"
#include "Variant.h"

namespace telvar::ado {

// Buffers of bound parameters; they must live until the statement has run. One kept with its
// statement binds again only the values whose kind, size or buffer changed since its last bind:
// the driver reads each value at the run.
class ParamBinder {
public:
    void bind(SQLHSTMT stmt, const QList<ParamValue>& params);

private:
    struct Kind {
        SQLSMALLINT cType = 0, sqlType = 0, digits = 0;
        SQLULEN colSize = 0;
        bool operator==(const Kind&) const = default;
    };
    struct Slot {
        std::vector<char> data;
        SQLLEN ind = 0;
        Kind kind;
    };
    std::vector<Slot> slots_;
    bool bound_ = false;   // slots_ are the statement's bindings
};

}  // namespace telvar::ado
