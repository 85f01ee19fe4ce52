#include <QCoreApplication>
#include <QRegularExpression>

#include "CompanyDbSuite.h"
#include "AdoRunner.h"
#include "Connection.h"
#include "DropDatabase.h"

namespace telvar::test {

telvar::schema::CompanyOptions CompanyDb::defaultOptions() {
    telvar::schema::CompanyOptions o;
    o.fiscalYear = 2026;
    // Suites count the vouchers they post: their ledger starts empty.
    o.starterLedger = false;
    o.rootPassword = QStringLiteral("root-test");
    o.adminPassword = QStringLiteral("admin-test");
    o.cashierPassword = QStringLiteral("caja-test");
    return o;
}

CompanyDb::CompanyDb(const QString& prefix, telvar::schema::CompanyOptions options, ServerInfo server)
    : server_(std::move(server)) {
    QString base = prefix.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    const QString suffix = QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    name_ = (QStringLiteral("t_") + base).left(64 - suffix.size()) + suffix;
    options.database = name_;
    accounts_ = options.serverAccounts;
    auto connection = telvar::ado::Connection::create();
    connection->Open(telvar::test::connectionString(server_, QString()));
    telvar::ado::AdoRunner admin(*connection);
    admin.execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
    telvar::schema::CompanyDatabase::create(admin, options);
}

CompanyDb::~CompanyDb() {
    raw_.reset();
    try {
        RawOdbc admin(telvar::test::connectionString(server_, QString()));
        dropDatabase(admin, name_);
        // The shared accounts this fixture made go with it: left behind, they would keep grants
        // for a later database of the same name and stand in for the accounts a later suite
        // means to create itself.
        if (accounts_) {
            for (const auto& row : admin.rows(QStringLiteral(
                     "SELECT User, Host FROM mysql.user WHERE User IN ('Invitado','Nivel0','Nivel1','Nivel2','Nivel3','Admin')")))
                admin.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(row[0], row[1]));
            // Kept under the escaped name the grants write.
            for (const auto& row : admin.rows(
                     QStringLiteral("SELECT User, Host, Db FROM mysql.db WHERE REPLACE(Db, '\\\\', '') = '%1'").arg(name_)))
                admin.exec(QStringLiteral("REVOKE ALL PRIVILEGES ON `%1`.* FROM '%2'@'%3'").arg(row[2], row[0], row[1]));
        }
    } catch (...) {
    }
}

RawOdbc& CompanyDb::raw() {
    if (!raw_) raw_ = std::make_unique<RawOdbc>(connectionString());
    return *raw_;
}

}  // namespace telvar::test
