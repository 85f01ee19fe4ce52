#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include "AdoTestSupport.h"
#include "ConnectionString.h"
#include "ExecuteUtf8.h"
#include "SqlStatementCheck.h"
#include "SourceRelay.h"
#include "SqlText.h"
#include "StatementObserver.h"
#include "StreamLink.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

TEST(ConnectionStringTest, ReadsTheKeysOfTheSystemsConnectionTexts) {
    ConnectionString cs(QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};SERVER=10.0.0.5;Port=3307;DATABASE=telvar2024;"
                                       "UID=Nivel1;PWD={a;b};OPTION=18475"));
    EXPECT_EQ(cs.value(QStringLiteral("driver")), QStringLiteral("MySQL ODBC 5.1 Driver"));
    EXPECT_EQ(cs.value(QStringLiteral("Server")), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(cs.value(QStringLiteral("HOST")), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(cs.value(QStringLiteral("PORT")), QStringLiteral("3307"));
    EXPECT_EQ(cs.value(QStringLiteral("DB")), QStringLiteral("telvar2024"));
    EXPECT_EQ(cs.value(QStringLiteral("USER")), QStringLiteral("Nivel1"));
    EXPECT_EQ(cs.value(QStringLiteral("PWD")), QStringLiteral("a;b"));
    EXPECT_EQ(cs.value(QStringLiteral("OPTION")), QStringLiteral("18475"));
    EXPECT_TRUE(cs.driverText().contains(QStringLiteral("PWD={a;b};")));
    EXPECT_TRUE(cs.driverText().contains(QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};")));
    EXPECT_TRUE(cs.driverText().endsWith(QStringLiteral("CHARSET=utf8mb4;")));
    EXPECT_FALSE(ConnectionString(QStringLiteral("DRIVER={x};")).contains(QStringLiteral("SERVER")));
}

TEST(ConnectionStringTest, BracedValuesCannotAddKeys) {
    struct Case {
        const char* value;
        const char* written;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a;b", "{a;b}"},
        {"x;CHARSET=gbk", "{x;CHARSET=gbk}"},
        {"}{;}", "{}}{;}}}"},
        {" blank", "{ blank}"},
    };
    for (const Case& c : cases) {
        const QString v = QString::fromUtf8(c.value);
        EXPECT_EQ(odbcValue(v), QString::fromUtf8(c.written));
        const ConnectionString cs(QStringLiteral("DRIVER={d};PWD=") + odbcValue(v) + QStringLiteral(";UID=u;CHARSET=gbk"));
        EXPECT_EQ(cs.value(QStringLiteral("PWD")), v) << c.value;
        EXPECT_EQ(cs.value(QStringLiteral("UID")), QStringLiteral("u")) << c.value;
        const QString driver = cs.driverText();
        EXPECT_FALSE(driver.contains(QStringLiteral("gbk;"))) << qPrintable(driver);
        EXPECT_TRUE(driver.endsWith(QStringLiteral(";CHARSET=utf8mb4;"))) << qPrintable(driver);
        EXPECT_EQ(ConnectionString(driver).value(QStringLiteral("PWD")), v);
    }
}

TEST(ConnectionStringTest, CompressionOnlyForRemoteServers) {
    struct Case {
        const char* server;
        const char* option;
        const char* sent;
    };
    const Case cases[] = {
        {"127.0.0.1", "18475", "16427"},   {"localhost", "18475", "16427"}, {"::1", "2048", "0"},
        {"", "18475", "16427"},            {"10.0.0.5", "18475", "18475"},  {"servidor", "18475", "18475"},
        {"127.0.0.1", "16427", "16427"},   {"127.0.0.1", "3", "3"},         {"127.0.0.1", "x", "x"},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("DRIVER={d};");
        if (*c.server) text += QStringLiteral("SERVER=%1;").arg(QLatin1String(c.server));
        text += QStringLiteral("OPTION=%1").arg(QLatin1String(c.option));
        const ConnectionString cs(text);
        EXPECT_EQ(ConnectionString(cs.driverText()).value(QStringLiteral("OPTION")), QLatin1String(c.sent)) << c.server << c.option;
        EXPECT_EQ(cs.value(QStringLiteral("OPTION")), QLatin1String(c.option));
    }
}

class ConnectionTest : public telvar::test::ScratchDbSuite<ConnectionTest> {};

TEST_F(ConnectionTest, OpensWithEveryDriverNameOfTheOriginalTexts) {
    for (const char* driver : {"MySQL ODBC 3.51 Driver", "MySQL ODBC 5.1 Driver", "MySQL Connector/ODBC v5"}) {
        // The original texts name no character set.
        QString cs = db().connectionString();
        cs.replace(QRegularExpression(QStringLiteral("DRIVER=\\{[^}]*\\}")), QStringLiteral("DRIVER={%1}").arg(QLatin1String(driver)));
        cs.remove(QRegularExpression(QStringLiteral("CHARSET=[^;]*;")));
        auto cn = Connection::create();
        cn->setConnectionTimeout(5);
        cn->setCommandTimeout(20);
        cn->Open(cs);
        EXPECT_EQ(cn->State(), adStateOpen) << driver;
        EXPECT_EQ(cn->DefaultDatabase(), db().name());
        EXPECT_EQ(cn->scalar(QStringLiteral("SELECT @@character_set_client")), QStringLiteral("utf8mb4"));
        EXPECT_EQ(cn->property(QStringLiteral("DATABASE")), db().name());
        cn->Close();
        EXPECT_EQ(cn->State(), adStateClosed);
    }
}

TEST_F(ConnectionTest, LocalServerTalksUncompressed) {
    QString cs = db().connectionString();
    cs.remove(QRegularExpression(QStringLiteral("OPTION=[^;]*;?")));
    auto cn = openConnection(cs + QStringLiteral(";OPTION=18475"));
    auto rs = cn->Execute(QStringLiteral("SHOW SESSION STATUS LIKE 'Compression'"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields()[1].Value().cStr(), QStringLiteral("OFF"));
}

TEST_F(ConnectionTest, PinsTheSessionModeAndTalksUtf8) {
    auto cn = openConnection(db().connectionString());
    auto rs = cn->Execute(QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.character_set_client, @@autocommit"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields()[0].Value().cStr(), QLatin1String(Connection::SessionSqlMode));
    EXPECT_EQ(rs->Fields()[1].Value().cStr(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(rs->Fields()[2].Value().cLng(), 1);

    cn->Execute(QStringLiteral("CREATE TABLE texto (id INT PRIMARY KEY, t VARCHAR(40))"));
    const QString spanish = QStringLiteral("Año ñandú ¬ «cañón» €");
    long long n = 0;
    cn->Execute(QStringLiteral("INSERT INTO texto VALUES (1, '%1')").arg(spanish), &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT t FROM texto")), spanish);
    auto back = cn->Execute(QStringLiteral("SELECT t FROM texto WHERE t = '%1'").arg(spanish));
    ASSERT_EQ(back->RecordCount(), 1);
    EXPECT_EQ(back->Fields()[QStringLiteral("T")].Value().cStr(), spanish);

    // A statement already in UTF-8 goes as its bytes are: the same text lands, a statement that
    // is not a row change takes the ordinary way, a refused one gives its server error.
    EXPECT_EQ(executeUtf8(*cn, QStringLiteral(" insert INTO texto VALUES (2, '%1'), (3, 'x')").arg(spanish).toUtf8()), 2);
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT t FROM texto WHERE id = 2")), spanish);
    EXPECT_EQ(executeUtf8(*cn, QStringLiteral("UPDATE texto SET t = '%1' WHERE id = 3").arg(spanish).toUtf8()), 1);
    EXPECT_EQ(executeUtf8(*cn, QByteArray("CREATE TABLE otra (id INT)")), 0);
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM texto WHERE t = '%1'").arg(spanish)), QStringLiteral("3"));
    try {
        executeUtf8(*cn, QStringLiteral("INSERT INTO texto VALUES (1, '%1')").arg(spanish).toUtf8());
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const AdoError& e) {
        EXPECT_EQ(e.nativeError(), 1062);
    }
}

// Through the driver and through a stream alike.
TEST_F(ConnectionTest, ExecuteReportsRowsAffectedAndErrorsWithTheServerNumbers) {
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "stream" : "driver");
    auto cn = openConnection(db().connectionString(), streaming);
    cn->Execute(QStringLiteral("DROP TABLE IF EXISTS k"));
    cn->Execute(QStringLiteral("CREATE TABLE k (id INT PRIMARY KEY, v INT)"));
    long long n = -5;
    EXPECT_EQ(cn->Execute(QStringLiteral("INSERT INTO k VALUES (1, 1), (2, 2), (3, 3)"), &n), nullptr);
    EXPECT_EQ(n, 3);
    cn->Execute(QStringLiteral("UPDATE k SET v = v + 1 WHERE id >= 2"), &n);
    EXPECT_EQ(n, 2);
    cn->Execute(QStringLiteral("DELETE FROM k WHERE id = 99"), &n);
    EXPECT_EQ(n, 0);

    struct Case {
        const char* sql;
        int native;
        const char* state;
    } cases[] = {
        {"INSERT INTO k VALUES (1, 5)", 1062, "23000"},
        {"SELECT * FROM no_such_table", 1146, "42S02"},
        {"SELEC 1", 1064, "42000"},
    };
    for (const auto& c : cases) {
        try {
            cn->Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const AdoError& e) {
            EXPECT_EQ(e.number(), adErrProviderFailed) << c.sql;
            EXPECT_EQ(e.nativeError(), c.native) << c.sql;
            EXPECT_EQ(e.sqlState(), QString::fromUtf8(c.state)) << c.sql;
            EXPECT_FALSE(e.connectionLost());
            ASSERT_FALSE(cn->Errors().isEmpty());
            EXPECT_EQ(cn->Errors().first().nativeError, c.native);
            EXPECT_FALSE(cn->Errors().first().description.isEmpty());
        }
    }
    cn->Execute(QStringLiteral("SELECT 1"));
    EXPECT_TRUE(cn->Errors().isEmpty());
  }
}

// Statements run directly share one statement handle: whatever the one before left (rows read,
// rows or a procedure's results not read, a failure), each reports its own.
TEST_F(ConnectionTest, StatementsOneAfterAnotherReportTheirOwnRows) {
    auto cn = openConnection(db().connectionString());
    cn->Execute(QStringLiteral("CREATE TABLE s (id INT PRIMARY KEY)"));
    cn->Execute(QStringLiteral("CREATE PROCEDURE dos() BEGIN SELECT 1 AS a; SELECT 2 AS b; END"));
    const struct {
        const char* sql;
        int options;
        long long affected;   // -1: a query
        int rows;             // of the recordset returned; -1: none returned
        int fields = 1;
    } cases[] = {
        {"INSERT INTO s VALUES (1), (2)", adCmdText, 2, -1},
        {"SELECT id FROM s", adCmdText, -1, 2},
        {"SELECT id, id * 2 AS d, 'x' AS t FROM s", adCmdText, -1, 2, 3},
        {"SELECT id FROM s WHERE id > 1", adCmdText, -1, 1},
        {"SELECT nada FROM s", adCmdText, -1, -1},
        {"SELECT id FROM s", adExecuteNoRecords, -1, -1},
        {"CALL dos()", adExecuteNoRecords, -1, -1},
        {"UPDATE s SET id = id + 10 WHERE id = 1", adCmdText, 1, -1},
        {"CALL dos()", adCmdText, -1, 1},
        {"UPDATE s SET id = 5 WHERE id = 99", adCmdText, 0, -1},
        {"INSERT INTO s VALUES (2)", adCmdText, 0, -1},
        {"DELETE FROM s WHERE id > 10", adExecuteNoRecords, 1, -1},
        {"SELECT id FROM s", adCmdText, -1, 1},
        {"BEGIN NOT ATOMIC UPDATE s SET id = id; SELECT id, 2 AS b FROM s; END", adCmdText, -1, 1, 2},
        {"UPDATE s SET id = 3", adCmdText, 1, -1},
        {"SELECT id FROM s WHERE id = 3", adCmdText, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        long long n = -5;
        RecordsetPtr rs;
        try {
            rs = cn->Execute(QString::fromLatin1(c.sql), &n, c.options);
        } catch (const AdoError& e) {
            EXPECT_EQ(e.nativeError(), c.rows < 0 && c.affected < 0 ? 1054 : 1062);
            continue;
        }
        EXPECT_EQ(n, c.affected);
        EXPECT_EQ(rs ? int(rs->RecordCount()) : -1, c.rows);
        if (rs) {
            EXPECT_EQ(rs->Fields().Count(), c.fields);
        }
    }
    EXPECT_EQ(executeUtf8(*cn, QByteArray("DELETE FROM s")), 1);
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM s")), QStringLiteral("0"));
}

TEST_F(ConnectionTest, TransactionsCommitAndRollBack) {
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "stream" : "driver");
    auto cn = openConnection(db().connectionString(), streaming);
    cn->Execute(QStringLiteral("DROP TABLE IF EXISTS tx"));
    cn->Execute(QStringLiteral("CREATE TABLE tx (id INT PRIMARY KEY) ENGINE=InnoDB"));
    cn->BeginTrans();
    EXPECT_TRUE(cn->inTransaction());
    cn->Execute(QStringLiteral("INSERT INTO tx VALUES (1)"));
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM tx")), QStringLiteral("0"));
    cn->RollbackTrans();
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM tx")), QStringLiteral("0"));
    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO tx VALUES (2)"));
    cn->CommitTrans();
    EXPECT_FALSE(cn->inTransaction());
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM tx")), QStringLiteral("1"));
    // Outside a transaction every statement commits at once.
    cn->Execute(QStringLiteral("INSERT INTO tx VALUES (3)"));
    EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM tx")), QStringLiteral("2"));
    EXPECT_EQ(errorNumber([&] { cn->CommitTrans(); }), adErrIllegalOperation);
  }
}

// A read in the server's read-only mode gives its rows on every way of opening it, and nothing a
// function it calls writes stays, in a transactional table or not: outside a transaction the
// server refuses it in a read-only transaction of its own; inside the caller's (where a rollback
// to a savepoint would keep what went to an Aria table) the read runs on a session of its own,
// which reads what is committed. The caller's own work stays.
TEST_F(ConnectionTest, AReadInTheReadOnlyFormReadsAndWritesNothing) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("DROP TABLE IF EXISTS ro, ro_aria"));
    raw.exec(QStringLiteral("CREATE TABLE ro (id INT PRIMARY KEY) ENGINE=InnoDB"));
    raw.exec(QStringLiteral("CREATE TABLE ro_aria (v TEXT) ENGINE=Aria"));
    raw.exec(QStringLiteral("INSERT INTO ro VALUES (1), (2)"));
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_borra"));
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_anota"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_borra() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM ro; RETURN 1; END"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_anota(x TEXT) RETURNS INT MODIFIES SQL DATA SQL SECURITY DEFINER "
                            "BEGIN INSERT INTO ro_aria VALUES (x); RETURN 1; END"));
    const QString lee = sqlReadOnlyRead(QStringLiteral("SELECT id FROM ro ORDER BY id"));
    const QStringList escriben{sqlReadOnlyRead(QStringLiteral("SELECT ro_borra() AS b")),
                               sqlReadOnlyRead(QStringLiteral("SELECT ro_anota(CURRENT_USER()) AS a"))};
    const auto filas = [&] { return raw.scalar(QStringLiteral("SELECT COUNT(*) FROM ro")); };
    const auto anotadas = [&] { return raw.scalar(QStringLiteral("SELECT COUNT(*) FROM ro_aria")); };
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        auto cn = openConnection(db().connectionString(), streaming);
        for (bool transaccion : {false, true}) {
            SCOPED_TRACE(transaccion ? "in a transaction" : "alone");
            if (transaccion) {
                cn->BeginTrans();
                cn->Execute(QStringLiteral("INSERT INTO ro VALUES (3)"));
            }
            const QString propias = transaccion ? QStringLiteral("3") : QStringLiteral("2");
            const auto nada = [&](const std::function<void()>& f) {
                EXPECT_NE(errorNumber(f), 0);
                EXPECT_EQ(cn->scalar(QStringLiteral("SELECT COUNT(*) FROM ro")), propias);
                EXPECT_EQ(anotadas(), QStringLiteral("0"));
            };
            for (int lock : {adLockReadOnly, adLockOptimistic}) {
                auto rs = openRs(cn, lee, lock);
                EXPECT_EQ(rs->RecordCount(), 2);
                EXPECT_EQ(rs->Source(), lee);
                for (const QString& e : escriben) nada([&] { openRs(cn, e, lock); });
            }
            auto rs = cn->Execute(lee);
            ASSERT_TRUE(rs);
            EXPECT_EQ(rs->RecordCount(), 2);
            for (const QString& e : escriben) {
                nada([&] { cn->Execute(e); });
                nada([&] { cn->Execute(e, nullptr, adExecuteNoRecords); });
            }
            if (!streaming) {
                EXPECT_EQ(cn->OpenPrepared(sqlReadOnlyRead(QStringLiteral("SELECT id FROM ro WHERE id = ?")),
                                           {ParamValue::of(Variant(2))})
                              ->RecordCount(),
                          1);
                nada([&] { cn->OpenPrepared(sqlReadOnlyRead(QStringLiteral("SELECT ro_borra() + ?")), {ParamValue::of(Variant(1))}); });
                nada([&] {
                    cn->OpenPrepared(sqlReadOnlyRead(QStringLiteral("SELECT ro_anota(?)")), {ParamValue::of(Variant(QStringLiteral("p")))});
                });
                // A statement's own settings hold for it alone, beside the read-only form's (a read
                // inside a transaction goes on a session of its own without them).
                const QString ajuste = QStringLiteral("optimizer_switch = 'index_merge_union=off'");
                nada([&] { cn->OpenPrepared(sqlReadOnlyRead(QStringLiteral("SELECT ro_borra() + ?")), {ParamValue::of(Variant(1))}, ajuste); });
                const QString apagada = QStringLiteral("SELECT LOCATE('index_merge_union=off', @@optimizer_switch) > 0 + 0 * ? AS a");
                for (const QString& s : {sqlReadOnlyRead(apagada), apagada})
                    EXPECT_EQ(cn->OpenPrepared(s, {ParamValue::of(Variant(1))}, ajuste)->Fields()[0].Value().cLng(),
                              transaccion && s != apagada ? 0 : 1)
                        << s.toStdString();
                EXPECT_EQ(cn->scalar(QStringLiteral("SELECT LOCATE('index_merge_union=off', @@optimizer_switch)")), QStringLiteral("0"));
            }
            if (transaccion) {
                EXPECT_TRUE(cn->inTransaction());
                cn->CommitTrans();
                EXPECT_EQ(filas(), QStringLiteral("3"));
                raw.exec(QStringLiteral("DELETE FROM ro WHERE id = 3"));
            }
            EXPECT_EQ(filas(), QStringLiteral("2"));
        }
    }
    // A transaction begun by a statement of its own is not committed by the read.
    auto cn = openConnection(db().connectionString());
    cn->Execute(QStringLiteral("START TRANSACTION"));
    cn->Execute(QStringLiteral("INSERT INTO ro VALUES (4)"));
    EXPECT_EQ(openRs(cn, lee)->RecordCount(), 2);
    EXPECT_NE(errorNumber([&] { openRs(cn, escriben[1]); }), 0);
    cn->Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(filas(), QStringLiteral("2"));
    EXPECT_EQ(anotadas(), QStringLiteral("0"));
    raw.exec(QStringLiteral("DROP FUNCTION ro_borra"));
    raw.exec(QStringLiteral("DROP FUNCTION ro_anota"));
    raw.exec(QStringLiteral("DROP TABLE ro_aria"));
}

