#include "CompanyDatabase.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtGlobal>

#include "InstallationSettings.h"
#include "PasswordDigest.h"
#include "SchemaFiles.h"
#include "SqlScript.h"
#include "SqlText.h"

namespace telvar::schema {
namespace {

QString setting(const char* name, const QString& fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromUtf8(v);
}

// Letters and digits only, so a password never needs quoting in a connection text or an INI file.
QString newPassword() {
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString p;
    for (int i = 0; i < 20; ++i)
        p += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars - 1))]);
    return p;
}

QString identifier(QString name) { return QLatin1Char('`') + name.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`'); }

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
const char kLevel0Database[] = "CREATE TEMPORARY TABLES, SHOW VIEW, EXECUTE";
const char kLevelDatabase[] = "CREATE TEMPORARY TABLES, LOCK TABLES, SHOW VIEW, EXECUTE";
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
const char kDigestColumn[] = "password";
const char kSessions[] = "sesiones";

const RightsRow* rightsRow(const QString& account) {
    for (const RightsRow& r : kRights)
        if (account.compare(QLatin1String(r.account), Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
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

// A known or empty password must never reach an account or a program user.
void checkPasswords(const CompanyOptions& o) {
    if (o.starterData && (o.rootPassword.isEmpty() || o.adminPassword.isEmpty()))
        throw std::invalid_argument("the program users need passwords");
    if (!o.serverAccounts) return;
    bool empty = o.adminPassword.isEmpty() || o.guestPassword.isEmpty();
    for (const QString& p : o.levelPasswords) empty = empty || p.isEmpty();
    if (empty) throw std::invalid_argument("the server accounts need passwords");
}

}  // namespace

SchemaError::SchemaError(const QString& file, int line, const QString& reason)
    : std::runtime_error(QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(reason).toStdString()),
      file_(file), line_(line) {}

CompanyOptions CompanyOptions::fromEnvironment() {
    CompanyOptions o;
    o.fiscalYear = setting("TELVAR_FISCAL_YEAR", QString()).toInt();
    o.database = setting("TELVAR_COMPANY_DB", QStringLiteral("telvar%1").arg(o.year()));
    o.rootPassword = setting("TELVAR_PW_ROOT", QString());
    o.adminPassword = setting("TELVAR_PW_ADMIN", QString());
    o.guestPassword = setting("TELVAR_PW_INVITADO", QString());
    for (int i = 0; i < 4; ++i) {
        const QByteArray key = "TELVAR_PW_NIVEL" + QByteArray::number(i);
        o.levelPasswords[i] = setting(key.constData(), QString());
    }
    const QString host = setting("TELVAR_ACCOUNT_HOST", QString()).trimmed();
    if (!host.isEmpty()) o.accountHosts = QStringList{host};
    return o;
}

bool CompanyOptions::takeInstallationPasswords() {
    const QString section = QStringLiteral("Cuentas");
    bool ok = true;
    auto take = [&](QString& password, const QString& key) {
        if (!password.isEmpty()) return;
        password = InstallationSettings::read(section, key);
        if (!password.isEmpty()) return;
        password = newPassword();
        ok = InstallationSettings::write(section, key, password) && ok;
    };
    take(rootPassword, QStringLiteral("root"));
    take(adminPassword, QStringLiteral("Admin"));
    take(guestPassword, QStringLiteral("Invitado"));
    for (int i = 0; i < 4; ++i) take(levelPasswords[i], QStringLiteral("Nivel%1").arg(i));
    return ok;
}

AccountRights CompanyDatabase::accountRights(const QString& account) {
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

const QStringList& CompanyDatabase::guardedTables() {
    // Users and their rights, the special permissions, the menus and the window, view and
    // script definitions the program runs; the count of refused supervisor checks.
    static const QStringList tables{
        QString::fromLatin1(kUsers), QStringLiteral("privilegios"), QStringLiteral("usuariosform"),
        QStringLiteral("permisos_especiales"), QStringLiteral("menu"), QStringLiteral("menup"),
        QStringLiteral("modulosprog"), QStringLiteral("modulos"), QStringLiteral("formularios"), QStringLiteral("campos"),
        QStringLiteral("dat_guardar"), QStringLiteral("vistas"), QStringLiteral("scripts"), QStringLiteral("forms32"),
        QStringLiteral("vistas32"), QStringLiteral("rpts32"), QStringLiteral("vistas350"), QStringLiteral("forms350"),
        QStringLiteral("rpts350"), QStringLiteral("script350"), QStringLiteral("documentador"),
        QStringLiteral("intentos_supervisor")};
    return tables;
}

QString CompanyDatabase::createUserStatement(const QString& account, const QString& host, const QString& password,
                                             bool ifNotExists) {
    return QStringLiteral("CREATE USER ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) + quoted(account) +
           u'@' + quoted(host) + QStringLiteral(" IDENTIFIED BY PASSWORD ") + quoted(ado::passwordDigest(password));
}

namespace {

// Table and column rights of one host entry on `database`, brought in line with what each table
// should carry (`tables` on the ordinary ones, `guarded` on the user, permission and definition
// tables, `sessions` on the session register; usuarios without its digest column). An empty
// `tables` takes every table right away. Rights on the database as a whole are not touched. Cheap
// when nothing changed.
void applyTableRights(StatementRunner& db, const QString& account, const QString& host, const QString& database,
                      const QString& tablesList, const QString& guardedList, const QString& sessionsList) {
    const QString user = CompanyDatabase::quoted(account) + u'@' + CompanyDatabase::quoted(host);
    const QString where = QStringLiteral(" WHERE Db = %1 AND User = %2 AND Host = %3")
                              .arg(CompanyDatabase::quoted(database), CompanyDatabase::quoted(account),
                                   CompanyDatabase::quoted(host));
    const QString schema = QStringLiteral(" WHERE TABLE_SCHEMA = ") + CompanyDatabase::quoted(database);
    const bool byTable = !tablesList.isEmpty();

    // What the database holds now and what each table should carry.
    const QStringList tables =
        splitList(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(LOWER(TABLE_NAME) SEPARATOR '\\n') "
                                           "FROM information_schema.TABLES") +
                            schema));
    const QStringList userColumns = splitList(db.scalar(
        QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY ORDINAL_POSITION SEPARATOR '\\n') FROM information_schema.COLUMNS") +
        schema + QStringLiteral(" AND TABLE_NAME = ") + CompanyDatabase::quoted(QString::fromLatin1(kUsers)) +
        QStringLiteral(" AND LOWER(COLUMN_NAME) <> ") + CompanyDatabase::quoted(QString::fromLatin1(kDigestColumn))));
    struct Grant {
        QString table, rights, columns;
    };
    QList<Grant> wanted;
    if (byTable) {
        for (const QString& t : tables) {
            if (t == QLatin1String(kUsers)) {
                QStringList columns;
                for (const QString& c : userColumns) columns << identifier(c);
                if (!columns.isEmpty()) wanted.append({t, guardedList, columns.join(QStringLiteral(", "))});
            } else if (CompanyDatabase::guardedTables().contains(t)) {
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
    QStringList expectedColumns;
    if (byTable)
        for (const QString& c : userColumns) expectedColumns << c.toLower();
    // The server and this code sort names differently: compared as sets.
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    const QString heldColumns = db.scalar(QStringLiteral("SELECT GROUP_CONCAT(LOWER(Column_name) SEPARATOR '\\n') "
                                                         "FROM mysql.columns_priv") +
                                          where);
    if (sorted(splitList(held)) == sorted(expected) && sorted(splitList(heldColumns)) == sorted(expectedColumns)) return;
    for (const QString& t : splitList(held))
        db.execute(QStringLiteral("REVOKE ALL PRIVILEGES ON %1.%2 FROM %3")
                       .arg(identifier(database), identifier(t.section(u'|', 0, 0)), user));
    for (const Grant& g : wanted) {
        const QString list = g.columns.isEmpty() ? g.rights : g.rights + QStringLiteral(" (") + g.columns + u')';
        db.execute(QStringLiteral("GRANT %1 ON %2.%3 TO %4").arg(list, identifier(database), identifier(g.table), user));
    }
}

}  // namespace

void CompanyDatabase::applyAccountRights(StatementRunner& db, const QString& account, const QString& host,
                                         const QString& database) {
    const RightsRow* r = rightsRow(account);
    if (!r) throw std::invalid_argument("not a shared account: " + account.toStdString());
    if (!isValidName(database)) throw std::invalid_argument("invalid database name: " + database.toStdString());
    const QString name = QString::fromLatin1(r->account);
    const QString user = quoted(name) + u'@' + quoted(host);
    const QString where = QStringLiteral(" WHERE Db = %1 AND User = %2 AND Host = %3").arg(quoted(database), quoted(name), quoted(host));

    // The database as a whole: taken away, then the row again (a few statements each time).
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.db") + where) != QLatin1String("0"))
        db.execute(QStringLiteral("REVOKE ALL PRIVILEGES ON %1.* FROM %2").arg(identifier(database), user));
    if (*r->database) db.execute(QStringLiteral("GRANT %1 ON %2.* TO %3").arg(QString::fromLatin1(r->database), identifier(database), user));

    // Table by table only when the server's record differs from the table.
    applyTableRights(db, name, host, database, QString::fromLatin1(r->tables ? r->tables : ""),
                     QString::fromLatin1(r->guarded ? r->guarded : ""), QString::fromLatin1(r->sessions ? r->sessions : ""));
    // The guest's one routine; the level accounts run every routine of the database.
    if (name == QLatin1String(kGuest))
        db.execute(QStringLiteral("GRANT EXECUTE ON FUNCTION %1.%2 TO %3")
                       .arg(identifier(database), identifier(QString::fromLatin1(kAccessRoutine)), user));
}

QString CompanyDatabase::withoutSelect(const QString& rights) {
    QStringList out;
    for (const QString& w : rights.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (w.trimmed().compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0) out << w.trimmed();
    return out.join(QStringLiteral(", "));
}

void CompanyDatabase::applyUserReadRights(StatementRunner& db, const QString& account, const QString& host,
                                          const QString& database) {
    if (!isValidName(database)) throw std::invalid_argument("invalid database name: " + database.toStdString());
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.db WHERE Db = %1 AND User = %2 AND Host = %3 AND Select_priv = 'Y'")
                      .arg(quoted(database), quoted(account), quoted(host))) != QLatin1String("0"))
        db.execute(QStringLiteral("REVOKE SELECT ON %1.* FROM %2").arg(identifier(database), quoted(account) + u'@' + quoted(host)));
    const QString read = QStringLiteral("SELECT");
    applyTableRights(db, account, host, database, read, read, read);
}

void CompanyDatabase::withdrawTableRights(StatementRunner& db, const QString& account, const QString& host,
                                          const QString& database) {
    applyTableRights(db, account, host, database, QString(), QString(), QString());
}

int CompanyOptions::year() const { return fiscalYear > 0 ? fiscalYear : QDate::currentDate().year(); }

bool CompanyDatabase::isValidName(const QString& database) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return re.match(database).hasMatch();
}

QString CompanyDatabase::quoted(const QString& text) { return ado::sqlLiteral(text, ado::SqlQuote::Escaped); }

bool CompanyDatabase::exists(StatementRunner& db, const QString& database) {
    return !db.scalar(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1")
                          .arg(quoted(database)))
                .isNull();
}

void CompanyDatabase::runFile(StatementRunner& db, const QString& fileName) {
    const QList<SqlStatement> statements = splitSqlScript(schemaFileText(fileName));
    for (const SqlStatement& s : statements) {
        try {
            db.execute(s.text);
        } catch (const std::exception& e) {
            throw SchemaError(fileName, s.line, QString::fromUtf8(e.what()));
        }
    }
}

QStringList CompanyDatabase::create(StatementRunner& db, const CompanyOptions& options) {
    if (!isValidName(options.database))
        throw std::invalid_argument("invalid database name: " + options.database.toStdString());
    const int year = options.year();
    if (year < 1900 || year > 9999) throw std::invalid_argument("invalid fiscal year");
    checkPasswords(options);
    QStringList existing;

    db.execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                   .arg(identifier(options.database)));
    try {
        db.execute(QStringLiteral("USE %1").arg(identifier(options.database)));
        for (const QString& f : schemaFiles()) runFile(db, f);
        if (options.starterData) {
            try {
                db.execute(QStringLiteral("SET @AnoFiscal = %1, @ClaveRoot = %2, @ClaveAdmin = %3")
                               .arg(year)
                               .arg(quoted(options.rootPassword), quoted(options.adminPassword)));
            } catch (const std::exception&) {
                // The statement carries passwords: report the failure without its text.
                throw SchemaError(QStringLiteral("starter settings"), 0, QStringLiteral("could not set the starter values"));
            }
            try {
                for (const QString& f : starterFiles(options.starterLedger)) runFile(db, f);
            } catch (...) {
                db.execute(QStringLiteral("SET @ClaveRoot = NULL, @ClaveAdmin = NULL"));
                throw;
            }
            db.execute(QStringLiteral("SET @ClaveRoot = NULL, @ClaveAdmin = NULL"));
        }
        if (options.serverAccounts) existing = grantServerAccounts(db, options);
    } catch (...) {
        // Schema statements commit at once: take away what was made rather than leave half
        // a company behind.
        try {
            db.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(identifier(options.database)));
        } catch (...) {
        }
        throw;
    }
    return existing;
}

QStringList CompanyDatabase::grantServerAccounts(StatementRunner& db, const CompanyOptions& options) {
    if (!isValidName(options.database))
        throw std::invalid_argument("invalid database name: " + options.database.toStdString());
    checkPasswords(options);
    if (options.accountHosts.isEmpty()) throw std::invalid_argument("no host for the server accounts");
    QStringList existing;
    for (const QString& host : options.accountHosts) {
        for (const RightsRow& a : kRights) {
            const QString account = QString::fromLatin1(a.account);
            QString password;
            if (account == QLatin1String(kGuest)) password = options.guestPassword;
            else if (account == QLatin1String("Admin")) password = options.adminPassword;
            else password = options.levelPasswords[account.right(1).toInt()];
            const bool had = db.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = %1 AND Host = %2")
                                           .arg(quoted(account), quoted(host))) != QLatin1String("0");
            if (had) existing << account + u'@' + host;
            try {
                // Only the digest travels: the process list never shows a password.
                db.execute(createUserStatement(account, host, password, true));
            } catch (const std::exception&) {
                throw SchemaError(QStringLiteral("server accounts"), 0,
                                  QStringLiteral("could not create the account ") + account);
            }
            applyAccountRights(db, account, host, options.database);
            // The administrator's backup copies the routines and triggers whole: the server
            // shows a routine's text only to its definer or to who may read its table.
            if (account == QLatin1String("Admin"))
                db.execute(QStringLiteral("GRANT SELECT ON mysql.proc TO %1@%2").arg(quoted(account), quoted(host)));
        }
    }
    return existing;
}

QStringList CompanyDatabase::restoreSharedPasswords(StatementRunner& db, const CompanyOptions& options) {
    QStringList restored;
    for (const QString& host : options.accountHosts) {
        for (const RightsRow& a : kRights) {
            const QString account = QString::fromLatin1(a.account);
            if (account == QLatin1String("Admin")) continue;  // keeps its own
            const QString password =
                account == QLatin1String(kGuest) ? options.guestPassword : options.levelPasswords[account.right(1).toInt()];
            if (password.isEmpty()) continue;
            const QString held = db.scalar(QStringLiteral("SELECT authentication_string FROM mysql.user WHERE User = %1 AND Host = %2")
                                               .arg(quoted(account), quoted(host)));
            if (held.isNull() || held == ado::passwordDigest(password)) continue;
            db.execute(QStringLiteral("ALTER USER ") + quoted(account) + u'@' + quoted(host) +
                       QStringLiteral(" IDENTIFIED BY PASSWORD ") + quoted(ado::passwordDigest(password)));
            restored << account + u'@' + host;
        }
    }
    return restored;
}

namespace {

// The first "Titulo" key of a definition text, else its name.
QString definitionTitle(const QString& name, const QString& text, int width) {
    static const QRegularExpression key(QStringLiteral("^\\s*Titulo\\s*=\\s*(.*?)\\s*$"),
                                        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = key.match(text);
    const QString title = m.hasMatch() && !m.captured(1).isEmpty() ? m.captured(1) : name;
    return title.left(width);
}

}  // namespace

void CompanyDatabase::createCentral(StatementRunner& db, CompanyOptions options, const CentralDefinitions& definitions) {
    if (options.guestPassword.isEmpty()) throw std::invalid_argument("the guest account needs a password");
    options.serverAccounts = false;
    create(db, options);
    try {
        // Nobody signs in here: no digest for the guest to read.
        db.execute(QStringLiteral("DELETE FROM %1").arg(identifier(QString::fromLatin1(kUsers))));
        for (const auto& [name, text] : definitions.forms)
            db.execute(QStringLiteral("REPLACE INTO forms350 (CodForm, Titulo, form) VALUES (%1, %2, %3)")
                           .arg(quoted(name), quoted(definitionTitle(name, text, 30)), quoted(text)));
        // A report's base name is its id without the trailing variant number.
        static const QRegularExpression variant(QStringLiteral("\\d+$"));
        for (const auto& [name, text] : definitions.reports)
            db.execute(QStringLiteral("REPLACE INTO rpts350 (ID, NombreBase, Titulo, rpt) VALUES (%1, %2, %3, %4)")
                           .arg(quoted(name), quoted(QString(name).remove(variant)),
                                quoted(definitionTitle(name, text, 60)), quoted(text)));
        // Views are looked up by their name in Titulo.
        for (const auto& [name, text] : definitions.views)
            db.execute(QStringLiteral("REPLACE INTO vistas350 (ID, Titulo, vista) VALUES (%1, %1, %2)")
                           .arg(quoted(name), quoted(text)));
        for (const QString& host : options.accountHosts) {
            db.execute(createUserStatement(QString::fromLatin1(kGuest), host, options.guestPassword, true));
            // The pull prepares the menu in a temporary table on this side.
            db.execute(QStringLiteral("GRANT SELECT, CREATE TEMPORARY TABLES, SHOW VIEW ON %1.* TO %2@%3")
                           .arg(identifier(options.database), quoted(QString::fromLatin1(kGuest)), quoted(host)));
        }
    } catch (...) {
        try {
            db.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(identifier(options.database)));
        } catch (...) {
        }
        throw;
    }
}

}  // namespace telvar::schema
