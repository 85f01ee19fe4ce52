#include "ServerGrants.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <stdexcept>

#include "PasswordDigest.h"
#include "SqlText.h"

namespace telvar::ado {
namespace {

// The one rights table of the shared accounts on the program database. The level accounts grow
// with the level as the program lets them (level 0 records, level 1 and up also corrects and
// deletes); none of them may change the schema, write who may do what, or read a digest. The
// guest only runs the sign-in check; Admin works on the database as a whole.
struct RightsRow {
    const char* account;
    const char* database;
    const char* tables;  // nullptr: no table by itself (the guest, or Admin on the database as a whole)
    const char* guarded;
    const char* sessions;
};
const char kGuest[] = "Invitado";
// No temporary tables here: they are made in kScratchDatabase.
const char kLevel0Database[] = "SHOW VIEW, EXECUTE";
const char kLevelDatabase[] = "LOCK TABLES, SHOW VIEW, EXECUTE";
// Lists on tables are written in the server's own order (Select, Insert, Update, Delete): the
// upkeep compares them with what the server holds.
const char kReadWrite[] = "SELECT, INSERT, UPDATE, DELETE";
const RightsRow kRights[] = {
    {kGuest, "", nullptr, nullptr, nullptr},
    {"Nivel0", kLevel0Database, "SELECT, INSERT", "SELECT", kReadWrite},
    {"Nivel1", kLevelDatabase, kReadWrite, "SELECT", kReadWrite},
    {"Nivel2", kLevelDatabase, kReadWrite, "SELECT", kReadWrite},
    {"Nivel3", kLevelDatabase, kReadWrite, "SELECT", kReadWrite},
    {"Admin", "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, REFERENCES, INDEX, ALTER, CREATE TEMPORARY TABLES, "
              "LOCK TABLES, CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EXECUTE, TRIGGER",
     nullptr, nullptr, nullptr},
};
const char kUsers[] = "usuarios";
const char kMailProfiles[] = "perfiles_correo";
// Columns no shared account and no user's own account reads: the password digests and the
// mail profiles' passwords (read through their routines, which check who asks).
struct HiddenColumn {
    const char* table;
    const char* column;
};
const HiddenColumn kHidden[] = {{kUsers, "password"}, {kMailProfiles, "clave"}};
const char kSessions[] = "sesiones";

const RightsRow* rightsRow(const QString& account) {
    for (const RightsRow& r : kRights)
        if (account.compare(QLatin1String(r.account), Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

QString quoted(const QString& text) { return sqlLiteral(text, SqlQuote::Escaped); }

// The database's name with the pattern characters escaped, as the server keeps it.
QString escaped(const QString& database) {
    QString out;
    out.reserve(database.size() + 4);
    for (const QChar c : database) {
        if (c == u'\\' || c == u'_' || c == u'%') out += u'\\';
        out += c;
    }
    return out;
}

// A name no statement here can be built on: a right on it as a whole would not fit the
// server's 64 characters once escaped.
void checkDatabase(const QString& database) {
    if (!ServerGrants::grantableDatabase(database))
        throw std::invalid_argument("invalid database name: " + database.toStdString());
}

// The server writes a routine right's database into mysql.procs_priv as if the name's UTF-8
// bytes were Latin-1 characters: read back (FLUSH PRIVILEGES, a restart) it names no database,
// and the right is gone. The row the GRANT wrote is put under the name itself; the right the
// server holds in memory already is.
void storeRoutineDatabase(StatementRunner& db, const QString& user, const QString& host, const QString& database,
                          const QString& routine) {
    bool ascii = true;
    for (const QChar c : database) ascii = ascii && c.unicode() < 0x80;
    if (ascii) return;
    const QString decoded = QStringLiteral("CONVERT(CAST(CONVERT(Db USING latin1) AS BINARY) USING utf8mb4)");
    const QString rows = QStringLiteral(" WHERE User = %1 AND Host = %2 AND Routine_name = %3 AND Db <> %4 AND %5 = %4")
                             .arg(quoted(user), quoted(host), quoted(routine), quoted(database), decoded);
    // A row under the right name from an earlier repair stays; the misread one goes.
    db.execute(QStringLiteral("UPDATE IGNORE mysql.procs_priv SET Db = ") + decoded + rows);
    db.execute(QStringLiteral("DELETE FROM mysql.procs_priv") + rows);
}

// The rows of mysql.db that give the host entry rights on `database` as a whole: the escaped
// pattern and, from before names were escaped, the bare name, which is a pattern too.
QString databaseRows(const QString& user, const QString& host, const QString& database) {
    const QString names = quoted(escaped(database)) + u',' + quoted(database);
    return QStringLiteral(" FROM mysql.db WHERE User = %1 AND Host = %2 AND (Db IN (%3) OR "
                          "(@@lower_case_table_names <> 0 AND Db IN (LOWER(%4), LOWER(%5))))")
        .arg(quoted(user), quoted(host), names, quoted(escaped(database)), quoted(database));
}

// "SELECT, INSERT" as the server keeps it in its table of table rights: "Select,Insert".
QString storedForm(const QString& list) {
    QStringList out;
    for (QString w : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        w = w.trimmed().toLower();
        if (!w.isEmpty()) w[0] = w[0].toUpper();
        out << w;
    }
    return out.join(QLatin1Char(','));
}

QStringList splitList(const QString& joined) {
    return joined.isEmpty() ? QStringList() : joined.split(QLatin1Char('\n'));
}

// Table and column rights of one host entry on `database`, brought in line with what each table
// should carry (`tables` on the ordinary ones, `guarded` on the user, permission and definition
// tables, `sessions` on the session register; usuarios without its digest column). An empty
// `tables` takes every table right away. Rights on the database as a whole are not touched. Cheap
// when nothing changed.
void applyTableRights(StatementRunner& db, const QString& account, const QString& host, const QString& database,
                      const QString& tablesList, const QString& guardedList, const QString& sessionsList) {
    checkDatabase(database);
    const QString user = ServerGrants::account(account, host);
    const QString where =
        QStringLiteral(" WHERE Db = %1 AND User = %2 AND Host = %3").arg(quoted(database), quoted(account), quoted(host));
    const QString schema = QStringLiteral(" WHERE TABLE_SCHEMA = ") + quoted(database);
    const bool byTable = !tablesList.isEmpty();

    // What the database holds now and what each table should carry.
    const QStringList tables =
        splitList(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(LOWER(TABLE_NAME) SEPARATOR '\\n') "
                                           "FROM information_schema.TABLES") +
                            schema));
    // The readable columns of each table with a hidden one.
    QHash<QString, QStringList> readable;
    for (const HiddenColumn& h : kHidden)
        readable.insert(QString::fromLatin1(h.table),
                        splitList(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION SEPARATOR "
                                                           "'\\n') FROM information_schema.COLUMNS") +
                                            schema + QStringLiteral(" AND TABLE_NAME = ") + quoted(QString::fromLatin1(h.table)) +
                                            QStringLiteral(" AND LOWER(COLUMN_NAME) <> ") + quoted(QString::fromLatin1(h.column)))));
    struct Grant {
        QString table, rights, columns;
    };
    QList<Grant> wanted;
    QStringList expectedColumns;
    if (byTable) {
        for (const QString& t : tables) {
            if (readable.contains(t)) {
                QStringList columns;
                for (const QString& c : readable.value(t)) {
                    columns << sqlIdentifier(c);
                    expectedColumns << t + u'.' + c.toLower();
                }
                if (!columns.isEmpty()) wanted.append({t, guardedList, columns.join(QStringLiteral(", "))});
            } else if (ServerGrants::guardedTables().contains(t)) {
                wanted.append({t, guardedList, QString()});
            } else {
                wanted.append({t, t == QLatin1String(kSessions) ? sessionsList : tablesList, QString()});
            }
        }
    }
    // The server's own record of this entry's table and column rights, in the same shape.
    QStringList expected;
    for (const Grant& g : wanted)
        expected << g.table + u'|' + (g.columns.isEmpty() ? storedForm(g.rights) : QString()) + u'|' +
                        (g.columns.isEmpty() ? QString() : storedForm(g.rights));
    const QString held = db.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(LOWER(Table_name), '|', Table_priv, '|', "
                                                  "Column_priv) SEPARATOR '\\n') FROM mysql.tables_priv") +
                                   where);
    // The server and this code sort names differently: compared as sets.
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    const QString heldColumns = db.scalar(QStringLiteral("SELECT GROUP_CONCAT(LOWER(CONCAT(Table_name, '.', Column_name)) "
                                                         "SEPARATOR '\\n') "
                                                         "FROM mysql.columns_priv") +
                                          where);
    if (sorted(splitList(held)) == sorted(expected) && sorted(splitList(heldColumns)) == sorted(expectedColumns)) return;
    for (const QString& t : splitList(held))
        db.execute(QStringLiteral("REVOKE ALL PRIVILEGES ON %1.%2 FROM %3")
                       .arg(sqlIdentifier(database), sqlIdentifier(t.section(u'|', 0, 0)), user));
    for (const Grant& g : wanted) db.execute(ServerGrants::grantOnTable(g.rights, database, g.table, user, g.columns));
}

}  // namespace