// What a function a read in the read-only form calls sets on the session (settings, user
// variables, a named lock) is put back after it, and a read past its time limit is ended by the
// server with a message in the user's words; the session is left as it was then too.
TEST_F(ConnectionTest, AReadInTheReadOnlyFormLeavesTheSessionAsItFoundItWithinItsTime) {
    auto& raw = db().raw();
    const QString cerrojo = sqlLiteral(db().name() + QStringLiteral("_cerrojo"));
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_cambia"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_cambia() RETURNS INT NO SQL BEGIN "
                            "SET time_zone = '+09:00', group_concat_max_len = 4, sql_select_limit = 1, "
                            "sql_mode = 'NO_BACKSLASH_ESCAPES', max_statement_time = 0, big_tables = 1, timestamp = 1, "
                            "default_tmp_storage_engine = 'MyISAM'; "
                            "SET @propia = 'cambiada', @nueva = 5; RETURN GET_LOCK(") +
             cerrojo + QStringLiteral(", 0); END"));
    const QString estado = QStringLiteral("SELECT CONVERT(CONCAT_WS('|', @@time_zone, @@group_concat_max_len, @@sql_select_limit, "
                                          "@@sql_mode, @@max_statement_time, @@big_tables, IFNULL(@propia, '-'), "
                                          "IFNULL(@@default_tmp_storage_engine, 'nulo'), "
                                          "ABS(UNIX_TIMESTAMP() - UNIX_TIMESTAMP(SYSDATE())) < 60, "
                                          "IFNULL(@nueva, '-'), IFNULL(IS_USED_LOCK(") +
                           cerrojo + QStringLiteral(") = CONNECTION_ID(), 0)) USING utf8mb4)");
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        auto cn = openConnection(db().connectionString(), streaming);
        cn->Execute(QStringLiteral("SET @propia = 'a\\\\b''c'"));
        const QString antes = cn->scalar(estado);
        ASSERT_TRUE(antes.contains(QStringLiteral("a\\b'c"))) << qPrintable(antes);
        // A setting that is Null goes back to Null (its empty text is refused).
        ASSERT_TRUE(antes.contains(QStringLiteral("|nulo|"))) << qPrintable(antes);
        for (int vez = 0; vez < 2; ++vez) {
            auto rs = openRs(cn, sqlReadOnlyRead(QStringLiteral("SELECT ro_cambia() AS c")));
            EXPECT_EQ(rs->Fields()[0].Value().cLng(), 1);
            EXPECT_EQ(cn->scalar(estado), antes);
        }
        cn->Execute(sqlReadOnlyRead(QStringLiteral("SELECT ro_cambia()")), nullptr, adExecuteNoRecords);
        EXPECT_EQ(cn->scalar(estado), antes);

        // A sleep ends at the limit, alone and in a transaction, told in Spanish.
        cn->setReadOnlyLimit(0.2);
        for (bool transaccion : {false, true}) {
            SCOPED_TRACE(transaccion ? "in a transaction" : "alone");
            if (transaccion) cn->BeginTrans();
            QElapsedTimer t;
            t.start();
            EXPECT_NE(errorNumber([&] { openRs(cn, sqlReadOnlyRead(QStringLiteral("SELECT ro_cambia() + SLEEP(30)"))); }), 0);
            EXPECT_LT(t.elapsed(), 10000);
            ASSERT_FALSE(cn->Errors().isEmpty());
            EXPECT_EQ(cn->Errors().first().nativeError, 1969);
            EXPECT_EQ(cn->Errors().first().description, Connection::readOnlyLimitMessage(0.2));
            EXPECT_TRUE(Connection::readOnlyLimitMessage(0.2).contains(QStringLiteral("administrador")));
            if (transaccion) cn->RollbackTrans();
            EXPECT_EQ(cn->scalar(estado), antes);
        }
    }
    raw.exec(QStringLiteral("DROP FUNCTION ro_cambia"));
}

