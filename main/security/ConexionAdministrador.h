#pragma once
// The connection for what a session's own server account may not do (write users and their
// permissions on a shared level account, manage server accounts): root's or Admin's own
// session when it holds the account rights, else a server administrator who gives his name and
// password once for the window that asks.
#include <QString>
#include <memory>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::security {

class ConexionAdministrador {
public:
    ConexionAdministrador();
    ~ConexionAdministrador();
    ConexionAdministrador(const ConexionAdministrador&) = delete;
    ConexionAdministrador& operator=(const ConexionAdministrador&) = delete;

    // The connection, on `baseDatos` at `host` when asked for; nullptr when there is none
    // (`preguntar` false: only the session's own is tried; a refusal is told once and asked
    // no more).
    dbaccess::TsrADO* Abrir(bool preguntar, const QString& host, const QString& baseDatos);
    // The session's own account writes users and permissions: root, Admin and levels 4 and up.
    static bool SesionEscribeUsuarios();

private:
    std::unique_ptr<dbaccess::TsrADO> admin_;
    bool preguntado_ = false;
    bool sesionProbada_ = false;
};

}  // namespace telvar::security
