// Logical backup into a folder (the folder restore's own tests restore it); the loading of row
// files; the plain SQL file restore; the dialog's flow without the window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "BaseDatosPrueba.h"
#include "GeneradorBackUP.h"
#include "ImprimirQt.h"
#include "LecturaParalela.h"
#include "LoopbackServer.h"
#include "RawOdbc.h"
#include "TextoArchivo.h"
#include "TsrBackUP.h"
#include "TsrSistemaArchivos.h"

using namespace telvar::dbaccess;
using telvar::test::answers;

using prueba::LineasScript;
using prueba::Respaldar;

namespace {

// The server's general log kept in its table from now until `apagar`; what it held is dropped at
// the end, and the log goes back where it was.
struct LogGeneral {
    telvar::test::RawOdbc& raw;
    QString salida = raw.scalar("SELECT @@log_output");
    explicit LogGeneral(telvar::test::RawOdbc& r) : raw(r) {
        raw.exec("TRUNCATE mysql.general_log");
        raw.exec("SET GLOBAL log_output = 'TABLE', general_log = 1");
    }
    void apagar() {
        raw.exec("SET GLOBAL general_log = 0");
        raw.exec("SET GLOBAL log_output = '" + salida + "'");
    }
    ~LogGeneral() {
        apagar();
        raw.exec("TRUNCATE mysql.general_log");
    }
    // How many connections sent a statement containing `texto`.
    int conexiones(const QString& texto) {
        return raw.scalar("SELECT COUNT(DISTINCT thread_id) FROM mysql.general_log WHERE argument LIKE '%" + texto + "%'").toInt();
    }
};

// The backup's joined file of `tabla` is byte for byte the file one read of `consulta` writes, and
// no part of it is left beside it.
void ComoUnaLectura(TsrADO& ed, const QTemporaryDir& tmp, const QString& carpeta, const QString& tabla, const QString& consulta) {
    const QString entera = tmp.filePath("entera.DAT");
    ed.CN()->SaveQuery(consulta, entera, telvar::ado::adPersistADTG);
    QFile a(carpeta + "/" + tabla + ".DAT"), b(entera);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
    EXPECT_TRUE(QDir(carpeta).entryList({"*.parte*"}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace

class BackUPTest : public prueba::SuiteOrigen<BackUPTest> {};

TEST_F(BackUPTest, FolderFormatAndProgress) {
    TsrBackUP bk;
    QStringList mensajes;
    QObject::connect(&bk, &TsrBackUP::MsgStatus, [&](QString& m) { mensajes << m; });
    bk.setRutaBackUPs(tmp.path() + "/bk/");
    bk.setNombreBK("copia1");
    bk.ED = ed.get();
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
    const QString carpeta = tmp.path() + "/bk/copia1";
    for (const char* f : {"script.sql", "001IndexTableBackUP.DAT", "padre.DAT", "hijo.DAT", "tipos.DAT", "viejo.DAT"})
        EXPECT_TRUE(QFile::exists(carpeta + "/" + f)) << f;
    EXPECT_FALSE(QFile::exists(carpeta + "/volatil.DAT"));
    EXPECT_EQ(bk.ArchivosEscritos().size(), 6);

    const QStringList l = LineasScript(carpeta);
    EXPECT_EQ(l[0], "[CONFIG]");
    EXPECT_EQ(l[5], "NombreBD         = " + db().name());
    EXPECT_EQ(l[9], "[FINSECCION]");
    EXPECT_EQ(l.mid(12, 5), QStringList({"[SCRIPT]", "#", "SET FOREIGN_KEY_CHECKS=0;", "#", ""}));
    for (const char* h : {"#  DEFINICION DE TABLAS", "#  DEFINICION DE TABLAS TEMPORALES", "#  DEFINICION DE FUNCIONES",
                          "#  DEFINICION DE VISTAS", "#  DEFINICION DE PROCEDIMIENTOS", "#  DEFINICION DE TRIGGERS"})
        EXPECT_TRUE(l.contains(h)) << h;
    EXPECT_TRUE(l.contains("#FILE = IndexBackUPRS.DAT"));
    EXPECT_TRUE(l.contains("#FILE = tipos.DAT"));
    EXPECT_TRUE(l.contains("DROP TABLE IF EXISTS `hijo`;"));
    EXPECT_TRUE(l.contains("DROP TRIGGER IF EXISTS `tr_hijo`;"));
    EXPECT_TRUE(l.contains("DROP VIEW  IF EXISTS `vpadre`;"));
    EXPECT_EQ(l.mid(l.size() - 5), QStringList({"", "SET FOREIGN_KEY_CHECKS=1;", "", "[FINSECCION]", ""}));
    // The server's CREATE text byte for byte, line ends included.
    const QString crear = db().raw().rows("SHOW CREATE TABLE padre")[0][1];
    EXPECT_TRUE(crear.contains('\n'));
    EXPECT_TRUE(l.contains(crear + "; ")) << crear.toStdString();

    ASSERT_FALSE(mensajes.isEmpty());
    EXPECT_EQ(mensajes.first(), "#000¬Respaldando TABLAS");
    EXPECT_EQ(mensajes[1], "#001¬4");
    EXPECT_EQ(mensajes[2], "#002¬1¬hijo");
    EXPECT_EQ(mensajes.last(), "Proceso terminado");
}

TEST_F(BackUPTest, WithoutRowsOrTablesNoRowFiles) {
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("sindatos");
    bk.ED = ed.get();
    bk.dbBackup(true, false);
    EXPECT_FALSE(QFile::exists(bk.Carpeta() + "/padre.DAT"));
    EXPECT_TRUE(QFile::exists(bk.Carpeta() + "/001IndexTableBackUP.DAT"));
    for (const QString& s : LineasScript(bk.Carpeta())) {
        EXPECT_FALSE(s.startsWith("#FILE = padre"));
    }

    TsrBackUP sinTablas;
    sinTablas.setRutaBackUPs(tmp.path() + "/");
    sinTablas.setNombreBK("sintablas");
    sinTablas.ED = ed.get();
    sinTablas.dbBackup(true, true, false);
    EXPECT_FALSE(QFile::exists(sinTablas.Carpeta() + "/001IndexTableBackUP.DAT"));
    EXPECT_FALSE(QFile::exists(sinTablas.Carpeta() + "/padre.DAT"));

    QString tipo = " index ";
    EXPECT_FALSE(bk.BackUpObj(tipo));
    EXPECT_EQ(tipo, "INDEX");
}

TEST_F(BackUPTest, AnObjectThatCannotBeReadIsRecorded) {
    db().raw().exec("CREATE TABLE roto (a INT)");
    db().raw().exec("CREATE VIEW vrota AS SELECT a FROM roto");
    db().raw().exec("DROP TABLE roto");
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("rota");
    bk.ED = ed.get();
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "BK30");
    // The object and the server's reason, not the name alone.
    EXPECT_TRUE(bk.DescripcionError.contains("vrota (")) << bk.DescripcionError.toStdString();
    EXPECT_TRUE(bk.DescripcionError.contains("no válida")) << bk.DescripcionError.toStdString();
    const QStringList l = LineasScript(bk.Carpeta());
    EXPECT_TRUE(l.contains("# No se pudo obtener la estructura de la Vista: `vrota`"));
    db().raw().exec("DROP VIEW vrota");
}

TEST_F(BackUPTest, PlainSqlFileRunsAllOrNothing) {
    db().raw().exec("CREATE TABLE plano (a INT, b VARCHAR(20)) ENGINE=InnoDB");
    const QString ruta = tmp.path() + "/plano.sql";
    auto escribir = [&](const QByteArray& texto) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto);
    };
    TsrBackUP bk;
    bk.setCN(ed->CN());
    EXPECT_TRUE(bk.ConexionOK);
    escribir("# comentario\r\n/* uno */ ;\r\nINSERT INTO plano\r\nVALUES\r\n(1, 'x');\r\n\r\n"
             "INSERT INTO plano VALUES (2,\r\n'y');\r\n");
    bk.dbRestore(ruta);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM plano"), "2");

    // A statement after a comment on its line runs; a ";" or "#" inside quotes ends nothing.
    escribir("/* c */ INSERT INTO plano VALUES (5, 'v'); /* d */\r\n"
             "INSERT INTO plano VALUES (6, 'a;\r\n# b'), (7, \"-- c;\"), (8, 'x\\';y');\r\n");
    bk.dbRestore(ruta);
    EXPECT_EQ(db().raw().rows("SELECT a, b FROM plano WHERE a > 4 ORDER BY a"),
              QList<QStringList>({{"5", "v"}, {"6", "a;\r\n# b"}, {"7", "-- c;"}, {"8", "x';y"}}));

    escribir("INSERT INTO plano VALUES (3, 'z');\r\nINSERT INTO plano VALUES (4, 'w')\r\n");
    answers().answerMessage(telvar::vbOK).textContains("ERROR:");
    bk.dbRestore(ruta);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM plano"), "6");
    EXPECT_ALL_ANSWERED();
}

TEST(ProgresoBackUPTest, ProgressTexts) {
    ProgresoBackUP p;
    p.Aplicar("#000¬Respaldando TABLAS");
    EXPECT_EQ(p.Etapa, "Respaldando TABLAS");
    EXPECT_EQ(p.Valor, 0);
    p.Aplicar("#001¬5");
    EXPECT_EQ(p.Status, "1 de 5");
    p.Aplicar("#002¬2¬padre");
    p.Aplicar("#002¬3¬hijo");
    EXPECT_EQ(p.Valor, 3);
    EXPECT_EQ(p.Maximo, 5);
    EXPECT_EQ(p.Status, "3 de 5");
    EXPECT_EQ(p.Objeto, "hijo");
    p.Aplicar("Proceso terminado");
    EXPECT_EQ(p.Status, "Proceso terminado");
}

TEST_F(BackUPTest, DialogFlowZipsAndRemovesOnlyItsOwnFiles) {
    telvar::TsrSistemaArchivos::setRutaApp(tmp.path());
    const QString zips = tmp.path() + "/zips";
    QDir().mkpath(zips);
    QFile(zips + "/ocupado.zip").open(QIODevice::WriteOnly);
    QDir().mkpath(zips + "/lleno");
    QFile ajeno(zips + "/lleno/ajeno.txt");
    ASSERT_TRUE(ajeno.open(QIODevice::WriteOnly));
    ajeno.close();

    GeneradorBackUP g(*ed, "empresa");
    answers().answerSaveFile(zips + "/ocupado.zip").title("Generando archivos de Copia de Seguridad");
    answers().answerMessage(telvar::vbOK).title("Ya existe el archivo");
    answers().answerSaveFile(zips + "/lleno.zip");
    answers().answerMessage(telvar::vbOK).textContains("no está vacía");
    answers().answerSaveFile(zips + "/copia1.zip");
    // The end says where the archive is.
    answers().answerMessage(telvar::vbOK).text("Proceso terminado\r\nCopia de Seguridad: " + zips + "/copia1.zip");
    EXPECT_EQ(g.Generar(), zips + "/copia1.zip");
    EXPECT_TRUE(QFile::exists(zips + "/copia1.zip"));
    EXPECT_FALSE(QDir(zips + "/copia1").exists());
    EXPECT_TRUE(QFile::exists(zips + "/lleno/ajeno.txt"));
    EXPECT_TRUE(QDir(tmp.path() + "/BackUPs/empresa").exists());
    EXPECT_TRUE(g.Progreso.Status.startsWith("Tiempo transcurrido compactando...: "));

    GeneradorBackUP sinZip(*ed, "");
    sinZip.Opciones.Comprimir = false;
    answers().answerSaveFile(zips + "/copia2.zip");
    EXPECT_EQ(sinZip.Generar(), "");
    EXPECT_TRUE(QFile::exists(zips + "/copia2/script.sql"));
    EXPECT_FALSE(QFile::exists(zips + "/copia2.zip"));
    EXPECT_TRUE(sinZip.Progreso.Status.startsWith("Tiempo transcurrido haciendo BackUP: "));

    answers().cancel(telvar::Question::Kind::SaveFile);
    EXPECT_EQ(sinZip.Generar(), "");
    EXPECT_ALL_ANSWERED();
}

class BackUPValoresTest : public telvar::test::ScratchDbSuite<BackUPValoresTest> {};

// A table whose columns take the file's values exactly loads them as LOAD DATA lines (texts and
// bytes holding the line format's own separators and escapes); a BIT column keeps the INSERTs, and
// so do a value the server would only warn about and a duplicate key: the same errors, nothing
// left behind.
TEST_F(BackUPValoresTest, LinesLoadExactlyOrGiveWayToInserts) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE lineas (id INT PRIMARY KEY, t VARCHAR(40), b VARBINARY(20), n DOUBLE, h TIME(6), "
             "k BIGINT UNSIGNED, d DATETIME(6), e DECIMAL(30,10)) ENGINE=InnoDB");
    raw.exec("INSERT INTO lineas VALUES "
             "(1, 'tab\\there\\nlf\\rcr', 0x090A0D5C4E00, 0.1, '-838:59:59', 18446744073709551615, "
             "'2024-02-29 23:59:59.000001', '-12345678901234567890.0123456789'),"
             "(2, '\\\\N', 0x5C4E, -1.5e300, '25:00:00.5', 0, '1000-01-01 00:00:00', 0),"
             "(3, 'fin\\\\', '', 5e-324, NULL, NULL, NULL, NULL),"
             "(4, '', NULL, NULL, '00:00:00', 1, NULL, 0.5),"
             "(5, NULL, 0x00, 0, '-00:00:01', 2, '2026-12-16 07:00:00', 1),"
             "(6, CONCAT('a', CHAR(0 USING utf8mb4), 'ñ€😀'), 0xFF, 1e-7, '12:00:00', 3, NULL, -0.0000000001)");
    raw.exec("CREATE TABLE bits (id INT PRIMARY KEY, m BIT(8)) ENGINE=InnoDB");
    raw.exec("INSERT INTO bits VALUES (1, 1), (2, 200), (3, NULL)");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    const QString lineas = tmp.filePath("lineas.DAT"), bits = tmp.filePath("bits.DAT"), doble = tmp.filePath("doble.DAT");
    // Decimals and dates as the server's text, as the backup reads them.
    ed->CN()->SaveQuery("SELECT id, t, b, n, h, k, CAST(d AS CHAR) AS d, CAST(e AS CHAR) AS e FROM lineas ORDER BY id",
                        lineas, telvar::ado::adPersistADTG);
    ed->CN()->SaveQuery("SELECT * FROM bits ORDER BY id", bits, telvar::ado::adPersistADTG);
    // One key twice.
    ed->CN()->SaveQuery("SELECT IF(id = 6, 5, id) AS id, t, b, n, h, k, d, e FROM lineas ORDER BY 1", doble,
                        telvar::ado::adPersistADTG);

