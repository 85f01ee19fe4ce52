#pragma once
// What the SQL console asks of the session's connection object: one statement with its rows
// affected, a query, a script file run on a connection of its own, and the last error. The session's
// TsrADO answers through an adapter; ConexionConsolaADO answers over a plain connection.
#include <QString>

#include <memory>

#include "ConexionScript.h"
#include "Connection.h"
#include "TransactionGuard.h"

namespace telvar::scripts {

class ConexionConsola {
public:
    virtual ~ConexionConsola() = default;
    virtual bool ExecuteSQL(const QString& sql, long long& filasAfectadas) = 0;
    // nullptr when the query failed.
    virtual ado::RecordsetPtr OpenRS(const QString& sql) = 0;
    virtual QString ExecuteScript(const QString& archivo, bool& finalizadoOk) = 0;
    virtual int LastErrorNumber() const = 0;       // the server's error number
    virtual QString LastErrorDesc() const = 0;
};

// Runs a script file (a server dump, a maintenance script) on `cn` through the restore's script
// reader, in one transaction (a definition makes what came before it permanent, as the server
// does). The answer says what ran, or which statement failed and what stays done; `finalizadoOk`
// is true when every statement ran. A file that cannot be read throws.
QString EjecutarArchivoScript(ado::Connection& cn, const QString& archivo, bool& finalizadoOk);

// The same on the console's own session: what the script makes for the session (temporary
// tables, variables) stays for the next statement typed, while the settings a dump changes
// (SQL mode, character set, time zone, checks, database) come back as they were.
QString EjecutarArchivoEnSesion(ado::Connection& cn, const QString& archivo, bool& finalizadoOk);

class ConexionConsolaADO : public ConexionConsola, private dbaccess::ConexionScript {
public:
    explicit ConexionConsolaADO(ado::ConnectionPtr cn) : cn_(std::move(cn)) {}

    bool ExecuteSQL(const QString& sql, long long& filasAfectadas) override;
    ado::RecordsetPtr OpenRS(const QString& sql) override;
    QString ExecuteScript(const QString& archivo, bool& finalizadoOk) override;
    int LastErrorNumber() const override { return numero_; }
    QString LastErrorDesc() const override { return descripcion_; }

private:
    bool EjecutarSentencia(QString& sentencia) override;
    int UltimoErrorNumero() const override { return numero_; }
    QString UltimoErrorDescripcion() const override { return descripcion_; }
    bool IniciarTransaccion() override;
    bool ConfirmarTransaccion() override;
    bool DeshacerTransaccion() override;
    bool HayTransaccion() const override { return tx_ != nullptr; }
    bool TrabajoPendiente() override;
    void FijarLinea(int) override {}
    QString UsuarioConexion() const override { return QString(); }
    void MostrarTexto(const QString&) override {}
    void Avisar(const QString&) override {}
    bool ModoDepuracion() const override { return false; }

    void Recordar(const std::exception& e);

    ado::ConnectionPtr cn_;
    int numero_ = 0;
    QString descripcion_;
    std::unique_ptr<ado::TransactionGuard> tx_;
};

}  // namespace telvar::scripts
