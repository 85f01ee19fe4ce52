#pragma once
// After a program user is saved in the master-detail window ("12_USUARIOS", "12_USUARIO"): the
// cash box of cashiers and salespeople, asked under the special permission "01_100", and the
// user's own account on the database server.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

// The saved record's fields 0 (user id), 4 (group), 5 (workstation). The password digest is
// read on the administrator's connection, never from the window.
struct UsuarioGuardado {
    QString codigo;
    QString grupo;
    QString puesto;
};

// `ed` runs the cash-box statements; `adm` is a connection that may manage server accounts
// (none: the account step is not done; the caller has told why). False when the rest of the
// after-save work must not run (the user root).
bool UsuarioDespuesDeGuardar(dbaccess::TsrADO& ed, dbaccess::TsrADO* adm, const UsuarioGuardado& u);

}  // namespace telvar::forms
