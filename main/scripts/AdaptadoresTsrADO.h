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

// Registers the SQL console "frmClienteSQL" (root's Sistema > "Editor SQL") on the session's
// connection object.
void RegistrarConsola();

// "SHOW CREATE TABLE" through the connection object (read-only, static, reconnecting). What it
// reads replaces the kept text of LectorDefinicionGuardada: whoever reads a table afresh (the
// schema's upgrade before it alters one) leaves no older text kept.
Tablas::LectorDefinicion LectorDefinicion(dbaccess::TsrADO& ed);

// The same, read once per server, database and table for the rest of the process: the tables a
// generated document writes do not change while users work, and reading them at every document
// cost each invoice two statements prepared and run. A connection that names no database reads
// every time.
Tablas::LectorDefinicion LectorDefinicionGuardada(dbaccess::TsrADO& ed);

// Drops every kept definition (after a schema change).
void OlvidarDefiniciones();

}  // namespace telvar::scripts
