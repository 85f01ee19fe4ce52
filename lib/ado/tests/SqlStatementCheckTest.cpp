// What a statement asks of the server: files of the workstation, and whether it is a backup's
// own kind naming its database only; a connection refuses LOAD DATA LOCAL but for the file a
// loader named.
#include <QTemporaryDir>

#include "AdoTestSupport.h"
#include "Connection.h"
#include "SqlStatementCheck.h"
#include "SqlText.h"

using namespace telvar::ado;

TEST(SqlStatementCheck, LocalFiles) {
    struct Case {
        const char* sql;
        bool local;
        const char* file;
    };
    const Case cases[] = {
        {"LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE t", true, "/etc/hostname"},
        {"load  xml low_priority local infile \"/x/y\" into table t", true, "/x/y"},
        {"LOAD DATA /* a */ LOCAL -- b\n INFILE 'a\\'b' INTO TABLE t", true, "a'b"},
        {"/*!LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE t*/", true, "/etc/passwd"},
        {"LOAD DATA INFILE '/srv/x' INTO TABLE t", false, ""},
        {"SELECT 'LOAD DATA LOCAL INFILE' FROM `infile`", false, ""},
        {"SELECT 1 -- LOAD DATA LOCAL INFILE 'x'", false, ""},
    };
    for (const Case& c : cases) {
        QString file = QStringLiteral("?");
        EXPECT_EQ(sqlLoadsLocalFile(QString::fromUtf8(c.sql), &file), c.local) << c.sql;
        if (c.local) {
            EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.sql;
        }
    }
}

TEST(SqlStatementCheck, OnlyABackupsOwnKindsOnItsDatabase) {
    const SqlBackupScope scope{QStringLiteral("empresa"), {QStringLiteral("empresa"), QStringLiteral("otra"),
                                                           QStringLiteral("mysql")}};
    struct Case {
        const char* sql;
        bool ok;
    };
    const Case cases[] = {
        // What the backup writes.
        {"SET FOREIGN_KEY_CHECKS=0;", true},
        {"SET @@session.sql_mode = 'STRICT_TRANS_TABLES', NAMES utf8mb4", true},
        {"DROP TABLE IF EXISTS `t`;", true},
        {"DROP VIEW  IF EXISTS `v`;", true},
        {"DROP FUNCTION IF EXISTS `f`;", true},
        {"CREATE TABLE `t` (\n  `id` int(11) NOT NULL,\n  PRIMARY KEY (`id`)\n) ENGINE=InnoDB; ", true},
        {"CREATE  OR REPLACE  VIEW `v` AS select `x`.`a` AS `a` from `t` `x`;", true},
        {"CREATE ALGORITHM=UNDEFINED DEFINER=`u`@`localhost` SQL SECURITY DEFINER VIEW `v` AS select 1 AS `a`", true},
        {"CREATE DEFINER=`root`@`%` PROCEDURE `p`(OUT n INT)\nBEGIN\n  SELECT COUNT(*) INTO n FROM `empresa`.`t`;\nEND",
         true},
        {"CREATE TRIGGER `tr` BEFORE INSERT ON `t` \nFOR EACH ROW SET NEW.id = NEW.id + 0", true},
        {"CREATE UNIQUE INDEX i ON t (a)", true},
        // Anything else.
        {"DROP TABLE otra.u;", false},
        {"DROP TABLE `OTRA` . `u`", false},
        {"DROP DATABASE empresa", false},
        {"LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE t", false},
        {"INSERT INTO t VALUES (1)", false},
        {"CREATE VIEW v AS SELECT * FROM mysql.user", false},
        {"CREATE VIEW v AS SELECT * FROM information_schema.TABLES", false},
        {"CREATE TABLE t AS SELECT * FROM otra.u", false},
        {"CREATE TABLE t (a INT) DATA DIRECTORY = '/tmp'", false},
        {"CREATE PROCEDURE p() BEGIN GRANT ALL ON *.* TO x; END", false},
        {"CREATE PROCEDURE p() BEGIN PREPARE s FROM @q; EXECUTE s; END", false},
        {"CREATE PROCEDURE p() BEGIN SELECT a INTO OUTFILE '/tmp/x' FROM t; END", false},
        {"CREATE TRIGGER tr AFTER INSERT ON t FOR EACH ROW DELETE FROM otra.u", false},
        {"CREATE USER x IDENTIFIED BY 'y'", false},
        {"CREATE OR REPLACE USER x", false},
        {"SET PASSWORD = PASSWORD('x')", false},
        {"CREATE PROCEDURE p() BEGIN SET PASSWORD = PASSWORD('x'); END", false},
        // A column named PassWord is set by an UPDATE, as the company's own routine does.
        {"CREATE FUNCTION f(u VARCHAR(15)) RETURNS INT BEGIN UPDATE usuarios SET PassWord = PASSWORD(u) WHERE IdUsuario = u; "
         "RETURN 1; END",
         true},
        {"SET GLOBAL local_infile = 1", false},
        {"SET @@global.local_infile = 1", false},
        {"SET autocommit = 0", false},
        {"SET sql_mode = (SELECT a FROM t)", false},
        {"CREATE DATABASE x", false},
        {"RENAME TABLE t TO otra.t", false},
        {"/*!40101 DROP TABLE otra.u */", false},
    };
    for (const Case& c : cases) {
        const QString why = sqlBackupStatementRefusal(QString::fromUtf8(c.sql), scope);
        EXPECT_EQ(why.isEmpty(), c.ok) << c.sql << " -> " << why.toStdString();
    }
}

