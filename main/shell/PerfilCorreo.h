#pragma once
// The signed-in user's mail profile (table `perfiles_correo`), loaded at every sign-in into the
// menu window's mail sender.
#include <QString>
#include <memory>

namespace telvar::dbaccess {
class TsrADO;
}
namespace telvar::comms {
class clsCDOmail;
}

namespace telvar::shell {

class PerfilCorreo {
public:
    // The creation text, with `servidor` (the installation's default SMTP host) as the
    // default of `Servidor`.
    static QString TextoCreacion(const QString& servidor);
    // Reads the profile of `usuario`; with a row, `oMail` becomes a new sender configured from
    // it and the answer is true (HayPerfil). Without the table it is created. `oMail` is left
    // as it was when there is no profile.
    static bool Cargar(dbaccess::TsrADO& fmED, const QString& usuario, const QString& servidorPredeterminado,
                       std::unique_ptr<comms::clsCDOmail>& oMail);
};

}  // namespace telvar::shell
