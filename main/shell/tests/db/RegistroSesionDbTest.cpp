// The session register and the mail profile on a company database.
#include <gtest/gtest.h>

#include <QSet>

#include "Cifrar.h"
#include "CompanyDbSuite.h"
#include "OpenTsrADO.h"
#include "PerfilCorreo.h"
#include "RegistroSesion.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "clsCDOmail.h"

using namespace telvar;
using telvar::comms::PerfilCorreo;
using telvar::shell::RegistroSesion;

namespace {

// Exercises the session register and the mail profile with two TsrADO connections to one company
// database: ed is the working session, admin the account that looks after the register. Tests
// change the tables through the raw connection, call Registrar or Cargar, and read the outcome
// back through the raw connection again. A connection is opened anew after a table is dropped,
// because an earlier one still has the table in its list.
class SesionDb : public telvar::test::CompanyDbSuite<SesionDb> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this test the code below would go on with no database to open.
        if (IsSkipped() || HasFatalFailure()) return;
        ed = abrir(s.user, s.password);
        admin = abrir(s.user, s.password);
        ASSERT_TRUE(ed && admin);
    }
    // Each call opens a separate connection with its own id, which is what the register stores in
    // Hilo.
    std::unique_ptr<dbaccess::TsrADO> abrir(const QString& usuario, const QString& clave) {
        return telvar::test::openTsrADO(db().name(), usuario, clave);
    }
    // The id of a connection that has ended.
    QString terminada() {
        // The connection closes when otra goes out of scope on return, so the id handed back no
        // longer belongs to a live session.
        telvar::test::RawOdbc otra(db().connectionString());
        return otra.scalar("SELECT CONNECTION_ID()");
    }
    // A set, because the tests care which ids remain and not in what order the server returns
    // them.
    QSet<QString> hilos() {
        QSet<QString> l;
        for (const QStringList& r : db().raw().rows("SELECT Hilo FROM sesiones")) l << r.first();
        return l;
    }
    const telvar::test::ServerInfo s = telvar::test::serverInfo();
    std::unique_ptr<dbaccess::TsrADO> ed, admin;
};

