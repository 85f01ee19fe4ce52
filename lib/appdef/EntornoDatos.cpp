/*
 * Runs statements and queries on one connection and turns a VbError into false or a null
 * recordset; its number and text stay readable until the next call on the object replaces or
 * clears them.
 */
#include "EntornoDatos.h"

#include "VbError.h"

namespace telvar::appdef {

bool EntornoConexion::ExecuteSQL(const QString& StrSQL) {
    try {
        cn_->Execute(StrSQL);
        lastError_ = 0;
        lastDesc_.clear();
        return true;
    } catch (const VbError& e) {
        lastError_ = e.number();
        lastDesc_ = e.description();
        return false;
    }
}

ado::RecordsetPtr EntornoConexion::OpenRS(const QString& SQL, int LockType, int CursorType, bool Disconnected,
                                          bool) {
    try {
        auto rs = ado::Recordset::create();
        rs->Open(SQL, cn_, CursorType, LockType);
        // Detached only after Open, which needs the connection to run the query.
        if (Disconnected) rs->setActiveConnection(nullptr);
        lastError_ = 0;
        lastDesc_.clear();
        return rs;
    } catch (const VbError& e) {
        lastError_ = e.number();
        lastDesc_ = e.description();
        return nullptr;
    }
}

}  // namespace telvar::appdef
