// The connection object against the private server: opening, statements, error codes from real
// failing statements, transactions, lost connections and lookups.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "BaseDatosPrueba.h"
#include "ImprimirQt.h"
#include "SqlText.h"
#include "TsrGeneral.h"
#include "TsrLog.h"

using namespace telvar::dbaccess;
using telvar::test::answers;

class TsrADOTest : public telvar::test::ScratchDbSuite<TsrADOTest> {
protected:
    void SetUp() override {
        ScratchDbSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
    }
    std::unique_ptr<TsrADO> ed;
};

TEST_F(TsrADOTest, OpensAndReadsTheServerEnvironment) {
    EXPECT_FALSE(ed->ConectionID().isEmpty());
    EXPECT_TRUE(ed->Version.contains("MariaDB"));
    EXPECT_TRUE(ed->FechaServer().isValid());
    EXPECT_EQ(ed->BaseDatosActiva(), db().name());
    EXPECT_EQ(ed->DireccionIP(), telvar::test::serverInfo().host);
    EXPECT_EQ(ed->TsrUsuario(), telvar::test::serverInfo().user);
    EXPECT_TRUE(ed->CadenaConexion().startsWith("DRIVER={MySQL ODBC 5.1 Driver};SERVER="));
    EXPECT_TRUE(ed->CadenaConexion().endsWith(";OPTION=18475"));
    EXPECT_TRUE(ed->CadenaConexion().contains(";Port=" + prueba::Puerto() + ";"));

    db().raw().exec("CREATE TABLE Lista (a INT) ENGINE=InnoDB");
    db().raw().exec("CREATE TABLE Otra (a INT) ENGINE=MyISAM");
    ed->CargarListaTablas();
    EXPECT_TRUE(ed->ExisteTabla(" LISTA "));
    EXPECT_FALSE(ed->ExisteTabla("otra"));  // only InnoDB tables are listed
    EXPECT_FALSE(ed->ExisteTabla("  "));
    ed->AddNombreTabla("otra");
    EXPECT_TRUE(ed->ExisteTabla("OTRA"));
    ed->RemNombreTabla("lista");
    EXPECT_FALSE(ed->ExisteTabla("lista"));
    EXPECT_TRUE(ed->FechaInstall().isValid());
}

// A second connection to the same database, with or without the compressed protocol, on its
// own session, with the first one's table list; the first keeps its text.
TEST_F(TsrADOTest, TwinConnectionOnTheSameDatabase) {
    const QString texto = ed->CadenaConexion();
    ed->setTsrUsuario("CAJERO1");
    db().raw().exec("CREATE TABLE Gemelas (a INT) ENGINE=InnoDB");
    ed->CargarListaTablas();
    for (bool comprimir : {false, true}) {
        TsrADO gemela;
        ASSERT_TRUE(ed->AbrirGemela(gemela, comprimir));
        EXPECT_TRUE(gemela.ExisteTabla("gemelas"));
        EXPECT_EQ(gemela.ListaTablas(), ed->ListaTablas());
        EXPECT_EQ(gemela.FechaInstall(), ed->FechaInstall());
        EXPECT_TRUE(gemela.CadenaConexion().endsWith(comprimir ? ";OPTION=18475" : ";OPTION=16427"));
        EXPECT_EQ(gemela.CadenaConexion().section(";OPTION=", 0, 0), texto.section(";OPTION=", 0, 0));
        EXPECT_EQ(gemela.BaseDatosActiva(), db().name());
        EXPECT_EQ(gemela.TsrUsuario(), "CAJERO1");
        EXPECT_NE(gemela.ConectionID(), ed->ConectionID());
        EXPECT_EQ(gemela.ObtenerDato("SELECT DATABASE() d", "", "", "d"), db().name());
    }
    EXPECT_EQ(ed->CadenaConexion(), texto);
    TsrADO cerrada, gemela;
    EXPECT_FALSE(cerrada.AbrirGemela(gemela));
}

