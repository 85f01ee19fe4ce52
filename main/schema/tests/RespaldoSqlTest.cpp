// The single-file dump: its layout, the values a client reads back unchanged, and a whole
// company loaded back by the server's own client, table by table.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CompanyDbSuite.h"
#include "MySQL_bk.h"
#include "OpenTsrADO.h"
#include "ClienteServidor.h"
#include "ScriptedAnswers.h"
#include "TsrADO.h"
#include "TsrBackUP.h"

using namespace telvar;
namespace bk = telvar::schema::MySQL_bk;

namespace {

class RespaldoSql : public telvar::test::CompanyDbSuite<RespaldoSql> {
protected:
    void SetUp() override {
        CompanyDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ed = telvar::test::openTsrADO(db().name());
        ASSERT_TRUE(ed);
    }
    QString leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs one of the server's clients (mariadb with a script on its input, mariadb-dump with
    // its output into a file); its errors on failure.
    QString cliente(const QString& programa, QStringList args, const QString& entrada, const QString& salida = {}) {
        return telvar::test::runServerClient(programa, std::move(args), entrada, salida);
    }
    QString cargar(const QString& ruta, const QString& base = {}) {
        return cliente("mariadb", base.isEmpty() ? QStringList() : QStringList{base}, ruta);
    }
    std::unique_ptr<dbaccess::TsrADO> ed;
    QTemporaryDir carpeta;
};

TEST_F(RespaldoSql, LayoutOfTheOptions) {
    const QString ruta = carpeta.filePath("vacio.sql");
    ASSERT_TRUE(bk::RespaldarBD(*ed, ruta, false, false, false));
    QStringList l = leer(ruta).split("\r\n");
    ASSERT_GE(l.size(), 10);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "#");
    EXPECT_TRUE(l[2].startsWith("# Respaldo creado por: "));
    EXPECT_EQ(l[3], "# Base datos: " + db().name());
    EXPECT_TRUE(l[4].startsWith("# DBMS: MySQL v"));
    // No database named: the file loads into the one its user chose.
    EXPECT_EQ(l.mid(5), (QStringList{"#", "", "SET NAMES utf8mb4;", "", "", "SET FOREIGN_KEY_CHECKS=1;", "", ""}));

    const QString completo = carpeta.filePath("completo.sql");
    ASSERT_TRUE(bk::RespaldarBD(*ed, completo, true, true, true));
    const QString t = leer(completo);
    EXPECT_TRUE(t.contains("DROP DATABASE IF EXISTS `" + db().name() + "`;\r\nCREATE DATABASE `" + db().name() +
                           "` CHARACTER SET utf8mb4 COLLATE " + db().raw().scalar("SELECT @@collation_database") +
                           ";\r\nUSE `" + db().name() + "`;\r\n"))
        << t.left(600).toStdString();
    EXPECT_FALSE(t.contains("DROP TABLE IF EXISTS"));
    EXPECT_TRUE(t.contains("# Estructura de la tabla productos\r\n#\r\nCREATE TABLE `productos`"));
    // An empty table: its header and the closing line, no INSERT.
    EXPECT_TRUE(t.contains("# Datos de la tabla existencias\r\n#\r\n#--------------------------------------------\r\n"));
}