    telvar::test::ScratchDatabase destino("lineas");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    const QString q = "`" + destino.name() + "`.";
    const QString crear = "CREATE TABLE " + q +
                          "lineas (id INT PRIMARY KEY, t VARCHAR(%1), b VARBINARY(20), n DOUBLE, h TIME(6), "
                          "k BIGINT UNSIGNED, d DATETIME(6), e DECIMAL(30,10)) ENGINE=InnoDB";
    const struct {
        const char* nombre;
        QString crear;
        QString archivo;
        QString tabla;
        const char* error;  // empty: loads whole, equal to the origin; "*": fails, whatever the server's words
        bool lineas;        // LOAD DATA tried
        bool inserts;       // INSERTs sent
        bool sinLocal = false;  // the server refuses LOAD DATA LOCAL before it asks for the lines
    } casos[] = {
        {"lines", crear.arg(40), lineas, "lineas", "", true, false},
        {"bit column", "CREATE TABLE " + q + "bits (id INT PRIMARY KEY, m BIT(8)) ENGINE=InnoDB", bits, "bits", "", false,
         true},
        {"too long", crear.arg(3), lineas, "lineas", "Data too long", true, true},
        {"duplicate", crear.arg(40), doble, "lineas", "*", true, true},
        {"lines refused", crear.arg(40), lineas, "lineas", "", true, true, true},
    };
    LogGeneral log(raw);
    for (const auto& c : casos) {
        // local_infile is server-wide: turned off, it would refuse the loads of tests running beside
        // this one, so that case runs only in the entry that runs alone.
        if (c.sinLocal && !qEnvironmentVariableIsSet("TELVAR_TEST_SERIAL")) continue;
        SCOPED_TRACE(c.nombre);
        raw.exec("DROP TABLE IF EXISTS " + q + c.tabla);
        raw.exec(c.crear);
        raw.exec("TRUNCATE mysql.general_log");
        TsrBackUP rs;
        rs.ED = ed2.get();
        QString error;
        const QString local = raw.scalar("SELECT @@local_infile");
        if (c.sinLocal) raw.exec("SET GLOBAL local_infile = 0");
        const bool ok = rs.CargarTabla(c.tabla, c.archivo, &error);
        if (c.sinLocal) raw.exec("SET GLOBAL local_infile = " + local);
        if (*c.error) {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(*c.error == '*' ? !error.isEmpty() : error.contains(c.error)) << error.toStdString();
            EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + q + c.tabla), "0");
        } else {
            EXPECT_TRUE(ok) << error.toStdString();
            const QString suma = "CHECKSUM TABLE `%1`." + c.tabla;
            EXPECT_EQ(raw.rows(suma.arg(destino.name()))[0][1], raw.rows(suma.arg(db().name()))[0][1]);
            EXPECT_EQ(raw.rows("SELECT id, HEX(" + QString(c.tabla == "bits" ? "m" : "t") + ") FROM " + q + c.tabla + " ORDER BY id"),
                      raw.rows("SELECT id, HEX(" + QString(c.tabla == "bits" ? "m" : "t") + ") FROM `" + db().name() + "`." +
                               c.tabla + " ORDER BY id"));
        }
        const QString enviadas = "SELECT COUNT(*) > 0 FROM mysql.general_log WHERE argument LIKE '%1 %`" + c.tabla + "`%'";
        EXPECT_EQ(raw.scalar(enviadas.arg("LOAD DATA LOCAL INFILE % INTO TABLE")), c.lineas ? "1" : "0");
        EXPECT_EQ(raw.scalar(enviadas.arg("INSERT INTO")), c.inserts ? "1" : "0");
    }
    log.apagar();
    raw.exec("DROP TABLE lineas, bits");
}

