#pragma once
// A program user's own account on the database server, brought in line after his record was
// saved: created with the stored password digest when missing (levels above 3, root and
// Admin), its rights on the program database set by his case, or taken away when he no longer
// has an account of his own. Every statement runs on an administrator connection; no password
// travels in clear and nothing is granted outside the program database.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::security {

class CuentaUsuario {
public:
    // "root" and "Admin" in any letter case.
    static bool EsAdministrador(const QString& codigo);
    // `adm` may create and change accounts; `claveCambiada` applies the stored digest of the
    // user's password (read on `adm`) to every host entry; `bd` is the program database. Tells
    // the outcome on the status line or in a message.
    static void Actualizar(dbaccess::TsrADO& adm, const QString& codigo, int nivel, bool claveCambiada, const QString& bd);
    // The stored digest of the user's password in `bd` (empty when unread).
    static QString Digest(dbaccess::TsrADO& adm, const QString& codigo, const QString& bd);
};

}  // namespace telvar::security