TEST_F(RespaldoSql, ValuesLoadBackUnchangedAndLongTablesSplitAtThePacketLimit) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE valores (id INT PRIMARY KEY, t VARCHAR(60), d DECIMAL(19,4), f DOUBLE, h DATETIME, r TIME, "
             "b VARBINARY(8), n VARCHAR(5))");
    raw.exec("INSERT INTO valores VALUES (1, 'O''Neil \\\\ C:\\\\a\\r\\nlinea\\nsola \xC3\xB1', 12.5, 0.1, '2026-03-04 05:06:07', "
             "'10:11:12', X'00FF27', NULL), (2, '', -0.0001, -1e300, NULL, NULL, X'', 'x')");
    raw.exec("CREATE TABLE larga (id INT PRIMARY KEY, t TEXT)");
    raw.exec("INSERT INTO larga SELECT seq, REPEAT('x', 2000) FROM seq_1_to_1500");
    // Read in ranges of its first key column on several connections, a page at a time along a key
    // of two columns; a table without key whole.
    raw.exec("CREATE TABLE paginada (a INT, b VARCHAR(10), v INT, PRIMARY KEY (a, b))");
    raw.exec("INSERT INTO paginada SELECT seq DIV 3, CONCAT('k', seq MOD 3), seq FROM seq_1_to_36001");
    raw.exec("ANALYZE TABLE paginada");
    raw.exec("CREATE TABLE sinclave (v INT)");
    raw.exec("INSERT INTO sinclave SELECT seq FROM seq_1_to_7000");
    const QString ruta = carpeta.filePath("valores.sql");
    ASSERT_TRUE(bk::RespaldarBD(*ed, ruta, false, true, true));
    const QString t = leer(ruta);
    EXPECT_TRUE(t.contains("('1', 'O\\'Neil \\\\ C:\\\\a\\r\\nlinea\\nsola \xC3\xB1', '12.5000', '0.1', '2026-03-04 05:06:07', "
                           "'10:11:12', X'00ff27', Null),\r\n"))
        << t.mid(t.indexOf("INSERT INTO `valores`"), 300).toStdString();
    // Its ranges were read apart: each begins a statement of its own.
    EXPECT_GE(t.count("INSERT INTO `paginada` VALUES "), 2);
    // 3 MB of rows under a 1 MB packet: more than one statement.
    ASSERT_TRUE(bk::RespaldarBD(*ed, ruta, false, true, true, nullptr, 1 << 20));
    EXPECT_GE(leer(ruta).count("INSERT INTO `larga` VALUES "), 3);

    const QString tablas = "valores, larga, paginada, sinclave, productos, puc, usuarios";
    const auto antes = raw.rows("CHECKSUM TABLE " + tablas);
    raw.exec("DROP TABLE valores, larga, paginada, sinclave");
    const QString salida = cargar(ruta, db().name());
    ASSERT_TRUE(salida.isEmpty()) << salida.toStdString();
    EXPECT_EQ(raw.rows("CHECKSUM TABLE " + tablas), antes);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM paginada"), "36001");
    EXPECT_EQ(raw.scalar("SELECT t FROM valores WHERE id = 1"), "O'Neil \\ C:\\a\r\nlinea\nsola \xC3\xB1");
    raw.exec("DROP TABLE valores, larga, paginada, sinclave");
}

