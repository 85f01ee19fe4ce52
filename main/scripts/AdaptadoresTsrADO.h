#pragma once
// The session's connection object as the console's connection and as the table model's reader.
#include "ConexionConsola.h"
#include "Tablas.h"
#include "TsrADO.h"

namespace telvar::scripts {

class ConexionConsolaTsrADO : public ConexionConsola {
public:
    explicit ConexionConsolaTsrADO(dbaccess::TsrADO& ed) : ed_(ed) {}
    bool ExecuteSQL(const QString& sql, long long& filasAfectadas) override;
    ado::RecordsetPtr OpenRS(const QString& sql) override { return ed_.OpenRS(sql.trimmed()); }
    QString ExecuteScript(const QString& archivo, bool& finalizadoOk) override;
    int LastErrorNumber() const override { return ed_.LastErrorNumber(); }
    QString LastErrorDesc() const override { return ed_.LastErrorDesc(); }

private:
    dbaccess::TsrADO& ed_;
};

// "SHOW CREATE TABLE" through the connection object (read-only, static, reconnecting).
Tablas::LectorDefinicion LectorDefinicion(dbaccess::TsrADO& ed);

}  // namespace telvar::scripts
