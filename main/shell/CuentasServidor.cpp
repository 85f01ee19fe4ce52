/*
 * Manages the MySQL accounts behind the program's users: which account a session connects with,
 * how accounts are created and re-keyed, which rights they hold on a database and how they are
 * removed. MySQL keeps one account per user and host, so the methods that change accounts first
 * read the hosts from mysql.user and repeat their statements for each one. DerechosBD is the
 * shared step that clears and grants rights. The caller supplies the connection, which needs the
 * right to administer accounts.
 */
#include "CuentasServidor.h"

#include <QCryptographicHash>

#include "Ask.h"
#include "CompanyDatabase.h"
#include "TsrADO.h"

namespace telvar::shell {
namespace {

using dbaccess::TsrADO;

void Mensaje(const QString& texto) { Ask::msgBox(texto, vbOKOnly); }

// The shared accounts whose password is an installation setting (Admin's is only the first).
bool ClaveDeInstalacion(const QString& cuentaMinuscula) {
    // Expects the name already in lower case. The prefix covers "nivel0" to "nivel3" and any other
    // name that begins the same way.
    return cuentaMinuscula == QLatin1String("invitado") || cuentaMinuscula.startsWith(QLatin1String("nivel"));
}

}  // namespace

// The comparison is exact in case, so "admin" is treated as an ordinary user.
bool CuentasServidor::EsAdministrador(const QString& usuario) {
    return usuario == QLatin1String("root") || usuario == QLatin1String("Admin");
}

// Users of levels 0 to 3 share one server account per level: level 2 connects as "Nivel2" with
// claves.niveles[2]. The range test also guards that index. Administrators and the other levels
// connect under their own name with the password they typed.
CuentaServidor CuentasServidor::CuentaSesion(const QString& usuario, int nivel, const QString& claveTecleada,
                                             const ClavesCuentas& claves) {
    if (!EsAdministrador(usuario) && nivel >= 0 && nivel <= 3)
        return {QStringLiteral("Nivel%1").arg(nivel), claves.niveles[nivel]};
    return {usuario, claveTecleada};
}

QString CuentasServidor::PrivilegiosBD(const QString& cuenta) { return schema::CompanyDatabase::accountRights(cuenta); }

// Builds the hash format of MySQL's native passwords: an asterisk and 40 upper-case hex digits of
// SHA-1 applied twice. The second pass must take the raw 20 bytes of the first, not their hex
// text, or the server would not recognise the password.
QString CuentasServidor::Digest(const QString& clave) {
    const QByteArray una = QCryptographicHash::hash(clave.toUtf8(), QCryptographicHash::Sha1);
    return QLatin1Char('*') + QString::fromLatin1(QCryptographicHash::hash(una, QCryptographicHash::Sha1).toHex().toUpper());
}

// Quotes name and host separately, because MySQL reads the form 'user'@'host' as two literals
// joined by the sign.
QString CuentasServidor::NombreCuenta(const QString& cuenta, const QString& host) {
    return TsrADO::Literal(cuenta) + QLatin1Char('@') + TsrADO::Literal(host);
}

bool CuentasServidor::PuedeAdministrarCuentas(TsrADO& ed) {
    if (!ed.CN() || ed.CN()->State() == 0) return false;
    auto rs = ed.OpenRS(QStringLiteral("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES "
                                       "WHERE PRIVILEGE_TYPE = 'CREATE USER'"),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    // COUNT(*) returns a row even when nothing matches, so the number decides and not the presence
    // of a row.
    return rs && !rs->isEOF() && rs->Fields()[0].Value().cLng() > 0;
}

QStringList CuentasServidor::HostsNuevos() { return {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}; }

// Makes sure the account exists with the right password and rights, and answers true when every
// host entry was handled. A failure shows a message and stops at once; host entries processed
// before it have already been changed.
bool CuentasServidor::ExisteCtaMySQL(TsrADO& ed, const QString& StrUser, const QString& StrClave,
                                     const QString& StrBD, const QString& soporte, const QStringList& hosts) {
    if (!ed.CN() || ed.CN()->State() == 0) {
        Mensaje(QStringLiteral("El Objeto MyUser está cerrado, cierre la Sesión y vuelva a entrar. "
                               "Si el problema persiste consulte a ") + soporte);
        return false;
    }
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(StrUser),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) {
        Mensaje(QStringLiteral("No existen Usuarios en el Servidor, o no son accesibles para usted"));
        return false;
    }
    QStringList existentes;
    // The hosts are collected before any account statement runs, so the loop below does not depend
    // on the open recordset.
    for (; !rs->isEOF(); rs->MoveNext()) existentes << rs->Fields()[0].Value().toText();
    const QString minuscula = StrUser.toLower();
    const bool invitado = minuscula == QLatin1String("invitado");
    const QString privilegios = PrivilegiosBD(StrUser);
    const QString noCreada = QStringLiteral("No se ha podido Crear la Cuenta '") + StrUser + QLatin1Char('\'');
    // Checked before anything changes on the server: an account other than "invitado" needs a
    // known set of rights, and there must be a host to work on, found or offered.
    if ((!invitado && privilegios.isEmpty()) || (existentes.isEmpty() && hosts.isEmpty())) {
        Mensaje(noCreada);
        return false;
    }

    // Only the digest travels in the statement, never the clear password.
    const QString clave = QStringLiteral(" IDENTIFIED BY PASSWORD ") + TsrADO::Literal(Digest(StrClave));
    // The offered hosts serve just for a new account. One that exists keeps its own host entries,
    // even if they differ from the offered ones.
    const QStringList entradas = existentes.isEmpty() ? hosts : existentes;
    for (const QString& host : entradas) {
        const QString cuenta = NombreCuenta(StrUser, host);
        if (existentes.isEmpty()) {
            if (!ed.ExecuteSQL(QStringLiteral("CREATE USER ") + cuenta + clave)) {
                Mensaje(noCreada);
                return false;
            }
        } else if (ClaveDeInstalacion(minuscula)) {
            // An existing account gets its password written again only when it is a shared one, so
            // that it follows the installation setting. A personal account keeps the password it
            // has.
            if (!ed.ExecuteSQL(QStringLiteral("ALTER USER ") + cuenta + clave)) {
                Mensaje(noCreada);
                return false;
            }
        }

        // Rights: nothing server-wide, the set again on the program database.
        bool ok;
        if (!privilegios.isEmpty() || StrBD.isEmpty()) {
            ok = DerechosBD(ed, StrUser, host, StrBD, privilegios);
        } else {
            // The guest has no rights set: its rights on the database are cleared, and it then
            // receives EXECUTE on the one access function and nothing else.
            ok = DerechosBD(ed, StrUser, host, StrBD, QString());
            if (ok)
                ok = ed.ExecuteSQL(QStringLiteral("GRANT EXECUTE ON FUNCTION ") + TsrADO::Nombre(StrBD) + QLatin1Char('.') +
                                   TsrADO::Nombre(QString::fromLatin1(kRutinaAcceso)) + QStringLiteral(" TO ") + cuenta);
        }
        if (!ok) {
            Mensaje(QStringLiteral("No fué posible asignar privilegios al usuario [") + StrUser +
                    QStringLiteral("] sobre la Base de Datos [") + StrBD + QStringLiteral("]\n") +
                    QStringLiteral("Se recomienda hacerlo por el Administrator"));
            return false;
        }
    }
    return true;
}

// Nueva and Nivel4 have their own lists, which differ in that Nivel4 lacks ALTER. Administrador
// and Superior leave the switch and receive the set of the "Admin" account.
QString CuentasServidor::PrivilegiosUsuario(CasoUsuario caso) {
    switch (caso) {
    case CasoUsuario::Nueva:
        return QStringLiteral("SELECT, INSERT, UPDATE, DELETE, REFERENCES, INDEX, ALTER, CREATE TEMPORARY TABLES, SHOW VIEW, "
                              "EXECUTE");
    case CasoUsuario::Nivel4:
        return QStringLiteral("SELECT, INSERT, UPDATE, DELETE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, SHOW VIEW, EXECUTE");
    case CasoUsuario::Administrador:
    case CasoUsuario::Superior:
        break;
    }
    return schema::CompanyDatabase::accountRights(QStringLiteral("Admin"));
}

// False means that the query failed. An account that does not exist answers true with an empty
// list, so callers must look at both.
bool CuentasServidor::HostsCuenta(TsrADO& ed, const QString& cuenta, QStringList& hosts) {
    hosts.clear();
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(cuenta),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) return false;
    for (; !rs->isEOF(); rs->MoveNext()) hosts << rs->Fields()[0].Value().toText();
    return true;
}