namespace {
// The process's peak resident size and its size now, in bytes.
std::pair<qint64, qint64> memoria() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    qint64 pico = 0, ahora = 0;
    for (const QByteArray& l : f.readAll().split('\n')) {
        const auto valor = [&] { return l.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024; };
        if (l.startsWith("VmHWM:")) pico = valor();
        else if (l.startsWith("VmRSS:")) ahora = valor();
    }
    return {pico, ahora};
}
}  // namespace

// A read whose result would be 1,5 GB (wide rows made by the server, nothing on disk) is ended
// within the bound of the workstation's growth, told in Spanish naming the definition, and
// leaves the session as it was, alone and in a transaction; the reads of one run share one time
// limit, refused once it is spent, and the next run starts afresh.
TEST_F(ConnectionTest, AReadInTheReadOnlyFormIsBoundedInSizeAndARunsReadsShareOneLimit) {
    const QString enorme = sqlReadOnlyRead(QStringLiteral("SELECT REPEAT('x', 1048576) AS v FROM seq_1_to_1500"));
    const QString estado = QStringLiteral("SELECT CONCAT_WS('|', @@sql_select_limit, @@max_statement_time, @@tx_read_only, @marca)");
    const qint64 cota = qint64(64) << 20;
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        auto cn = openConnection(db().connectionString(), streaming);
        cn->Execute(QStringLiteral("SET @marca = 'm'"));
        const QString antes = cn->scalar(estado);
        cn->setReadOnlyGrowth(cota);
        for (bool transaccion : {false, true}) {
            SCOPED_TRACE(transaccion ? "in a transaction" : "alone");
            const auto [pico, inicio] = memoria();
            if (transaccion) cn->BeginTrans();
            {
                Connection::ReadOnlyRun corrida(cn.get(), QStringLiteral("la vista 99Enorme"));
                EXPECT_NE(errorNumber([&] { openRs(cn, enorme); }), 0);
            }
            ASSERT_FALSE(cn->Errors().isEmpty());
            EXPECT_EQ(cn->Errors().first().nativeError, 1969);
            EXPECT_EQ(cn->Errors().first().description, Connection::readOnlyGrowthMessage(cota, QStringLiteral("la vista 99Enorme")));
            EXPECT_LE(memoria().first, std::max(pico, inicio + (qint64(256) << 20)));
            if (transaccion) cn->RollbackTrans();
            EXPECT_EQ(cn->scalar(estado), antes);
        }
        EXPECT_TRUE(Connection::readOnlyGrowthMessage(cota).contains(QStringLiteral("64 MB")));
        cn->setReadOnlyGrowth(Connection::DefaultReadOnlyGrowth);

        cn->setReadOnlyLimit(0.3);
        const QString duerme = sqlReadOnlyRead(QStringLiteral("SELECT SLEEP(0.1) AS s"));
        {
            Connection::ReadOnlyRun corrida(cn.get(), QStringLiteral("el informe 99Cuatro"));
            Connection::ReadOnlyRun dentro(cn.get(), QStringLiteral("la vista que usa"));
            int detenidas = 0;
            for (int i = 0; i < 4; ++i) {
                if (errorNumber([&] { openRs(cn, duerme); }) == 0) continue;
                ++detenidas;
                ASSERT_FALSE(cn->Errors().isEmpty());
                EXPECT_EQ(cn->Errors().first().nativeError, 1969);
                EXPECT_EQ(cn->Errors().first().description, Connection::readOnlyLimitMessage(0.3, QStringLiteral("el informe 99Cuatro")));
            }
            EXPECT_GE(detenidas, 2);
        }
        EXPECT_EQ(openRs(cn, duerme)->RecordCount(), 1);
        // The read a run leaves to the next open (a view's query) is on its clock; the one after is not.
        {
            Connection::ReadOnlyRun corrida(cn.get(), QStringLiteral("la vista 99Tres"));
            EXPECT_EQ(openRs(cn, duerme)->RecordCount(), 1);
            EXPECT_EQ(openRs(cn, duerme)->RecordCount(), 1);
            corrida.thenRead(duerme);
        }
        EXPECT_NE(errorNumber([&] { openRs(cn, duerme); }), 0);
        EXPECT_EQ(cn->Errors().value(0).description, Connection::readOnlyLimitMessage(0.3, QStringLiteral("la vista 99Tres")));
        EXPECT_EQ(openRs(cn, duerme)->RecordCount(), 1);
        EXPECT_EQ(cn->scalar(estado), antes);
        cn->setReadOnlyLimit(Connection::DefaultReadOnlyLimit);
    }
}

