/*
 * Checks how a program user is mapped to a database server account, which rights each account gets
 * and how a password is digested. CuentaSesion picks the account and its password from the user
 * name and level, and PrivilegiosBD answers by account name with a list separated by commas.
 */
#include <gtest/gtest.h>

#include "CuentasServidor.h"

using telvar::shell::ClavesCuentas;
using telvar::shell::CuentasServidor;

TEST(CuentasServidor, AccountOfASessionByUserAndLevel) {
    ClavesCuentas claves;
    // Each level gets a password of its own, so a mix-up of levels shows in the result.
    for (int i = 0; i < 4; ++i) claves.niveles[i] = QStringLiteral("n%1").arg(i);
    struct Caso {
        const char* usuario;
        int nivel;
        const char* cuenta;
        const char* clave;
    };
    // Levels 0 to 3 share the account of their level. An administrator, or a user of level 4 or
    // above, signs in under the own name with the password typed.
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

TEST(CuentasServidor, RightsGrowWithTheLevelAndStayInsideTheDatabase) {
    // The list is split so that whole rights are compared. A plain text search for ALTER would
    // also match ALTER ROUTINE.
    const QStringList n0 = CuentasServidor::PrivilegiosBD("Nivel0").split(", ");
    EXPECT_FALSE(n0.contains("UPDATE"));
    EXPECT_FALSE(n0.contains("DELETE"));
    EXPECT_TRUE(CuentasServidor::PrivilegiosBD("nivel1").split(", ").contains("DELETE"));
    EXPECT_FALSE(CuentasServidor::PrivilegiosBD("Nivel1").split(", ").contains("CREATE VIEW"));
    EXPECT_TRUE(CuentasServidor::PrivilegiosBD("Nivel2").split(", ").contains("CREATE VIEW"));
    EXPECT_FALSE(CuentasServidor::PrivilegiosBD("Nivel2").split(", ").contains("ALTER"));
    EXPECT_TRUE(CuentasServidor::PrivilegiosBD("Nivel3").split(", ").contains("ALTER ROUTINE"));
    EXPECT_TRUE(CuentasServidor::PrivilegiosBD("ADMIN").split(", ").contains("DROP"));
    for (const char* c : {"Nivel0", "Nivel1", "Nivel2", "Nivel3", "Admin"}) {
        const QString p = CuentasServidor::PrivilegiosBD(c);
        for (const char* global : {"GRANT", "FILE", "PROCESS", "SHUTDOWN", "RELOAD", "CREATE USER", "SUPER"})
            EXPECT_FALSE(p.split(", ").contains(global)) << c << " " << global;
    }
    EXPECT_TRUE(CuentasServidor::PrivilegiosBD("Invitado").isEmpty());
    EXPECT_TRUE(CuentasServidor::PrivilegiosBD("otro").isEmpty());
}

TEST(CuentasServidor, DigestIsTheServersPasswordDigest) {
    // This is MySQL's native password form: an asterisk, then SHA-1 applied twice in upper-case
    // hexadecimal.
    EXPECT_EQ(CuentasServidor::Digest("password"), "*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19");
}
