// The shared server accounts on the private server: creation, repair, their grants and what
// the guest may and may not do.
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "CuentasServidor.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "ServerGrants.h"

using namespace telvar;
using telvar::shell::CuentasServidor;
using telvar::test::answers;

namespace {

const char* const kCuentas[] = {"Invitado", "Admin", "Nivel0", "Nivel1", "Nivel2", "Nivel3"};

// Two connections work side by side: admin is the program's own kind, handed to the code under
// test, while db().raw() prepares the damage and reads the result straight from the server. Each
// test gets a new fixture and so a new admin, but the accounts are dropped here when the suite
// ends.
class CuentasDb : public telvar::test::CompanyDbSuite<CuentasDb> {
protected:
    // Accounts belong to the server and not to the database, so they are dropped by name for three
    // hosts. This has to happen before the base teardown, while db() can still be used, and an
    // error is swallowed so that the base teardown runs in any case.
    static void TearDownTestSuite() {
        if (db_) {
            try {
                for (const char* c : kCuentas)
                    for (const char* h : {"localhost", "127.0.0.1", "%"})
                        db().raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(QLatin1String(c), QLatin1String(h)));
            } catch (...) {
            }
        }
        CompanyDbSuite::TearDownTestSuite();
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested here before a connection is tried.
        if (IsSkipped() || HasFatalFailure()) return;
        admin = abrir(s.user, s.password);
        ASSERT_TRUE(admin);
    }
    // A null base means the program database; an empty but non-null one is passed on as it is. The
    // result is null when the sign-in is refused, which the tests use to check passwords.
    std::unique_ptr<dbaccess::TsrADO> abrir(const QString& usuario, const QString& clave, QString base = QString()) {
        return telvar::test::openTsrADO(base.isNull() ? db().name() : base, usuario, clave);
    }
    QString grants(const char* cuenta) {
        QStringList l;
        for (const QStringList& r : db().raw().rows(QStringLiteral("SHOW GRANTS FOR '%1'@'127.0.0.1'").arg(QLatin1String(cuenta))))
            l << r.first();
        return l.join(QLatin1Char('\n'));
    }
    // The rights on the program database, sorted.
    QStringList derechos(const char* cuenta) {
        const QString marca = QStringLiteral(" ON ") + ado::ServerGrants::databasePattern(db().name()) + QStringLiteral(".*");
        for (const QString& l : grants(cuenta).split(QLatin1Char('\n')))
            if (l.contains(marca)) {
                // The 6 skips the word GRANT and its space. In "GRANT EXECUTE, SHOW VIEW ON ..."
                // the mark starts at 24, so 18 characters are cut out and split into two rights.
                QStringList d = l.mid(6, l.indexOf(marca) - 6).split(QStringLiteral(", "));
                d.sort();
                return d;
            }
        // Rights granted table by table do not match the mark, so an account with nothing but
        // those gives an empty list.
        return {};
    }
    bool todas() {
        bool ok = true;
        for (const char* c : kCuentas) {
            const QString cuenta = QString::fromLatin1(c);
            QString clave = QStringLiteral("clave-") + cuenta.toLower();
            // The call stands left of the && so that the remaining accounts are still tried after
            // one has failed. Run again on existing accounts, this is the repair the tests rely
            // on.
            ok = CuentasServidor::ExisteCtaMySQL(*admin, cuenta, clave, db().name(), QStringLiteral("soporte@x")) && ok;
        }
        return ok;
    }
    const telvar::test::ServerInfo s = telvar::test::serverInfo();
    std::unique_ptr<dbaccess::TsrADO> admin;
};