QString ServerGrants::account(const QString& user, const QString& host) { return quoted(user) + u'@' + quoted(host); }

QString ServerGrants::createUser(const QString& user, const QString& host, const QString& password, bool ifNotExists) {
    return createUserWithDigest(user, host, passwordDigest(password), ifNotExists);
}

QString ServerGrants::createUserWithDigest(const QString& user, const QString& host, const QString& digest, bool ifNotExists) {
    return QStringLiteral("CREATE USER ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) + account(user, host) +
           QStringLiteral(" IDENTIFIED BY PASSWORD ") + quoted(digest);
}

QString ServerGrants::setPasswordDigest(const QString& user, const QString& host, const QString& digest) {
    return QStringLiteral("ALTER USER ") + account(user, host) + QStringLiteral(" IDENTIFIED BY PASSWORD ") + quoted(digest);
}

QString ServerGrants::databasePattern(const QString& database) { return sqlIdentifier(escaped(database)); }

bool ServerGrants::grantableDatabase(const QString& database) {
    return !database.isEmpty() && escaped(database).size() <= 64;
}

QString ServerGrants::nameRefusal(const QString& database) {
    if (grantableDatabase(database)) return QString();
    if (database.isEmpty()) return QStringLiteral("Falta el nombre de la Base de Datos.");
    return QStringLiteral("El nombre de la Base de Datos [%1] es demasiado largo: el Servidor lo guarda en sus permisos con una "
                          "\\ delante de cada \"_\", \"%\" y \"\\\" y así pasa de 64 caracteres (tiene %2). "
                          "Escriba un nombre más corto o con menos de esos caracteres.")
        .arg(database, QString::number(escaped(database).size()));
}

QString ServerGrants::databaseOf(const QString& pattern) {
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) out += pattern[++i];
        else out += c;
    }
    return out;
}