// A window's own connection: the twin a closed window gave back is taken again, one at a time;
// one left inside a transaction is closed (the server undoes what it held), and a new connection
// of the session leaves the twins of the one before.
TEST_F(TsrADOTest, AClosedWindowsTwinIsTakenAgainWhenItCanServe) {
    QString kept, other;
    {
        auto g = ed->PrestarGemela();
        ASSERT_TRUE(g);
        kept = g->ConectionID();
        EXPECT_NE(kept, ed->ConectionID());
        EXPECT_EQ(g->BaseDatosActiva(), db().name());
    }
    db().raw().exec("CREATE TABLE Retenida (a INT) ENGINE=InnoDB");
    {
        auto g = ed->PrestarGemela();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->ConectionID(), kept);
        auto second = ed->PrestarGemela();
        ASSERT_TRUE(second);
        other = second->ConectionID();
        EXPECT_NE(other, kept);
        ASSERT_TRUE(g->BEGIN());
        ASSERT_TRUE(g->ExecuteSQL("INSERT INTO Retenida VALUES (1)"));
    }
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM Retenida"), "0");
    {
        auto g = ed->PrestarGemela();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->ConectionID(), other);
        auto h = ed->PrestarGemela();
        ASSERT_TRUE(h);
        EXPECT_NE(h->ConectionID(), kept);
    }
    ASSERT_TRUE(ed->ReAbrirCN());
    auto g = ed->PrestarGemela();
    ASSERT_TRUE(g);
    EXPECT_NE(g->ConectionID(), other);
    EXPECT_NE(g->ConectionID(), kept);
}

// What a window left on its connection's session does not reach the next window: its user
// variables are cleared in the taker's check, and a twin whose settings changed is not lent.
TEST_F(TsrADOTest, ALentTwinStartsAsANewOne) {
    const QString fresco = ed->ObtenerDato("SELECT @@SESSION.sql_mode m", "", "", "m");
    const struct {
        const char* deja;
        bool mismo;
    } casos[] = {
        {"SET @PtoACT = 7, @MesACT = '2603', @`Raro``Nombre` = 1.5", true},
        {"SELECT @CTA := 'X' c", true},
        {"SET SESSION sql_mode = 'ANSI_QUOTES'", false},
        {"SET @SUCURSAL = 2, SESSION time_zone = '+05:00'", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.deja);
        QString antes;
        {
            auto a = ed->PrestarGemela();
            ASSERT_TRUE(a);
            antes = a->ConectionID();
            ASSERT_TRUE(a->ExecuteSQL(QString::fromUtf8(c.deja)));
        }
        auto b = ed->PrestarGemela();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->ConectionID() == antes, c.mismo);
        EXPECT_EQ(b->ObtenerDato("SELECT CONCAT(COALESCE(@PtoACT, @MesACT, @`Raro``Nombre`, @CTA, @SUCURSAL) IS NULL, "
                                 "@@SESSION.time_zone = @@GLOBAL.time_zone) v",
                                 "", "", "v"),
                  "11");
        EXPECT_EQ(b->ObtenerDato("SELECT @@SESSION.sql_mode m", "", "", "m"), fresco);
    }
}

TEST_F(TsrADOTest, RepeatedFailuresAskBeforeTryingAgain) {
    TsrADO otro;
    telvar::ado::ConnectionPtr cn;
    const auto s = telvar::test::serverInfo();
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(otro.AbrirCN(cn, MYSQL50, s.host, db().name(), s.user, "mala", prueba::Puerto()));
    const QString pregunta = QStringLiteral("Ha intentado Establecer la conexion 3 veces sin éxito. \r\n¿Desea seguir intentando?");
    answers().answerMessage(telvar::vbNo).title("TelvarSQL Connect").text(pregunta);
    EXPECT_FALSE(otro.AbrirCN(cn, MYSQL50, s.host, db().name(), s.user, s.password, prueba::Puerto()));
    answers().answerMessage(telvar::vbYes).text(pregunta);
    EXPECT_TRUE(otro.AbrirCN(cn, MYSQL50, s.host, db().name(), s.user, s.password, prueba::Puerto()));
    EXPECT_ALL_ANSWERED();
}