TEST(BackUPNombresTest, RowFileNamesStayInTheFolderAndDecodeBack) {
    for (const QString plano : {"padre", "año_2024", "Tabla-1 $x"}) EXPECT_EQ(TsrBackUP::ArchivoDeTabla(plano), plano);
    for (const QString hostil : {"../../f", "..", ".", "a\\b", "x;\ndrop database otra;\n#", "c:d*e?f\"g<h>i|j", "50%",
                                 "fin.", " inicio", "ñ/€\r"}) {
        const QString a = TsrBackUP::ArchivoDeTabla(hostil);
        SCOPED_TRACE(a.toStdString());
        EXPECT_FALSE(a.contains('/') || a.contains('\\') || a.contains('\n') || a.contains('\r'));
        EXPECT_FALSE(a.startsWith('.') || a.endsWith('.'));
        EXPECT_EQ(TsrBackUP::TablaDeArchivo(a), hostil);
    }
}

// Statements of one level run side by side, and only once every lower level ended (a copy made
// by LIKE needs its model); each refusal lands in its own entry.
TEST_F(BackUPTest, TablesAreCreatedLevelByLevel) {
    telvar::test::ScratchDatabase destino("restniv");
    auto ed2 = telvar::test::openTsrADO(destino.name());
    ASSERT_TRUE(ed2);
    QStringList sentencias;
    std::vector<int> niveles;
    for (int k = 0; k < 6; ++k) {
        sentencias << QString("CREATE TABLE c%1 LIKE b%1").arg(k) << QString("CREATE TABLE b%1 LIKE a%1").arg(k)
                   << QString("CREATE TABLE a%1 (id INT PRIMARY KEY) ENGINE=InnoDB").arg(k);
        niveles.insert(niveles.end(), {7, 4, 1});
    }
    sentencias << "CREATE TABLE malo (id TIPO_INEXISTENTE)";
    niveles.push_back(4);
    TsrBackUP rs;
    rs.ED = ed2.get();
    std::vector<int> anunciadas;
    std::vector<QString> errores;
    EXPECT_FALSE(rs.CrearTablas(destino.name(), sentencias, niveles, errores, [&](int k) { anunciadas.push_back(k); }));
    ASSERT_EQ(errores.size(), std::size_t(sentencias.size()));
    for (int k = 0; k < sentencias.size(); ++k)
        EXPECT_EQ(errores[std::size_t(k)].isEmpty(), k + 1 < sentencias.size()) << sentencias[k].toStdString();
    EXPECT_EQ(anunciadas, (std::vector<int>{2, 5, 8, 11, 14, 17, 1, 4, 7, 10, 13, 16, 18, 0, 3, 6, 9, 12, 15}));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '" + destino.name() + "'"),
              "18");
}

