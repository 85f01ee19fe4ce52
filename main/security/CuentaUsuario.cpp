/*
 * Brings one user's server account in line with his level and name. Actualizar first lists the
 * account's host entries, then checks that an account it is about to touch is the program's own,
 * then reads the digest if a statement needs it; a failure in these steps ends the call before the
 * server is changed. What follows depends on two facts, whether host entries exist and whether the
 * user is to have his own account: create it, withdraw it, or set its password and rights.
 */
#include "CuentaUsuario.h"

#include "Ask.h"
#include "CuentasServidor.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "SesionPrg.h"
#include "ServerGrants.h"
#include "TsrADO.h"
#include "VbError.h"

namespace telvar::security {

using dbaccess::TsrADO;
using shell::CuentasServidor;

namespace {
QString lit(const QString& s) { return TsrADO::Literal(s); }

void estado(const QString& texto) {
    try {
        GeneralPRG::MensajeEstado(texto, 1);
    } catch (const VbError&) {
        // Without the main window's status bar there is nowhere to write.
    }
}
}  // namespace

// The comparison is made in capitals, so "rOOt" and "admin" both match, while "root2" does not.
bool CuentaUsuario::EsAdministrador(const QString& codigo) {
    const QString u = codigo.toUpper();
    return u == QLatin1String("ROOT") || u == QLatin1String("ADMIN");
}

// No recordset, no row and a NULL field give the same empty text, so a caller cannot tell a
// missing user from an unread one.
QString CuentaUsuario::Digest(TsrADO& ed, const QString& codigo, const QString& bd) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT PassWord FROM ") + TsrADO::Nombre(bd) + QStringLiteral(".usuarios WHERE IdUsuario = ") +
                            lit(codigo),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs || rs->isEOF()) return QString();
    const Variant v = rs->Fields()[0].Value();
    return v.isNull() ? QString() : v.toText().trimmed();
}