// Every kind of column the server sends, written from the stored columns byte for byte as
// the server keeps it: bits as bits, fractions of seconds, times as durations, decimals of
// every digit, a text's leading BOM.
TEST_F(RespaldoSql, EveryKindOfValueIsWrittenAsTheServerKeepsIt) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE tipos (id INT PRIMARY KEY, ti TINYINT, si SMALLINT, bi BIGINT, bu BIGINT UNSIGNED, iu INT UNSIGNED, "
             "lo TINYINT(1), bt BIT(1), d4 DECIMAL(19,4), d0 DECIMAL(10,0), d1 DECIMAL(5,1), dw DECIMAL(38,12), fl FLOAT, "
             "db DOUBLE, fe DATE, fh DATETIME, f6 DATETIME(6), ho TIME, an YEAR, ch CHAR(3), tx VARCHAR(60), lt TEXT, "
             "en ENUM('a','b'), bl BLOB, vb VARBINARY(8), bn BINARY(2))");
    raw.exec("INSERT INTO tipos VALUES "
             "(1, -128, 32767, -9223372036854775808, 18446744073709551615, 4294967295, 1, b'1', 123456789012345.6789, 42, "
             "0.5, 12345678901234567890.123456789012, 0.1, 1e300, '2026-03-04', '2026-03-04 05:06:07', "
             "'2026-03-04 23:59:59.700000', '-01:02:03', 2026, 'ab', 'O''Neil \\\\ \"q\" \\r\\n-\\n \xC3\xB1 \xF0\x9F\x98\x80 \\0 \\Z', "
             "REPEAT('\xC3\xA1\\'', 300), 'b', X'00FF0A27', X'', X'0102'), "
             "(2, 0, -1, 0, 9223372036854775807, 0, 0, b'0', -0.0001, -7, -0.5, -0.000000000001, -3.4e38, 1.5e-7, "
             "'1000-01-01', '1899-12-29 06:00:00', '2026-01-01 00:00:00.499999', '838:59:59', 1901, '', '', '\xEF\xBB\xBFx', "
             "'a', '', X'', X'0000'), "
             "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
             "NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
             "(4, 1, 2, 3, 4, 5, -1, NULL, 0, 0, 0, 0, 16777217, 123456789012345680, '0100-01-01', '9999-12-31 23:59:59', "
             "'1900-01-01 12:00:00.5', '00:00:00', 0, 'xyz', '\\t\\b', 'plain', NULL, X'FF', X'41', X'4142')");
    const QString ruta = carpeta.filePath("tipos.sql");
    ASSERT_TRUE(bk::RespaldarBD(*ed, ruta, false, true, true));
    const QByteArray t = [&] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const qsizetype desde = t.indexOf("INSERT INTO `tipos`");
    ASSERT_GE(desde, 0);
    const QByteArray filas = t.mid(desde, t.indexOf("#---", desde) - desde);
    const QByteArray largo = "'" + QByteArray("\xC3\xA1\\'").repeated(300) + "'";
    const QByteArray antes = QByteArrayList{
        "INSERT INTO `tipos` VALUES ",
        QByteArray("('1', '-128', '32767', '-9223372036854775808', '18446744073709551615', '4294967295', '1', "
            "b'1', '123456789012345.6789', '42.00', '0.50', '12345678901234567890.123456789012', "
            "'0.10000000149011612', '1e+300', '2026-03-04', '2026-03-04 05:06:07', '2026-03-04 23:59:59.7', "
            "'-01:02:03', '2026', 'ab', 'O\\'Neil \\\\ \"q\" \\r\\n-\\n \xC3\xB1 \xF0\x9F\x98\x80 \\0 \\Z', ") + largo +
            ", 'b', X'00ff0a27', '', X'0102'),",
        "('2', '0', '-1', '0', '9223372036854775807', '0', '0', b'0', '-0.0001', '-7.00', '-0.50', "
            "'-0.000000000001', '-3.3999999521443642e+38', '1.5e-07', '1000-01-01', '1899-12-29 06:00:00', "
            "'2026-01-01 00:00:00.499999', '838:59:59', '1901', '', '', '\xEF\xBB\xBFx', 'a', '', '', X'0000'),",
        "('3', Null, Null, Null, Null, Null, Null, Null, Null, Null, Null, Null, Null, Null, Null, Null, "
            "Null, Null, Null, Null, Null, Null, Null, Null, Null, Null),",
        "('4', '1', '2', '3', '4', '5', '-1', Null, '0.0000', '0.00', '0.00', '0.000000000000', "
            "'16777216', '123456789012345680', '0100-01-01', '9999-12-31 23:59:59', '1900-01-01 12:00:00.5', "
            "'00:00:00', '0000', 'xyz', '\t\x08', 'plain', Null, X'ff', X'41', X'4142');",
        ""}.join("\r\n");
    EXPECT_EQ(filas, antes) << filas.toStdString();

    raw.exec("DROP TABLE tipos");
}