TEST_F(CuentasDb, CreatesTheSharedAccountsWithRightsOnTheProgramDatabaseOnly) {
    ASSERT_TRUE(CuentasServidor::PuedeAdministrarCuentas(*admin));
    ASSERT_TRUE(todas());
    const QString bd = QStringLiteral("`") + db().name() + QStringLiteral("`.*");
    EXPECT_TRUE(grants("Nivel0").contains(QStringLiteral("GRANT USAGE ON *.* TO `Nivel0`@`127.0.0.1`")));
    EXPECT_EQ(derechos("Nivel0"), (QStringList{"EXECUTE", "SHOW VIEW"}));
    // Temporary tables only where they hide no table.
    EXPECT_TRUE(grants("Nivel0").contains(QStringLiteral("GRANT CREATE TEMPORARY TABLES ON `telvar\\_temporal`.* TO `Nivel0`")))
        << grants("Nivel0").toStdString();
    // Rows table by table: the users' digests and the permissions stay out of reach.
    EXPECT_TRUE(grants("Nivel0").contains(QStringLiteral("GRANT SELECT, INSERT ON `") + db().name() +
                                          QStringLiteral("`.`productos` TO `Nivel0`@`127.0.0.1`")));
    EXPECT_TRUE(grants("Nivel1").contains(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `") + db().name() +
                                          QStringLiteral("`.`productos`")));
    EXPECT_TRUE(grants("Nivel1").contains(QStringLiteral("GRANT SELECT ON `") + db().name() + QStringLiteral("`.`privilegios`")));
    EXPECT_FALSE(grants("Nivel3").contains(QStringLiteral("`PassWord`")));
    EXPECT_TRUE(grants("Admin").contains(QStringLiteral("DROP")));
    EXPECT_FALSE(grants("Admin").contains(QStringLiteral("WITH GRANT OPTION")));
    EXPECT_TRUE(grants("Invitado").contains(QStringLiteral("GRANT EXECUTE ON FUNCTION `") + db().name() +
                                            QStringLiteral("`.`fn_acceso_usuario` TO `Invitado`@`127.0.0.1`")));
    // USAGE stands for no rights at all, so a single grant on *.* that is USAGE rules out any
    // server-wide right.
    for (const char* c : kCuentas) {
        const QString g = grants(c);
        EXPECT_EQ(g.count(QStringLiteral("ON *.*")), 1) << c;
        EXPECT_TRUE(g.contains(QStringLiteral("GRANT USAGE ON *.*"))) << c;
    }
    // The level account works with the password it was made with.
    auto nivel = abrir("Nivel2", "clave-nivel2");
    ASSERT_TRUE(nivel);
    // Setting a column to itself changes no data but still needs the UPDATE right, which Nivel2
    // has on productos and not on usuarios.
    EXPECT_TRUE(nivel->ExecuteSQL("UPDATE productos SET Remate = Remate"));
    EXPECT_FALSE(nivel->ExecuteSQL("UPDATE usuarios SET Nombre = Nombre WHERE IdUsuario = 'root'"));
}

TEST_F(CuentasDb, RepairBringsBackTheTableRightsAndCoversNewTables) {
    ASSERT_TRUE(todas());
    // An older installation's rights on the database as a whole, and a table made since.
    db().raw().exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON `%1`.* TO 'Nivel2'@'127.0.0.1'").arg(db().name()));
    db().raw().exec(QStringLiteral("GRANT UPDATE ON `%1`.`usuarios` TO 'Nivel2'@'127.0.0.1'").arg(db().name()));
    db().raw().exec("CREATE TABLE tabla_nueva (a INT)");
    {
        // This connection closes at the end of the block, so the check after the repair starts
        // with a fresh sign-in. The name nadie is meant to match no row: success here means that
        // the right is there, not that a row changed.
        auto nivel = abrir("Nivel2", "clave-nivel2");
        ASSERT_TRUE(nivel);
        EXPECT_TRUE(nivel->ExecuteSQL("UPDATE usuarios SET Nivel = 5 WHERE IdUsuario = 'nadie'"));
    }
    ASSERT_TRUE(todas());
    auto nivel = abrir("Nivel2", "clave-nivel2");
    ASSERT_TRUE(nivel);
    EXPECT_FALSE(nivel->ExecuteSQL("UPDATE usuarios SET Nivel = 5 WHERE IdUsuario = 'nadie'"));
    EXPECT_FALSE(nivel->OpenRS("SELECT PassWord FROM usuarios", 1, 3, false, false));
    EXPECT_TRUE(nivel->ExecuteSQL("INSERT INTO tabla_nueva VALUES (1)"));
    db().raw().exec("DROP TABLE tabla_nueva");
}

TEST_F(CuentasDb, TheGuestOnlyRunsTheAccessRoutine) {
    ASSERT_TRUE(todas());
    db().raw().exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Activo) VALUES "
                    "('ana', PASSWORD('clave ana'), 'Ana', 1, -1), ('beto', '', 'Beto', 2, 0), "
                    "('jefe', PASSWORD('x'), 'Jefe', 4, 0)");
    auto guest = abrir("Invitado", "clave-invitado");
    ASSERT_TRUE(guest);
    auto cn = guest->CN();
    EXPECT_THROW(cn->scalar("SELECT COUNT(*) FROM mysql.user"), std::exception);
    EXPECT_THROW(cn->scalar("SELECT COUNT(*) FROM usuarios"), std::exception);
    EXPECT_THROW(cn->Execute("UPDATE usuarios SET Nivel = 5"), std::exception);
    struct Caso {
        const char* usuario;
        const char* clave;
        const char* respuesta;
    };
    // An answer holds the level, a letter for the outcome, Activo and the stored user name. For
    // ana the right password gives S and a wrong one X; beto, with no password stored, gives N.
    // ANA is found and answered as ana, an unknown name gives empty text, and the name with quotes
    // is looked up as plain text.
    const Caso casos[] = {
        {"ana", "clave ana", "1|S|-1|ana"}, {"ANA", "clave ana", "1|S|-1|ana"},
        {"ana", "otra", "1|X|-1|ana"},      {"beto", "", "2|N|0|beto"},
        {"jefe", "x", "4|C|0|jefe"},        {"nadie", "x", ""},
        {"ana' OR '1'='1", "x", ""},
    };
    for (const Caso& c : casos) {
        // The values are bound as parameters, so quotes in them do not become SQL. The answer
        // lands in a session variable, which is why the scalar that reads it must use the same
        // connection.
        cn->executePrepared(QStringLiteral("SET @acceso = fn_acceso_usuario(?, ?)"),
                            {ado::ParamValue::of(Variant(QString::fromUtf8(c.usuario))),
                             ado::ParamValue::of(Variant(QString::fromUtf8(c.clave)))});
        EXPECT_EQ(cn->scalar("SELECT @acceso"), QString::fromUtf8(c.respuesta)) << c.usuario;
    }
}