// A read taken into a larger one as a derived table: its ORDER BY comes out as its own output
// columns, or the read cannot be taken so.
// A script's statement is told by its verb and, for a schema change, the object it names, as the
// server reads the code: comments, literals and back-quoted names are no words of it.
TEST(SqlStatementCheck, AStatementsVerbAndObject) {
    const struct {
        const char* sql;
        const char* verb;
        const char* object;
    } cases[] = {
        {"insert into t values ('CREATE TABLE')", "INSERT", ""},
        {"  -- CREATE TABLE x\n/* DROP VIEW */ # ALTER\nupdate t set a = 1", "UPDATE", ""},
        {"/*!50003 CREATE*/ /*!50017 DEFINER=`root`@`%`*/ /*!50003 TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET @a = 1 */",
         "CREATE", "TRIGGER"},
        {"CREATE OR REPLACE ALGORITHM=MERGE VIEW `table` AS SELECT 1", "CREATE", "VIEW"},
        {"drop temporary table if exists `view`", "DROP", "TABLE"},
        {"ALTER ONLINE IGNORE TABLE x ADD c INT", "ALTER", "TABLE"},
        {"RENAME TABLES a TO b", "RENAME", "TABLE"},
        {"create 'TABLE' `INDEX` \"VIEW\" function f() RETURNS INT RETURN 1", "CREATE", "FUNCTION"},
        {"DROP", "DROP", ""},
        {"LOCK TABLES t WRITE", "LOCK", ""},
        {"-- nothing but a comment", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const SqlStatementKind k = sqlStatementKind(QString::fromUtf8(c.sql));
        EXPECT_EQ(k.verb, QLatin1String(c.verb));
        EXPECT_EQ(k.object, QLatin1String(c.object));
    }
}

TEST(SqlStatementCheck, AReadsOrderLiftedAsItsOwnColumns) {
    struct Case {
        const char* sql;
        const char* read;   // nullptr: it cannot stand as a derived table with its order lifted
        const char* order;  // the keys: a column, "#n" a place, " DESC" after it
    };
    const Case cases[] = {
        {"SELECT p.Nombre AS Puesto, SUM(e.x) AS Existencia, p.IdPuesto FROM e JOIN p ON 1 GROUP BY p.IdPuesto ORDER BY p.IdPuesto;",
         "SELECT p.Nombre AS Puesto, SUM(e.x) AS Existencia, p.IdPuesto FROM e JOIN p ON 1 GROUP BY p.IdPuesto ", "IdPuesto"},
        {"SELECT a AS `x y`, b FROM t ORDER BY `x y` DESC, 2", "SELECT a AS `x y`, b FROM t ", "x y DESC,#2"},
        {"SELECT t.a b, COUNT(*) n FROM t GROUP BY t.a ORDER BY t.a, N", "SELECT t.a b, COUNT(*) n FROM t GROUP BY t.a ", "b,n"},
        {"SELECT a FROM t -- cierre\nORDER BY a", "SELECT a FROM t -- cierre\n", "a"},
        {"SELECT a FROM t WHERE b = '(' -- nota", "SELECT a FROM t WHERE b = '('", ""},
        {"SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) x", "SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) x", ""},
        // A key that is not one of its columns, or what ordering outside could change.
        {"SELECT p.Nombre AS IdPuesto FROM p ORDER BY p.IdPuesto", nullptr, nullptr},
        {"SELECT a FROM t ORDER BY b", nullptr, nullptr},
        {"SELECT a FROM t ORDER BY -a", nullptr, nullptr},
        {"SELECT * FROM t ORDER BY 1", nullptr, nullptr},
        {"SELECT a FROM t ORDER BY 2", nullptr, nullptr},
        {"SELECT a FROM t ORDER BY a LIMIT 3", nullptr, nullptr},
        {"SELECT a FROM t UNION SELECT b FROM u ORDER BY a", nullptr, nullptr},
        {"SELECT a FROM t) x JOIN (SELECT b FROM u", nullptr, nullptr},
        {"SELECT a FROM t WHERE b = 'x", nullptr, nullptr},
        {"SELECT a FROM t; DELETE FROM t", nullptr, nullptr},
        {"SELECT a FROM t /*!ORDER BY a */", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<SqlDerivedRead> d = sqlDerivedRead(QString::fromUtf8(c.sql), true);
        ASSERT_EQ(d.has_value(), c.read != nullptr) << c.sql;
        if (!d) continue;
        EXPECT_EQ(d->read, QString::fromUtf8(c.read)) << c.sql;
        QStringList keys;
        for (const SqlOutputOrder& o : d->order)
            keys << (o.column.isEmpty() ? QStringLiteral("#%1").arg(o.position) : o.column) + (o.descending ? " DESC" : "");
        EXPECT_EQ(keys.join(u','), QString::fromUtf8(c.order)) << c.sql;
    }
    // Left where it is, an ORDER BY with its LIMIT stands as it is.
    EXPECT_EQ(sqlDerivedRead(QStringLiteral("SELECT a FROM t ORDER BY a LIMIT 1"), false)->read, "SELECT a FROM t ORDER BY a LIMIT 1");
}

class LocalFileServer : public telvar::test::ScratchDbSuite<LocalFileServer> {};

// The server has LOCAL on: on a loader's connection, whose library sends files, the connection's
// own gate keeps every file out but the one its loader named.
TEST_F(LocalFileServer, ConnectionLoadsOnlyTheFileItsLoaderNamed) {
    db().raw().exec("CREATE TABLE cargado (linea TEXT)");
    auto cn = Connection::create();
    cn->setLocalFileLoader(true);
    cn->Open(db().connectionString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secreto = dir.filePath("instalacion.ini"), propio = dir.filePath("filas");
    for (const QString& f : {secreto, propio}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Cuentas]\n");
    }
    const auto load = [](const QString& f) {
        return QStringLiteral("LOAD DATA LOCAL INFILE ") + sqlLiteral(f) + QStringLiteral(" INTO TABLE cargado");
    };
    for (const QString& sql : QStringList{load(secreto), QStringLiteral("/*!") + load(secreto) + QStringLiteral("*/")}) {
        try {
            cn->Execute(sql);
            ADD_FAILURE() << "loaded: " << sql.toStdString();
        } catch (const AdoError& e) {
            EXPECT_EQ(e.nativeError(), 1148);
        }
    }
    cn->allowLocalFile(propio);
    EXPECT_THROW(cn->Execute(load(secreto)), AdoError);
    long long n = 0;
    cn->Execute(load(propio), &n);
    EXPECT_EQ(n, 1);
    cn->allowLocalFile(QString());
    EXPECT_THROW(cn->Execute(load(propio)), AdoError);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM cargado"), "1");
}
