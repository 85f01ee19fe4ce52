#pragma once
// The program's shared server accounts of a company database ("Invitado", "Nivel0".."Nivel3",
// "Admin"): made with the installation's passwords and granted their rights on that database
// alone. On the data layer only, below the schema, so that the tool that makes a company
// database links nothing else.
#include <QString>
#include <QStringList>

#include "StatementRunner.h"

namespace telvar::schema {

using ado::StatementRunner;

// The installation's passwords of the shared accounts (Admin's is the program user's) and the
// hosts they are made for: the loopback host, and the office's network hosts the installer names.
struct SharedAccountOptions {
    QString adminPassword;
    QString guestPassword;
    QString levelPasswords[4];
    QStringList accountHosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};

    // Hosts besides the loopback host ("192.168.1.%", several separated by ","): the
    // workstations of the office's other computers.
    void addAccountHosts(const QString& hosts);
    // False when any account would be left with an empty password.
    bool hasPasswords() const;
};

// Creates the shared accounts when missing (an existing account keeps its password) and grants
// each its rights on `database` only. Returns the accounts that existed already
// ("Nivel1@localhost"). Throws std::invalid_argument for a name the rights cannot hold, an
// empty password or no host.
QStringList grantServerAccounts(StatementRunner& db, const QString& database, const SharedAccountOptions& options);
// Sets the guest's and the level accounts' passwords back to the installation's where the
// server holds another (any of them may change its own); missing accounts are left alone.
// Returns the entries set back ("Nivel1@localhost").
QStringList restoreSharedPasswords(StatementRunner& db, const SharedAccountOptions& options);
// The guest of the central configuration database: made when missing, it reads `database`
// and writes nothing (the pull prepares the menu in a temporary table of the scratch database).
void grantCentralGuest(StatementRunner& db, const QString& database, const SharedAccountOptions& options);

}  // namespace telvar::schema
