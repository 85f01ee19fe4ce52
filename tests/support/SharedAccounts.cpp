/*
 * Makes the server accounts by handing fixed passwords to the installation's own grant routine,
 * and removes them by name on both construction and destruction. Passwords are derived from the
 * account name alone, so login() can rebuild them without storing any.
 */
#include "SharedAccounts.h"

#include "AdoRunner.h"
#include "CompanyDatabase.h"
#include "Connection.h"
#include "RawOdbc.h"
#include "TestSupport.h"

namespace telvar::test {
namespace {

void dropAll() {
    // One name can exist for several hosts, and each user and host pair is an account of its own
    // to drop.
    RawOdbc admin(connectionString());
    for (const auto& row : admin.rows(QStringLiteral("SELECT User, Host FROM mysql.user WHERE User IN "
                                                     "('Invitado','Nivel0','Nivel1','Nivel2','Nivel3','Admin')")))
        admin.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(row[0], row[1]));
}

}  // namespace

SharedAccounts::SharedAccounts(const QString& database) : database_(database) {
    // Clears accounts left by a run that ended before its destructor.
    dropAll();
    telvar::schema::CompanyOptions o;
    o.database = database;
    o.starterData = false;
    o.serverAccounts = true;
    o.adminPassword = password(QStringLiteral("Admin"));
    o.guestPassword = password(QStringLiteral("Invitado"));
    for (int i = 0; i < 4; ++i) o.levelPasswords[i] = password(QStringLiteral("Nivel%1").arg(i));
    auto connection = telvar::ado::Connection::create();
    connection->Open(connectionString(database));
    telvar::ado::AdoRunner admin(*connection);
    telvar::schema::grantServerAccounts(admin, o.database, o);
}

SharedAccounts::~SharedAccounts() {
    // An exception must not leave a destructor, so a failed drop is ignored.
    try {
        dropAll();
    } catch (...) {
    }
}

QString SharedAccounts::password(const QString& account) { return QStringLiteral("clave-") + account; }

QString SharedAccounts::login(const QString& account) const {
    const ServerInfo s = serverInfo();
    // Each arg() call fills the lowest placeholders left: driver and host, then port, then the
    // last three. Nivel0 gives UID=Nivel0;PWD=clave-Nivel0.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;DATABASE=%6;")
        .arg(s.driver, s.host)
        .arg(s.port)
        .arg(account, password(account), database_);
}

}  // namespace telvar::test