// A password holding ";", "}" or ";CHARSET=gbk" logs in and adds no key: the session stays utf8mb4.
TEST_F(TsrADOTest, PasswordsWithTheConnectionTextsCharactersLogIn) {
    const auto s = telvar::test::serverInfo();
    const QString user = QStringLiteral("telvar_pwa_") + db().name().right(6);
    auto& raw = db().raw();
    for (const char* clave : {"a;b", "c}d;", "x;CHARSET=gbk", "}"}) {
        raw.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(user));
        raw.exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY %2").arg(user, TsrADO::Literal(clave)));
        raw.exec(QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'").arg(db().name(), user));
        TsrADO otro;
        telvar::ado::ConnectionPtr cn;
        ASSERT_TRUE(otro.AbrirCN(cn, MYSQL50, s.host, db().name(), user, clave, prueba::Puerto())) << clave;
        EXPECT_EQ(otro.ObtenerDato("SELECT @@character_set_client c", "", "", "c"), "utf8mb4") << clave;
        EXPECT_EQ(otro.ObtenerDato("SELECT DATABASE() d", "", "", "d"), db().name());
        otro.CerrarCN();
    }
    raw.exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));
}

TEST_F(TsrADOTest, ConnectionTextsByDatabaseKind) {
    TsrADO a;
    telvar::ado::ConnectionPtr cn;
    a.AbrirCN(cn, MySQL35, "nohost.invalid", "  empresa  ", "  ana ", "clave");
    EXPECT_EQ(a.CadenaConexion(),
              "DRIVER={MySQL ODBC 3.51 Driver};SERVER=nohost.invalid;DATABASE=empresa;UID=ana;PWD=clave;OPTION=3");
    EXPECT_EQ(a.TsrUsuario(), "  ana ");
    TsrADO b;
    b.setTsrUsuario("host-user");
    b.AbrirCN(cn, ACCES, "/datos/", "empresa");
    EXPECT_EQ(b.BaseDatosActiva(), "/datos/empresa.mdb");
    EXPECT_EQ(b.CadenaConexion(), "DRIVER={MDBTools};DBQ=/datos/empresa.mdb;");  // missing file: false, no crash
    EXPECT_EQ(b.TsrUsuario(), "host-user");
    TsrADO c;
    c.AbrirCN(cn, ACCES, "/datos/", "empresa.MDB");
    EXPECT_EQ(c.BaseDatosActiva(), "/datos/empresa.MDB");
}

