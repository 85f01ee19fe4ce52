#pragma once
// The program's shared server accounts ("Invitado", "Nivel0".."Nivel3", "Admin") made on a test
// company database the way the installation makes them, with fixed passwords, and dropped with
// the object. Account names are server-wide: a test program that uses it runs on a server of its
// own (telvar_test OWN_SERVER).
#include <QString>

namespace telvar::test {

class SharedAccounts {
public:
    explicit SharedAccounts(const QString& database);
    ~SharedAccounts();
    SharedAccounts(const SharedAccounts&) = delete;
    SharedAccounts& operator=(const SharedAccounts&) = delete;

    // The password the installation file would hold for the account ("clave-Nivel0", ...).
    static QString password(const QString& account);
    // A connection text to the database as the account, with its password.
    QString login(const QString& account) const;

private:
    QString database_;
};

}  // namespace telvar::test
