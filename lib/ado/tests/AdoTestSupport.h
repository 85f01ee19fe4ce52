#pragma once
// Helpers shared by the data-layer tests.
#include <QRegularExpression>
#include <QString>

#include "Connection.h"
#include "Recordset.h"
#include "TestSupport.h"

namespace telvar::ado::test {

// `streaming`: through the client library's stream, as the bulk reads open theirs.
inline ConnectionPtr openConnection(const QString& connectionString, bool streaming = false) {
    auto cn = Connection::create();
    cn->setStreaming(streaming);
    cn->Open(connectionString);
    return cn;
}

inline RecordsetPtr openRs(const ConnectionPtr& cn, const QString& sql, int lock = adLockReadOnly) {
    auto rs = Recordset::create();
    rs->Open(sql, cn, adOpenStatic, lock);
    return rs;
}

// Runs f and returns the number of the error it throws (0 when none).
template <class F>
int errorNumber(F&& f) {
    try {
        f();
    } catch (const telvar::VbError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace telvar::ado::test
