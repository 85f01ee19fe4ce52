// telvar-newcompany: creates the starter company database on the server that TELVAR_DB_*
// names (TELVAR_DB_HOST, TELVAR_DB_PORT, TELVAR_DB_SOCKET, TELVAR_DB_USER,
// TELVAR_DB_PASSWORD, TELVAR_DB_DRIVER). Passwords of the program's users and server
// accounts come from the environment or, when not set there, from the installation settings
// file, which gets newly generated ones (see docs/schema.md); never from the command line,
// where other users of the machine could read them.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "CompanyDatabase.h"
#include "AdoRunner.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "InstallationSettings.h"

using telvar::schema::CompanyDatabase;
using telvar::schema::CompanyOptions;
using telvar::InstallationSettings;

namespace {

// Builds the ODBC string from the environment. It has no DATABASE part, since the database to
// create isn't there yet when the connection opens. Host, socket, user and password go through
// odbcValue; the driver name is set between braces as it comes.
QString serverConnectionString() {
    const QString driver = qEnvironmentVariable("TELVAR_DB_DRIVER", QStringLiteral("MySQL ODBC 5.1 Driver"));
    QString cs = QStringLiteral("DRIVER={%1};").arg(driver);
    const QString socket = qEnvironmentVariable("TELVAR_DB_SOCKET");
    cs += QStringLiteral("SERVER=%1;").arg(telvar::ado::odbcValue(qEnvironmentVariable("TELVAR_DB_HOST", QStringLiteral("127.0.0.1"))));
    // qEnvironmentVariableIntValue gives 0 for an unset variable or for text that is no number, so
    // both cases, like a negative port, end at 3306.
    cs += QStringLiteral("PORT=%1;").arg(qEnvironmentVariableIntValue("TELVAR_DB_PORT") > 0
                                             ? qEnvironmentVariableIntValue("TELVAR_DB_PORT")
                                             : 3306);
    // Without a socket the key is left out altogether, and host and port alone say where to
    // connect.
    if (!socket.isEmpty()) cs += QStringLiteral("SOCKET=%1;").arg(telvar::ado::odbcValue(socket));
    // Both values go in through one arg call, which fills the places in a single pass. Two chained
    // calls would search the user name already put in, so a "%2" inside it would be taken for the
    // password's place.
    cs += QStringLiteral("UID=%1;PWD=%2;OPTION=3;CHARSET=utf8mb4;")
              .arg(telvar::ado::odbcValue(qEnvironmentVariable("TELVAR_DB_USER", QStringLiteral("root"))),
                   telvar::ado::odbcValue(qEnvironmentVariable("TELVAR_DB_PASSWORD")));
    return cs;
}

// The definitions this program carries: forms by module, reports and views.
telvar::schema::CentralDefinitions shippedDefinitions() {
    // Gives one pair per matching file directly inside the folder: the name without its last
    // extension ("A.b.txt" gives "A.b") and the text as UTF-8. A file that can't be opened is
    // skipped, and a folder that doesn't exist gives an empty list.
    const auto read = [](const QString& folder, const QString& pattern) {
        QList<std::pair<QString, QString>> out;
        QDirIterator it(folder, {pattern}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out.append({QFileInfo(f.fileName()).completeBaseName(), QString::fromUtf8(f.readAll())});
        }
        return out;
    };
    telvar::schema::CentralDefinitions d;
    const QDir root(QStringLiteral(":/recursos"));
    // entryList returns bare names, hence filePath before reading. The forms of all matching
    // folders end up in one list, and the pairs don't carry the folder they came from.
    for (const QString& folder : root.entryList({QStringLiteral("FORMS*")}, QDir::Dirs))
        d.forms += read(root.filePath(folder), QStringLiteral("*.txt"));
    d.reports = read(root.filePath(QStringLiteral("REPORTES")), QStringLiteral("*.ini"));
    d.views = read(root.filePath(QStringLiteral("VISTAS")), QStringLiteral("*.txt"));
    return d;
}

}  // namespace

