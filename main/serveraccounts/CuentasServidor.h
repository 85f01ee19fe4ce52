#pragma once
// Server accounts of the program: which account a session uses, the rights of the shared
// accounts on the program database, and their creation and upkeep. Every account statement
// runs on an administrator connection; no account gets rights outside the program database.
#include <QString>
#include <QStringList>

#include "ServerGrants.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::shell {

// The routine of the program database that the guest may call: user and typed password in,
// "level|password state|active|user" out ("" when the user does not exist).
inline constexpr const char* kRutinaAcceso = ado::kAccessRoutine;

// An account and its password.
struct CuentaServidor {
    QString cuenta;
    QString clave;
};

// Passwords of the shared accounts (installation settings).
struct ClavesCuentas {
    QString invitado;
    QString niveles[4];
    QString admin;
};

class CuentasServidor {
public:
    // "root" and "Admin" (exact letter case) sign in with their own server account.
    static bool EsAdministrador(const QString& usuario);
    // The account a session uses: root and Admin and levels 4 and up their own name with the
    // typed password; levels 0 to 3 the shared account of the level.
    static CuentaServidor CuentaSesion(const QString& usuario, int nivel, const QString& claveTecleada,
                                       const ClavesCuentas& claves);

    // Hosts a new account is made for: the loopback host, as the installation tool makes them.
    static QStringList HostsNuevos();
    // Creates a shared account (guest, Admin, level account) when missing, for `hosts`, or
    // brings every existing host entry of it in line: rights outside the program database
    // revoked, the rights table applied again on `StrBD` (ado::ServerGrants::accountRights,
    // table by table for the guest and the level accounts), and for the guest and the level accounts the
    // password of the settings. Runs on `ed`, an administrator connection. Reports every
    // failure in a message and answers true when the account and its rights are in place.
    static bool ExisteCtaMySQL(dbaccess::TsrADO& ed, const QString& StrUser, const QString& StrClave,
                               const QString& StrBD, const QString& soporte,
                               const QStringList& hosts = HostsNuevos());
    // Drops every host entry of an account; false after a message when refused.
    static bool EliminarCtaMySQL(dbaccess::TsrADO& ed, const QString& StrUser);
    // The connection may create and change accounts (global CREATE USER right).
    static bool PuedeAdministrarCuentas(dbaccess::TsrADO& ed);
    // The host entries of Admin's account that still hold the installation's initial password
    // take the one Admin changed it to on another entry (his own connection changes only the
    // entry it came in by). Needs an account that may administer accounts.
    static bool IgualarClaveAdmin(dbaccess::TsrADO& ed, const QString& claveInicial);
    // 'name'@'host' for account statements.
    static QString NombreCuenta(const QString& cuenta, const QString& host);

    // A user's own account (levels above 3, root and Admin): its rights on the program
    // database by case, as a GRANT list. Nothing server-wide, no GRANT OPTION.
    enum class CasoUsuario { Nueva, Administrador, Nivel4, Superior };
    static QString PrivilegiosUsuario(CasoUsuario caso);
    // The host entries of an account; false when the account table cannot be read.
    static bool HostsCuenta(dbaccess::TsrADO& ed, const QString& cuenta, QStringList& hosts);
    // Rights of one host entry: nothing server-wide (unless `conservarGlobales`, for the
    // server's own root), only `privilegios` on `bd`. False when a statement was refused.
    static bool DerechosBD(dbaccess::TsrADO& ed, const QString& cuenta, const QString& host, const QString& bd,
                           const QString& privilegios, bool conservarGlobales = false);
    // Rights of one host entry of a user's own account (levels above 3): nothing server-wide,
    // `privilegios` on `bd` but reading, which goes table by table so that the password digests
    // stay unread (ado::ServerGrants::applyUserReadRights). False when a statement was refused.
    static bool DerechosPropios(dbaccess::TsrADO& ed, const QString& cuenta, const QString& host, const QString& bd,
                                const QString& privilegios);
    // The own accounts of the users above level 3 of `bd` read table by table again: tables
    // added since and accounts made when they still read every column. Accounts the program did
    // not make are left alone. False when one could not be brought in line.
    static bool LecturaCuentasPropias(dbaccess::TsrADO& ed, const QString& bd);
    // Stores the digest of `clave` as the user's password in usuarios, on `ed`. The digest is
    // made here and sent in a plain statement: the server refuses a prepared UPDATE of a column
    // the account may not read, and no account but the administrator's reads the digests.
    static bool GuardarClaveUsuario(dbaccess::TsrADO& ed, const QString& usuario, const QString& clave);
    // Names a program user may not take for an account of his own: the shared accounts and the
    // server's own ("mysql", "mariadb.sys", "PUBLIC"), in any letter case.
    static bool NombreReservado(const QString& cuenta);
    // An existing account the users window may change: none of the reserved names, nothing
    // server-wide, and rights only on program databases that hold a user of that name (which is
    // how the program leaves the accounts it makes). False, with the reason in `motivo`, for any
    // other, and when its grants cannot be read.
    static bool CuentaDelPrograma(dbaccess::TsrADO& ed, const QString& cuenta, QString& motivo);
    // Takes the account's rights on `bd` away and drops the account when no other database's
    // rights remain (`eliminada` tells which). False when a statement was refused.
    static bool RetirarDeBD(dbaccess::TsrADO& ed, const QString& cuenta, const QString& bd, bool& eliminada);
};

}  // namespace telvar::shell