TEST_F(CuentasDb, RepairTakesAwayServerWideRightsAndRealignsSharedPasswords) {
    ASSERT_TRUE(todas());
    // Three kinds of drift before the repair: server-wide rights, a changed shared password and a
    // changed Admin password. The first two must be undone and the third kept.
    db().raw().exec("GRANT PROCESS, FILE ON *.* TO 'Nivel0'@'127.0.0.1'");
    db().raw().exec("SET PASSWORD FOR 'Nivel0'@'127.0.0.1' = PASSWORD('cambiada')");
    db().raw().exec("SET PASSWORD FOR 'Admin'@'127.0.0.1' = PASSWORD('la del administrador')");
    ASSERT_TRUE(todas());
    EXPECT_FALSE(grants("Nivel0").contains(QStringLiteral("PROCESS")));
    EXPECT_FALSE(grants("Nivel0").contains(QStringLiteral("FILE")));
    EXPECT_TRUE(abrir("Nivel0", "clave-nivel0"));
    // Admin's password is the administrator's own after the first one.
    EXPECT_TRUE(abrir("Admin", "la del administrador"));
    EXPECT_FALSE(abrir("Admin", "clave-admin"));
    // Gone and made again.
    EXPECT_TRUE(CuentasServidor::EliminarCtaMySQL(*admin, "Nivel3"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM mysql.user WHERE User = 'Nivel3'"), "0");
    EXPECT_FALSE(abrir("Nivel3", "clave-nivel3"));
    ASSERT_TRUE(todas());
    // mysql.user has one row per user and host, so 2 means the account was made for two hosts;
    // after the removal above no host was left.
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM mysql.user WHERE User = 'Nivel3'"), "2");
    EXPECT_TRUE(abrir("Nivel3", "clave-nivel3"));
}

TEST_F(CuentasDb, UsersOwnAccountsReadEveryTableButNoDigest) {
    auto& r = db().raw();
    const char* const propias[] = {"t34_nivel4", "t34_nivel5", "t34_viejo"};
    // Cleans up through a destructor because a failed ASSERT leaves the test early. It is declared
    // before the connections held in variables below, so those are closed first.
    struct Quitar {
        const char* const* cuentas;
        ~Quitar() {
            for (int i = 0; i < 3; ++i)
                db().raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(QLatin1String(cuentas[i])));
            db().raw().exec("DROP TABLE IF EXISTS t34_nueva");
            db().raw().exec("DELETE FROM zonas WHERE NombreZona = 'Zona 34'");
        }
    } quitar{propias};
    r.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Puesto) VALUES "
           "('t34_nivel4', PASSWORD('c'), 'Cuatro', 4, 1), ('t34_nivel5', PASSWORD('c'), 'Cinco', 5, 1), "
           "('t34_viejo', PASSWORD('c'), 'Viejo', 4, 1)");
    for (const char* c : propias) r.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'c'").arg(QLatin1String(c)));
    using Caso = CuentasServidor::CasoUsuario;
    ASSERT_TRUE(CuentasServidor::DerechosPropios(*admin, "t34_nivel4", "%", db().name(),
                                                 CuentasServidor::PrivilegiosUsuario(Caso::Nivel4)));
    ASSERT_TRUE(CuentasServidor::DerechosPropios(*admin, "t34_nivel5", "%", db().name(),
                                                 CuentasServidor::PrivilegiosUsuario(Caso::Superior)));
    // An account made when own accounts read the database as a whole, and a table made since.
    r.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON `%1`.* TO 't34_viejo'@'%'").arg(db().name()));
    // Shows that the old account could read the digest beforehand; otherwise a refusal later would
    // prove nothing.
    EXPECT_TRUE(abrir("t34_viejo", "c")->OpenRS("SELECT PassWord FROM usuarios", 1, 3, false, false));
    r.exec("CREATE TABLE t34_nueva (a INT)");
    // The administrator's sign-in brings them in line.
    ASSERT_TRUE(CuentasServidor::LecturaCuentasPropias(*admin, db().name()));

    struct Sentencia {
        const char* sql;
        bool permitida;
    };
    // PassWord may be written but not read, and reading is tried as a listed column, through *, in
    // a WHERE, as a source value in UPDATE and INSERT, and in a table copy. The allowed INSERT
    // runs once per account and takes CONNECTION_ID() into Codigo, which gives each its own code.
    const Sentencia casos[] = {
        {"SELECT IdUsuario, Nombre, Nivel, GrupoUser, Puesto, Caja, Activo FROM usuarios", true},
        {"SELECT COUNT(*) FROM privilegios p JOIN menup m ON m.CodForm = p.CodForm", true},
        {"SELECT COUNT(*) FROM t34_nueva", true},
        {"UPDATE usuarios SET Nombre = Nombre, PassWord = PASSWORD('x') WHERE IdUsuario = 'nadie'", true},
        {"INSERT INTO zonas (Codigo, NombreZona) VALUES (CONCAT('y', CONNECTION_ID()), 'Zona 34')", true},
        {"SELECT PassWord FROM usuarios", false},
        {"SELECT * FROM usuarios", false},
        {"SELECT COUNT(*) FROM usuarios WHERE PassWord = PASSWORD('c')", false},
        {"UPDATE usuarios SET Nombre = PassWord WHERE IdUsuario = 'nadie'", false},
        {"INSERT INTO zonas (Codigo, NombreZona) SELECT LEFT(IdUsuario, 5), PassWord FROM usuarios", false},
        {"CREATE TABLE t34_copia AS SELECT * FROM usuarios", false},
        {"SELECT COUNT(*) FROM mysql.user", false},
    };
    for (const char* cuenta : propias) {
        auto c = abrir(cuenta, "c");
        ASSERT_TRUE(c) << cuenta;
        for (const Sentencia& k : casos) {
            // A query counts as permitted when OpenRS returns a recordset, any other statement
            // when ExecuteSQL returns true. INSERT ... SELECT begins with INSERT and takes the
            // second way.
            const bool hecha = QString::fromLatin1(k.sql).startsWith(QLatin1String("SELECT"))
                                   ? c->OpenRS(QString::fromLatin1(k.sql), 1, 3, false, false) != nullptr
                                   : c->ExecuteSQL(QString::fromLatin1(k.sql));
            EXPECT_EQ(hecha, k.permitida) << cuenta << ": " << k.sql;
        }
    }
    // What else they held on the database stays: level 5 still changes the schema, but a view
    // of his own reads no more than he does, even once the upkeep lets him read it.
    auto nivel5 = abrir("t34_nivel5", "c");
    EXPECT_TRUE(nivel5->ExecuteSQL("DROP TABLE t34_nueva"));
    // The result is left unchecked, as what counts is the read after the upkeep. By default a view
    // runs with its creator's rights, and this creator cannot read PassWord.
    nivel5->ExecuteSQL("CREATE VIEW t34_espia AS SELECT PassWord FROM usuarios");
    ASSERT_TRUE(CuentasServidor::LecturaCuentasPropias(*admin, db().name()));
    EXPECT_FALSE(abrir("t34_nivel5", "c")->OpenRS("SELECT * FROM t34_espia", 1, 3, false, false));
    r.exec("DROP VIEW IF EXISTS t34_espia");
    r.exec("DELETE FROM usuarios WHERE IdUsuario LIKE 't34%'");
}

TEST_F(CuentasDb, FailuresAreReported) {
    ASSERT_TRUE(todas());
    auto nivel = abrir("Nivel3", "clave-nivel3");
    ASSERT_TRUE(nivel);
    EXPECT_FALSE(CuentasServidor::PuedeAdministrarCuentas(*nivel));
    // Each expected message is queued with its answer before the call that shows it.
    answers().answerMessage(vbOK).text("No existen Usuarios en el Servidor, o no son accesibles para usted");
    EXPECT_FALSE(CuentasServidor::ExisteCtaMySQL(*nivel, "Nivel1", "x", db().name(), "soporte@x"));
    answers().answerMessage(vbOK).text("No se ha podido Crear la Cuenta 'Otro'");
    EXPECT_FALSE(CuentasServidor::ExisteCtaMySQL(*admin, "Otro", "x", db().name(), "soporte@x"));
    // A connection that was never opened; the support address passed in comes back in the message.
    dbaccess::TsrADO cerrado;
    answers().answerMessage(vbOK).textContains("Si el problema persiste consulte a soporte@x");
    EXPECT_FALSE(CuentasServidor::ExisteCtaMySQL(cerrado, "Nivel1", "x", db().name(), "soporte@x"));
}

}  // namespace