TEST_F(TsrADOTest, ServerErrorsBecomeSystemCodes) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE padre (id INT PRIMARY KEY) ENGINE=InnoDB");
    raw.exec("CREATE TABLE hijo (id INT PRIMARY KEY, pid INT NOT NULL, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES "
             "padre (id)) ENGINE=InnoDB");
    raw.exec("INSERT INTO padre VALUES (1)");
    raw.exec("INSERT INTO hijo VALUES (5, 1)");
    raw.exec("CREATE TABLE corto (nombre VARCHAR(3), n TINYINT UNSIGNED, f DATE) ENGINE=InnoDB");
    struct Caso {
        QString sql;
        bool resultado;
        int codigo;
        QString inicio;
    } casos[] = {
        {"INSERT INTO padre VALUES (1)", false, 150, "Entrada duplicada <<  '1'  >> para el campo:  "},
        {"SELECT * FROM no_existe", false, 1146, "Table '"},
        {"SELECT zz FROM padre", false, 190, "No existe el Campo << 'zz'"},
        {"INSERT INTO hijo VALUES (1, NULL)", false, 115, "El Campo 'pid' No puede ser NULL"},
        {"INSERT INTO hijo VALUES (1, 9)", false, 290, "Se necesita un registro relacionado en la tabla (`padre`)"},
        // The missing value is named where the statement gives it.
        {"INSERT INTO hijo (id, pid) VALUES (2, 9)", false, 290,
         "Se necesita un registro relacionado en la tabla (`padre`): no existe en ella el valor << 9 >> del campo << pid >>"},
        {"UPDATE hijo SET pid = '7' WHERE id = 5", false, 290,
         "Se necesita un registro relacionado en la tabla (`padre`): no existe en ella el valor << 7 >> del campo << pid >>"},
        {"SELEC 1", false, 1064, "Hay un error de sintaxis"},
        {"ALTER TABLE padre ADD id INT", false, 110, "Columna < 'id' > Duplicada"},
        {"ALTER TABLE padre ADD id INT /*IGNOREERROR*/", true, 99, "Error previsto por /*IGNOREERROR*/\r\nDuplicate"},
        {"ALTER TABLE padre ADD id INT /*IGNOREERROR1060*/", true, 99, "Error previsto por /*IGNOREERROR1060*/\r\n"},
        {"SELECT zz FROM padre /*IGNOREERROR1060*/", false, 190, "No existe el Campo"},
        {"INSERT INTO padre VALUES ('/*IGNOREERROR*/')", false, 200, ""},
        // What a user meets while saving, in the user's words.
        {"DELETE FROM padre WHERE id = 1", false, 1451,
         "No se puede eliminar o cambiar este registro: otros registros de la tabla (`hijo`)"},
        {"INSERT INTO corto VALUES ('abcdef', 1, NULL)", false, 200, "El texto es demasiado largo para el campo << nombre >>"},
        {"INSERT INTO corto VALUES ('a', 300, NULL)", false, 200,
         "El número está fuera del rango permitido para el campo << n >>"},
        {"INSERT INTO corto VALUES ('a', 'x', NULL)", false, 200, "El valor << 'x' >> no es válido para el campo << n >>"},
        {"INSERT INTO corto VALUES ('a', 1, '2026-13-45')", false, 200,
         "El valor << '2026-13-45' >> no es válido para el campo << f >>"},
        {"CREATE TABLE padre (a INT)", false, 1050, "El Objeto que esta intentando crear ya Existe"},
    };
    for (const auto& c : casos) {
        QString sql = c.sql;
        int ra = 0;
        QString tipo;
        EXPECT_EQ(ed->ExecuteSQL(sql, ra, tipo), c.resultado) << c.sql.toStdString();
        EXPECT_EQ(ed->LastErrorNumber(), c.codigo) << c.sql.toStdString() << " " << ed->LastErrorDesc().toStdString();
        EXPECT_TRUE(ed->LastErrorDesc().startsWith(c.inicio)) << ed->LastErrorDesc().toStdString();
        if (!c.resultado) {
            EXPECT_EQ(ed->LastErrorSQL(), c.sql);
        }
    }
    // A success clears the code and the text but keeps the failed statement.
    EXPECT_TRUE(ed->ExecuteSQL("SELECT 1"));
    EXPECT_EQ(ed->LastErrorNumber(), 0);
    EXPECT_TRUE(ed->LastErrorDesc().isEmpty());
    EXPECT_EQ(ed->LastErrorSQL(), "CREATE TABLE padre (a INT)");
    EXPECT_EQ(ed->OpenRS("SELECT * FROM nada"), nullptr);
    EXPECT_EQ(ed->LastErrorNumber(), 1146);
    EXPECT_EQ(ed->LastErrorSQL(), "SELECT * FROM nada");
}

TEST_F(TsrADOTest, NoDatabaseSelectedIs1048) {
    TsrADO sin;
    telvar::ado::ConnectionPtr cn;
    const auto s = telvar::test::serverInfo();
    ASSERT_TRUE(sin.AbrirCN(cn, MYSQL50, s.host, "", s.user, s.password, prueba::Puerto()));
    EXPECT_FALSE(sin.ExecuteSQL("SELECT * FROM t"));
    EXPECT_EQ(sin.LastErrorNumber(), 1048);
    EXPECT_EQ(sin.LastErrorDesc(), "No hay una Base de Datos Activa");
}

