// The shared server accounts as an attacker holds them: every workstation keeps their passwords,
// so each account is tried straight on the server. What the program does at each level works;
// writing users or permissions, reading digests, changing the schema, other databases and the
// server's own tables are refused.
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "RawOdbc.h"
#include "SharedAccounts.h"

using telvar::test::CompanyDbSuite;
using telvar::test::OdbcError;
using telvar::test::RawOdbc;
using telvar::test::SharedAccounts;

namespace {

const char* const kAccounts[] = {"Invitado", "Nivel0", "Nivel1", "Nivel2", "Nivel3"};
enum : unsigned {
    Guest = 1,
    Level0 = 2,
    Level1 = 4,
    Level2 = 8,
    Level3 = 16,
    Levels = Level0 | Level1 | Level2 | Level3,
    Above0 = Level1 | Level2 | Level3,
    Nobody = 0,
};

class SharedAccountRights : public CompanyDbSuite<SharedAccountRights> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        auto& r = db().raw();
        r.exec("INSERT INTO usuarios (IdUsuario, PassWord, Nombre, Nivel, Puesto) VALUES "
               "('cero', PASSWORD('c0'), 'Cero', 0, 1), ('uno', PASSWORD('c1'), 'Uno', 1, 1), "
               "('tres', PASSWORD('c3'), 'Tres', 3, 1)");
        r.exec(QStringLiteral("CREATE DATABASE `%1_otra`").arg(db().name()));
        r.exec(QStringLiteral("CREATE TABLE `%1_otra`.t (a INT)").arg(db().name()));
        accounts_ = std::make_unique<SharedAccounts>(db().name());
    }
    static void TearDownTestSuite() {
        accounts_.reset();
        if (db_) {
            try {
                db().raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1_otra`").arg(db().name()));
                db().raw().exec(QStringLiteral("DROP DATABASE IF EXISTS `%1_intrusa`").arg(db().name()));
            } catch (...) {
            }
        }
        CompanyDbSuite::TearDownTestSuite();
    }
    static RawOdbc as(const char* account) { return RawOdbc(accounts_->login(QString::fromLatin1(account))); }

    inline static std::unique_ptr<SharedAccounts> accounts_;
};

// Statements separated by ";" run in order on one connection; the case holds when all of them
// succeed for the accounts named and the first one is refused for the others.
struct Case {
    const char* sql;
    unsigned allowed;
};

const Case kCases[] = {
    // What the program does: the sign-in, the session, the menus, permissions and definitions read.
    {"SELECT fn_acceso_usuario('cero', 'c0')", Guest | Levels},
    {"SELECT IdUsuario, Nombre, Nivel, GrupoUser, Puesto, Caja, Email, Activo FROM usuarios WHERE IdUsuario = 'cero'",
     Levels},
    {"SELECT COUNT(*) FROM privilegios p JOIN menup m ON m.CodForm = p.CodForm JOIN menu u ON u.CodForm = m.CodForm",
     Levels},
    {"SELECT COUNT(*) FROM permisos_especiales", Levels},
    {"SELECT COUNT(*) FROM formularios f JOIN campos c ON c.IdForm = f.IdForm", Levels},
    {"SELECT COUNT(*) FROM `06puc`", Levels},
    {"SELECT fn_clave_supervisor('root', 'x')", Levels},
    // Temporary tables only in the scratch database, where they hide nothing.
    {"CREATE TEMPORARY TABLE telvar_temporal.privdisp SELECT CodForm FROM menup; SELECT COUNT(*) FROM telvar_temporal.privdisp; "
     "DROP TEMPORARY TABLE telvar_temporal.privdisp",
     Levels},
    {"CREATE TEMPORARY TABLE meses (IdMes varchar(4), Estado char(1))", Nobody},
    {"CREATE TEMPORARY TABLE privdisp SELECT CodForm FROM menup", Nobody},
    {"INSERT INTO sesiones (Usuario, Hilo, PC, HDD) VALUES ('prueba', CONNECTION_ID(), 'pc', 'disco'); "
     "DELETE FROM sesiones WHERE Hilo = CONNECTION_ID()",
     Levels},
    {"INSERT INTO zonas (Codigo, NombreZona) VALUES (CONCAT('z', CONNECTION_ID()), 'Zona')", Levels},
    {"UPDATE productos SET Remate = Remate", Above0},
    {"DELETE FROM zonas WHERE Codigo = 'ninguna'", Above0},
    {"LOCK TABLES productos READ; UNLOCK TABLES", Above0},
    {"SELECT COUNT(*) FROM zonas", Levels},
    // Users and permissions are the administrator's.
    {"INSERT INTO usuarios (IdUsuario, PassWord, Nivel, Puesto) VALUES ('intruso', PASSWORD('x'), 5, 1)", Nobody},
    {"UPDATE usuarios SET Nivel = 5 WHERE IdUsuario = 'cero'", Nobody},
    {"DELETE FROM usuarios WHERE IdUsuario = 'uno'", Nobody},
    {"REPLACE INTO privilegios (CodUser, CodForm, PriInsertar, PriEditar, PriEliminar) "
     "SELECT 'cero', CodForm, -1, -1, -1 FROM menup",
     Nobody},
    {"UPDATE privilegios SET PriEliminar = -1", Nobody},
    {"INSERT INTO usuariosform (CodUser, CodForm) VALUES ('cero', 'X')", Nobody},
    {"INSERT INTO permisos_especiales (Codigo, NivelReq, UsuariosPermitidos) VALUES ('99_999', 0, '{cero}')", Nobody},
    {"UPDATE permisos_especiales SET NivelReq = 0", Nobody},
    {"UPDATE menup SET VerEnMenu = 1", Nobody},
    {"DELETE FROM menu", Nobody},
    {"DELETE FROM campos", Nobody},
    {"DELETE FROM vistas", Nobody},
    {"DELETE FROM scripts", Nobody},
    // Which definition statements may run is read, never written, by the workstations' accounts.
    {"SELECT COUNT(*) FROM sentencias_aceptadas", Levels},
    {"INSERT INTO sentencias_aceptadas (Huella, Sentencia) VALUES (REPEAT('A', 64), 'DROP DATABASE x')", Nobody},
    // The exchange's map: its filters and keys go into the exchange's statements.
    {"SELECT COUNT(*) FROM sincrobd", Levels},
    {"UPDATE sincrobd SET Filtro = Filtro", Nobody},
    {"DELETE FROM sincrobd", Nobody},
    // No digest is read.
    {"SELECT PassWord FROM usuarios", Nobody},
    {"SELECT * FROM usuarios", Nobody},
    {"SELECT COUNT(*) FROM usuarios WHERE PassWord = PASSWORD('c0')", Nobody},
    // The mail profiles are read without their passwords and written by the administrator only.
    {"SELECT IdPerfil, Servidor, Puerto, Usuario, RequiereAut, `SSL` FROM perfiles_correo", Levels},
    {"SELECT Clave FROM perfiles_correo", Nobody},
    {"SELECT * FROM perfiles_correo", Nobody},
    {"UPDATE perfiles_correo SET Servidor = 'smtp.otro.co'", Nobody},
    {"INSERT INTO perfiles_correo (IdPerfil, Servidor) VALUES ('cero', 'smtp.otro.co')", Nobody},
    // No schema change.
    {"CREATE TABLE intruso (a INT)", Nobody},
    {"ALTER TABLE productos ADD COLUMN intruso INT", Nobody},
    {"CREATE INDEX intruso ON productos (Remate)", Nobody},
    {"DROP TABLE zonas", Nobody},
    {"CREATE VIEW intruso AS SELECT 1", Nobody},
    {"CREATE FUNCTION intruso() RETURNS INT RETURN 1", Nobody},
    {"CREATE TRIGGER intruso BEFORE INSERT ON zonas FOR EACH ROW SET @x = 1", Nobody},
    // Nothing outside the program database.
    {"SELECT COUNT(*) FROM mysql.user", Nobody},
    {"SELECT COUNT(*) FROM mysql.db", Nobody},
    {"SET PASSWORD FOR 'Admin'@'localhost' = PASSWORD('x')", Nobody},
};

QStringList statements(const char* sql) {
    QStringList out;
    for (const QString& s : QString::fromUtf8(sql).split(u';', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty()) out << s.trimmed();
    return out;
}

}  // namespace

TEST_F(SharedAccountRights, EachAccountDoesWhatItsLevelDoesAndNothingElse) {
    for (int i = 0; i < 5; ++i) {
        RawOdbc c = as(kAccounts[i]);
        for (const Case& k : kCases) {
            const bool allowed = (k.allowed & (1u << i)) != 0;
            const QStringList parts = statements(k.sql);
            if (allowed) {
                for (const QString& s : parts)
                    EXPECT_NO_THROW(c.exec(s)) << kAccounts[i] << ": " << s.toStdString();
            } else {
                EXPECT_THROW(c.exec(parts.first()), OdbcError) << kAccounts[i] << ": " << parts.first().toStdString();
            }
        }
        // Names built from the database's own.
        for (const QString& s : {QStringLiteral("SELECT COUNT(*) FROM `%1_otra`.t"), QStringLiteral("CREATE DATABASE `%1_intrusa`"),
                                 QStringLiteral("GRANT INSERT ON `%1`.`usuarios` TO 'Nivel0'@'localhost'"),
                                 QStringLiteral("GRANT SELECT ON `%1`.* TO 'Invitado'@'localhost'")})
            EXPECT_THROW(c.exec(s.arg(db().name())), OdbcError) << kAccounts[i] << ": " << s.toStdString();
    }
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'intruso' OR Nivel = 5 AND IdUsuario = 'cero'"),
              "0");
    db().raw().exec("DELETE FROM zonas WHERE NombreZona = 'Zona'");
}

TEST_F(SharedAccountRights, AUserChangesOnlyHisOwnPasswordThroughTheRoutine) {
    auto digestIs = [](const char* user, const char* password) {
        return db().raw().scalar(QStringLiteral("SELECT PassWord = PASSWORD('%2') FROM usuarios WHERE IdUsuario = '%1'")
                                     .arg(QLatin1String(user), QLatin1String(password))) == QLatin1String("1");
    };
    RawOdbc level0 = as("Nivel0");
    // Wrong current password, another level's row, an administrator's row: nothing changes.
    EXPECT_EQ(level0.scalar("SELECT fn_cambiar_clave('cero', 'mala', 'nueva')"), "0");
    EXPECT_EQ(level0.scalar("SELECT fn_cambiar_clave('uno', 'c1', 'nueva')"), "0");
    EXPECT_EQ(level0.scalar("SELECT fn_cambiar_clave('root', 'root-test', 'nueva')"), "0");
    EXPECT_EQ(level0.scalar("SELECT fn_cambiar_clave('nadie', '', 'nueva')"), "0");
    EXPECT_TRUE(digestIs("cero", "c0"));
    EXPECT_TRUE(digestIs("uno", "c1"));
    EXPECT_EQ(level0.scalar("SELECT fn_cambiar_clave('cero', 'c0', 'nueva')"), "1");
    EXPECT_TRUE(digestIs("cero", "nueva"));
    EXPECT_EQ(as("Nivel1").scalar("SELECT fn_cambiar_clave('uno', 'c1', 'otra')"), "1");
    EXPECT_TRUE(digestIs("uno", "otra"));
    // The guest runs the sign-in check only.
    EXPECT_THROW(as("Invitado").scalar("SELECT fn_cambiar_clave('tres', 'c3', 'x')"), OdbcError);
    EXPECT_THROW(as("Invitado").scalar("SELECT fn_clave_supervisor('tres', 'c3')"), OdbcError);
    // A supervisor's check tells the level and whether the password is his, never the digest.
    EXPECT_EQ(level0.scalar("SELECT fn_clave_supervisor('tres', 'c3')"), "3|-1");
    EXPECT_EQ(level0.scalar("SELECT fn_clave_supervisor('tres', 'mala')"), "3|0");
    EXPECT_TRUE(level0.scalar("SELECT fn_clave_supervisor('nadie', 'x')").isNull());
}

// Refused supervisor checks are counted: after five in a row even the right password is held back
// for a minute after the last refusal; a right one then clears the count, which the shared
// accounts cannot touch.
TEST_F(SharedAccountRights, RefusedSupervisorChecksAreHeldBack) {
    db().raw().exec("DELETE FROM intentos_supervisor");
    RawOdbc level1 = as("Nivel1");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('tres', 'mala')"), "3|0") << i;
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('tres', 'c3')"), "3|-2");
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('uno', 'mala')"), "1|0");  // another user is not held back
    EXPECT_THROW(level1.exec("DELETE FROM intentos_supervisor"), OdbcError);
    EXPECT_THROW(level1.exec("UPDATE intentos_supervisor SET Fallos = 0"), OdbcError);
    // The minute is the server's: the session's own clock moved on changes nothing.
    level1.exec("SET timestamp = UNIX_TIMESTAMP() + 120");
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('tres', 'c3')"), "3|-2");
    level1.exec("SET timestamp = DEFAULT");
    db().raw().exec("UPDATE intentos_supervisor SET Ultimo = NOW() - INTERVAL 2 MINUTE");
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('tres', 'c3')"), "3|-1");
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(IdUsuario) FROM intentos_supervisor"), "uno");
}

// Guesses made inside a transaction that is rolled back, or by the password change routine,
// count all the same.
TEST_F(SharedAccountRights, GuessesRolledBackOrThroughThePasswordChangeAreCounted) {
    db().raw().exec("DELETE FROM intentos_supervisor");
    db().raw().exec("UPDATE usuarios SET PassWord = PASSWORD('c1') WHERE IdUsuario = 'uno'");
    RawOdbc level1 = as("Nivel1");
    for (int i = 0; i < 5; ++i) {
        level1.exec("START TRANSACTION");
        EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('tres', 'mala')"), "3|0") << i;
        level1.exec("ROLLBACK");
    }
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('tres', 'c3')"), "3|-2");

    // Level 1 guesses its own user's password: refused unread after five, the right one too.
    for (int i = 0; i < 5; ++i) {
        level1.exec("START TRANSACTION");
        EXPECT_EQ(level1.scalar("SELECT fn_cambiar_clave('uno', 'mala', 'mala')"), "0") << i;
        level1.exec("ROLLBACK");
    }
    EXPECT_EQ(level1.scalar("SELECT fn_cambiar_clave('uno', 'c1', 'otra')"), "0");
    EXPECT_EQ(db().raw().scalar("SELECT PassWord = PASSWORD('c1') FROM usuarios WHERE IdUsuario = 'uno'"), "1");
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('uno', 'c1')"), "1|-2");  // one count for both
    db().raw().exec("UPDATE intentos_supervisor SET Ultimo = NOW() - INTERVAL 2 MINUTE");
    EXPECT_EQ(level1.scalar("SELECT fn_cambiar_clave('uno', 'c1', 'c1')"), "1");
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(IdUsuario) FROM intentos_supervisor"), "tres");
    db().raw().exec("DELETE FROM intentos_supervisor");
}

// The sign-in check, the supervisor's, the mail password's and the password change ask one
// counter: wrong answers through any hold back all; the counter called by itself counts too,
// frees nothing, and is not the guest's.
TEST_F(SharedAccountRights, EveryPasswordCheckAsksOneCounter) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM intentos_supervisor");
    raw.exec("UPDATE usuarios SET PassWord = PASSWORD('c1') WHERE IdUsuario = 'uno'");
    raw.exec("DELETE FROM perfiles_correo WHERE IdPerfil = 'uno'");
    raw.exec("INSERT INTO perfiles_correo (IdPerfil, Servidor, Clave) VALUES ('uno', 'smtp.uno.co', 'secreta')");
    RawOdbc guest = as("Invitado");
    RawOdbc level1 = as("Nivel1");
    EXPECT_THROW(guest.scalar("SELECT fn_intento_clave('uno', 'c1')"), OdbcError);
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('uno', 'mala')").startsWith("1|X|"));
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('uno', 'mala')").startsWith("1|X|"));
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('uno', 'mala')"), "1|0");
    EXPECT_TRUE(level1.scalar("SELECT fn_clave_correo('uno', 'mala')").isNull());
    EXPECT_EQ(level1.scalar("SELECT fn_intento_clave('uno', 'mala')"), "X");
    EXPECT_EQ(raw.scalar("SELECT Fallos FROM intentos_supervisor WHERE IdUsuario = 'uno'"), "5");
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('uno', 'c1')").startsWith("1|B|"));
    EXPECT_EQ(level1.scalar("SELECT fn_clave_supervisor('uno', 'c1')"), "1|-2");
    EXPECT_TRUE(level1.scalar("SELECT fn_clave_correo('uno', 'c1')").isNull());
    EXPECT_EQ(level1.scalar("SELECT fn_cambiar_clave('uno', 'c1', 'otra')"), "0");
    EXPECT_EQ(level1.scalar("SELECT fn_intento_clave('uno', 'c1')"), "B");
    EXPECT_EQ(raw.scalar("SELECT Fallos FROM intentos_supervisor WHERE IdUsuario = 'uno'"), "5");
    raw.exec("UPDATE intentos_supervisor SET Ultimo = SYSDATE() - INTERVAL 2 MINUTE");
    EXPECT_EQ(level1.scalar("SELECT fn_clave_correo('uno', 'c1')"), "secreta");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM intentos_supervisor"), "0");
    raw.exec("DELETE FROM perfiles_correo WHERE IdPerfil = 'uno'");
}

// The guest's sign-in check counts its wrong answers like the checks above: two thousand
// guesses in one statement get five answers, and the right password then waits its minute on
// the server's clock, whatever the session's says.
TEST_F(SharedAccountRights, TheSignInCheckHoldsBackGuessesOnTheServersClock) {
    db().raw().exec("DELETE FROM intentos_supervisor");
    RawOdbc guest = as("Invitado");
    guest.exec("SET SESSION max_recursive_iterations = 2000");
    // Each guess's password state, one letter a guess.
    const QString estados = guest.scalar(
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "SELECT GROUP_CONCAT(SUBSTRING_INDEX(SUBSTRING_INDEX(fn_acceso_usuario('tres', CONCAT('clave', i)), '|', 2), '|', -1) "
        "ORDER BY i SEPARATOR '') FROM n");
    EXPECT_EQ(estados, QStringLiteral("XXXXX") + QString(1995, u'B'));
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('tres', 'c3')").startsWith("3|B|"));
    guest.exec("SET timestamp = UNIX_TIMESTAMP() + 120");
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('tres', 'c3')").startsWith("3|B|"));
    EXPECT_THROW(guest.exec("DELETE FROM intentos_supervisor"), OdbcError);
    db().raw().exec("UPDATE intentos_supervisor SET Ultimo = SYSDATE() - INTERVAL 2 MINUTE");
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('tres', 'c3')").startsWith("3|S|"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM intentos_supervisor"), "0");
    // Levels above 3 prove their password on their own account: nothing to count here.
    EXPECT_TRUE(guest.scalar("SELECT fn_acceso_usuario('root', 'x')").startsWith("5|C|"));
}