TEST_F(SesionDb, AMissingTableIsCreatedAndAnOldOneGetsItsUserColumn) {
    db().raw().exec("DROP TABLE IF EXISTS sesiones");
    auto nuevo = abrir(s.user, s.password);  // its table list no longer names sesiones
    ASSERT_TRUE(RegistroSesion::Registrar(*nuevo, *admin, "Nivel1", "CAJA-1", "AB12"));
    // Hilo holds the id of the session's own connection, not that of the admin connection passed
    // beside it.
    EXPECT_EQ(db().raw().rows("SELECT Usuario, Hilo, PC, HDD FROM sesiones"),
              (QList<QStringList>{{"Nivel1", nuevo->ConectionID(), "CAJA-1", "AB12"}}));

    db().raw().exec("DROP TABLE sesiones");
    // The older layout has no Usuario column. Registrar has to add it before it can write the row,
    // and the check below expects it in first position.
    db().raw().exec("CREATE TABLE sesiones (Hilo int(10) NOT NULL DEFAULT 1, PC varchar(100) DEFAULT '', "
                    "HDD varchar(100) DEFAULT '', PRIMARY KEY (Hilo)) ENGINE=InnoDB");
    auto viejo = abrir(s.user, s.password);
    ASSERT_TRUE(RegistroSesion::Registrar(*viejo, *admin, "jefe", "PC'2", ""));
    EXPECT_EQ(db().raw().scalar("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                "AND TABLE_NAME = 'sesiones' AND ORDINAL_POSITION = 1"),
              "Usuario");
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(Usuario, '/', PC) FROM sesiones"), "jefe/PC'2");
}

TEST_F(SesionDb, EndedSessionsArePrunedOnlyWhenTheProcessListShowsEveryConnection) {
    // The server hands out rising connection ids, so both ended ids are lower than those of the
    // connections opened later in the test.
    const QString fin1 = terminada(), fin2 = terminada();
    const QString viva = db().raw().scalar("SELECT CONNECTION_ID()");
    db().raw().exec("DELETE FROM sesiones");
    // Four cases: two ended ids, one live id, and 999999, which stands far above the ids in use.
    db().raw().exec(QStringLiteral("INSERT INTO sesiones (Usuario, Hilo) VALUES ('a', %1), ('b', %2), ('c', %3), ('d', 999999)")
                        .arg(fin1, fin2, viva));
    // An account without the right to see the others' connections: only ids at or above ours go.
    db().raw().exec("CREATE USER IF NOT EXISTS 'shell_sin_proceso'@'127.0.0.1' IDENTIFIED BY 'x'");
    db().raw().exec(QStringLiteral("GRANT SELECT ON `%1`.* TO 'shell_sin_proceso'@'127.0.0.1'").arg(db().name()));
    auto limitado = abrir("shell_sin_proceso", "x");
    // The account can go once limitado is open: dropping a user does not close its existing
    // connections. Doing it here also leaves no account behind if a later check fails.
    db().raw().exec("DROP USER 'shell_sin_proceso'@'127.0.0.1'");
    ASSERT_TRUE(limitado);
    // The new session's connection is younger than the ended ones.
    auto sesion = abrir(s.user, s.password);
    ASSERT_TRUE(sesion);
    ASSERT_TRUE(RegistroSesion::Registrar(*sesion, *limitado, "Nivel0", "PC", "HDD"));
    // Only 999999 went. The ended ids lie below the limited connection's own id, and from there it
    // cannot tell an ended session from a hidden one.
    EXPECT_EQ(hilos(), (QSet<QString>{viva, fin1, fin2, sesion->ConectionID()}));

    // The same session registers again and only the second connection differs, so the removal of
    // fin1 and fin2 comes from what admin can see.
    ASSERT_TRUE(RegistroSesion::Registrar(*sesion, *admin, "Nivel0", "PC", "HDD"));
    EXPECT_EQ(hilos(), (QSet<QString>{viva, sesion->ConectionID()}));
}

TEST_F(SesionDb, MailProfileConfiguresTheSender) {
    // SSL is a reserved word in MySQL, hence the back quotes. The password is stored enciphered
    // and must come out of Cargar as plain text; 0 and -1 are the false and true of the flag
    // columns.
    db().raw().exec(QStringLiteral("INSERT INTO perfiles_correo (IdPerfil, Servidor, Puerto, Usuario, Clave, RequiereAut, `SSL`) "
                                   "VALUES ('root', 'smtp.ejemplo.co', 587, 'ventas@ejemplo.co', '%1', 0, -1)")
                        .arg(Cifrar::CifrarClave("secreta")));
    std::unique_ptr<comms::clsCDOmail> oMail;
    ASSERT_TRUE(PerfilCorreo::Cargar(*ed, "root", QString(), "smtp.predeterminado", oMail));
    ASSERT_TRUE(oMail);
    EXPECT_EQ(oMail->Servidor, "smtp.ejemplo.co");
    EXPECT_EQ(oMail->Puerto, "587");
    EXPECT_FALSE(oMail->UseAuntentificacion);
    EXPECT_TRUE(oMail->SSL);
    EXPECT_EQ(oMail->PassWord, "secreta");
    EXPECT_EQ(oMail->de, "ventas@ejemplo.co");

    // No row: no profile, the earlier sender stays.
    comms::clsCDOmail* antes = oMail.get();
    EXPECT_FALSE(PerfilCorreo::Cargar(*ed, "Admin", QString(), "smtp.predeterminado", oMail));
    EXPECT_EQ(oMail.get(), antes);

    // No table: made with the installation's host as default.
    db().raw().exec("DROP TABLE perfiles_correo");
    auto nuevo = abrir(s.user, s.password);
    // The table is created during this call but holds no row for root, so the answer is still
    // false.
    EXPECT_FALSE(PerfilCorreo::Cargar(*nuevo, "root", QString(), "smtp.predeterminado", oMail));
    EXPECT_TRUE(nuevo->ExisteTabla("perfiles_correo"));
    // Only the key is given, so the other columns show the defaults that Cargar wrote into the
    // table definition.
    db().raw().exec("INSERT INTO perfiles_correo (IdPerfil) VALUES ('Admin')");
    EXPECT_EQ(db().raw().rows("SELECT Servidor, Puerto, RequiereAut, `SSL` FROM perfiles_correo"),
              (QList<QStringList>{{"smtp.predeterminado", "465", "-1", "-1"}}));
}

}  // namespace