void CuentaUsuario::Actualizar(TsrADO& ed, const QString& codigo, int nivel, bool claveCambiada, const QString& bd) {
    const bool administrador = EsAdministrador(codigo);
    const bool propia = nivel > 3 || administrador;
    QStringList hosts;
    // A failed listing must not pass for an empty one: with no host entries and a level above 3,
    // the code below would go on to create the account.
    if (!CuentasServidor::HostsCuenta(ed, codigo, hosts)) {
        Ask::msgBox(QStringLiteral("No se pudo consultar la lista de cuentas del Servidor; la cuenta de << ") + codigo +
                    QStringLiteral(" >> no se actualizó"));
        return;
    }
    // An account the program did not make for a user of its own is never changed: neither the
    // shared and server accounts nor another application's (a level-4 user named like them would
    // otherwise take its password and its rights).
    if (!administrador && (!hosts.isEmpty() || (propia && CuentasServidor::NombreReservado(codigo)))) {
        QString motivo;
        if (!CuentasServidor::CuentaDelPrograma(ed, codigo, motivo)) {
            Ask::msgBox(QStringLiteral("La cuenta << ") + codigo + QStringLiteral(" >> del Servidor no es de un usuario del programa (") +
                            motivo + QStringLiteral("); no se modificó. Escoja otro nombre de usuario"),
                        vbOKOnly | vbExclamation, GeneralPRG::TituloPrograma());
            return;
        }
    }
    // The stored digest is read on the administrator's connection only: no user's own account
    // reads it.
    const bool conClave = propia && (hosts.isEmpty() ? nivel > 3 : claveCambiada);
    // The digest is read to create an account or to change the password of an existing one; for a
    // level 5 user whose rights alone are refreshed it stays empty.
    const QString hash = conClave ? Digest(ed, codigo, bd) : QString();
    // Stopping here means that neither the creation nor the password change below runs with an
    // empty digest.
    if (conClave && hash.isEmpty()) {
        Ask::msgBox(QStringLiteral("No se pudo leer el PassWord del Usuario << ") + codigo +
                    QStringLiteral(" >>; la cuenta del Servidor no se actualizó"));
        return;
    }
    const QString noDerechos = QStringLiteral("No fué posible asignar privilegios al usuario [") + codigo +
                               QStringLiteral("] sobre la Base de Datos [") + bd + QLatin1Char(']');
    // Shown in debug mode only, with the digest masked. The empty case is left out because
    // replacing an empty text would put asterisks between the letters.
    const auto mostrar = [&](const QString& sentencia) {
        if (!Sesion().modoDepuracion) return;
        QString t = sentencia;
        if (!hash.isEmpty()) t.replace(hash, QStringLiteral("********"));
        DlgPersonal::MostrarTexto(t);
    };
    if (hosts.isEmpty()) {
        // Root or Admin at level 3 or lower is not given a missing account here; its digest was
        // not read either.
        if (nivel <= 3) return;
        Ask::msgBox(QStringLiteral("Este usuario no Existe en MySQL, Se Creara a Continuacion"), vbOKOnly,
                    GeneralPRG::TituloPrograma());
        const QString crear = ado::ServerGrants::createUserWithDigest(codigo, QStringLiteral("%"), hash);
        const bool creada = ed.ExecuteSQL(crear);
        mostrar(crear);
        if (!creada) {
            Ask::msgBox(QStringLiteral("No se ha podido Crear la Cuenta '") + codigo + QLatin1Char('\''));
            return;
        }
        const QString privilegios = CuentasServidor::PrivilegiosUsuario(CuentasServidor::CasoUsuario::Nueva);
        const bool ok = CuentasServidor::DerechosPropios(ed, codigo, QStringLiteral("%"), bd, privilegios);
        mostrar(ado::ServerGrants::grantOnDatabase(privilegios, bd, CuentasServidor::NombreCuenta(codigo, QStringLiteral("%"))));
        estado(QStringLiteral("Se agrego el Usuario << ") + codigo + QStringLiteral(" >> en MySQL"));
        if (!ok) Ask::msgBox(noDerechos);
        return;
    }
    if (!propia) {
        // RetirarDeBD tells through `eliminada` whether the account itself went or just its rights
        // on `bd`, which chooses the wording.
        bool eliminada = false;
        if (CuentasServidor::RetirarDeBD(ed, codigo, bd, eliminada))
            estado(eliminada ? QStringLiteral("Se eliminó la cuenta del usuario ") + codigo + QStringLiteral(" en el Servidor")
                             : QStringLiteral("Se retiraron los privilegios del usuario ") + codigo +
                                   QStringLiteral(" sobre la base de datos [") + bd + QStringLiteral("] "));
        else
            Ask::msgBox(QStringLiteral("No fué posible retirar los privilegios del usuario [") + codigo +
                        QStringLiteral("] sobre la Base de Datos [") + bd + QLatin1Char(']'));
        return;
    }
    using Caso = CuentasServidor::CasoUsuario;
    // The name is tested before the level, so Admin at level 4 gets the Administrador rights and
    // not those of Nivel4.
    const Caso caso = administrador ? Caso::Administrador : nivel == 4 ? Caso::Nivel4 : Caso::Superior;
    // The server's own root keeps its rights outside the program database.
    const bool raiz = codigo == QLatin1String("root");
    if (claveCambiada) {
        for (const QString& host : hosts) {
            if (!ed.ExecuteSQL(ado::ServerGrants::setPasswordDigest(codigo, host, hash))) {
                Ask::msgBox(QStringLiteral("El PassWord no se cambió en el Servidor"), vbOKOnly, GeneralPRG::TituloPrograma());
                return;
            }
        }
    }
    bool ok = true;
    // The call stands left of `&&`, so the remaining hosts are still done after one fails; `ok`
    // stays false from then on.
    for (const QString& host : hosts)
        ok = (administrador ? CuentasServidor::DerechosBD(ed, codigo, host, bd, CuentasServidor::PrivilegiosUsuario(caso), raiz)
                            : CuentasServidor::DerechosPropios(ed, codigo, host, bd, CuentasServidor::PrivilegiosUsuario(caso))) &&
             ok;
    if (ok)
        estado(QStringLiteral("Se actualizaron privilegios del usuario ") + codigo + QStringLiteral(" sobre la base de datos [") +
               bd + QStringLiteral("] "));
    else
        Ask::msgBox(noDerechos);
}

}  // namespace telvar::security