// A read that changes user variables only (a definition setting @MesACT) leaves them as the
// program last set them, read after read, with no error; so do the session's last id and
// autocommit, and a session that does not commit each statement still reads in read-only mode.
TEST_F(ConnectionTest, AReadInTheReadOnlyFormPutsBackTheUserVariablesItAloneChanged) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_mes"));
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_escribe"));
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ro_nota (v INT) ENGINE=InnoDB"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_mes() RETURNS INT NO SQL BEGIN SET @MesACT = '2612'; RETURN 1; END"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_escribe() RETURNS INT MODIFIES SQL DATA BEGIN SET SESSION tx_read_only = 0; "
                            "INSERT INTO ro_nota VALUES (1); RETURN 1; END"));
    const QString mes = QStringLiteral("SELECT CONCAT_WS('|', @MesACT, LAST_INSERT_ID(), @@autocommit, @@tx_read_only)");
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        auto cn = openConnection(db().connectionString(), streaming);
        cn->Execute(QStringLiteral("SET @MesACT = '2603'"));
        cn->scalar(QStringLiteral("SELECT LAST_INSERT_ID(7)"));
        for (const char* programa :
             {"", "SELECT COUNT(*) FROM ro_nota", "SET @MesACT = '2604'", "SELECT LAST_INSERT_ID(8)", "SET autocommit = 0"}) {
            SCOPED_TRACE(programa);
            if (*programa) cn->Execute(QString::fromLatin1(programa));
            const QString esperado = cn->scalar(mes);
            // Without autocommit the query began a transaction: the next read goes apart, the
            // one after it reads here in a read-only transaction of its own.
            cn->Execute(QStringLiteral("COMMIT"));
            for (int vez = 0; vez < 2; ++vez) {
                EXPECT_EQ(openRs(cn, sqlReadOnlyRead(QStringLiteral("SELECT ro_mes() AS m")))->Fields()[0].Value().cLng(), 1);
                EXPECT_TRUE(cn->Errors().isEmpty());
                EXPECT_EQ(cn->scalar(mes), esperado);
            }
            cn->Execute(QStringLiteral("COMMIT"));
            EXPECT_NE(errorNumber([&] { openRs(cn, sqlReadOnlyRead(QStringLiteral("SELECT ro_escribe() AS e"))); }), 0);
            EXPECT_EQ(cn->scalar(mes), esperado);
        }
        cn->Execute(QStringLiteral("SET autocommit = 1"));
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM ro_nota")), QStringLiteral("0"));
    }
    raw.exec(QStringLiteral("DROP FUNCTION ro_mes"));
    raw.exec(QStringLiteral("DROP FUNCTION ro_escribe"));
    raw.exec(QStringLiteral("DROP TABLE ro_nota"));
}

// What a read's own statement cannot set is put back all the same: a function that changes the
// character sets leaves the session's (text still reads alike). The session's values a read keeps
// follow the program's own transactions, ends and autocommit, so the read after one puts back
// nothing they changed: autocommit stays as the program left it and a write then commits by itself.
TEST_F(ConnectionTest, AReadInTheReadOnlyFormFollowsTheCharacterSetsAndTheProgramsTransactions) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_nombres"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_nombres() RETURNS INT NO SQL BEGIN SET NAMES latin1; SET @MesACT = '2612'; "
                            "RETURN 1; END"));
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ro_cuenta (v INT) ENGINE=InnoDB"));
    const QString nada = sqlReadOnlyRead(QStringLiteral("SELECT COUNT(*) AS n FROM ro_cuenta"));
    const QString nombres = sqlReadOnlyRead(QStringLiteral("SELECT ro_nombres() AS n"));
    const QString estado = QStringLiteral("SELECT CONCAT_WS('|', @@character_set_client, @@character_set_connection, "
                                          "@@collation_connection, @@character_set_results, @@autocommit, @@tx_read_only, "
                                          "@MesACT, 'año')");
    struct Caso {
        const char* que;
        std::function<void(Connection&)> programa;
        bool sinAutocommit;
    };
    const auto contar = [](Connection& cn) { cn.scalar(QStringLiteral("SELECT COUNT(*) FROM ro_cuenta")); };
    const Caso casos[] = {
        {"commit", [&](Connection& cn) { cn.BeginTrans(); contar(cn); cn.CommitTrans(); }, false},
        {"rollback", [&](Connection& cn) { cn.BeginTrans(); contar(cn); cn.RollbackTrans(); }, false},
        {"COMMIT", [](Connection& cn) { cn.Execute(QStringLiteral("COMMIT")); }, false},
        {"SET autocommit", [](Connection& cn) { cn.Execute(QStringLiteral("SET autocommit = 0")); }, true},
    };
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        auto cn = openConnection(db().connectionString(), streaming);
        cn->Execute(QStringLiteral("SET @MesACT = '2603'"));
        const QString antes = cn->scalar(estado);
        ASSERT_TRUE(antes.endsWith(QStringLiteral("|2603|año"))) << qPrintable(antes);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.que);
            raw.exec(QStringLiteral("DELETE FROM ro_cuenta"));
            EXPECT_EQ(openRs(cn, nada)->Fields()[0].Value().cLng(), 0);
            c.programa(*cn);
            EXPECT_EQ(openRs(cn, nombres)->Fields()[0].Value().cLng(), 1);
            if (c.sinAutocommit) {
                EXPECT_EQ(cn->scalar(QStringLiteral("SELECT @@autocommit")), QStringLiteral("0"));
                cn->Execute(QStringLiteral("SET autocommit = 1"));
            }
            cn->Execute(QStringLiteral("INSERT INTO ro_cuenta VALUES (1)"));
            EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM ro_cuenta")), QStringLiteral("1"));
            EXPECT_EQ(cn->scalar(estado), antes);
        }
        // A query that sets a value the session's check reads is no read that leaves them.
        const char* const fijan[][3] = {{"SELECT LAST_INSERT_ID(9)", "SELECT LAST_INSERT_ID()", "9"},
                                        {"SELECT @v := 3", "SELECT @v", "3"},
                                        {"SELECT 4 INTO @w", "SELECT @w", "4"}};
        for (const auto& f : fijan) {
            SCOPED_TRACE(f[0]);
            openRs(cn, nada);
            cn->Execute(QString::fromLatin1(f[0]));
            openRs(cn, nada);
            EXPECT_EQ(cn->scalar(QString::fromLatin1(f[1])), QLatin1String(f[2]));
        }
    }
    raw.exec(QStringLiteral("DROP FUNCTION ro_nombres"));
    raw.exec(QStringLiteral("DROP TABLE ro_cuenta"));
}

