#pragma once
// What the definition library asks of the session's connection object: its connection, one
// statement at a time (failures answered as false, the reason kept by the object) and
// recordsets (nullptr when the query fails). The main program hands its connection object
// over through cAplicacion::setEntornoDatos; EntornoConexion serves a bare connection.
#include <QString>
#include <memory>

#include "AdoEnums.h"
#include "Connection.h"
#include "Recordset.h"

namespace telvar::appdef {

class EntornoDatos {
public:
    virtual ~EntornoDatos() = default;
    virtual ado::ConnectionPtr CN() const = 0;
    virtual bool ExecuteSQL(const QString& StrSQL) = 0;
    virtual ado::RecordsetPtr OpenRS(const QString& SQL, int LockType = ado::adLockReadOnly,
                                     int CursorType = ado::adOpenStatic, bool Disconnected = false,
                                     bool ReconectarAut = true) = 0;
};

using EntornoDatosPtr = std::shared_ptr<EntornoDatos>;

// The data environment over one open connection of the data layer.
class EntornoConexion : public EntornoDatos {
public:
    explicit EntornoConexion(ado::ConnectionPtr cn) : cn_(std::move(cn)) {}
    ado::ConnectionPtr CN() const override { return cn_; }
    bool ExecuteSQL(const QString& StrSQL) override;
    ado::RecordsetPtr OpenRS(const QString& SQL, int LockType = ado::adLockReadOnly,
                             int CursorType = ado::adOpenStatic, bool Disconnected = false,
                             bool ReconectarAut = true) override;
    int LastErrorNumber() const { return lastError_; }
    const QString& LastErrorDesc() const { return lastDesc_; }

private:
    ado::ConnectionPtr cn_;
    int lastError_ = 0;
    QString lastDesc_;
};

}  // namespace telvar::appdef
