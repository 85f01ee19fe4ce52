/*
 * Creates, adjusts and removes server accounts over the connection the caller passes, and picks
 * the account a session signs in with. Shared accounts go through ExisteCtaMySQL, which sets both
 * password and rights. Users' own accounts are handled in smaller steps, with DerechosBD as the
 * base that DerechosPropios narrows by taking reading out and granting it table by table. An
 * account can have several host entries, each with its own password and rights, so the methods
 * read the hosts from mysql.user and repeat the work for each. Refusals come back as false, and
 * nothing already done is undone.
 */
#include "CuentasServidor.h"

#include "AdoRunner.h"
#include "ServerGrants.h"
#include "Ask.h"
#include "PasswordDigest.h"
#include "Connection.h"
#include "TsrADO.h"

namespace telvar::shell {
namespace {

using ado::ServerGrants;
using dbaccess::TsrADO;

void Mensaje(const QString& texto) { Ask::msgBox(texto, vbOKOnly); }

// The shared accounts whose password is an installation setting (Admin's is only the first).
bool ClaveDeInstalacion(const QString& cuentaMinuscula) {
    // Expects the name in lower case already; "Nivel2" as written would not match.
    return cuentaMinuscula == QLatin1String("invitado") || cuentaMinuscula.startsWith(QLatin1String("nivel"));
}

}  // namespace

bool CuentasServidor::EsAdministrador(const QString& usuario) {
    return usuario == QLatin1String("root") || usuario == QLatin1String("Admin");
}

CuentaServidor CuentasServidor::CuentaSesion(const QString& usuario, int nivel, const QString& claveTecleada,
                                             const ClavesCuentas& claves) {
    // A user "ana" at level 2 signs in as "Nivel2" with niveles[2], and her typed password is not
    // used for the server. At level 5 she keeps "ana" and what she typed. The range test also
    // guards the index into the four passwords, so a negative level falls through to the user's
    // own name.
    if (!EsAdministrador(usuario) && nivel >= 0 && nivel <= 3)
        return {QStringLiteral("Nivel%1").arg(nivel), claves.niveles[nivel]};
    return {usuario, claveTecleada};
}


QString CuentasServidor::NombreCuenta(const QString& cuenta, const QString& host) {
    return ServerGrants::account(cuenta, host);
}

bool CuentasServidor::PuedeAdministrarCuentas(TsrADO& ed) {
    // State 0 is a closed connection, on which no query can run.
    if (!ed.CN() || ed.CN()->State() == 0) return false;
    auto rs = ed.OpenRS(QStringLiteral("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES "
                                       "WHERE PRIVILEGE_TYPE = 'CREATE USER'"),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    return rs && !rs->isEOF() && rs->Fields()[0].Value().cLng() > 0;
}

bool CuentasServidor::IgualarClaveAdmin(TsrADO& ed, const QString& claveInicial) {
    // Without an initial password there is nothing to recognise an unchanged entry by, which is
    // not a failure.
    if (claveInicial.isEmpty()) return true;
    const QString inicial = ado::passwordDigest(claveInicial);
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host, authentication_string FROM mysql.user WHERE User = 'Admin'"),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) return false;
    QStringList iniciales;
    QSet<QString> cambiadas;
    for (; !rs->isEOF(); rs->MoveNext()) {
        const QString digest = rs->Fields()[1].Value().toText();
        // Entries with an empty digest go in neither group: they neither receive a password nor
        // offer one.
        if (digest.compare(inicial, Qt::CaseInsensitive) == 0) iniciales << rs->Fields()[0].Value().toText();
        else if (!digest.isEmpty()) cambiadas.insert(digest);
    }
    // Entries changed to different passwords are the administrator's to settle.
    if (iniciales.isEmpty() || cambiadas.size() != 1) return true;
    bool ok = true;
    // The statement comes before "&& ok" so that one refused entry does not keep the rest from
    // being tried.
    for (const QString& host : iniciales)
        ok = ed.ExecuteSQL(ServerGrants::setPasswordDigest(QStringLiteral("Admin"), host, *cambiadas.begin())) && ok;
    return ok;
}

QStringList CuentasServidor::HostsNuevos() { return {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}; }

bool CuentasServidor::ExisteCtaMySQL(TsrADO& ed, const QString& StrUser, const QString& StrClave,
                                     const QString& StrBD, const QString& soporte, const QStringList& hosts) {
    if (!ed.CN() || ed.CN()->State() == 0) {
        Mensaje(QStringLiteral("El Objeto MyUser está cerrado, cierre la Sesión y vuelva a entrar. "
                               "Si el problema persiste consulte a ") + soporte);
        return false;
    }
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(StrUser),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    // No recordset means the table could not be read. An empty one is a normal answer: the account
    // is missing and is created below.
    if (!rs) {
        Mensaje(QStringLiteral("No existen Usuarios en el Servidor, o no son accesibles para usted"));
        return false;
    }
    QStringList existentes;
    for (; !rs->isEOF(); rs->MoveNext()) existentes << rs->Fields()[0].Value().toText();
    const QString minuscula = StrUser.toLower();
    const ado::AccountRights derechos = ServerGrants::accountRights(StrUser);
    const QString noCreada = QStringLiteral("No se ha podido Crear la Cuenta '") + StrUser + QLatin1Char('\'');
    // Stops before any change when the rights table does not know the name, or when the account is
    // missing and no host was given to create it for.
    if (!derechos.known || (existentes.isEmpty() && hosts.isEmpty())) {
        Mensaje(noCreada);
        return false;
    }

    // Only the digest travels in the statement, never the clear password.
    const QString digest = ado::passwordDigest(StrClave);
    // `hosts` counts only for a missing account. One that exists at localhost alone is brought in
    // line there and gets no entry at 127.0.0.1.
    const QStringList entradas = existentes.isEmpty() ? hosts : existentes;
    for (const QString& host : entradas) {
        if (existentes.isEmpty()) {
            if (!ed.ExecuteSQL(ServerGrants::createUserWithDigest(StrUser, host, digest))) {
                Mensaje(noCreada);
                return false;
            }
        } else if (ClaveDeInstalacion(minuscula)) {
            // An existing Admin entry skips this branch and keeps its password, since Admin may
            // have changed it.
            if (!ed.ExecuteSQL(ServerGrants::setPasswordDigest(StrUser, host, digest))) {
                Mensaje(noCreada);
                return false;
            }
        }

        // Rights: nothing server-wide, the rights table again on the program database.
        bool ok = DerechosBD(ed, StrUser, host, QString(), QString());
        // The call above named no database, so it only took the server-wide rights away; those on
        // the database are granted here. With an empty StrBD the entry ends with the first step
        // alone.
        if (ok && !StrBD.isEmpty()) {
            try {
                ado::AdoRunner servidor(*ed.CN());
                ServerGrants::applyAccountRights(servidor, StrUser, host, StrBD);
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            Mensaje(QStringLiteral("No fué posible asignar privilegios al usuario [") + StrUser +
                    QStringLiteral("] sobre la Base de Datos [") + StrBD + QStringLiteral("]\n") +
                    QStringLiteral("Se recomienda hacerlo por el Administrator"));
            // The first failure ends the loop: entries handled before it stay changed and later
            // ones are not reached.
            return false;
        }
    }
    return true;
}

QString CuentasServidor::PrivilegiosUsuario(CasoUsuario caso) {
    switch (caso) {
    case CasoUsuario::Nueva:
        return QStringLiteral("SELECT, INSERT, UPDATE, DELETE, REFERENCES, INDEX, ALTER, CREATE TEMPORARY TABLES, SHOW VIEW, "
                              "EXECUTE");
    case CasoUsuario::Nivel4:
        // The same list as for a new account, less ALTER.
        return QStringLiteral("SELECT, INSERT, UPDATE, DELETE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, SHOW VIEW, EXECUTE");
    case CasoUsuario::Administrador:
    case CasoUsuario::Superior:
        // Both cases leave the switch and share the Admin account's list, so a change to Admin's
        // rights reaches them as well.
        break;
    }
    return ServerGrants::accountRights(QStringLiteral("Admin")).database;
}

bool CuentasServidor::HostsCuenta(TsrADO& ed, const QString& cuenta, QStringList& hosts) {
    // Emptied first so that hosts from an earlier call do not mix in. True with an empty list
    // means that the account does not exist, while false means that nobody could tell.
    hosts.clear();
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(cuenta),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) return false;
    for (; !rs->isEOF(); rs->MoveNext()) hosts << rs->Fields()[0].Value().toText();
    return true;
}

bool CuentasServidor::DerechosBD(TsrADO& ed, const QString& StrUser, const QString& host, const QString& StrBD,
                                 const QString& privilegios, bool conservarGlobales) {
    if (!ed.CN()) return false;
    try {
        ado::AdoRunner servidor(*ed.CN());
        // Server-wide rights go first. If the next statement is refused, the entry is left with
        // fewer rights, not more.
        if (!conservarGlobales) servidor.execute(ServerGrants::revokeOnServer(NombreCuenta(StrUser, host)));
        // An empty StrBD limits the call to the revocation. An empty `privilegios` is how
        // RetirarDeBD takes everything on the database away.
        if (!StrBD.isEmpty()) ServerGrants::setDatabaseRights(servidor, StrUser, host, StrBD, privilegios);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CuentasServidor::DerechosPropios(TsrADO& ed, const QString& cuenta, const QString& host, const QString& bd,
                                      const QString& privilegios) {
    // SELECT must be out of the database-wide list: the server adds up the rights of all levels,
    // so a grant on the whole database would expose the digest column whatever the table grants
    // say.
    if (!DerechosBD(ed, cuenta, host, bd, ServerGrants::withoutSelect(privilegios))) return false;
    try {
        ado::AdoRunner servidor(*ed.CN());
        ServerGrants::applyUserReadRights(servidor, cuenta, host, bd);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CuentasServidor::LecturaCuentasPropias(TsrADO& ed, const QString& bd) {
    if (bd.isEmpty() || !ed.CN()) return false;
    auto rs = ed.OpenRS(QStringLiteral("SELECT IdUsuario, Nivel FROM ") + TsrADO::Nombre(bd) + QStringLiteral(".usuarios WHERE Nivel > 3"),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    if (!rs) return false;
    // The users are copied out before the loop sends further queries over the same connection.
    QList<std::pair<QString, int>> usuarios;
    for (; !rs->isEOF(); rs->MoveNext())
        usuarios.append({rs->Fields()[0].Value().toText().trimmed(), int(rs->Fields()[1].Value().cLng())});
    bool ok = true;
    ado::AdoRunner servidor(*ed.CN());
    for (const auto& [u, nivel] : usuarios) {
        const QString m = u.toLower();
        // Compared in lower case, unlike EsAdministrador, so "ADMIN" is left out here too.
        if (m == QLatin1String("root") || m == QLatin1String("admin")) continue;
        QStringList hosts;
        QString motivo;
        // Users without a server account, or whose account is not the program's, are passed over
        // without turning the result false.
        if (!HostsCuenta(ed, u, hosts) || hosts.isEmpty() || !CuentaDelPrograma(ed, u, motivo)) continue;
        for (const QString& host : hosts) {
            try {
                // Only entries that hold rights on this database: another company's user stays as he is.
                if (!ServerGrants::holdsDatabaseRights(servidor, u, host, bd)) continue;
                // A right written with the bare name is a pattern that reaches other databases:
                // the level's rights are written again on this one alone.
                const bool patron = ServerGrants::databasePattern(bd) != TsrADO::Nombre(bd) &&
                                    servidor.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.db WHERE User = ") +
                                                    TsrADO::Literal(u) + QStringLiteral(" AND Host = ") + TsrADO::Literal(host) +
                                                    QStringLiteral(" AND Db = ") + TsrADO::Literal(bd)) != QLatin1String("0");
                // In a grant "_" stands for any one character, so one written on `tv_24` also
                // covers `tvx24`. The escaped form differs from the plain name just when the name
                // has such characters, and mysql.db is asked only then. Without a bare entry,
                // renewing the table reads is enough.
                if (patron)
                    ok = DerechosPropios(ed, u, host, bd, PrivilegiosUsuario(nivel == 4 ? CasoUsuario::Nivel4 : CasoUsuario::Superior)) &&
                         ok;
                else
                    ServerGrants::applyUserReadRights(servidor, u, host, bd);
            } catch (const std::exception&) {
                // One entry's failure is remembered and the loop goes on with the others.
                ok = false;
            }
        }
    }
    return ok;
}

bool CuentasServidor::GuardarClaveUsuario(TsrADO& ed, const QString& usuario, const QString& clave) {
    if (!ed.CN()) return false;
    try {
        // usuarios has no database in front, so the connection's current database is the one
        // updated. True means that the server accepted the statement; a name with no row changes
        // nothing and still gives true.
        ed.CN()->Execute(QStringLiteral("UPDATE usuarios SET PassWord = ") +
                         TsrADO::Literal(ado::passwordDigest(clave)) +
                         QStringLiteral(" WHERE IdUsuario = ") + TsrADO::Literal(usuario));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CuentasServidor::NombreReservado(const QString& cuenta) { return ServerGrants::reservedName(cuenta); }

bool CuentasServidor::CuentaDelPrograma(TsrADO& ed, const QString& cuenta, QString& motivo) {
    if (!ed.CN()) {
        // The caller shows the reason, so it is filled in here as well, where nothing could be
        // asked.
        motivo = QStringLiteral("no se pudieron leer sus privilegios");
        return false;
    }
    ado::AdoRunner servidor(*ed.CN());
    return ServerGrants::programAccount(servidor, cuenta, motivo);
}

bool CuentasServidor::RetirarDeBD(TsrADO& ed, const QString& StrUser, const QString& StrBD, bool& eliminada) {
    eliminada = false;
    QStringList hosts;
    if (!HostsCuenta(ed, StrUser, hosts)) return false;
    bool otras = false;
    for (const QString& host : hosts) {
        const QString cuenta = NombreCuenta(StrUser, host);
        try {
            ado::AdoRunner servidor(*ed.CN());
            // Database rights and table rights are stored apart, so revoking the first leaves the
            // table-by-table grants standing and they need their own step.
            ServerGrants::setDatabaseRights(servidor, StrUser, host, StrBD, QString());
            ServerGrants::withdrawTableRights(servidor, StrUser, host, StrBD);
        } catch (const std::exception&) {
            return false;
        }
        // Read after the withdrawal, so the lines show only what remains.
        auto rs = ed.OpenRS(QStringLiteral("SHOW GRANTS FOR ") + cuenta, ado::adLockReadOnly, ado::adOpenStatic, false, false);
        if (!rs) return false;
        // The scratch database's temporary tables go with the account; they keep it for nothing.
        const QString temporal = QStringLiteral("GRANT CREATE TEMPORARY TABLES ON ") +
                                 ServerGrants::databasePattern(QString::fromLatin1(ado::kScratchDatabase)) + QStringLiteral(".* TO ");
        for (; !rs->isEOF(); rs->MoveNext()) {
            const QString linea = rs->Fields()[0].Value().toText();
            // "GRANT USAGE ON *.*" is how the server writes an account without server-wide rights.
            // Only the start is compared, because the account name and other clauses follow it.
            if (!linea.startsWith(QLatin1String("GRANT USAGE ON *.*")) && !linea.startsWith(temporal)) otras = true;
        }
    }
    if (otras) return true;
    for (const QString& host : hosts)
        if (!ed.ExecuteSQL(QStringLiteral("DROP USER ") + NombreCuenta(StrUser, host))) return false;
    // Reached only when each DROP was accepted. An account with no host entries also ends here and
    // is reported as removed.
    eliminada = true;
    return true;
}

bool CuentasServidor::EliminarCtaMySQL(TsrADO& ed, const QString& StrUser) {
    auto rs = ed.OpenRS(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + TsrADO::Literal(StrUser),
                        ado::adLockReadOnly, ado::adOpenStatic, false, false);
    bool ok = rs != nullptr;
    // `ok` is tested first, so a missing recordset is not touched. An account with no entries
    // counts as removed, without a message. The first refusal stops the loop, and entries dropped
    // before it stay dropped.
    for (; ok && !rs->isEOF(); rs->MoveNext())
        ok = ed.ExecuteSQL(QStringLiteral("DROP USER ") + NombreCuenta(StrUser, rs->Fields()[0].Value().toText()));
    if (ok) return true;
    Mensaje(QStringLiteral("No se pudo eliminar la Cuenta '") + StrUser + QLatin1Char('\''));
    return false;
}

}  // namespace telvar::shell
