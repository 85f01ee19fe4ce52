// telvar-newcompany: creates the starter company database on the server that TELVAR_DB_*
// names (TELVAR_DB_HOST, TELVAR_DB_PORT, TELVAR_DB_SOCKET, TELVAR_DB_USER,
// TELVAR_DB_PASSWORD, TELVAR_DB_DRIVER). Passwords of the program's users and server
// accounts come from the environment only (see docs/schema.md), never from the command
// line, where other users of the machine could read them.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "CompanyDatabase.h"
#include "AdoRunner.h"
#include "Connection.h"
#include "ConnectionString.h"

using telvar::schema::CompanyDatabase;
using telvar::schema::CompanyOptions;

namespace {

QString serverConnectionString() {
    const QString driver = qEnvironmentVariable("TELVAR_DB_DRIVER", QStringLiteral("MySQL ODBC 5.1 Driver"));
    QString cs = QStringLiteral("DRIVER={%1};").arg(driver);
    const QString socket = qEnvironmentVariable("TELVAR_DB_SOCKET");
    cs += QStringLiteral("SERVER=%1;").arg(telvar::ado::odbcValue(qEnvironmentVariable("TELVAR_DB_HOST", QStringLiteral("127.0.0.1"))));
    cs += QStringLiteral("PORT=%1;").arg(qEnvironmentVariableIntValue("TELVAR_DB_PORT") > 0
                                             ? qEnvironmentVariableIntValue("TELVAR_DB_PORT")
                                             : 3306);
    if (!socket.isEmpty()) cs += QStringLiteral("SOCKET=%1;").arg(telvar::ado::odbcValue(socket));
    cs += QStringLiteral("UID=%1;PWD=%2;OPTION=3;CHARSET=utf8mb4;")
              .arg(telvar::ado::odbcValue(qEnvironmentVariable("TELVAR_DB_USER", QStringLiteral("root"))),
                   telvar::ado::odbcValue(qEnvironmentVariable("TELVAR_DB_PASSWORD")));
    return cs;
}

}  // namespace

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
    parser.addOptions({databaseOpt, yearOpt, ifMissingOpt, noAccountsOpt, emptyOpt});
    parser.process(app);

    CompanyOptions options = CompanyOptions::fromEnvironment();
    if (parser.isSet(yearOpt)) {
        bool ok = false;
        options.fiscalYear = parser.value(yearOpt).toInt(&ok);
        if (!ok || options.fiscalYear < 1900 || options.fiscalYear > 9999) {
            err << "telvar-newcompany: invalid year " << parser.value(yearOpt) << Qt::endl;
            return 2;
        }
        if (!parser.isSet(databaseOpt) && qEnvironmentVariableIsEmpty("TELVAR_COMPANY_DB"))
            options.database = QStringLiteral("telvar%1").arg(options.fiscalYear);
    }
    if (parser.isSet(databaseOpt)) options.database = parser.value(databaseOpt);
    options.serverAccounts = !parser.isSet(noAccountsOpt);
    options.starterData = !parser.isSet(emptyOpt);
    if (!CompanyDatabase::isValidName(options.database)) {
        err << "telvar-newcompany: invalid database name (letters, digits and _ only): " << options.database
            << Qt::endl;
        return 2;
    }

    try {
        auto connection = telvar::ado::Connection::create();
        connection->Open(serverConnectionString());
        telvar::schema::AdoRunner server(*connection);
        if (CompanyDatabase::exists(server, options.database)) {
            if (parser.isSet(ifMissingOpt)) {
                out << "telvar-newcompany: database " << options.database << " exists" << Qt::endl;
                return 0;
            }
            err << "telvar-newcompany: database " << options.database << " already exists" << Qt::endl;
            return 1;
        }
        CompanyDatabase::create(server, options);
        out << "telvar-newcompany: created " << options.database << " (fiscal year " << options.year() << ")"
            << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        err << "telvar-newcompany: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
