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

const char kUsers[] = "usuarios";

QString identifier(QString name) { return QLatin1Char('`') + name.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`'); }

// A known or empty password must never reach an account or a program user.
void checkPasswords(const CompanyOptions& o) {
    if (o.starterData && (o.rootPassword.isEmpty() || o.adminPassword.isEmpty()))
        throw std::invalid_argument("the program users need passwords");
    if (o.serverAccounts && !o.hasPasswords()) throw std::invalid_argument("the server accounts need passwords");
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
    o.cashierPassword = setting("TELVAR_PW_CAJA", QString());
    o.guestPassword = setting("TELVAR_PW_INVITADO", QString());
    for (int i = 0; i < 4; ++i) {
        const QByteArray key = "TELVAR_PW_NIVEL" + QByteArray::number(i);
        o.levelPasswords[i] = setting(key.constData(), QString());
    }
    o.addAccountHosts(setting("TELVAR_ACCOUNT_HOST", QString()));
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
    // root's password stays with the server's administrator: an earlier installation's copy in
    // the file every workstation holds moves there.
    const QString root = QStringLiteral("root");
    if (const QString anterior = InstallationSettings::read(section, root); !anterior.isEmpty()) {
        if (ServerSettings::read(section, root).isEmpty()) ok = ServerSettings::write(section, root, anterior) && ok;
        if (ok) ok = InstallationSettings::remove(section, root);
    }
    if (rootPassword.isEmpty()) rootPassword = ServerSettings::read(section, root);
    if (rootPassword.isEmpty()) {
        rootPassword = newPassword();
        ok = ServerSettings::write(section, root, rootPassword) && ok;
    }
    take(adminPassword, QStringLiteral("Admin"));
    take(cashierPassword, QStringLiteral("Caja"));
    take(guestPassword, QStringLiteral("Invitado"));
    for (int i = 0; i < 4; ++i) take(levelPasswords[i], QStringLiteral("Nivel%1").arg(i));
    return ok;
}

int CompanyOptions::year() const { return fiscalYear > 0 ? fiscalYear : QDate::currentDate().year(); }

bool CompanyDatabase::isValidName(const QString& database) { return nameRefusal(database).isEmpty(); }

QString CompanyDatabase::nameRefusal(const QString& database) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!database.isEmpty() && !re.match(database).hasMatch())
        return QStringLiteral("El nombre de la Base de Datos [%1] no sirve para una empresa nueva: use solo letras sin tilde, "
                              "números y \"_\".")
            .arg(database);
    // Its rights name it escaped ("_" as "\\_"), which must fit too.
    return ado::ServerGrants::nameRefusal(database);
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
    // The approval scripts make their temporary tables there, whoever runs them.
    db.execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")
                   .arg(identifier(QString::fromLatin1(ado::kScratchDatabase))));
    try {
        db.execute(QStringLiteral("USE %1").arg(identifier(options.database)));
        for (const QString& f : schemaFiles()) runFile(db, f);
        if (options.starterData) {
            try {
                const QString caja = options.cashierPassword.isEmpty() || options.cashierPassword == options.adminPassword
                                         ? newPassword()
                                         : options.cashierPassword;
                db.execute(QStringLiteral("SET @AnoFiscal = %1, @ClaveRoot = %2, @ClaveAdmin = %3, @ClaveCaja = %4")
                               .arg(year)
                               .arg(quoted(options.rootPassword), quoted(options.adminPassword), quoted(caja)));
            } catch (const std::exception&) {
                // The statement carries passwords: report the failure without its text.
                throw SchemaError(QStringLiteral("starter settings"), 0, QStringLiteral("could not set the starter values"));
            }
            try {
                for (const QString& f : starterFiles(options.starterLedger)) runFile(db, f);
            } catch (...) {
                db.execute(QStringLiteral("SET @ClaveRoot = NULL, @ClaveAdmin = NULL, @ClaveCaja = NULL"));
                throw;
            }
            db.execute(QStringLiteral("SET @ClaveRoot = NULL, @ClaveAdmin = NULL, @ClaveCaja = NULL"));
        }
        if (options.serverAccounts) existing = grantServerAccounts(db, options.database, options);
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
        grantCentralGuest(db, options.database, options);
    } catch (...) {
        try {
            db.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(identifier(options.database)));
        } catch (...) {
        }
        throw;
    }
}

}  // namespace telvar::schema