// A backup waits for no statement of another company, nor holds one up: a write of another
// database queued behind its own row lock still waits for that row when the backup has ended,
// and then goes through (a global read lock would wait for it, stopping every writer meanwhile,
// until its lock wait ran out).
TEST_F(BackUPTest, AnotherDatabasesQueuedWriteNeitherHoldsUpNorIsHeldUpByTheBackup) {
    telvar::test::ScratchDatabase otra("otraempresa");
    auto& raw = db().raw();
    const QString contador = "`" + otra.name() + "`.contador";
    raw.exec("CREATE TABLE " + contador + " (id INT PRIMARY KEY, n INT) ENGINE=InnoDB");
    raw.exec("INSERT INTO " + contador + " VALUES (1, 0)");
    telvar::test::RawOdbc primero(otra.connectionString());
    primero.exec("START TRANSACTION");
    primero.exec("SELECT n FROM contador WHERE id = 1 FOR UPDATE");
    std::atomic<bool> fallo{false};
    std::thread segundo([&] {
        try {
            telvar::test::RawOdbc cn(otra.connectionString());
            cn.exec("SET SESSION innodb_lock_wait_timeout = 30");
            cn.exec("UPDATE contador SET n = n + 1 WHERE id = 1");
        } catch (const std::exception&) {
            fallo = true;
        }
    });
    // The write is running (waiting for its row) while the server lists it.
    const QString esperas = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'UPDATE contador%'";
    while (raw.scalar(esperas) == "0" && !fallo) std::this_thread::yield();

    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("mientras");
    bk.ED = ed.get();
    bk.dbBackup();
    const QString esperandoAlFinal = raw.scalar(esperas);
    primero.exec("COMMIT");
    segundo.join();
    EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
    EXPECT_EQ(esperandoAlFinal, "1");
    EXPECT_FALSE(fallo);
    EXPECT_EQ(raw.scalar("SELECT n FROM " + contador), "1");
}