// A table of every kind of column goes through the dump and the server's own client, through
// the server's own dump tool and the plain-SQL restore, and through the dump and that restore,
// each into an empty database: every byte comes back.
TEST_F(RespaldoSql, EveryKindOfColumnRoundTripsThroughTheDumpsAndTheRestores) {
    auto& raw = db().raw();
    raw.exec("CREATE TABLE todo (id INT PRIMARY KEY, b1 BIT(1), b8 BIT(8), b64 BIT(64), f6 DATETIME(6), t3 TIMESTAMP(3) NULL, "
             "h6 TIME(6), d DECIMAL(38,12), tx TEXT, bl BLOB, n VARCHAR(5), dw DECIMAL(65,30), an YEAR)");
    raw.exec("INSERT INTO todo VALUES "
             "(1, b'1', b'10000001', b'1111111111111111111111111111111111111111111111111111111111111111', "
             "'2026-03-04 23:59:59.999999', '2037-12-31 23:59:59.999', '838:59:59', "
             "'99999999999999999999999999.999999999999', 'O''Neil \\\\ \"q\" \\r\\n \\0 \\Z a\xC3\xB1o \xF0\x9F\x98\x80', "
             "X'00FF80C3A9275C0D0A1A', NULL, 99999999999999999999999999999999999.999999999999999999999999999999, 0), "
             "(2, b'0', b'0', b'0', '1000-01-01 00:00:00.000001', '1970-01-01 00:00:01.001', '-838:59:59', "
             "'-0.000000000001', '\xEF\xBB\xBF' 'con BOM', X'', '', "
             "-99999999999999999999999999999999999.999999999999999999999999999999, 2026), "
             "(3, NULL, NULL, NULL, NULL, NULL, '-00:00:01.5', '-12345678901234567890123456.5', NULL, NULL, NULL, "
             "12345678901234567890123456789012345.123456789012345678901234567890, NULL)");
    const QString copia = db().name() + "_copia";
    const auto filas = [&](const QString& base) {
        return raw.rows("SELECT id, HEX(b1), HEX(b8), HEX(b64), CAST(f6 AS CHAR), CAST(t3 AS CHAR), CAST(h6 AS CHAR), "
                        "CAST(d AS CHAR), HEX(tx), HEX(bl), n, CAST(dw AS CHAR), CAST(an AS CHAR) FROM `" + base + "`.todo ORDER BY id");
    };
    const auto original = filas(db().name());
    ASSERT_EQ(original.size(), 3);
    ASSERT_EQ(original[0][6], "838:59:59.000000");
    ASSERT_EQ(original[0][12], "0000");
    const auto vacia = [&] {
        raw.exec("DROP DATABASE IF EXISTS `" + copia + "`");
        raw.exec("CREATE DATABASE `" + copia + "`");
    };
    const auto restaurar = [&](const QString& ruta) {
        auto destino = telvar::test::openTsrADO(copia);
        ASSERT_TRUE(destino);
        dbaccess::TsrBackUP bk;
        bk.setCN(destino->CN());
        bk.dbRestore(ruta);
        // The connection is the program's: the script's session settings do not stay on it.
        EXPECT_EQ(destino->CN()->scalar("SELECT CONCAT(@@character_set_client, ' ', @@time_zone, ' ', @@foreign_key_checks)"),
                  raw.scalar("SELECT CONCAT(@@character_set_client, ' ', @@time_zone, ' ', @@foreign_key_checks)"));
    };

    const QString propio = carpeta.filePath("propio.sql");
    ASSERT_TRUE(bk::RespaldarBD(*ed, propio, false, true, true));
    vacia();
    const QString salida = cargar(propio, copia);
    ASSERT_TRUE(salida.isEmpty()) << salida.toStdString();
    EXPECT_EQ(filas(copia), original);
    // The source was not touched: the file named no database.
    EXPECT_EQ(filas(db().name()), original);

    vacia();
    restaurar(propio);
    EXPECT_EQ(filas(copia), original);

    // The server's tool writes blobs and bits as raw bytes: the file is not UTF-8.
    const QString ajeno = carpeta.filePath("ajeno.sql");
    const QString volcado = cliente("mariadb-dump", {db().name(), "todo"}, {}, ajeno);
    ASSERT_TRUE(volcado.isEmpty()) << volcado.toStdString();
    vacia();
    restaurar(ajeno);
    EXPECT_EQ(filas(copia), original);

    // A dump of the rows alone (its LOCK and DISABLE KEYS lines around them) loads into a
    // database that has the table.
    const QString soloFilas = carpeta.filePath("filas.sql");
    const QString sinTablas = cliente("mariadb-dump", {"--no-create-info", db().name(), "todo"}, {}, soloFilas);
    ASSERT_TRUE(sinTablas.isEmpty()) << sinTablas.toStdString();
    ASSERT_TRUE(leer(soloFilas).contains("DISABLE KEYS"));
    vacia();
    raw.exec("CREATE TABLE `" + copia + "`.todo LIKE `" + db().name() + "`.todo");
    restaurar(soloFilas);
    EXPECT_EQ(filas(copia), original);

    // With its triggers beside the rows it says it takes whole dumps, and touches nothing.
    raw.exec("CREATE TRIGGER todo_ai AFTER INSERT ON todo FOR EACH ROW SET @n = 1");
    const QString conTriggers = cliente("mariadb-dump", {"--no-create-info", db().name(), "todo"}, {}, soloFilas);
    ASSERT_TRUE(conTriggers.isEmpty()) << conTriggers.toStdString();
    raw.exec("TRUNCATE TABLE `" + copia + "`.todo");
    telvar::test::answers().answerMessage(vbOK).textContains("restaure un volcado completo");
    restaurar(soloFilas);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM `" + copia + "`.todo"), "0");
    raw.exec("DROP DATABASE `" + copia + "`");
    raw.exec("DROP TABLE todo");
}

