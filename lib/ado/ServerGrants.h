#pragma once
// Every GRANT and REVOKE the program writes (new company, year close, restore, users' accounts,
// the repairs at an administrator's sign-in), and the rights of the program's accounts on a
// company database. The server reads "_" and "%" in the database of a right on a database as a
// whole as wildcards: here that name always goes in escaped, so that the right reaches that one
// database ("tw202_" would otherwise reach "tw2024"). Rights on a table, a column or a routine
// name their database as it is: the server takes those literally.
#include <QString>
#include <QStringList>

#include "StatementRunner.h"

namespace telvar::ado {

// The routine of the program database that the guest account may call (the sign-in check).
inline constexpr const char* kAccessRoutine = "fn_acceso_usuario";
// Where the program's own temporary tables live ("telvar_temporal.tmp_movcta"). No account of a
// workstation may make a temporary table in a company database: one named like a base table
// would hide it inside the triggers and routines that guard the closed months. Here it hides
// nothing, since this database holds no table; every account the program makes may make
// temporary tables here and nothing else.
inline constexpr const char* kScratchDatabase = "telvar_temporal";

// What a shared account may do on the program database. The level accounts hold no right on the
// database as a whole that reads or writes rows: each table and view is granted by itself, so
// that the user, permission and definition tables can be left read-only and the password digests
// unread. No shared account may change the schema.
struct AccountRights {
    bool known = false;
    QString database;  // GRANT list on `db`.*
    bool byTable = false;
    QString tables;    // GRANT list on each table and view not named below
    QString guarded;   // on the user, permission and definition tables (usuarios: every column but PassWord)
    QString sessions;  // on the session register
};

class ServerGrants {
public:
    // 'name'@'host' for account statements.
    static QString account(const QString& user, const QString& host);
    // The database of a right on it as a whole, quoted, its "\", "_" and "%" escaped: `tw202\_`.
    static QString databasePattern(const QString& database);
    // The database a right on a database as a whole names, as SHOW GRANTS and mysql.db show it
    // (without the quotes): the escapes undone.
    static QString databaseOf(const QString& pattern);
    // Whether rights can be granted on `database`: its escaped form fits the server's 64
    // characters. nameRefusal says why not, in the program's words (empty when it can).
    static bool grantableDatabase(const QString& database);
    static QString nameRefusal(const QString& database);

    // CREATE USER for a new account carrying only the password's digest, never the password;
    // from the password, or from its digest as the program keeps it (passwordDigest).
    static QString createUser(const QString& user, const QString& host, const QString& password, bool ifNotExists = false);
    static QString createUserWithDigest(const QString& user, const QString& host, const QString& digest,
                                        bool ifNotExists = false);
    // ALTER USER giving an existing account a password's digest.
    static QString setPasswordDigest(const QString& user, const QString& host, const QString& digest);

    // The statements. `account` is account(user, host); `rights` a GRANT list.
    static QString grantOnDatabase(const QString& rights, const QString& database, const QString& account);
    static QString grantOnTable(const QString& rights, const QString& database, const QString& table,
                                const QString& account, const QString& columns = QString());
    enum class Routine { Function, Procedure };
    static QString grantOnRoutine(const QString& rights, Routine kind, const QString& database, const QString& routine,
                                  const QString& account);
    // Everything server-wide taken away (the account stays).
    static QString revokeOnServer(const QString& account);

    // Sets what a host entry holds on `database` as a whole to `rights` (empty: nothing). A right
    // written before names were escaped, whose pattern reached other databases, goes too.
    // Throws what the server refuses.
    static void setDatabaseRights(StatementRunner& db, const QString& user, const QString& host, const QString& database,
                                  const QString& rights);
    // Whether the host entry holds a right on `database` as a whole (escaped or not).
    static bool holdsDatabaseRights(StatementRunner& db, const QString& user, const QString& host, const QString& database);

    // The rights of a shared account ("Invitado", "Nivel0".."Nivel3", "Admin", any case) on the
    // program database, from the one rights table; `known` is false for any other name. The
    // guest holds nothing but EXECUTE on kAccessRoutine.
    static AccountRights accountRights(const QString& account);
    // The shared accounts, in the order the rights table names them.
    static const QStringList& sharedAccounts();
    // Tables whose rows say who may do what: written only on the administrator's path.
    static const QStringList& guardedTables();
    // Brings one host entry of a shared account in line with accountRights on `database`
    // (an administrator connection): nothing server-wide is touched, rights on other databases
    // stay. Cheap when nothing changed. Throws what the server refuses.
    static void applyAccountRights(StatementRunner& db, const QString& account, const QString& host,
                                   const QString& database);
    // A program user's own account (levels above 3) reads every table and view, and usuarios
    // without its digest column, table by table: what it holds on `database` as a whole loses
    // SELECT, the rest stays. Throws what the server refuses.
    static void applyUserReadRights(StatementRunner& db, const QString& account, const QString& host,
                                    const QString& database);
    // The scratch database made when missing and the host entry's right to make temporary tables
    // in it (nothing else there). Throws what the server refuses.
    static void grantScratch(StatementRunner& db, const QString& account, const QString& host);
    // Takes every table and column right of the host entry on `database` away.
    static void withdrawTableRights(StatementRunner& db, const QString& account, const QString& host,
                                    const QString& database);
    // A GRANT list without SELECT ("SELECT, INSERT" gives "INSERT").
    static QString withoutSelect(const QString& rights);

    // Names a program user may not take for an account of his own: the shared accounts and the
    // server's own ("mysql", "mariadb.sys", "PUBLIC"), in any letter case.
    static bool reservedName(const QString& account);
    // An existing account the program may grant for a user of its own: none of the reserved
    // names, nothing server-wide, and rights only on program databases that hold a user of that
    // name (which is how the program leaves the accounts it makes). False, with the reason in
    // `reason` (in the program's words), for any other and when its grants cannot be read.
    static bool programAccount(StatementRunner& db, const QString& user, QString& reason);
};

}  // namespace telvar::ado