// The connections of their own open side by side: each a session of its own in the database
// asked for, without a statement timeout, all closed with the object.
TEST_F(BackUPTest, OwnConnectionsAreSessionsOfTheirOwnInTheDatabaseAskedFor) {
    telvar::test::ScratchDatabase otra("conexiones");
    QStringList ids;
    {
        Conexiones c(*ed, 6, otra.name());
        ASSERT_EQ(c.cns.size(), 6u);
        ASSERT_EQ(c.propias.size(), 6u);
        for (const auto& cn : c.cns) {
            EXPECT_EQ(cn->CommandTimeout(), 0);
            auto rs = cn->Execute("SELECT CONNECTION_ID(), DATABASE()");
            ids << (*rs)[0].Value().toText();
            EXPECT_EQ((*rs)[1].Value().toText(), otra.name());
        }
        ids.removeDuplicates();
        EXPECT_EQ(ids.size(), 6);
    }
    const QString vivas = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (" + ids.join(',') + ")";
    for (int i = 0; i < 250 && db().raw().scalar(vivas) != "0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(db().raw().scalar(vivas), "0");
}

// An account the server lets keep one connection backs up on that one alone: no connection of
// the backup's own opens, and every table is read whole on the session's.
TEST_F(BackUPTest, WithoutConnectionsOfItsOwnTheSessionsReadsEveryTable) {
    auto& raw = db().raw();
    raw.exec("DROP USER IF EXISTS 'bk_una'@'127.0.0.1'");
    raw.exec("CREATE USER 'bk_una'@'127.0.0.1' IDENTIFIED BY 'una clave' WITH MAX_USER_CONNECTIONS 1");
    raw.exec("GRANT SELECT, SHOW VIEW, LOCK TABLES, EXECUTE, TRIGGER ON `" + db().name() + "`.* TO 'bk_una'@'127.0.0.1'");
    raw.exec("GRANT SELECT ON mysql.proc TO 'bk_una'@'127.0.0.1'");
    {
        auto una = telvar::test::openTsrADO(db().name(), "bk_una", "una clave");
        ASSERT_TRUE(una);
        TsrBackUP bk;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK("una");
        bk.ED = una.get();
        bk.dbBackup();
        EXPECT_EQ(bk.CodigoError, "") << bk.DescripcionError.toStdString();
        for (const char* f : {"padre.DAT", "hijo.DAT", "tipos.DAT", "viejo.DAT"})
            EXPECT_GT(QFileInfo(bk.Carpeta() + "/" + f).size(), 0) << f;
    }
    raw.exec("DROP USER 'bk_una'@'127.0.0.1'");
}

// The server going away early in a folder backup, at each of its first steps: the backup ends
// with the connection's loss as its message, and the program goes on.
TEST(BackUPServidorTest, AServerGoingAwayEarlyEndsTheBackupWithItsMessage) {
    if (!telvar::test::serverInfo().configured) GTEST_SKIP() << "no test server";
    telvar::test::LoopbackServer servidor(QStringLiteral("127.0.0.5"));
    ASSERT_NO_THROW(servidor.start());
    const telvar::test::ServerInfo info = servidor.info();
    {
        telvar::test::RawOdbc admin(telvar::test::connectionString(info, QString()));
        admin.exec("CREATE DATABASE IF NOT EXISTS bkcaida");
        telvar::test::RawOdbc raw(telvar::test::connectionString(info, "bkcaida"));
        prueba::CrearOrigen(raw);
    }
    QTemporaryDir tmp;
    for (int paso = 1; paso <= 4; ++paso) {
        SCOPED_TRACE(paso);
        if (!servidor.running()) servidor.start();
        auto ed = telvar::test::openTsrADO("bkcaida", info);
        ASSERT_TRUE(ed);
        TsrBackUP bk;
        bk.setRutaBackUPs(tmp.path() + "/");
        bk.setNombreBK("caida" + QString::number(paso));
        bk.ED = ed.get();
        int mensajes = 0;
        QObject::connect(&bk, &TsrBackUP::MsgStatus, [&](const QString&) {
            if (++mensajes == paso) servidor.kill();
        });
        // Whether to connect again, when the session finds the loss: No, and the backup ends
        // (without asking again for each kind of object after the tables).
        for (int i = 0; i < 3; ++i) answers().answerMessage(telvar::vbNo).textContains("Ha perdido conexion con el servidor");
        bk.dbBackup();
        answers().reset();
        EXPECT_FALSE(servidor.running());
        EXPECT_EQ(bk.CodigoError, "BK20") << bk.DescripcionError.toStdString();
        EXPECT_FALSE(bk.DescripcionError.isEmpty());
    }
}

// A table is read whole while it ends within the connections' even share; the tables after that
// go in ranges, so the last rows spread over every connection and only they pay the join.
TEST(PartesPorTablaTest, OnlyTablesThatWouldEndLateAreReadInRanges) {
    auto tabla = [](long long filas, bool rangos = true) {
        return TablaPorLeer{"t", "*", {"id"}, 1000, rangos, filas};
    };
    auto texto = [](long long filas) { return TablaPorLeer{"t", "*", {"k"}, 1000, true, filas, QString(), true}; };
    struct Caso {
        const char* nombre;
        std::vector<TablaPorLeer> tablas;
        int conexiones;
        std::vector<int> partes;
    } casos[] = {
        {"ten equal tables on eight", std::vector<TablaPorLeer>(10, tabla(200000)), 8, {1, 1, 1, 1, 1, 1, 1, 1, 7, 7}},
        {"one big table among small ones", {tabla(1000), tabla(1000000), tabla(5000)}, 8, {1, 64, 1}},
        {"a table without a whole-number key stays whole", {tabla(1000000, false), tabla(1000000)}, 8, {1, 32}},
        {"a text key is read in one range a connection at most", {texto(1000000), tabla(1000000)}, 8, {8, 32}},
        {"small tables stay whole", {tabla(15000), tabla(15000)}, 8, {1, 1}},
        {"one connection reads every table whole", {tabla(1000000), tabla(1000000)}, 1, {1, 1}},
    };
    for (const auto& c : casos) EXPECT_EQ(PartesPorTabla(c.tablas, c.conexiones), c.partes) << c.nombre;
}

// A table of several statements' worth of rows is read in ranges and joined into one file.
class BackUPGrandeTest : public telvar::test::ScratchDbSuite<BackUPGrandeTest> {};

TEST_F(BackUPGrandeTest, LargeTableLoadsInManyStatements) {
    auto& raw = db().raw();
    prueba::CrearGrande(raw);
    raw.exec("ANALYZE TABLE grande");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    // The big table is read in ranges of its key on several connections (seen in the server's
    // log), joined into one file.
    LogGeneral log(raw);
    // Tables this small still go to several readers.
    const QString carpeta = Respaldar(*ed, tmp.path(), "g", false, 10000);
    log.apagar();
    EXPECT_GT(log.conexiones("`grande`.`id` >= "), 1);
    ASSERT_GT(QFileInfo(carpeta + "/grande.DAT").size(), 3 << 20);
    ComoUnaLectura(*ed, tmp, carpeta, "grande", "SELECT `id`,`t`,CAST(`n` AS CHAR) AS `n` FROM `grande` ORDER BY `id`");

}

// A table keyed by a text is read in ranges that end at its own keys (whatever their case, quotes
// or accents), joined into the file a single read in the key's order writes.
TEST_F(BackUPGrandeTest, TextKeyedTableIsReadInRangesOfItsKeys) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE textos (k VARCHAR(40) PRIMARY KEY, v INT) ENGINE=InnoDB");
    raw.exec("INSERT INTO textos SELECT CONCAT(ELT(1 + seq % 5, 'a', 'B', 'ñ', 'z''', 'Z\\\\'), seq, IF(seq % 3, '', ' x')), seq "
             "FROM seq_1_to_40000");
    raw.exec("ANALYZE TABLE textos");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    LogGeneral log(raw);
    const QString carpeta = Respaldar(*ed, tmp.path(), "t", false, 10000);
    log.apagar();
    EXPECT_GT(log.conexiones("`textos`.`k` >= "), 1);
    ComoUnaLectura(*ed, tmp, carpeta, "textos", "SELECT `k`,`v` FROM `textos` ORDER BY `k`");
    raw.exec("DROP TABLE textos");
}