QString ServerGrants::grantOnDatabase(const QString& rights, const QString& database, const QString& account) {
    checkDatabase(database);
    return QStringLiteral("GRANT ") + rights + QStringLiteral(" ON ") + databasePattern(database) + QStringLiteral(".* TO ") +
           account;
}

QString ServerGrants::grantOnTable(const QString& rights, const QString& database, const QString& table,
                                   const QString& account, const QString& columns) {
    checkDatabase(database);
    const QString list = columns.isEmpty() ? rights : rights + QStringLiteral(" (") + columns + u')';
    return QStringLiteral("GRANT ") + list + QStringLiteral(" ON ") + sqlIdentifier(database) + u'.' + sqlIdentifier(table) +
           QStringLiteral(" TO ") + account;
}

QString ServerGrants::grantOnRoutine(const QString& rights, Routine kind, const QString& database, const QString& routine,
                                     const QString& account) {
    checkDatabase(database);
    return QStringLiteral("GRANT ") + rights +
           (kind == Routine::Function ? QStringLiteral(" ON FUNCTION ") : QStringLiteral(" ON PROCEDURE ")) +
           sqlIdentifier(database) + u'.' + sqlIdentifier(routine) + QStringLiteral(" TO ") + account;
}

QString ServerGrants::revokeOnServer(const QString& account) {
    return QStringLiteral("REVOKE ALL PRIVILEGES ON *.* FROM ") + account;
}