// The program's own row changes leave the session's values as they were: the read after one
// takes them from the snapshot kept, and is checked after only. A change that assigns a value
// the check reads is followed by a check before. A trigger of someone else's that sets a value
// cannot outlive the next read either: its put-back leaves the values the program last knew.
TEST_F(ConnectionTest, AReadInTheReadOnlyFormKeepsItsSnapshotAcrossTheProgramsRowChanges) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("DROP FUNCTION IF EXISTS ro_mes"));
    raw.exec(QStringLiteral("CREATE FUNCTION ro_mes() RETURNS INT NO SQL BEGIN SET @MesACT = '2612'; RETURN 1; END"));
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ro_filas (v INT) ENGINE=InnoDB"));
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ro_ajena (v INT) ENGINE=InnoDB"));
    raw.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ro_auto (id INT AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB"));
    raw.exec(QStringLiteral("CREATE TRIGGER ro_ajena_ai AFTER INSERT ON ro_ajena FOR EACH ROW SET @ajena = NEW.v"));
    int checks = 0;
    setStatementObserver([&](const Connection&, const QString& sql) {
        if (sql.contains(QLatin1String("'IN_TRANSACTION'"))) ++checks;
    });
    const auto quitar = qScopeGuard([] { setStatementObserver({}); });
    const QString lectura = sqlReadOnlyRead(QStringLiteral("SELECT COUNT(*) > 0 AS m FROM ro_filas"));
    const QString mes = sqlReadOnlyRead(QStringLiteral("SELECT ro_mes() AS m"));
    const QString estado = QStringLiteral(
        "SELECT CONVERT(CONCAT_WS('|', @MesACT, IFNULL(@n, '-'), IFNULL(@ajena, '-')) USING utf8mb4)");
    struct Caso {
        const char* sql;
        bool guardada;  // the snapshot is kept across it
    };
    const Caso casos[] = {
        {"INSERT INTO ro_filas VALUES (1)", true},
        {"insert low_priority ignore into ro_filas (v) values (2)", true},
        {"UPDATE ro_filas SET v = v + 1 WHERE v < 10", true},
        {"REPLACE ro_filas VALUES (3)", true},
        {"DELETE FROM ro_filas WHERE v > 100", true},
        {"INSERT INTO ro_filas SELECT (@n := 4)", false},
        {"UPDATE ro_filas SET v = LAST_INSERT_ID(v) WHERE v = 1", false},
    };
    for (bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        auto cn = openConnection(db().connectionString(), streaming);
        cn->Execute(QStringLiteral("SET @MesACT = '2603', @n = NULL, @ajena = NULL"));
        openRs(cn, lectura);
        QString esperado = cn->scalar(estado);
        ASSERT_EQ(esperado, QStringLiteral("2603|-|-"));
        // The driver's short way for a row change, its kept statements and the text run as it is.
        const std::vector<std::function<void(const QString&)>> vias = {
            [&](const QString& sql) { cn->Execute(sql, nullptr, adExecuteNoRecords); },
            [&](const QString& sql) { executeUtf8(*cn, sql.toUtf8()); },
            [&](const QString& sql) { cn->executePrepared(sql, {}); },
        };
        for (std::size_t via = 0; via < (streaming ? 1 : vias.size()); ++via) {
            for (const Caso& c : casos) {
                const QString sql = QString::fromLatin1(c.sql);
                SCOPED_TRACE(std::to_string(via) + " " + c.sql);
                openRs(cn, lectura);
                vias[via](sql);
                esperado = cn->scalar(estado);
                checks = 0;
                EXPECT_EQ(openRs(cn, lectura)->Fields()[0].Value().cLng(), 1);
                EXPECT_EQ(checks, c.guardada ? 1 : 2);
                EXPECT_EQ(cn->scalar(estado), esperado);
            }
        }
        // The last id an insert gives stays the session's across the read after it.
        openRs(cn, lectura);
        cn->Execute(QStringLiteral("INSERT INTO ro_auto VALUES (NULL)"), nullptr, adExecuteNoRecords);
        const QString id = cn->scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
        ASSERT_NE(id, QStringLiteral("0"));
        openRs(cn, lectura);
        EXPECT_EQ(cn->scalar(QStringLiteral("SELECT LAST_INSERT_ID()")), id);
        cn->Execute(QStringLiteral("SET @n = NULL"));
        openRs(cn, lectura);
        cn->Execute(QStringLiteral("INSERT INTO ro_ajena VALUES (7)"));
        ASSERT_EQ(cn->scalar(estado), QStringLiteral("2603|-|7"));
        EXPECT_EQ(openRs(cn, mes)->Fields()[0].Value().cLng(), 1);
        EXPECT_EQ(cn->scalar(estado), QStringLiteral("2603|-|-"));
    }
    raw.exec(QStringLiteral("DROP FUNCTION ro_mes"));
    raw.exec(QStringLiteral("DROP TABLE ro_filas"));
    raw.exec(QStringLiteral("DROP TABLE ro_ajena"));
    raw.exec(QStringLiteral("DROP TABLE ro_auto"));
}