// A range whose file cannot be written leaves its table recorded as not backed up: no file of the
// table and none of its ranges stay behind, whatever the other ranges' order of arrival.
TEST_F(BackUPGrandeTest, ARangeThatCannotBeWrittenLeavesNoFileOfItsTable) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE rangos (id INT PRIMARY KEY, t VARCHAR(20)) ENGINE=InnoDB");
    raw.exec("INSERT INTO rangos SELECT seq, CONCAT('r', seq) FROM seq_1_to_30000");
    raw.exec("ANALYZE TABLE rangos");
    auto ed = telvar::test::openTsrADO(db().name());
    ASSERT_TRUE(ed);
    QTemporaryDir tmp;
    const QString carpeta = tmp.path() + "/r";
    // A folder where the middle range's file would go.
    ASSERT_TRUE(QDir().mkpath(carpeta + "/rangos.DAT.1.parte"));
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("r");
    bk.ED = ed.get();
    bk.FilasPorLector = 10000;
    bk.dbBackup();
    EXPECT_EQ(bk.CodigoError, "BK30");
    EXPECT_TRUE(bk.DescripcionError.contains("rangos")) << bk.DescripcionError.toStdString();
    EXPECT_TRUE(LineasScript(carpeta).contains("# No se pudo acceder a los datos de la Tabla: `rangos`"));
    EXPECT_EQ(QDir(carpeta).entryList({"rangos*"}, QDir::Files | QDir::Hidden), QStringList());
    raw.exec("DROP TABLE rangos");
}