bool ServerGrants::holdsDatabaseRights(StatementRunner& db, const QString& user, const QString& host, const QString& database) {
    checkDatabase(database);
    return db.scalar(QStringLiteral("SELECT COUNT(*)") + databaseRows(user, host, database)) != QLatin1String("0");
}

void ServerGrants::setDatabaseRights(StatementRunner& db, const QString& user, const QString& host, const QString& database,
                                     const QString& rights) {
    checkDatabase(database);
    const QString who = account(user, host);
    // Each row by the name the server keeps it under: a bare name from before is revoked as the
    // pattern it is, never granted again.
    for (const QString& stored : db.column(QStringLiteral("SELECT Db") + databaseRows(user, host, database)))
        db.execute(QStringLiteral("REVOKE ALL PRIVILEGES ON ") + sqlIdentifier(stored) + QStringLiteral(".* FROM ") + who);
    if (!rights.isEmpty()) db.execute(grantOnDatabase(rights, database, who));
}

AccountRights ServerGrants::accountRights(const QString& account) {
    AccountRights a;
    const RightsRow* r = rightsRow(account);
    if (!r) return a;
    a.known = true;
    a.database = QString::fromLatin1(r->database);
    a.byTable = r->tables != nullptr;
    if (a.byTable) {
        a.tables = QString::fromLatin1(r->tables);
        a.guarded = QString::fromLatin1(r->guarded);
        a.sessions = QString::fromLatin1(r->sessions);
    }
    return a;
}

const QStringList& ServerGrants::sharedAccounts() {
    static const QStringList accounts = [] {
        QStringList l;
        for (const RightsRow& r : kRights) l << QString::fromLatin1(r.account);
        return l;
    }();
    return accounts;
}

const QStringList& ServerGrants::guardedTables() {
    // Users and their rights, the special permissions, the menus and the window, view and
    // script definitions the program runs and the statements of them an administrator accepted;
    // the count of refused password checks; the state of each month, which decides whether its
    // books may still change; the exchange's map, whose filters and keys the exchange pastes
    // into its statements, and its notes of what each node holds and still lacks.
    static const QStringList tables{
        QString::fromLatin1(kUsers), QString::fromLatin1(kMailProfiles), QStringLiteral("privilegios"), QStringLiteral("usuariosform"),
        QStringLiteral("permisos_especiales"), QStringLiteral("menu"), QStringLiteral("menup"),
        QStringLiteral("modulosprog"), QStringLiteral("modulos"), QStringLiteral("formularios"), QStringLiteral("campos"),
        QStringLiteral("dat_guardar"), QStringLiteral("vistas"), QStringLiteral("scripts"), QStringLiteral("forms32"),
        QStringLiteral("vistas32"), QStringLiteral("rpts32"), QStringLiteral("vistas350"), QStringLiteral("forms350"),
        QStringLiteral("rpts350"), QStringLiteral("script350"), QStringLiteral("documentador"),
        QStringLiteral("intentos_supervisor"), QStringLiteral("sentencias_aceptadas"), QStringLiteral("meses"),
        QStringLiteral("sincrobd"), QStringLiteral("sincro_documentos"), QStringLiteral("sincro_nodos")};
    return tables;
}

