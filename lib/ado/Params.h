#pragma once
// Internal: values bound to statement parameters.
#include <vector>

#include "OdbcSupport.h"
#include "RecordStore.h"
#include "ParamValue.h"
#include "Variant.h"

namespace telvar::ado {

// Buffers of bound parameters; they must live until the statement has run.
class ParamBinder {
public:
    void bind(SQLHSTMT stmt, const QList<ParamValue>& params);

private:
    struct Slot {
        std::vector<char> data;
        SQLLEN ind = 0;
    };
    std::vector<Slot> slots_;
};

}  // namespace telvar::ado
