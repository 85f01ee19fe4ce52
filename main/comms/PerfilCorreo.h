#pragma once
// The signed-in user's mail profile (table `perfiles_correo`): read at every sign-in into the
// menu window's mail sender, and by the send-mail window when it opens.
#include <QString>
#include <memory>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::comms {

class clsCDOmail;

// The account a profile gives; the password decoded, in memory only.
struct CuentaCorreo {
    QString Servidor;
    QString Puerto;
    bool RequiereAut = false;
    bool SSL = false;
    QString Usuario;
    QString PassWord;

    // A sender on this account; the account is also the sender's address.
    std::unique_ptr<clsCDOmail> Remitente() const;
};

class PerfilCorreo {
public:
    enum class Lectura { Fila, SinFila, Fallo };

    // The creation text, with `servidor` (the installation's default SMTP host) as the
    // default of `Servidor`.
    static QString TextoCreacion(const QString& servidor);
    // The profile row of `usuario` into `cuenta`. Its password is given only to the user it
    // belongs to: `clave` is the password he typed at the sign-in.
    static Lectura Leer(dbaccess::TsrADO& fmED, const QString& usuario, const QString& clave, CuentaCorreo& cuenta);
    // The installation's own account ([Correo] Servidor, Usuario, Clave; port 465, with
    // authentication and SSL); false when the installation names no server.
    static bool CuentaInstalacion(CuentaCorreo& cuenta);
    // Reads the profile of `usuario`; with a row, `oMail` becomes a new sender configured from
    // it and the answer is true (HayPerfil). Without the table it is created. `oMail` is left
    // as it was when there is no profile.
    static bool Cargar(dbaccess::TsrADO& fmED, const QString& usuario, const QString& clave, const QString& servidorPredeterminado,
                       std::unique_ptr<clsCDOmail>& oMail);
};

}  // namespace telvar::comms
