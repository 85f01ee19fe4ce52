#pragma once
// The data environment over the session's connection object of the database library.
#include "EntornoDatos.h"
#include "TsrADO.h"

namespace telvar::appdef {

class EntornoTsrADO : public EntornoDatos {
public:
    // The object stays the caller's; it must outlive this environment.
    explicit EntornoTsrADO(dbaccess::TsrADO& ed) : ed_(ed) {}
    ado::ConnectionPtr CN() const override { return ed_.CN(); }
    bool ExecuteSQL(const QString& StrSQL) override { return ed_.ExecuteSQL(StrSQL); }
    ado::RecordsetPtr OpenRS(const QString& SQL, int LockType = ado::adLockReadOnly, int CursorType = ado::adOpenStatic,
                             bool Disconnected = false, bool ReconectarAut = true) override {
        return ed_.OpenRS(SQL, LockType, CursorType, Disconnected, ReconectarAut);
    }
    dbaccess::TsrADO& TsrADO() const { return ed_; }

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::appdef
