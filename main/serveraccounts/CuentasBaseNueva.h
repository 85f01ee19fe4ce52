#pragma once
// The server accounts of the commands that make a company database (the year closing, the
// restore): the account that makes it, and the program's accounts' rights on it. No widgets:
// the restore runs in processes that load the data layer only.
#include <QString>
#include <QStringList>

namespace telvar::ado {
class Connection;
}
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::schema {

// The account for the destination server: the session's when it may create a database, else
// an administrator's asked through the parameter dialog (never stored). False when none was
// given. `titulo` heads the request (the command that needs the account).
bool CuentaDestino(const QString& host, const QString& puerto, QString& usuario, QString& clave,
                   const QString& titulo = QStringLiteral("Cerrar Año"));

// Grants the program's accounts (the shared ones and the users' own accounts among
// `usuarios`) their rights on `baseDatos` as on the company it came from, on an
// administrator's connection. A user's account that is not the program's already
// (ado::ServerGrants::programAccount) gets nothing: one line each in `omitidas`. What the server
// refused, one line an account; empty when none.
QString DerechosCuentas(dbaccess::TsrADO& admin, const QStringList& usuarios, const QString& baseDatos,
                        QStringList* omitidas = nullptr);

// The locked account a restored database's views, routines and triggers run as ("tvobj_" and
// 24 hex digits of the SHA-1 of its name): nobody signs in with it, and it holds the company
// account's rights on that database alone.
QString CuentaObjetos(const QString& baseDatos);
// `texto` with the definer it names, when it is an objects' account of another database, put to
// `baseDatos`'s (the server's texts name a definer as `user`@`host`). Unchanged otherwise.
QString ConCuentaObjetos(const QString& texto, const QString& baseDatos);
// The objects' account of `baseDatos`, made when missing (locked) and granted its rights there.
// Throws what the server refused.
void PrepararCuentaObjetos(ado::Connection& cn, const QString& baseDatos);

}  // namespace telvar::schema