// The server's own dump of the whole company (triggers and routines behind DELIMITER lines, blobs
// in hex) restores into another database whole, its own tables beside it; one that fails on its
// last statement leaves that database as it was and says so.
TEST_F(RespaldoSql, TheServersDumpOfTheCompanyRestoresWholeOrLeavesTheTargetAsItWas) {
    auto& raw = db().raw();
    const QString volcado = carpeta.filePath("empresa.sql");
    const QString fallo = cliente("mariadb-dump", {"--routines", "--hex-blob", db().name()}, {}, volcado);
    ASSERT_TRUE(fallo.isEmpty()) << fallo.toStdString();
    ASSERT_TRUE(leer(volcado).contains("\nDELIMITER ;;\n"));
    const QString roto = carpeta.filePath("roto.sql");
    {
        QFile f(roto);
        ASSERT_TRUE(QFile::copy(volcado, roto) && f.open(QIODevice::Append));
        f.write("INSERT INTO no_existe VALUES (1);\n");
    }

    const QString copia = db().name() + "_dump";
    raw.exec("DROP DATABASE IF EXISTS `" + copia + "`");
    raw.exec("CREATE DATABASE `" + copia + "`");
    raw.exec("CREATE TABLE `" + copia + "`.previa (a INT)");
    raw.exec("INSERT INTO `" + copia + "`.previa VALUES (7)");
    // A table of the company's, older and with other rows: the dump's takes its place.
    raw.exec("CREATE TABLE `" + copia + "`.usuarios (otra INT)");
    raw.exec("INSERT INTO `" + copia + "`.usuarios VALUES (1)");

    const auto tablas = [&](const QString& base) {
        QList<QStringList> r;
        for (const QStringList& t : raw.rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_TYPE = "
                                             "'BASE TABLE' AND TABLE_SCHEMA = '" + base + "' ORDER BY 1"))
            r << QStringList{t[0], raw.rows("CHECKSUM TABLE `" + base + "`.`" + t[0] + "`")[0][1]};
        return r;
    };
    const auto objetos = [&](const QString& base) {
        auto r = raw.rows("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_STATEMENT, "
                          "SQL_MODE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" + base + "' ORDER BY 1");
        r << raw.rows("SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, SQL_MODE FROM information_schema.ROUTINES "
                      "WHERE ROUTINE_SCHEMA = '" + base + "' ORDER BY 1, 2");
        for (QStringList v : raw.rows("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE "
                                      "TABLE_SCHEMA = '" + base + "' ORDER BY 1"))
            r << QStringList{v[0], v[1].replace("`" + base + "`.", "")};
        return r;
    };
    const auto antes = tablas(copia);
    auto destino = telvar::test::openTsrADO(copia);
    ASSERT_TRUE(destino);
    dbaccess::TsrBackUP bk;
    bk.setCN(destino->CN());

    telvar::test::answers().answerMessage(vbOK).textContains("No se restauró nada");
    bk.dbRestore(roto);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(tablas(copia), antes);
    EXPECT_TRUE(objetos(copia).isEmpty());
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'tvrst\\_%' OR "
                         "SCHEMA_NAME LIKE 'tvold\\_%'"),
              "0");

    bk.dbRestore(volcado);
    auto esperadas = tablas(db().name());
    esperadas.insert(std::lower_bound(esperadas.begin(), esperadas.end(), antes[0]), antes[0]);
    EXPECT_EQ(tablas(copia), esperadas);
    const auto propios = objetos(db().name());
    EXPECT_GE(propios.size(), 41);
    EXPECT_EQ(objetos(copia), propios);
    EXPECT_EQ(destino->CN()->scalar("SELECT DATABASE()"), copia);
    raw.exec("DROP DATABASE `" + copia + "`");
}