// A stream keeps the session the driver's connections keep; what only the driver does is
// refused with a number, and a text with a setting the stream cannot carry stays with the driver.
TEST_F(ConnectionTest, AStreamKeepsTheSessionAndRefusesWhatOnlyTheDriverDoes) {
    auto cn = openConnection(db().connectionString(), true);
    ASSERT_TRUE(cn->streaming());
    auto rs = cn->Execute(QStringLiteral("SELECT @@SESSION.sql_mode, @@SESSION.character_set_client, @@autocommit, DATABASE()"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields()[0].Value().cStr(), QLatin1String(Connection::SessionSqlMode));
    EXPECT_EQ(rs->Fields()[1].Value().cStr(), QStringLiteral("utf8mb4"));
    EXPECT_EQ(rs->Fields()[2].Value().cLng(), 1);
    EXPECT_EQ(rs->Fields()[3].Value().cStr(), db().name());
    EXPECT_EQ(errorNumber([&] { cn->OpenPrepared(QStringLiteral("SELECT ?"), {ParamValue::of(Variant(1))}); }),
              adErrFeatureNotAvailable);
    EXPECT_EQ(errorNumber([&] { cn->executePrepared(QStringLiteral("DO ?"), {ParamValue::of(Variant(1))}); }),
              adErrFeatureNotAvailable);
    EXPECT_EQ(errorNumber([&] { cn->Execute(QStringLiteral("LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE x")); }),
              adErrProviderFailed);
    EXPECT_EQ(cn->Errors().value(0).nativeError, 1148);
    // An unread result does not stand in the way of the next statement.
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT 1 FROM seq_1_to_100000"), nullptr, adExecuteNoRecords), nullptr);
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT 7")), QStringLiteral("7"));

    auto driver = openConnection(db().connectionString() + QStringLiteral("NO_CACHE=0;"), true);
    EXPECT_FALSE(driver->streaming());
    EXPECT_EQ(driver->scalar(QStringLiteral("SELECT 1")), QStringLiteral("1"));
}

// A stream sends a statement once: one the server cannot prepare still runs, and one that fails
// after it started, before its first row or among its rows, is not sent again (its counter went
// up as often as on the driver).
TEST_F(ConnectionTest, AStreamSendsEachStatementOnce) {
    const QString failing[] = {
        QStringLiteral("UPDATE unavez SET n = (@veces := @veces + 1) + (SELECT 1 FROM seq_1_to_3 s WHERE s.seq <= unavez.n)"),
        QStringLiteral("SELECT @veces := @veces + 1 AS v, (SELECT 1 FROM seq_1_to_3 s WHERE s.seq <= t.seq) AS w "
                       "FROM seq_1_to_3 t"),
    };
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE unavez (n INT)"));
    QString runs[2];
    for (const bool streaming : {false, true}) {
        SCOPED_TRACE(streaming ? "stream" : "driver");
        raw.exec(QStringLiteral("DELETE FROM unavez"));
        raw.exec(QStringLiteral("INSERT INTO unavez VALUES (1), (2)"));
        auto cn = openConnection(db().connectionString(), streaming);
        ASSERT_EQ(cn->streaming(), streaming);
        for (const QString& sql : failing) {
            cn->Execute(QStringLiteral("SET @veces = 0"));
            EXPECT_EQ(errorNumber([&] { cn->Execute(sql); }), adErrProviderFailed) << sql.toStdString();
            EXPECT_EQ(cn->Errors().value(0).nativeError, 1242);
            runs[streaming] += cn->scalar(QStringLiteral("SELECT @veces")) + u' ';
        }
        EXPECT_EQ(errorNumber([&] { cn->Execute(QStringLiteral("SELEC 1")); }), adErrProviderFailed);
        EXPECT_EQ(cn->Errors().value(0).nativeError, 1064);
        long long n = 0;
        cn->Execute(QStringLiteral("INSERT INTO unavez VALUES (3), (4)"), &n);
        EXPECT_EQ(n, 2);
        cn->Execute(QStringLiteral("UPDATE unavez SET n = n + 1 WHERE n > 2"), &n);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT GROUP_CONCAT(n ORDER BY n) FROM unavez")), QStringLiteral("1,2,4,5"));
        if (!streaming) continue;
        // The driver prepares this one and fails; the stream sends it as text.
        auto rs = cn->Execute(QStringLiteral("EXECUTE IMMEDIATE 'SELECT 42 AS n'"));
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->Fields()[0].Value().cLng(), 42);
    }
    EXPECT_EQ(runs[1], runs[0]);
    raw.exec(QStringLiteral("DROP TABLE unavez"));

    // A read with its rows, FLOAT or not, is one round trip to the server.
    auto server = telvar::test::serverInfo();
    telvar::test::SourceRelay relay(QStringLiteral("127.0.0.1"), server.host, server.port);
    server.host = QStringLiteral("127.0.0.1");
    server.port = relay.port();
    auto cn = openConnection(telvar::test::connectionString(server, db().name()), true);
    ASSERT_TRUE(cn->streaming());
    for (const char* sql : {"SELECT seq, seq / 3 FROM seq_1_to_50", "SELECT CAST(seq AS FLOAT) FROM seq_1_to_50"}) {
        const long long before = relay.roundTrips();
        auto rs = cn->Execute(QString::fromLatin1(sql));
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->RecordCount(), 50);
        EXPECT_EQ(relay.roundTrips() - before, 1) << sql;
    }
}

// The client library keeps the workstation's files to itself on every connection kind, however
// the statement is written, whatever the connection's own check of the text allows and whatever
// an option file of the user says; a loader's connection sends its own named file only.
TEST_F(ConnectionTest, NoConnectionSendsAFileOfTheWorkstationButALoaderItsOwn) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString secret = write(QStringLiteral("secreto.txt"), "secreto\n");
    const QString own = write(QStringLiteral("propio.txt"), "propio\n");
    // The user's ~/.my.cnf is read after every other option file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("casa")));
    write(QStringLiteral("casa/.my.cnf"), "[client]\nlocal-infile=1\n[odbc]\nlocal-infile=1\n");
    db().raw().exec(QStringLiteral("CREATE TABLE robado (t TEXT)"));
    const auto rows = [&] { return db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM robado")); };
    const QStringList forms = {
        QStringLiteral("LOAD DATA LOCAL INFILE %1 INTO TABLE robado"),
        QStringLiteral("LOAD /*!*/ DATA LOCAL INFILE %1 INTO TABLE robado"),
        QStringLiteral("LOAD DATA /*!*/ LOCAL INFILE %1 INTO TABLE robado"),
        QStringLiteral("LOAD DATA /*!50000 LOCAL */ INFILE %1 INTO TABLE robado"),
        QStringLiteral("/*!LOAD DATA LOCAL INFILE %1 INTO TABLE robado*/"),
        QStringLiteral("LOAD XML LOCAL INFILE %1 INTO TABLE robado"),
    };
    enum Kind { Driver, Stream, Loader };
    const QByteArray home = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    for (const bool hostile : {false, true}) {
        if (hostile) qputenv("HOME", QFile::encodeName(dir.filePath(QStringLiteral("casa"))));
        for (const Kind kind : {Driver, Stream, Loader}) {
            SCOPED_TRACE(std::string(hostile ? "hostile ~/.my.cnf, " : "") + (kind == Driver ? "driver" : kind == Stream ? "stream" : "loader"));
            auto cn = Connection::create();
            cn->setStreaming(kind == Stream);
            cn->setLocalFileLoader(kind == Loader);
            if (hostile && kind == Driver) {
                // The driver's library would send files: the connection is refused, never used.
                EXPECT_NE(errorNumber([&] { cn->Open(db().connectionString()); }), 0);
                EXPECT_TRUE(cn->Errors().first().description.contains(QStringLiteral("LOAD DATA LOCAL")));
                continue;
            }
            cn->Open(db().connectionString());
            // The check of the text let through for this very file: the library is what refuses.
            if (kind != Loader) cn->allowLocalFile(secret);
            for (const QString& form : forms) {
                SCOPED_TRACE(form.toStdString());
                EXPECT_NE(errorNumber([&] { cn->Execute(form.arg(sqlLiteral(secret))); }), 0);
                EXPECT_EQ(rows(), QStringLiteral("0"));
            }
            if (kind != Loader) continue;
            cn->allowLocalFile(own);
            long long n = 0;
            cn->Execute(forms.first().arg(sqlLiteral(own)), &n, adExecuteNoRecords);
            EXPECT_EQ(n, 1);
            EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT t FROM robado")), QStringLiteral("propio"));
            db().raw().exec(QStringLiteral("DELETE FROM robado"));
            cn->allowLocalFile(QString());
            EXPECT_NE(errorNumber([&] { cn->Execute(forms.first().arg(sqlLiteral(own))); }), 0);
        }
    }
    // The loader's library itself, past any reading of the text: its own file and no other.
    StreamLink link(ConnectionString(db().connectionString()), QString(), QString(), 5, true);
    link.allowFile(own);
    const auto load = [&](const QString& file) {
        return errorNumber([&] { link.run(forms.first().arg(sqlLiteral(file)).toUtf8(), nullptr); });
    };
    EXPECT_NE(load(secret), 0);
    EXPECT_EQ(rows(), QStringLiteral("0"));
    EXPECT_EQ(load(own), 0);
    EXPECT_EQ(rows(), QStringLiteral("1"));
    db().raw().exec(QStringLiteral("DROP TABLE robado"));
}

// The user's own option folder (MARIADB_HOME=tests/opciones, as ctest runs this program) is
// still read; its local-infile=1 does not win over the program's (the test above).
TEST_F(ConnectionTest, TheUsersOptionFolderIsStillRead) {
    auto cn = openConnection(db().connectionString());
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT @carpeta_del_usuario")), QStringLiteral("1"));
}

TEST_F(ConnectionTest, OneObjectIsOnePhysicalConnection) {
    auto a = openConnection(db().connectionString());
    auto b = openConnection(db().connectionString());
    const QString idA = a->scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT CONNECTION_ID()")), idA);
    EXPECT_NE(b->scalar(QStringLiteral("SELECT CONNECTION_ID()")), idA);
    a->Execute(QStringLiteral("SET @marca = 7"));
    a->Execute(QStringLiteral("SELECT LAST_INSERT_ID(41)"));
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT @marca")), QStringLiteral("7"));
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT LAST_INSERT_ID()")), QStringLiteral("41"));
    EXPECT_TRUE(b->scalar(QStringLiteral("SELECT @marca")).isNull());
}