void ServerGrants::applyAccountRights(StatementRunner& db, const QString& account, const QString& host,
                                      const QString& database) {
    const RightsRow* r = rightsRow(account);
    if (!r) throw std::invalid_argument("not a shared account: " + account.toStdString());
    checkDatabase(database);
    const QString name = QString::fromLatin1(r->account);
    const QString user = ServerGrants::account(name, host);

    // The database as a whole: taken away, then the row again (a few statements each time).
    setDatabaseRights(db, name, host, database, QString::fromLatin1(r->database));

    // Table by table only when the server's record differs from the table.
    applyTableRights(db, name, host, database, QString::fromLatin1(r->tables ? r->tables : ""),
                     QString::fromLatin1(r->guarded ? r->guarded : ""), QString::fromLatin1(r->sessions ? r->sessions : ""));
    // The guest's one routine; the level accounts run every routine of the database.
    if (name != QLatin1String(kGuest)) grantScratch(db, name, host);
    if (name == QLatin1String(kGuest)) {
        const QString routine = QString::fromLatin1(kAccessRoutine);
        db.execute(grantOnRoutine(QStringLiteral("EXECUTE"), Routine::Function, database, routine, user));
        storeRoutineDatabase(db, name, host, database, routine);
    }
}

QString ServerGrants::withoutSelect(const QString& rights) {
    QStringList out;
    for (const QString& w : rights.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (w.trimmed().compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) out << w.trimmed();
    return out.join(QStringLiteral(", "));
}

void ServerGrants::applyUserReadRights(StatementRunner& db, const QString& account, const QString& host,
                                       const QString& database) {
    checkDatabase(database);
    if (db.scalar(QStringLiteral("SELECT COUNT(*)") + databaseRows(account, host, database) +
                  QStringLiteral(" AND Select_priv = 'Y'")) != QLatin1String("0")) {
        // What the entry holds on the database as a whole, but reading, written again.
        static const char* const kColumns[][2] = {
            {"Insert_priv", "INSERT"}, {"Update_priv", "UPDATE"}, {"Delete_priv", "DELETE"}, {"Create_priv", "CREATE"},
            {"Drop_priv", "DROP"}, {"References_priv", "REFERENCES"}, {"Index_priv", "INDEX"}, {"Alter_priv", "ALTER"},
            {"Create_tmp_table_priv", "CREATE TEMPORARY TABLES"}, {"Lock_tables_priv", "LOCK TABLES"},
            {"Create_view_priv", "CREATE VIEW"}, {"Show_view_priv", "SHOW VIEW"}, {"Create_routine_priv", "CREATE ROUTINE"},
            {"Alter_routine_priv", "ALTER ROUTINE"}, {"Execute_priv", "EXECUTE"}, {"Event_priv", "EVENT"},
            {"Trigger_priv", "TRIGGER"}, {"Delete_history_priv", "DELETE HISTORY"}};
        QStringList concat;
        for (const auto& c : kColumns)
            concat << QStringLiteral("IF(MAX(%1) = 'Y', %2, '')").arg(QLatin1String(c[0]), quoted(QString::fromLatin1(c[1]) + u','));
        QString held = db.scalar(QStringLiteral("SELECT CONCAT(") + concat.join(QStringLiteral(", ")) + u')' +
                                 databaseRows(account, host, database));
        if (held.endsWith(u',')) held.chop(1);
        setDatabaseRights(db, account, host, database, held.split(u',', Qt::SkipEmptyParts).join(QStringLiteral(", ")));
    }
    const QString read = QStringLiteral("SELECT");
    applyTableRights(db, account, host, database, read, read, read);
    grantScratch(db, account, host);
}

void ServerGrants::grantScratch(StatementRunner& db, const QString& account, const QString& host) {
    const QString scratch = QString::fromLatin1(kScratchDatabase);
    // Held already (a new year's or a restored company's accounts): nothing asked of a connection
    // that may not make databases or grant there.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ") + quoted(scratch)) !=
            QLatin1String("0") &&
        db.scalar(QStringLiteral("SELECT COUNT(*)") + databaseRows(account, host, scratch) +
                  QStringLiteral(" AND Create_tmp_table_priv = 'Y'")) != QLatin1String("0"))
        return;
    db.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + sqlIdentifier(scratch) +
               QStringLiteral(" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
    setDatabaseRights(db, account, host, scratch, QStringLiteral("CREATE TEMPORARY TABLES"));
}

void ServerGrants::withdrawTableRights(StatementRunner& db, const QString& account, const QString& host,
                                       const QString& database) {
    applyTableRights(db, account, host, database, QString(), QString(), QString());
}

bool ServerGrants::reservedName(const QString& account) {
    const QString c = account.trimmed().toLower();
    if (c == QLatin1String("mysql") || c == QLatin1String("mariadb.sys") || c == QLatin1String("public")) return true;
    return c != QLatin1String("admin") && accountRights(c).known;
}

bool ServerGrants::programAccount(StatementRunner& db, const QString& user, QString& reason) {
    if (reservedName(user)) {
        reason = QStringLiteral("es una cuenta reservada");
        return false;
    }
    const QString unread = QStringLiteral("no se pudieron leer sus privilegios");
    QSet<QString> databases;
    try {
        const QStringList hosts = db.column(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ") + quoted(user));
        // "GRANT <rights> ON [FUNCTION|PROCEDURE|PACKAGE [BODY]] <db or *>.<object> TO ..."
        static const QRegularExpression grant(
            QStringLiteral("^GRANT (.+?) ON (?:(?:FUNCTION|PROCEDURE|PACKAGE BODY|PACKAGE) )?(\\*|`(?:[^`]|``)*`)\\.(\\*|`)"));
        for (const QString& host : hosts) {
            for (const QString& line : db.column(QStringLiteral("SHOW GRANTS FOR ") + account(user, host))) {
                const QRegularExpressionMatch m = grant.match(line);
                if (!m.hasMatch()) {
                    // Roles and proxies are never the program's.
                    reason = QStringLiteral("tiene privilegios que el programa no otorga");
                    return false;
                }
                if (m.captured(2) == QLatin1String("*")) {
                    if (m.captured(1) != QLatin1String("USAGE")) {
                        reason = QStringLiteral("tiene privilegios sobre todo el Servidor");
                        return false;
                    }
                    continue;
                }
                QString name = m.captured(2).mid(1, m.captured(2).size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
                // On a database as a whole the name is a pattern, read back through its escapes; a
                // bare name the program wrote before it escaped names stands for that database.
                if (m.captured(3) == QLatin1String("*")) name = databaseOf(name);
                // Every account the program makes holds the scratch database's temporary tables.
                if (name == QLatin1String(kScratchDatabase) && m.captured(1) == QLatin1String("CREATE TEMPORARY TABLES")) continue;
                databases.insert(name);
            }
        }
        if (databases.isEmpty()) {
            reason = QStringLiteral("no tiene privilegios en ninguna Base de Datos del programa");
            return false;
        }
        for (const QString& database : databases) {
            bool ofProgram = db.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") +
                                       quoted(database) + QStringLiteral(" AND TABLE_NAME = 'usuarios'")) != QLatin1String("0");
            ofProgram = ofProgram && db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sqlIdentifier(database) +
                                               QStringLiteral(".usuarios WHERE IdUsuario = ") + quoted(user)) != QLatin1String("0");
            if (!ofProgram) {
                reason = QStringLiteral("tiene privilegios sobre la Base de Datos [") + database + QStringLiteral("], que no es del programa");
                return false;
            }
        }
    } catch (const std::exception&) {
        reason = unread;
        return false;
    }
    return true;
}

}  // namespace telvar::ado