// Settles the options first and connects afterwards, so wrong arguments are refused before the
// server is touched. Exit codes: 0 when done, or when --if-missing finds the database; 1 when the
// database exists without that option or something fails; 2 for an invalid year or database name.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telvar-newcompany"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a company database with the starter company."));
    parser.addHelpOption();
    QCommandLineOption databaseOpt(QStringLiteral("database"),
                                   QStringLiteral("Database name (default TELVAR_COMPANY_DB, else telvar<year>)."),
                                   QStringLiteral("name"));
    QCommandLineOption yearOpt(QStringLiteral("year"),
                               QStringLiteral("Fiscal year (default TELVAR_FISCAL_YEAR, else this year)."),
                               QStringLiteral("yyyy"));
    QCommandLineOption ifMissingOpt(QStringLiteral("if-missing"), QStringLiteral("Do nothing when the database exists."));
    QCommandLineOption noAccountsOpt(QStringLiteral("no-accounts"),
                                     QStringLiteral("Do not create the shared server accounts."));
    QCommandLineOption emptyOpt(QStringLiteral("schema-only"), QStringLiteral("Tables only, without the starter company."));
    QCommandLineOption centralOpt(QStringLiteral("central"),
                                  QStringLiteral("Create the central configuration database the workstations pull "
                                                 "definitions from (read by the guest account only)."));
    QCommandLineOption hostOpt(QStringLiteral("account-host"),
                               QStringLiteral("Hosts of the office's network the server accounts are made for besides "
                                              "the loopback host, such as 192.168.1.% (several separated by commas; "
                                              "default TELVAR_ACCOUNT_HOST)."),
                               QStringLiteral("host"));
    parser.addOptions({databaseOpt, yearOpt, ifMissingOpt, noAccountsOpt, emptyOpt, centralOpt, hostOpt});
    // process() ends the program by itself for --help and for unknown options, so the code below
    // deals with known ones only.
    parser.process(app);

    // The environment fills the options first; what the command line sets is laid over it
    // afterwards.
    CompanyOptions options = CompanyOptions::fromEnvironment();
    if (parser.isSet(yearOpt)) {
        bool ok = false;
        options.fiscalYear = parser.value(yearOpt).toInt(&ok);
        // toInt leaves ok false for text such as "20x5". The bounds keep the year at four digits,
        // which the database name below is built from.
        if (!ok || options.fiscalYear < 1900 || options.fiscalYear > 9999) {
            err << "telvar-newcompany: invalid year " << parser.value(yearOpt) << Qt::endl;
            return 2;
        }
        // The name follows the year only if neither --database nor TELVAR_COMPANY_DB gives one:
        // --year 2031 alone leads to "telvar2031".
        if (!parser.isSet(databaseOpt) && qEnvironmentVariableIsEmpty("TELVAR_COMPANY_DB"))
            options.database = QStringLiteral("telvar%1").arg(options.fiscalYear);
    }
    // Comes after the year's block so that a name given explicitly wins over the derived one.
    if (parser.isSet(databaseOpt)) options.database = parser.value(databaseOpt);
    options.serverAccounts = !parser.isSet(noAccountsOpt);
    if (parser.isSet(hostOpt)) options.addAccountHosts(parser.value(hostOpt));
    options.starterData = !parser.isSet(emptyOpt);
    // nameRefusal returns the reason as text, and an empty text means the name is accepted.
    if (const QString rechazo = CompanyDatabase::nameRefusal(options.database); !rechazo.isEmpty()) {
        err << "telvar-newcompany: " << rechazo << Qt::endl;
        return 2;
    }

    try {
        auto connection = telvar::ado::Connection::create();
        connection->Open(serverConnectionString());
        telvar::ado::AdoRunner server(*connection);
        // An existing database is not created again on either path below: --if-missing turns it
        // into a success with some upkeep of the accounts, and without that option it is an error.
        if (CompanyDatabase::exists(server, options.database)) {
            if (parser.isSet(ifMissingOpt)) {
                out << "telvar-newcompany: database " << options.database << " exists" << Qt::endl;
                // A shared account may have changed its own password, which locks its level out.
                if (options.serverAccounts && options.takeInstallationPasswords())
                    for (const QString& a : telvar::schema::restoreSharedPasswords(server, options))
                        out << "telvar-newcompany: the server account " << a
                            << " had another password; set back to the installation's" << Qt::endl;
                // The office's other computers added to a company that has its accounts already.
                if (options.serverAccounts && (parser.isSet(hostOpt) || !qEnvironmentVariableIsEmpty("TELVAR_ACCOUNT_HOST")) &&
                    !parser.isSet(centralOpt)) {
                    // Reached only when hosts were named by the option or the environment, so a
                    // plain repeated run with --if-missing leaves the grants as they are. The
                    // central database is left out.
                    telvar::schema::grantServerAccounts(server, options.database, options);
                    out << "telvar-newcompany: the server accounts of " << options.database << " are made for "
                        << options.accountHosts.join(QStringLiteral(", ")) << Qt::endl;
                }
                return 0;
            }
            err << "telvar-newcompany: database " << options.database << " already exists" << Qt::endl;
            return 1;
        }
        // The passwords are taken before anything is created, so settings that can't be written
        // stop the run while the server is still unchanged. With both --schema-only and
        // --no-accounts this step is skipped.
        if ((options.starterData || options.serverAccounts) && !options.takeInstallationPasswords()) {
            err << "telvar-newcompany: cannot write the installation settings " << InstallationSettings::path()
                << Qt::endl;
            return 1;
        }
        // What every workstation of the installation shows and offers alike; kept when set.
        const struct {
            const char* section;
            const char* key;
            const char* value;
        } shared[] = {{"Soporte", "Direccion", "Soporte Tecnico"}, {"Correo", "Servidor", "localhost"}};
        for (const auto& s : shared)
            if (InstallationSettings::read(QLatin1String(s.section), QLatin1String(s.key)).isEmpty())
                InstallationSettings::write(QLatin1String(s.section), QLatin1String(s.key), QLatin1String(s.value));
        // The central database gets the definitions carried in the program's resources and ends
        // the run here; the company tables and the messages about the fiscal year belong to the
        // other path.
        if (parser.isSet(centralOpt)) {
            CompanyDatabase::createCentral(server, options, shippedDefinitions());
            out << "telvar-newcompany: created the central configuration database " << options.database << Qt::endl;
            return 0;
        }
        // The list returned holds the server accounts that were there before. They are reported
        // below because their passwords may not be the ones in the settings file.
        const QStringList existing = CompanyDatabase::create(server, options);
        out << "telvar-newcompany: created " << options.database << " (fiscal year " << options.year() << ")"
            << Qt::endl;
        for (const QString& a : existing)
            out << "telvar-newcompany: the server account " << a
                << " existed already and kept its password, which may differ from the settings file" << Qt::endl;
        // Same condition as for taking the passwords above, so the file is mentioned only when
        // this run used it.
        if (options.starterData || options.serverAccounts)
            out << "telvar-newcompany: passwords in " << InstallationSettings::path()
                << " (section [Cuentas], readable by its owner only)" << Qt::endl;
        if (options.starterData)
            out << "telvar-newcompany: the program user root's password in " << telvar::ServerSettings::path()
                << " (section [Cuentas]; keep it off the workstations)" << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        // Errors thrown as std::exception while connecting or creating end here, as one line on
        // stderr and exit code 1.
        err << "telvar-newcompany: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