// Read-only opens stream on a second session of the account while this one holds nothing of its
// own; where it does (a transaction, a temporary table) they read this session's rows, and its
// settings are the second session's too.
TEST_F(ConnectionTest, ReadOnlyOpensStreamWhereTheSessionAllows) {
    db().raw().exec(QStringLiteral("CREATE TABLE gemela (id INT PRIMARY KEY, t VARCHAR(10))"));
    db().raw().exec(QStringLiteral("INSERT INTO gemela VALUES (1, 'uno'), (2, 'dos')"));
    const auto sessions = [&] {
        return db().raw().scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ") +
                                 sqlLiteral(db().name())).toInt();
    };
    const auto count = [](const ConnectionPtr& cn) {
        return openRs(cn, QStringLiteral("SELECT COUNT(*) FROM gemela"))->Fields()[0].Value().cLng();
    };
    const int before = sessions();
    auto cn = openConnection(db().connectionString());
    EXPECT_EQ(sessions(), before + 1);
    cn->Execute(QStringLiteral("SET SESSION div_precision_increment = 9"));
    auto rs = openRs(cn, QStringLiteral("SELECT CAST(1/3 AS CHAR) AS q, t FROM gemela ORDER BY id"));
    EXPECT_EQ(rs->Fields()[0].Value().toText(), QStringLiteral("0.333333333"));
    EXPECT_EQ(rs->Fields()[1].Value().toText(), QStringLiteral("uno"));
    EXPECT_EQ(sessions(), before + 2);
    // A failed read reports this session's error.
    EXPECT_EQ(errorNumber([&] { openRs(cn, QStringLiteral("SELECT * FROM no_existe")); }), adErrProviderFailed);
    EXPECT_EQ(cn->Errors().value(0).nativeError, 1146);

    cn->BeginTrans();
    cn->Execute(QStringLiteral("INSERT INTO gemela VALUES (3, 'tres')"));
    EXPECT_EQ(count(cn), 3);
    cn->RollbackTrans();
    EXPECT_EQ(count(cn), 2);

    // A temporary table of the session hides the table of that name from it alone.
    cn->Execute(QStringLiteral("CREATE TEMPORARY TABLE gemela (id INT)"));
    EXPECT_EQ(count(cn), 0);
    cn->Execute(QStringLiteral("DROP TEMPORARY TABLE gemela"));
    EXPECT_EQ(count(cn), 2);

    // A session lost is found by the next read, wherever that read would go.
    auto otra = openConnection(db().connectionString());
    EXPECT_EQ(count(otra), 2);
    db().raw().exec(QStringLiteral("KILL ") + otra->scalar(QStringLiteral("SELECT CONNECTION_ID()")));
    EXPECT_NE(errorNumber([&] { count(otra); }), 0);
    EXPECT_TRUE(otra->connectionLost());
    db().raw().exec(QStringLiteral("DROP TABLE gemela"));
}

TEST_F(ConnectionTest, KeptQueriesReadWithEachValueAndFollowTheDatabase) {
    auto cn = openConnection(db().connectionString());
    cn->Execute(QStringLiteral("CREATE TABLE kp (id VARCHAR(10) PRIMARY KEY, n INT)"));
    cn->Execute(QStringLiteral("INSERT INTO kp VALUES ('a', 1), ('b''c', 2)"));
    const QString sql = QStringLiteral("SELECT n FROM kp WHERE id = ?");
    const auto leer = [&](const QString& id) {
        auto rs = cn->OpenPrepared(sql, {ParamValue::of(Variant(id))});
        return rs->isEOF() ? QStringLiteral("-") : rs->Fields()[0].Value().toText();
    };
    // The same kept statement, another value each time; a quote is only a value.
    EXPECT_EQ(leer(QStringLiteral("a")), "1");
    EXPECT_EQ(leer(QStringLiteral("b'c")), "2");
    EXPECT_EQ(leer(QStringLiteral("x")), "-");
    EXPECT_EQ(errorNumber([&] { cn->OpenPrepared(QStringLiteral("SELECT nada FROM kp WHERE id = ?"), {ParamValue::of(Variant(1))}); }),
              adErrProviderFailed);
    EXPECT_EQ(leer(QStringLiteral("a")), "1");
    // One kept statement given values of every kind in turn, each as it is: a value the size of
    // the one before, or of a Null, goes in the same bound buffer.
    const QList<std::pair<Variant, QString>> valores{
        {Variant(7), "7"}, {Variant(QStringLiteral("7")), "7"}, {Variant(), "nulo"}, {Variant(QStringLiteral("b")), "b"},
        {Variant(2.5), "2.5"}, {Variant(QStringLiteral("ab")), "ab"}, {Variant(QStringLiteral("cd")), "cd"}, {Variant(8), "8"}};
    for (const auto& [valor, texto] : valores) {
        auto rs = cn->OpenPrepared(QStringLiteral("SELECT CAST(COALESCE(?, 'nulo') AS CHAR) AS v"), {ParamValue::of(valor)});
        EXPECT_EQ(rs->Fields()[0].Value().toText(), texto);
    }
    // In another database the statement reads that database's table.
    const QString otra = db().name() + QStringLiteral("_kp");
    cn->Execute(QStringLiteral("CREATE DATABASE ") + otra);
    cn->Execute(QStringLiteral("CREATE TABLE ") + otra + QStringLiteral(".kp (id VARCHAR(10) PRIMARY KEY, n INT)"));
    cn->Execute(QStringLiteral("INSERT INTO ") + otra + QStringLiteral(".kp VALUES ('a', 9)"));
    cn->Execute(QStringLiteral("USE ") + otra);
    EXPECT_EQ(leer(QStringLiteral("a")), "9");
    cn->Execute(QStringLiteral("USE ") + db().name());
    cn->Execute(QStringLiteral("DROP DATABASE ") + otra);
    EXPECT_EQ(leer(QStringLiteral("a")), "1");
    // A column another session retypes: the kept read gives its fields as they are now.
    const QString todo = QStringLiteral("SELECT * FROM kp WHERE id = ?");
    const auto fila = [&] {
        auto rs = cn->OpenPrepared(todo, {ParamValue::of(Variant(QStringLiteral("a")))});
        QStringList f;
        for (int i = 0; i < rs->Fields().Count(); ++i)
            f << rs->Fields()[i].Name() + u'=' + rs->Fields()[i].Value().toText() + u':' + QString::number(rs->Fields()[i].Type());
        return f.join(u' ');
    };
    EXPECT_EQ(fila(), QStringLiteral("id=a:%1 n=1:%2").arg(adVarChar).arg(adInteger));
    EXPECT_EQ(fila(), QStringLiteral("id=a:%1 n=1:%2").arg(adVarChar).arg(adInteger));
    db().raw().exec(QStringLiteral("ALTER TABLE kp MODIFY n VARCHAR(8)"));
    EXPECT_EQ(fila(), QStringLiteral("id=a:%1 n=1:%1").arg(adVarChar));
}

