#pragma once
// The table `sesiones`: one row per open session of the program (server account, connection
// id, computer name, disk serial). Every sign-in brings it up to date.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::shell {

class RegistroSesion {
public:
    static QString TextoCreacion();
    static QString TextoColumnaUsuario();
    // Creates or completes the table, prunes the rows of sessions that have ended and records
    // this one. `fmED` is the session's connection on the program database, `administrador`
    // the connection that reads the server's process list (may be closed). Answers false only
    // when the connection was lost and the sign-in must stop.
    static bool Registrar(dbaccess::TsrADO& fmED, dbaccess::TsrADO& administrador, const QString& cuenta,
                          const QString& pc, const QString& hdd);
};

}  // namespace telvar::shell