TEST_F(TsrADOTest, RowsAffectedCountMatchedRows) {
    db().raw().exec("CREATE TABLE cuenta (id INT PRIMARY KEY, v INT)");
    db().raw().exec("INSERT INTO cuenta VALUES (1, 5)");
    QString sql = "  UPDATE cuenta SET v = 5 WHERE id = 1  ";
    int ra = -7;
    QString tipo;
    EXPECT_TRUE(ed->ExecuteSQL(sql, ra, tipo));
    EXPECT_EQ(sql, "UPDATE cuenta SET v = 5 WHERE id = 1");
    EXPECT_EQ(tipo, "UPDATE");
    EXPECT_EQ(ra, 1);  // matched though unchanged
    sql = "UPDATE cuenta SET v = 5 WHERE id = 2";
    EXPECT_TRUE(ed->ExecuteSQL(sql, ra));
    EXPECT_EQ(ra, 0);
    QString vacia = "   ";
    EXPECT_TRUE(ed->ExecuteSQL(vacia, ra));
    EXPECT_EQ(ed->LastErrorNumber(), 1000);
    EXPECT_EQ(ed->LastErrorDesc(), "Se ha enviado una cadena de lungitud 0 (cero)");

    QString upd = "UPDATE cuenta SET v = 6";
    int mio = 42;
    QString t;
    auto rs = ed->ExecuteRS(upd, mio, t);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->State(), telvar::ado::adStateClosed);
    EXPECT_EQ(ed->NRA, 1);
    EXPECT_EQ(mio, 42);
    auto sel = ed->ExecuteRS("SELECT v FROM cuenta");
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->RecordCount(), 1);
    auto suelto = ed->OpenRS("SELECT v FROM cuenta", 1, 3, true);
    ASSERT_TRUE(suelto);
    EXPECT_EQ(suelto->ActiveConnection(), nullptr);
}

TEST_F(TsrADOTest, TransactionFlag) {
    db().raw().exec("CREATE TABLE tx (id INT PRIMARY KEY) ENGINE=InnoDB");
    EXPECT_TRUE(ed->BEGIN());
    answers().answerMessage(telvar::vbOK).text(
        "Ya hay una transaccion Iniciada, Si esta esperando que un proceso termine abra otro formulario");
    EXPECT_FALSE(ed->BEGIN());
    EXPECT_TRUE(ed->TransaccionIniciada());
    EXPECT_TRUE(ed->ExecuteSQL("INSERT INTO tx VALUES (1)"));
    EXPECT_TRUE(ed->ROLLBACK());
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM tx"), "0");
    answers().answerMessage(telvar::vbOK).text("No hay una transaccion iniciada");
    EXPECT_FALSE(ed->COMMIT());
    EXPECT_TRUE(ed->ROLLBACK());  // no message without a transaction
    EXPECT_ALL_ANSWERED();
}

TEST_F(TsrADOTest, LostConnectionInsideATransactionIs180WithoutQuestion) {
    ASSERT_TRUE(ed->BEGIN());
    db().raw().exec("KILL " + ed->ConectionID());
    EXPECT_FALSE(ed->ExecuteSQL("SELECT 1"));
    EXPECT_EQ(ed->LastErrorNumber(), 180);
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_TRUE(ed->LastErrorDesc().startsWith("Ha perdido conexion con el Servidor mientras procesaba una Transaccion. "));
}

TEST_F(TsrADOTest, ExecuteRSNeverReRunsInsideATransaction) {
    db().raw().exec("CREATE TABLE rerun (id INT PRIMARY KEY) ENGINE=InnoDB");
    ASSERT_TRUE(ed->BEGIN());
    ASSERT_TRUE(ed->ExecuteSQL("INSERT INTO rerun VALUES (1)"));
    db().raw().exec("KILL " + ed->ConectionID());
    int reconexiones = 0;
    QObject::connect(ed.get(), &TsrADO::Reconexion, [&](telvar::ado::ConnectionPtr&) { ++reconexiones; });
    EXPECT_EQ(ed->ExecuteRS("INSERT INTO rerun VALUES (2)"), nullptr);
    EXPECT_EQ(ed->LastErrorNumber(), 180);
    EXPECT_EQ(reconexiones, 0);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM rerun"), "0");
}