bool CuentasServidor::DerechosBD(TsrADO& ed, const QString& StrUser, const QString& host, const QString& StrBD,
                                 const QString& privilegios, bool conservarGlobales) {
    const QString cuenta = NombreCuenta(StrUser, host);
    // Each step runs only if the one before succeeded. Global rights go first unless
    // conservarGlobales keeps them; an empty database name ends the work there.
    bool ok = conservarGlobales || ed.ExecuteSQL(QStringLiteral("REVOKE ALL PRIVILEGES ON *.* FROM ") + cuenta);
    if (ok && !StrBD.isEmpty()) {
        const QString bd = TsrADO::Nombre(StrBD);
        // A database without grants answers 1141: nothing to take away.
        ok = ed.ExecuteSQL(QStringLiteral("/*IGNOREERROR*/ REVOKE ALL PRIVILEGES ON ") + bd + QStringLiteral(".* FROM ") +
                           cuenta);
        // Old rights are revoked before the grant, so the account ends with exactly this set and
        // not a sum of both. An empty set leaves the database without rights.
        if (ok && !privilegios.isEmpty())
            ok = ed.ExecuteSQL(QStringLiteral("GRANT ") + privilegios + QStringLiteral(" ON ") + bd + QStringLiteral(".* TO ") +
                               cuenta);
    }
    return ok;
}

