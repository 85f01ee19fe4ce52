#include "CompanyDatabase.h"

#include <QDate>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtGlobal>

#include "InstallationSettings.h"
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

QString identifier(const QString& name) { return QLatin1Char('`') + name + QLatin1Char('`'); }

// Database-level rights of each shared account (the level accounts grow with the level). The
// guest has none: it may only run the sign-in check.
struct AccountRights {
    const char* account;
    const char* rights;
};
const char kGuest[] = "Invitado";
const AccountRights kAccounts[] = {
    {kGuest, nullptr},
    {"Nivel0", "SELECT, INSERT, CREATE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, SHOW VIEW, EXECUTE"},
    {"Nivel1", "SELECT, INSERT, UPDATE, DELETE, CREATE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, "
               "LOCK TABLES, SHOW VIEW, EXECUTE"},
    {"Nivel2", "SELECT, INSERT, UPDATE, DELETE, CREATE, REFERENCES, INDEX, CREATE TEMPORARY TABLES, "
               "LOCK TABLES, CREATE VIEW, SHOW VIEW, EXECUTE"},
    {"Nivel3", "SELECT, INSERT, UPDATE, DELETE, CREATE, REFERENCES, INDEX, ALTER, CREATE TEMPORARY TABLES, "
               "LOCK TABLES, CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EXECUTE"},
    {"Admin", "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, REFERENCES, INDEX, ALTER, CREATE TEMPORARY TABLES, "
              "LOCK TABLES, CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, EXECUTE"},
};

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

QString CompanyDatabase::accountRights(const QString& account) {
    for (const AccountRights& a : kAccounts)
        if (account.compare(QLatin1String(a.account), Qt::CaseInsensitive) == 0)
            return a.rights ? QString::fromLatin1(a.rights) : QString();
    return QString();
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
                for (const QString& f : starterFiles()) runFile(db, f);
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
        for (const AccountRights& a : kAccounts) {
            const QString account = QString::fromLatin1(a.account);
            QString password;
            if (account == QLatin1String(kGuest)) password = options.guestPassword;
            else if (account == QLatin1String("Admin")) password = options.adminPassword;
            else password = options.levelPasswords[account.right(1).toInt()];
            const QString user = quoted(account) + u'@' + quoted(host);
            const bool had = db.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = %1 AND Host = %2")
                                           .arg(quoted(account), quoted(host))) != QLatin1String("0");
            if (had) existing << account + u'@' + host;
            try {
                db.execute(QStringLiteral("CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2").arg(user, quoted(password)));
            } catch (const std::exception&) {
                // Never let the password travel on in an error text.
                throw SchemaError(QStringLiteral("server accounts"), 0,
                                  QStringLiteral("could not create the account ") + account);
            }
            if (a.rights) {
                db.execute(QStringLiteral("GRANT %1 ON %2.* TO %3")
                               .arg(QString::fromLatin1(a.rights), identifier(options.database), user));
                continue;
            }
            // Rights an earlier guest kept on a database of this name go.
            if (had && db.scalar(QStringLiteral("SELECT COUNT(*) FROM mysql.db WHERE User = %1 AND Host = %2 AND Db = %3")
                                     .arg(quoted(account), quoted(host), quoted(options.database))) != QLatin1String("0"))
                db.execute(QStringLiteral("REVOKE ALL PRIVILEGES ON %1.* FROM %2").arg(identifier(options.database), user));
            db.execute(QStringLiteral("GRANT EXECUTE ON FUNCTION %1.%2 TO %3")
                           .arg(identifier(options.database), identifier(QString::fromLatin1(kAccessRoutine)), user));
        }
    }
    return existing;
}

}  // namespace telvar::schema