TEST_F(TsrADOTest, LostConnectionAsksAndReopensOnTheSamePort) {
    const QString antes = ed->ConectionID();
    db().raw().exec("KILL " + antes);
    int senales = 0;
    QObject::connect(ed.get(), &TsrADO::Reconexion, [&](telvar::ado::ConnectionPtr& c) {
        ++senales;
        EXPECT_EQ(c, ed->CN());
    });
    answers().answerMessage(telvar::vbYes).text("Perdió conexión con el servidor. ¿Desea intentar una Reconexión?");
    EXPECT_TRUE(ed->ExecuteSQL("SELECT 1"));
    EXPECT_EQ(senales, 1);
    EXPECT_NE(ed->ConectionID(), antes);

    db().raw().exec("KILL " + ed->ConectionID());
    answers().answerMessage(telvar::vbNo).text("Perdió conexión con el servidor. ¿Desea intentar una Reconexión?");
    EXPECT_FALSE(ed->ExecuteSQL("SELECT 1"));
    EXPECT_EQ(ed->LastErrorNumber(), 180);

    EXPECT_TRUE(ed->ReAbrirCN());  // port of the first open, not 3306
    db().raw().exec("KILL " + ed->ConectionID());
    EXPECT_EQ(ed->OpenRS("SELECT 1", 1, 3, false, false), nullptr);
    EXPECT_EQ(ed->LastErrorNumber(), 180);

    ASSERT_TRUE(ed->ReAbrirCN());
    db().raw().exec("KILL " + ed->ConectionID());
    auto rs = ed->ExecuteRS("SELECT 2");  // one silent reopen outside a transaction
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_ALL_ANSWERED();
}

TEST_F(TsrADOTest, LookupsAndProbes) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE terceros (Cod VARCHAR(10) PRIMARY KEY, Nombre VARCHAR(40), Activo TINYINT(1), Nota VARCHAR(5))");
    raw.exec("INSERT INTO terceros VALUES ('O''Neil', 'Oneil', -1, NULL), ('A\\\\B', 'Barra', NULL, 'x')");
    EXPECT_EQ(ed->ObtenerDato("terceros", "Cod", "O'Neil", "Nombre"), "Oneil");
    EXPECT_EQ(ed->ObtenerDato("terceros", "Cod", "A\\B", "Nombre"), "Barra");
    EXPECT_EQ(ed->ObtenerDato("terceros", "Cod", "   ", "Nombre", "'", "0"), "0");
    EXPECT_EQ(ed->ObtenerDato("terceros", "Cod", "O'Neil", "Nota", "'", "vacio"), "vacio");
    EXPECT_EQ(ed->ObtenerDato("terceros", "Cod", "nadie", "Nombre", "'", "def"), "def");
    EXPECT_EQ(ed->ObtenerDato("SELECT Nombre FROM terceros ORDER BY Nombre", "", "", "Nombre"), "Barra");
    EXPECT_EQ(ed->ObtenerDato("SELECT Cod, Nombre FROM terceros", "Cod", "A\\B", "Nombre"), "Barra");
    EXPECT_EQ(ed->ObtenerDato("no_existe", "Cod", "x", "Nombre"), "Error");
    EXPECT_EQ(ed->LastErrorNumber(), 1146);

    EXPECT_TRUE(ed->ExisteCampo("terceros", "NOMBRE"));
    EXPECT_FALSE(ed->ExisteCampo("terceros", "Apellido"));
    EXPECT_FALSE(ed->ExisteCampo("no_existe", "x"));
    EXPECT_TRUE(ed->ExisteBD(db().name()));
    EXPECT_FALSE(ed->ExisteBD("no_hay_tal_base"));

    QString f = " =2*3 ";
    EXPECT_DOUBLE_EQ(ed->Formula(f), 6);
    EXPECT_EQ(f, "2*3");
    QString g = "2*3";
    EXPECT_DOUBLE_EQ(ed->Formula(g), 0);
    EXPECT_EQ(g, "2*3");
    QString h = "=1; DROP TABLE terceros";
    bool nulo = true;
    EXPECT_DOUBLE_EQ(ed->Formula(h, {}, &nulo), 0);
    EXPECT_FALSE(nulo);  // refused, not NULL
    EXPECT_TRUE(ed->ExisteCampo("terceros", "Cod"));
    QString cero = "=6/0";
    EXPECT_DOUBLE_EQ(ed->Formula(cero, {}, &nulo), 0);
    EXPECT_TRUE(nulo);

    prueba::CrearTablasNumeracion(raw);
    raw.exec("INSERT INTO meses (IdMes, Mes, Estado) VALUES ('2601', 'ENERO', NULL), ('2602', 'FEBRERO', 'A')");
    QString cod, desc;
    EXPECT_FALSE(ed->DependenciaMes("itemsentradas", "2601", cod, &desc));
    EXPECT_TRUE(ed->DependenciaMes("DocumentosEntrada", "2601", cod, &desc));
    EXPECT_EQ(cod, "0001");
    EXPECT_EQ(desc, "El Mes ENERO ya esta cerrado");
    EXPECT_FALSE(ed->DependenciaMes("transacciones", "2602", cod, &desc));
    EXPECT_FALSE(ed->DependenciaMes("transacciones", "2699", cod, &desc));
}