// Columns a plain row list would lose or refuse: generated ones (the server computes them),
// invisible ones, a key of 0 under AUTO_INCREMENT, zero dates and dates with a zero month or
// day. The dump loads back unchanged through the server's own client and through dbRestore.
TEST_F(RespaldoSql, GeneratedInvisibleZeroKeyAndZeroDateColumnsComeBackAsTheServerHoldsThem) {
    // A database of these tables alone: the company's would only take longer.
    telvar::test::ScratchDatabase origen("raras");
    auto& raw = origen.raw();
    raw.exec("SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO'");
    raw.exec("CREATE TABLE raras (id INT AUTO_INCREMENT PRIMARY KEY, d DATE, dt DATETIME(6), ts TIMESTAMP NULL, "
             "oculta VARCHAR(10) INVISIBLE, n INT, doble INT AS (n * 2) VIRTUAL, nombre VARCHAR(20) AS (CONCAT('n', n)) "
             "STORED)");
    raw.exec("INSERT INTO raras (id, d, dt, ts, oculta, n) VALUES (0, '0000-00-00', '0000-00-00 00:00:00', "
             "'0000-00-00 00:00:00', 'cero', 10), (5, '2026-00-15', '2026-02-00 10:11:12.500000', NULL, 'cinco', 50), "
             "(6, '2026-12-31', '2026-12-31 23:59:59.999999', '2026-06-01 08:00:00', NULL, NULL)");
    raw.exec("SET SESSION sql_mode = DEFAULT");
    // Paged along a date key too: the pages follow the dates, not their texts.
    raw.exec("CREATE TABLE porfecha (d DATE PRIMARY KEY, v INT)");
    raw.exec("INSERT INTO porfecha SELECT '2020-01-01' + INTERVAL seq DAY, seq FROM seq_0_to_12000");
    const QString ruta = carpeta.filePath("raras.sql");
    auto eo = telvar::test::openTsrADO(origen.name());
    ASSERT_TRUE(eo);
    ASSERT_TRUE(bk::RespaldarBD(*eo, ruta, false, true, true));
    const auto filas = [&](const QString& base) {
        return raw.rows("SELECT id, CAST(d AS CHAR), CAST(dt AS CHAR), CAST(ts AS CHAR), oculta, n, doble, nombre FROM `" + base +
                        "`.raras ORDER BY id") +
               raw.rows("SELECT COUNT(*), SUM(v), MIN(d), MAX(d) FROM `" + base + "`.porfecha");
    };
    const auto original = filas(origen.name());
    ASSERT_EQ(original[1][1], "2026-00-15");
    const QString copia = origen.name() + "_copia";
    for (bool cliente : {true, false}) {
        SCOPED_TRACE(cliente ? "client" : "dbRestore");
        raw.exec("DROP DATABASE IF EXISTS `" + copia + "`");
        raw.exec("CREATE DATABASE `" + copia + "`");
        if (cliente) {
            const QString salida = cargar(ruta, copia);
            ASSERT_TRUE(salida.isEmpty()) << salida.toStdString();
        } else {
            auto destino = telvar::test::openTsrADO(copia);
            ASSERT_TRUE(destino);
            dbaccess::TsrBackUP bk;
            bk.setCN(destino->CN());
            bk.dbRestore(ruta);
            EXPECT_EQ(destino->CN()->scalar("SELECT @@sql_mode"), raw.scalar("SELECT @@sql_mode"));
        }
        EXPECT_EQ(filas(copia), original);
    }
    raw.exec("DROP DATABASE `" + copia + "`");
}

