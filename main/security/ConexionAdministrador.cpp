/*
 * Provides one connection that may manage the server's accounts, opened when first needed and
 * closed with the object that owns it. Abrir first tries a twin of an administrator's own session
 * and then, if allowed, asks for an account. Two flags limit each way to one try per object, and a
 * connection once found is returned to later callers whatever host or database they name.
 */
#include "ConexionAdministrador.h"

#include "Ask.h"
#include "ConexionPrg.h"
#include "CuentasServidor.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrParametros.h"

namespace telvar::security {

using dbaccess::TsrADO;
using shell::CuentasServidor;

ConexionAdministrador::ConexionAdministrador() = default;

ConexionAdministrador::~ConexionAdministrador() {
    if (admin_ && admin_->CN()) admin_->CerrarCN();
}

bool ConexionAdministrador::SesionEscribeUsuarios() {
    const SesionPrg& s = Sesion();
    const QString u = s.usuario.toUpper();
    return s.nivelUsuario >= 4 || u == QLatin1String("ROOT") || u == QLatin1String("ADMIN");
}

TsrADO* ConexionAdministrador::Abrir(bool preguntar, const QString& host, const QString& baseDatos) {
    if (admin_) return admin_.get();
    const SesionPrg& s = Sesion();
    // root and Admin first try their own session's account.
    if (!sesionProbada_ && CuentasServidor::EsAdministrador(s.usuario)) {
        sesionProbada_ = true;
        auto propia = std::make_unique<TsrADO>();
        if (s.fmED && s.fmED->AbrirGemela(*propia)) {
            // A twin that opens but lacks the rights is closed, and the question below is still
            // possible.
            if (CuentasServidor::PuedeAdministrarCuentas(*propia)) {
                admin_ = std::move(propia);
                return admin_.get();
            }
            propia->CerrarCN();
        }
    }
    // Returns without a message and without using up the question, so a later call may still ask.
    if (!preguntar) return nullptr;
    const auto negar = [&]() -> TsrADO* {
        Ask::msgBox(QStringLiteral("Las cuentas del Servidor requieren una conexión de Administrador; este paso no se "
                                   "realizó."),
                    vbInformation);
        return nullptr;
    };
    if (preguntado_) return negar();
    // Set before the dialog opens, so a cancelled or failed attempt counts too: later calls only
    // get the message.
    preguntado_ = true;
    TsrParametros p;
    p.Add(QStringLiteral("Administrador del Servidor"), QStringLiteral("TEXTO"));
    p.Add(QStringLiteral("Contraseña"), QStringLiteral("TEXTO"), QStringLiteral("PASSWORD"));
    if (!DialogoParametros(p)) return negar();
    const shell::DatosConexion& c = shell::ConexionPrg();
    auto nueva = std::make_unique<TsrADO>();
    ado::ConnectionPtr cn;
    bool ok = false;
    try {
        // Items count from 1 in the order added: 1 is the user, 2 the password. A false result and
        // an exception are handled alike.
        ok = nueva->AbrirCN(cn, c.TipoBD ? c.TipoBD : dbaccess::MYSQL50, host, baseDatos, p.Item(1).Valor().toText(),
                            p.Item(2).Valor().toText(), c.Puerto.isEmpty() ? QStringLiteral("3306") : c.Puerto);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) return negar();
    if (!CuentasServidor::PuedeAdministrarCuentas(*nueva)) {
        nueva->CerrarCN();
        return negar();
    }
    admin_ = std::move(nueva);
    return admin_.get();
}

}  // namespace telvar::security