// Whatever connection the program opens (the session, its twin, a twin whose rows stream, a
// loader's) and whichever way a statement comes (a statement, "Ejecutar Script"), no form of
// LOAD DATA LOCAL reads a file of this workstation, also under a ~/.my.cnf that turns LOCAL on:
// then the connections through the driver are not opened at all.
TEST_F(TsrADOTest, NoConnectionKindReadsAFileOfTheWorkstation) {
    QTemporaryDir dir;
    const QString secret = dir.filePath("secreto.txt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secreto\n");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir("casa"));
    {
        QFile f(dir.filePath("casa/.my.cnf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[client]\nlocal-infile=1\n[odbc]\nlocal-infile=1\n");
    }
    db().raw().exec("CREATE TABLE robado (t TEXT) ENGINE=InnoDB");
    const QString archivo = telvar::ado::sqlLiteral(secret);
    const QStringList formas = {
        "LOAD DATA LOCAL INFILE " + archivo + " INTO TABLE robado",
        "LOAD /*!*/ DATA LOCAL INFILE " + archivo + " INTO TABLE robado",
        "LOAD DATA /*!*/ LOCAL INFILE " + archivo + " INTO TABLE robado",
        "LOAD DATA /*!50000 LOCAL */ INFILE " + archivo + " INTO TABLE robado",
    };
    enum Clase { Principal, Gemela, Masiva, Cargadora };
    const QByteArray casa = qgetenv("HOME");
    const auto volver = qScopeGuard([&] { qputenv("HOME", casa); });
    for (const bool hostil : {false, true}) {
        if (hostil) qputenv("HOME", QFile::encodeName(dir.filePath("casa")));
        for (const Clase clase : {Principal, Gemela, Masiva, Cargadora}) {
            SCOPED_TRACE(std::string(hostil ? "hostile ~/.my.cnf, " : "") + "kind " + std::to_string(int(clase)));
            std::unique_ptr<TsrADO> c;
            if (clase == Principal) {
                c = telvar::test::openTsrADO(db().name());
            } else {
                c = std::make_unique<TsrADO>();
                if (!ed->AbrirGemela(*c, false, clase == Masiva, clase == Cargadora)) c.reset();
            }
            if (hostil && (clase == Principal || clase == Gemela)) {
                EXPECT_FALSE(c);
                continue;
            }
            ASSERT_TRUE(c);
            for (const QString& forma : formas) {
                SCOPED_TRACE(forma.toStdString());
                EXPECT_FALSE(c->ExecuteSQL(forma));
                QString guion = forma + ";";
                bool ok = true;
                c->ExecuteScript("", guion, ok);
                EXPECT_FALSE(ok);
                EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM robado"), "0");
            }
        }
    }
}