// Another session alters the table of statements this connection keeps prepared, as an
// upgrade does while workstations stay open.
TEST_F(ConnectionTest, KeptStatementsFollowAnotherSessionsAlterTable) {
    auto cn = openConnection(db().connectionString());
    cn->Execute(QStringLiteral("CREATE TABLE kt (id VARCHAR(10) PRIMARY KEY, n INT, z INT)"));
    cn->Execute(QStringLiteral("INSERT INTO kt VALUES ('a', 0, 7)"));
    const ParamValue a = ParamValue::of(Variant(QStringLiteral("a")));
    const auto fila = [&](const QString& sql) {
        auto rs = cn->OpenPrepared(sql, {a});
        QStringList f;
        for (int i = 0; i < rs->Fields().Count(); ++i) f << rs->Fields()[i].Name() + u'=' + rs->Fields()[i].Value().toText();
        return f.join(u' ');
    };
    const auto nativo = [&](const auto& f) {
        try {
            f();
        } catch (const AdoError& e) {
            return e.nativeError();
        }
        return 0;
    };
    const QString todo = QStringLiteral("SELECT * FROM kt WHERE id = ?");
    const QString lista = QStringLiteral("SELECT id, n FROM kt WHERE id = ?");
    const QString cambio = QStringLiteral("UPDATE kt SET n = ? WHERE id = ?");
    EXPECT_EQ(fila(todo), "id=a n=0 z=7");
    EXPECT_EQ(fila(lista), "id=a n=0");

    struct Case {
        const char* alter;
        const char* todo;  // %1: n as the previous step left it
    };
    const Case cases[] = {
        {"ADD COLUMN m INT DEFAULT 5", "id=a n=%1 z=7 m=5"},
        {"DROP COLUMN z", "id=a n=%1 m=5"},
        // As many columns, one renamed and retyped.
        {"CHANGE m mm VARCHAR(8)", "id=a n=%1 mm=5"},
        {"ADD COLUMN q CHAR(2) DEFAULT 'qq' FIRST, DROP COLUMN mm", "q=qq id=a n=%1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alter);
        db().raw().exec(QStringLiteral("ALTER TABLE kt ") + QLatin1String(c.alter));
        EXPECT_EQ(fila(todo), QString::fromLatin1(c.todo).arg(n));
        // The next statements find the connection free.
        EXPECT_EQ(cn->executePrepared(cambio, {ParamValue::of(Variant(++n)), a}), 1);
        EXPECT_EQ(fila(lista), QStringLiteral("id=a n=%1").arg(n));
        EXPECT_EQ(fila(todo), QString::fromLatin1(c.todo).arg(n));
    }

    // A read that sets a variable is not run again: its error is told once, the next call reads.
    const QString cuenta = QStringLiteral("SELECT kt.*, @veces := @veces + 1 AS veces FROM kt WHERE id = ?");
    cn->Execute(QStringLiteral("SET @veces = 0"));
    EXPECT_EQ(fila(cuenta), QStringLiteral("q=qq id=a n=%1 veces=1").arg(n));
    db().raw().exec(QStringLiteral("ALTER TABLE kt ADD COLUMN r INT"));
    EXPECT_NE(nativo([&] { fila(cuenta); }), 0);
    EXPECT_EQ(fila(cuenta), QStringLiteral("q=qq id=a n=%1 r= veces=3").arg(n));
    EXPECT_EQ(fila(todo), QStringLiteral("q=qq id=a n=%1 r=").arg(n));

    // A column the statements name is gone: their error, every time, and the connection serves on.
    db().raw().exec(QStringLiteral("ALTER TABLE kt DROP COLUMN n"));
    for (int vez = 0; vez < 2; ++vez) {
        EXPECT_EQ(nativo([&] { fila(lista); }), 1054);
        EXPECT_EQ(cn->Errors().value(0).nativeError, 1054);
        EXPECT_EQ(nativo([&] { cn->executePrepared(cambio, {ParamValue::of(Variant(9)), a}); }), 1054);
        EXPECT_EQ(fila(todo), "q=qq id=a r=");
    }
}

TEST_F(ConnectionTest, ClosedAndLostConnectionsGiveNumberedErrors) {
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "stream" : "driver");
    auto cn = Connection::create();
    cn->setStreaming(streaming);
    EXPECT_EQ(errorNumber([&] { cn->Execute(QStringLiteral("SELECT 1")); }), adErrObjectClosed);
    auto rs = Recordset::create();
    EXPECT_EQ(errorNumber([&] { rs->Open(QStringLiteral("SELECT 1"), cn); }), adErrInvalidConnection);

    cn->Open(db().connectionString());
    EXPECT_EQ(errorNumber([&] { cn->Open(db().connectionString()); }), adErrObjectOpen);
    const QString id = cn->scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    db().raw().exec(QStringLiteral("KILL %1").arg(id));
    try {
        cn->Execute(QStringLiteral("SELECT 1"));
        FAIL() << "expected a lost connection";
    } catch (const AdoError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.nativeError() << " " << e.sqlState().toStdString();
    }
    EXPECT_TRUE(cn->connectionLost());

    EXPECT_EQ(cn->streaming(), streaming);
    auto bad = Connection::create();
    bad->setStreaming(streaming);
    bad->setConnectionTimeout(5);
    QString cs = db().connectionString();
    cs.replace(QRegularExpression(QStringLiteral("PWD=[^;]*")), QStringLiteral("PWD=wrong"));
    try {
        bad->Open(cs);
        FAIL() << "expected a refused login";
    } catch (const AdoError& e) {
        EXPECT_EQ(e.nativeError(), 1045);
    }
    EXPECT_EQ(bad->State(), adStateClosed);
  }
}

// Passwords holding the connection text's own characters log in, and the session stays utf8mb4.
TEST_F(ConnectionTest, HostilePasswordsLogIn) {
    const auto s = telvar::test::serverInfo();
    const QString user = QStringLiteral("telvar_pw_") + db().name().right(6);
    for (const QString& password : {QStringLiteral("a;b"), QStringLiteral("c}d{;"), QStringLiteral("x;CHARSET=gbk"),
                                    QStringLiteral("ñ\\'\"=")}) {
        db().raw().exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(user));
        db().raw().exec(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY %2").arg(user, sqlLiteral(password)));
        QString cs = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;")
                         .arg(s.driver, s.host)
                         .arg(s.port)
                         .arg(odbcValue(user), odbcValue(password));
        auto cn = Connection::create();
        cn->setConnectionTimeout(5);
        cn->Open(cs);
        EXPECT_EQ(cn->scalar(QStringLiteral("SELECT CURRENT_USER()")).section(u'@', 0, 0), user) << qPrintable(password);
        EXPECT_EQ(cn->scalar(QStringLiteral("SELECT @@character_set_client")), QStringLiteral("utf8mb4"));
        cn->Close();
        // The same through the separate user and password of Open.
        auto cn2 = Connection::create();
        cn2->Open(QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;").arg(s.driver, s.host).arg(s.port), user, password);
        EXPECT_EQ(cn2->State(), adStateOpen);
        // And through a stream, from the same text.
        auto cn3 = openConnection(cs, true);
        EXPECT_TRUE(cn3->streaming());
        EXPECT_EQ(cn3->scalar(QStringLiteral("SELECT CURRENT_USER()")).section(u'@', 0, 0), user) << qPrintable(password);
        EXPECT_EQ(cn3->scalar(QStringLiteral("SELECT @@character_set_client")), QStringLiteral("utf8mb4"));
    }
    db().raw().exec(QStringLiteral("DROP USER '%1'@'%'").arg(user));
}

TEST_F(ConnectionTest, ListsTablesAndColumns) {
    auto cn = openConnection(db().connectionString());
    cn->Execute(QStringLiteral("CREATE TABLE esq_a (id INT UNSIGNED NOT NULL PRIMARY KEY, nombre VARCHAR(30) DEFAULT 'x', "
                               "valor DECIMAL(12,3), cuando DATETIME)"));
    cn->Execute(QStringLiteral("CREATE TABLE Esq_B (id INT)"));
    cn->Execute(QStringLiteral("CREATE VIEW esq_v AS SELECT id FROM esq_a"));
    auto tables = cn->OpenSchema(adSchemaTables);
    tables->setFilter(QStringLiteral("TABLE_NAME LIKE 'esq*'"));
    EXPECT_EQ(tables->RecordCount(), 3);
    tables->Find(QStringLiteral("TABLE_NAME = 'ESQ_B'"));
    ASSERT_FALSE(tables->isEOF());
    EXPECT_EQ(tables->Fields()["TABLE_TYPE"].Value().cStr(), QStringLiteral("TABLE"));
    EXPECT_EQ(tables->Fields()["TABLE_CATALOG"].Value().cStr(), db().name());
    auto views = cn->OpenSchema(adSchemaTables, {QString(), QString(), QString(), QStringLiteral("VIEW")});
    EXPECT_EQ(views->RecordCount(), 1);
    EXPECT_EQ(views->Fields()["TABLE_NAME"].Value().cStr(), QStringLiteral("esq_v"));

    auto cols = cn->OpenSchema(adSchemaColumns, {QString(), QString(), QStringLiteral("esq_a")});
    ASSERT_EQ(cols->RecordCount(), 4);
    struct Case {
        const char* column;
        int type;
        bool nullable;
    } cases[] = {{"id", adUnsignedInt, false}, {"nombre", adVarChar, true}, {"valor", adNumeric, true}, {"cuando", adDBTimeStamp, true}};
    for (const auto& c : cases) {
        cols->Find(QStringLiteral("COLUMN_NAME = '%1'").arg(QLatin1String(c.column)), 0, adSearchForward, Variant(1.0));
        ASSERT_FALSE(cols->isEOF()) << c.column;
        EXPECT_EQ(cols->Fields()["DATA_TYPE"].Value().cLng(), c.type) << c.column;
        EXPECT_EQ(cols->Fields()["IS_NULLABLE"].Value().cBool(), c.nullable) << c.column;
    }
    cols->Find(QStringLiteral("COLUMN_NAME = 'valor'"), 0, adSearchForward, Variant(1.0));
    EXPECT_EQ(cols->Fields()["NUMERIC_PRECISION"].Value().cLng(), 12);
    EXPECT_EQ(cols->Fields()["NUMERIC_SCALE"].Value().cLng(), 3);
    EXPECT_EQ(errorNumber([&] { cn->OpenSchema(999); }), adErrFeatureNotAvailable);
}