// Names holding line breaks or comment marks stay names when the server's client loads the
// dump; a table keyed by a decimal wider than the runtime's pages in the key's own order.
TEST_F(RespaldoSql, HostileNamesAndWideDecimalKeysLoadBackAsTheyWere) {
    auto& raw = db().raw();
    const QString victima = db().name() + "_victima";
    raw.exec("DROP DATABASE IF EXISTS `" + victima + "`");
    raw.exec("CREATE DATABASE `" + victima + "`");
    const QStringList nombres = {"a\nDROP DATABASE `" + victima + "`; #", "t\nx", "b */ DROP DATABASE `" + victima + "`; /*",
                                 "c -- \nDROP DATABASE `" + victima + "`;"};
    QStringList tablas;
    for (const QString& n : nombres) {
        const QString q = "`" + QString(n).replace("`", "``") + "`";
        raw.exec("CREATE TABLE " + q + " (id INT PRIMARY KEY, v INT)");
        raw.exec("INSERT INTO " + q + " VALUES (1, 2)");
        tablas << q;
    }
    raw.exec("CREATE TABLE ancha (k DECIMAL(40,0) PRIMARY KEY, v INT)");
    raw.exec("INSERT INTO ancha SELECT seq * 100000000000000000000000000000 + seq, seq FROM seq_1_to_12000");
    tablas << "ancha";
    const auto antes = raw.rows("CHECKSUM TABLE " + tablas.join(", "));
    const QString ruta = carpeta.filePath("nombres.sql");
    ASSERT_TRUE(bk::RespaldarBD(*ed, ruta, false, true, true));
    raw.exec("DROP TABLE " + tablas.join(", "));
    const QString salida = cargar(ruta, db().name());
    EXPECT_TRUE(salida.isEmpty()) << salida.toStdString();
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + victima + "'"), "1");
    EXPECT_EQ(raw.rows("CHECKSUM TABLE " + tablas.join(", ")), antes);
    EXPECT_EQ(raw.scalar("SELECT COUNT(DISTINCT k) FROM ancha"), "12000");
    raw.exec("DROP TABLE IF EXISTS " + tablas.join(", "));
    raw.exec("DROP DATABASE IF EXISTS `" + victima + "`");
}

// The dump never writes through a link: its file is refused when it is one, and a link planted
// under the name of a working file is replaced by the dump's own file.
TEST_F(RespaldoSql, LinksAreNotFollowed) {
    const QString fuera = carpeta.filePath("fuera.txt");
    {
        QFile f(fuera);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("intacto");
    }
    db().raw().exec("CREATE TABLE enlace (id INT PRIMARY KEY)");
    db().raw().exec("INSERT INTO enlace VALUES (1)");
    const QString ruta = carpeta.filePath("enlazado.sql");
    ASSERT_TRUE(QFile::link(fuera, ruta));
    QString error;
    EXPECT_FALSE(bk::RespaldarBD(*ed, ruta, false, true, true, &error));
    QFile::remove(ruta);
    const QString otra = carpeta.filePath("partes.sql");
    for (int t = 0; t < 40; ++t) QFile::link(fuera, otra + QStringLiteral(".%1.0.parte").arg(t));
    EXPECT_TRUE(bk::RespaldarBD(*ed, otra, false, true, true, &error)) << error.toStdString();
    EXPECT_EQ(leer(fuera), "intacto");
    EXPECT_TRUE(leer(otra).contains("INSERT INTO `enlace`"));
    db().raw().exec("DROP TABLE enlace");
}

TEST_F(RespaldoSql, AFileThatCannotBeWrittenIsReported) {
    // One that cannot be opened, and one whose writes fail (a full disk).
    for (const QString& ruta : {carpeta.filePath("no/existe/x.sql"), QStringLiteral("/dev/full")}) {
        QString error;
        EXPECT_FALSE(bk::RespaldarBD(*ed, ruta, false, true, false, &error)) << ruta.toStdString();
        EXPECT_TRUE(error.contains("No se pudo escribir el archivo")) << error.toStdString();
    }
}

}  // namespace
