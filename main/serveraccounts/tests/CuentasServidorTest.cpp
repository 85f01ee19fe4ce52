/*
 * Checks the account rules that need no server: which account and password a session signs in
 * with, what each shared account may do, how an account is created and which names are reserved.
 * Each test calls static functions and compares the returned values or SQL text, so no state
 * passes from one test to the next and they can run in any order.
 */
#include <gtest/gtest.h>

#include "CuentasServidor.h"
#include "PasswordDigest.h"
#include "ServerGrants.h"

using telvar::shell::ClavesCuentas;
using telvar::shell::CuentasServidor;
using telvar::ado::ServerGrants;

TEST(CuentasServidor, AccountOfASessionByUserAndLevel) {
    ClavesCuentas claves;
    for (int i = 0; i < 4; ++i) claves.niveles[i] = QStringLiteral("n%1").arg(i);
    struct Caso {
        const char* usuario;
        int nivel;
        const char* cuenta;
        const char* clave;
    };
    // Levels 0 to 3 share one account per level: ana at 3 signs in as Nivel3 with the stored n3.
    // At level 4 ana keeps her own name and the typed password, as do root at 5 and Admin at 0.
    const Caso casos[] = {
        {"root", 5, "root", "tecleada"},   {"Admin", 0, "Admin", "tecleada"},
        {"ana", 0, "Nivel0", "n0"},        {"ana", 3, "Nivel3", "n3"},
        {"ana", 4, "ana", "tecleada"},     {"ROOT", 2, "Nivel2", "n2"},  // only the exact names are administrators
        {"jefe", 255, "jefe", "tecleada"},
    };
    for (const Caso& c : casos) {
        const auto r = CuentasServidor::CuentaSesion(QString::fromLatin1(c.usuario), c.nivel, QStringLiteral("tecleada"), claves);
        EXPECT_EQ(r.cuenta, QString::fromLatin1(c.cuenta)) << c.usuario << " " << c.nivel;
        EXPECT_EQ(r.clave, QString::fromLatin1(c.clave)) << c.usuario << " " << c.nivel;
    }
}

TEST(CuentasServidor, RightsGrowWithTheLevelAndNeverReachTheSchemaOrTheUsers) {
    // Splitting on the comma compares whole rights, so CREATE TEMPORARY TABLES would not count as
    // CREATE.
    const auto tables = [](const char* c) { return ServerGrants::accountRights(c).tables.split(", "); };
    EXPECT_FALSE(tables("Nivel0").contains("UPDATE"));
    EXPECT_FALSE(tables("Nivel0").contains("DELETE"));
    EXPECT_TRUE(tables("nivel1").contains("DELETE"));
    for (const char* c : {"Nivel0", "Nivel1", "Nivel2", "Nivel3"}) {
        const auto r = ServerGrants::accountRights(c);
        EXPECT_TRUE(r.byTable) << c;
        EXPECT_EQ(r.guarded, "SELECT") << c;
        // The database as a whole carries no right on rows and none on the schema.
        for (const char* d : {"SELECT", "INSERT", "UPDATE", "DELETE", "CREATE", "ALTER", "DROP", "INDEX", "CREATE VIEW",
                              "CREATE ROUTINE", "ALTER ROUTINE", "TRIGGER", "GRANT"})
            EXPECT_FALSE(r.database.split(", ").contains(d)) << c << " " << d;
    }
    EXPECT_TRUE(ServerGrants::accountRights("ADMIN").database.split(", ").contains("DROP"));
    EXPECT_FALSE(ServerGrants::accountRights("Admin").byTable);
    // The guest is known yet holds nothing on the database, which sets it apart from otro, an
    // unknown name.
    const auto guest = ServerGrants::accountRights("Invitado");
    EXPECT_TRUE(guest.known && guest.database.isEmpty() && !guest.byTable);
    EXPECT_FALSE(ServerGrants::accountRights("otro").known);
    EXPECT_TRUE(ServerGrants::guardedTables().contains("usuarios"));
    EXPECT_TRUE(ServerGrants::guardedTables().contains("privilegios"));
    EXPECT_TRUE(ServerGrants::guardedTables().contains("permisos_especiales"));
}

TEST(CuentasServidor, AccountsAreMadeWithTheDigestOnly) {
    EXPECT_EQ(telvar::ado::passwordDigest("password"), "*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19");
    // The apostrophe in the password cannot break the statement, as the digest goes in its place.
    const QString s = ServerGrants::createUser("Nivel0", "localhost", "secreta'1", true);
    EXPECT_EQ(s, QStringLiteral("CREATE USER IF NOT EXISTS 'Nivel0'@'localhost' IDENTIFIED BY PASSWORD '") +
                     telvar::ado::passwordDigest("secreta'1") + u'\'');
}

// Case makes no difference to nivel0 or NIVEL3, and the shared levels end at 3, so Nivel4 stays
// free.
TEST(CuentasServidor, ReservedNamesAreTheSharedAndTheServersAccounts) {
    for (const char* n : {"Invitado", "nivel0", "NIVEL3", "mysql", "mariadb.sys", "PUBLIC"})
        EXPECT_TRUE(CuentasServidor::NombreReservado(n)) << n;
    for (const char* n : {"Admin", "ana", "Nivel4", "root"}) EXPECT_FALSE(CuentasServidor::NombreReservado(n)) << n;
}