// Takes the account's rights on one database away and drops the account when it has none left
// elsewhere. The result says whether the steps worked; eliminada says whether the account is gone.
bool CuentasServidor::RetirarDeBD(TsrADO& ed, const QString& StrUser, const QString& StrBD, bool& eliminada) {
    eliminada = false;
    QStringList hosts;
    if (!HostsCuenta(ed, StrUser, hosts)) return false;
    bool otras = false;
    for (const QString& host : hosts) {
        const QString cuenta = NombreCuenta(StrUser, host);
        if (!ed.ExecuteSQL(QStringLiteral("/*IGNOREERROR*/ REVOKE ALL PRIVILEGES ON ") + TsrADO::Nombre(StrBD) +
                           QStringLiteral(".* FROM ") + cuenta))
            return false;
        auto rs = ed.OpenRS(QStringLiteral("SHOW GRANTS FOR ") + cuenta, ado::adLockReadOnly, ado::adOpenStatic, false, false);
        if (!rs) return false;
        // MySQL lists "GRANT USAGE ON *.*" for an account without global rights. Any other row
        // means that the account still serves something.
        for (; !rs->isEOF(); rs->MoveNext())
            if (!rs->Fields()[0].Value().toText().startsWith(QLatin1String("GRANT USAGE ON *.*"))) otras = true;
    }
    // One host entry with remaining rights keeps all of them, and the call still succeeds with
    // eliminada false.
    if (otras) return true;
    for (const QString& host : hosts)
        if (!ed.ExecuteSQL(QStringLiteral("DROP USER ") + NombreCuenta(StrUser, host))) return false;
    eliminada = true;
    return true;
}

// Drops the account on each of its hosts and stops at the first failure. An account without
// entries counts as removed.
bool CuentasServidor::EliminarCtaMySQL(TsrADO& ed, const QString& StrUser) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(StrUser),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    bool ok = rs != nullptr;
    for (; ok && !rs->isEOF(); rs->MoveNext())
        ok = ed.ExecuteSQL(QStringLiteral("DROP USER ") + NombreCuenta(StrUser, rs->Fields()[0].Value().toText()));
    if (ok) return true;
    Mensaje(QStringLiteral("No se pudo eliminar la Cuenta '") + StrUser + QLatin1Char('\''));
    return false;
}

}  // namespace telvar::shell