TEST_F(TsrADOTest, AllOrNothingScriptLeavesNoChange) {
    db().raw().exec("CREATE TABLE guion (id INT PRIMARY KEY) ENGINE=InnoDB");
    QString script = "INSERT INTO guion VALUES (1);\r\nINSERT INTO guion VALUES (2);\r\nINSERT INTO nada VALUES (3);";
    bool ok = true;
    QString resultado;
    const QString r = ed->ExecuteScript("", script, ok, true, "", false, false, nullptr, "", resultado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(r, resultado);
    EXPECT_TRUE(r.endsWith(QString(51, '-')));
    EXPECT_TRUE(r.contains("Error No. 1146"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM guion"), "0");
    EXPECT_FALSE(ed->TransaccionIniciada());

    QString bien = "INSERT INTO guion VALUES (1);\r\n#RUTINA\r\nCREATE PROCEDURE p_guion() BEGIN\r\nSELECT 1;\r\nEND\r\n#FINRUTINA";
    EXPECT_TRUE(ed->ExecuteScript("", bien, ok, true).startsWith("Cantidad de Sentencias Ejecutadas: 2"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM guion"), "1");
}

// A statement that commits implicitly keeps what ran up to it; the statements after it are again
// inside the run's transaction, and the log names what stayed.
TEST_F(TsrADOTest, AllOrNothingScriptAfterADefinitionRollsBackTheRestAndNamesWhatStayed) {
    db().raw().exec("CREATE TABLE guion_d (id INT PRIMARY KEY) ENGINE=InnoDB");
    QString script = "INSERT INTO guion_d VALUES (1);\r\nCREATE TABLE guion_e (id INT) ENGINE=InnoDB;\r\n"
                     "INSERT INTO guion_d VALUES (2);\r\nINSERT INTO guion_e VALUES (2);\r\nINSERT INTO nada VALUES (3);";
    bool ok = true;
    QString resultado;
    ed->ExecuteScript("", script, ok, true, "", false, false, nullptr, "", resultado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(id) FROM guion_d"), "1");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM guion_e"), "0");
    EXPECT_TRUE(resultado.contains("no se deshicieron:\r\nSENTENCIA 1: INSERT INTO guion_d VALUES (1);\r\n"
                                   "SENTENCIA 2: CREATE TABLE guion_e (id INT) ENGINE=InnoDB;\r\n"))
        << resultado.toStdString();
    EXPECT_FALSE(resultado.contains("SENTENCIA 3: ")) << resultado.toStdString();
    EXPECT_FALSE(ed->TransaccionIniciada());
    EXPECT_EQ(ed->CN()->scalar("SELECT @@autocommit"), "1");

    // A definition that fails has still committed the work before it.
    QString otro = "INSERT INTO guion_d VALUES (5);\r\nCREATE TABLE guion_d (id INT);";
    ed->ExecuteScript("", otro, ok, true, "", false, false, nullptr, "", resultado);
    EXPECT_FALSE(ok);
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(id ORDER BY id) FROM guion_d"), "1,5");
    EXPECT_TRUE(resultado.contains("SENTENCIA 1: INSERT INTO guion_d VALUES (5);")) << resultado.toStdString();

    // Nothing named when nothing stayed.
    QString dml = "INSERT INTO guion_d VALUES (6);\r\nINSERT INTO nada VALUES (7);";
    ed->ExecuteScript("", dml, ok, true, "", false, false, nullptr, "", resultado);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM guion_d"), "2");
    EXPECT_FALSE(resultado.contains("no se deshicieron")) << resultado.toStdString();
}

TEST(TsrGeneralTest, CreatingAConnectionObjectTurnsDebugModeOff) {
    TsrGeneral::setModoDepuracion(true);
    TsrADO a;
    EXPECT_FALSE(TsrGeneral::ModoDepuracion());
}
