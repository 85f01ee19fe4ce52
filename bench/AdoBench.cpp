// Reads the same 12-column result of 100,000 and of 1,000,000 rows through Recordset::Open and
// through a plain ODBC block-cursor program (bound column arrays, nothing kept), each in a fresh
// process of its own (this program started again with --recordset or --peer), and prints time,
// peak memory and the ratios; then times Find, Filter and Sort on 100,000 rows.
// Needs the private server's TELVAR_DB_* variables (scripts/bench sets them).
#include <sql.h>
#include <sqlext.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "Connection.h"
#include "Recordset.h"

using namespace telvar;
using namespace telvar::ado;

namespace {

constexpr int Rows = 1000000;
constexpr int SmallRows = 100000;
const QString Database = QStringLiteral("telvar_bench");

long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QString query(int rows) { return QStringLiteral("SELECT * FROM datos WHERE id <= %1").arg(rows); }

QString connectionText(const QString& database) {
    QString cs = QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;OPTION=3;")
                     .arg(qEnvironmentVariable("TELVAR_DB_DRIVER", QStringLiteral("MySQL ODBC 5.1 Driver")),
                          qEnvironmentVariable("TELVAR_DB_HOST", QStringLiteral("127.0.0.1")),
                          qEnvironmentVariable("TELVAR_DB_PORT"), qEnvironmentVariable("TELVAR_DB_USER"),
                          qEnvironmentVariable("TELVAR_DB_PASSWORD"));
    if (!database.isEmpty()) cs += QStringLiteral("DATABASE=%1;").arg(database);
    return cs;
}

// Best of `runs` wall-clock times, in milliseconds.
double best(int runs, const std::function<void()>& f) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, double(t.nsecsElapsed()) / 1e6);
    }
    return b;
}

struct RawResult {
    long long rows = 0;
    long long dataBytes = 0;   // the values themselves: numbers at their width, text at its length
};

// The peer: one statement read in blocks of 1,024 rows into bound column arrays, nothing kept.
RawResult blockCursor(const QString& cs, int rows) {
    SQLHENV env;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    QByteArray c = (cs + QStringLiteral("CHARSET=utf8mb4;")).toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(c.data()), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "raw connect failed\n");
        std::exit(1);
    }
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    constexpr SQLULEN Block = 1024;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(Block), 0);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    QByteArray q = query(rows).toUtf8();
    SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
    struct Col {
        SQLSMALLINT type;
        SQLLEN width;
    };
    const Col cols[12] = {{SQL_C_SLONG, 4},  {SQL_C_SLONG, 4},  {SQL_C_SLONG, 4},   {SQL_C_SLONG, 4},
                          {SQL_C_CHAR, 32},  {SQL_C_CHAR, 32},  {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)},
                          {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)},   {SQL_C_CHAR, 81},
                          {SQL_C_CHAR, 241}, {SQL_C_CHAR, 121}, {SQL_C_CHAR, 4097}};
    std::vector<std::vector<char>> buf(12);
    std::vector<std::vector<SQLLEN>> ind(12, std::vector<SQLLEN>(Block));
    for (int i = 0; i < 12; ++i) {
        buf[i].resize(std::size_t(cols[i].width) * Block);
        SQLBindCol(st, SQLUSMALLINT(i + 1), cols[i].type, buf[i].data(), cols[i].width, ind[i].data());
    }
    RawResult r;
    while (SQL_SUCCEEDED(SQLFetchScroll(st, SQL_FETCH_NEXT, 0))) {
        r.rows += (long long)fetched;
        // ints 4 x 4, decimals 2 x 8 (scaled integers), dates 2 x 8, then the text itself
        for (SQLULEN k = 0; k < fetched; ++k) r.dataBytes += 48 + ind[8][k] + ind[9][k] + ind[10][k] + ind[11][k];
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return r;
}

// One side in a fresh process: "<ms> <peak KB> <rows> <bytes>" on its standard output.
int runChild(const QString& side, int rows) {
    const QString cs = connectionText(Database);
    QElapsedTimer t;
    if (side == QLatin1String("--peer")) {
        t.start();
        const RawResult r = blockCursor(cs, rows);
        std::printf("%.1f %ld %lld %lld\n", t.nsecsElapsed() / 1e6, peakKb(), r.rows, r.dataBytes);
        return 0;
    }
    auto cn = Connection::create();
    cn->Open(cs);
    t.start();
    auto rs = Recordset::create();
    rs->Open(query(rows), cn, adOpenStatic, adLockReadOnly);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("%.1f %ld %lld %lld\n", ms, peakKb(), (long long)rs->RecordCount(), (long long)rs->memoryBytes());
    return 0;
}

struct ChildRun {
    double ms = 1e300;
    long peakKb = 0;
    long long rows = 0;
    long long bytes = 0;
};

// Best time of `runs` fresh processes of one side (the peak memory of the fastest).
ChildRun child(const QString& side, int rows, int runs) {
    ChildRun best;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {side, QString::number(rows)});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "ado_bench %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
            std::exit(1);
        }
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 4) std::exit(1);
        ChildRun r{f[0].toDouble(), f[1].toLong(), f[2].toLongLong(), f[3].toLongLong()};
        if (r.ms < best.ms) best = r;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3) return runChild(QString::fromLatin1(argv[1]), atoi(argv[2]));
    if (qEnvironmentVariable("TELVAR_DB_PORT").isEmpty()) {
        std::fprintf(stderr, "ado_bench: TELVAR_DB_* not set; run it through scripts/bench\n");
        return 2;
    }
    const QString database = Database;
    try {
        auto admin = Connection::create();
        admin->Open(connectionText(QString()));
        admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        admin->Execute(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(database));
        admin->Execute(QStringLiteral("USE %1").arg(database));
        admin->Execute(QStringLiteral(
            "CREATE TABLE datos (id INT PRIMARY KEY, cliente INT NOT NULL, cantidad INT NOT NULL, bodega SMALLINT NOT NULL, "
            "precio DECIMAL(14,2) NOT NULL, costo DECIMAL(16,4) NOT NULL, fecha DATE NOT NULL, creado DATETIME NOT NULL, "
            "codigo VARCHAR(20) NOT NULL, nombre VARCHAR(60) NOT NULL, ciudad VARCHAR(30) NOT NULL, nota TEXT NOT NULL)"));
        admin->Execute(QStringLiteral(
            "INSERT INTO datos SELECT seq, seq % 997, seq % 50, seq % 7, (seq % 100000) / 100 + 0.5, (seq % 77777) / 10000, "
            "DATE '2020-01-01' + INTERVAL (seq % 1500) DAY, TIMESTAMP '2020-01-01 00:00:00' + INTERVAL seq MINUTE, "
            "CONCAT('C', LPAD(seq, 6, '0')), CONCAT('Producto número ', seq, ' ñandú'), "
            "ELT(1 + seq % 5, 'Bogotá', 'Medellín', 'Cali', 'Barranquilla', 'Cartagena'), "
            "REPEAT(CONCAT('nota ', seq, ' '), 1 + seq % 10) FROM seq_1_to_%1").arg(Rows));
        admin->Close();

        const QString cs = connectionText(database);
        std::printf("TelvarSQL data-layer benchmark: 12 columns, each side in a fresh process, best of 3\n");
        for (int rows : {SmallRows, Rows}) {
            const ChildRun peer = child(QStringLiteral("--peer"), rows, 3);
            const ChildRun ours = child(QStringLiteral("--recordset"), rows, 3);
            if (peer.rows != ours.rows) std::printf("WARNING: the peer read %lld rows, the recordset %lld\n", peer.rows, ours.rows);
            std::printf("%8d rows: block-cursor program %8.1f ms, peak %7.1f MB | Recordset::Open %8.1f ms, peak %7.1f MB | "
                        "ratio %.2fx (target <= 1.15x)\n",
                        rows, peer.ms, peer.peakKb / 1024.0, ours.ms, ours.peakKb / 1024.0, ours.ms / peer.ms);
            std::printf("%8d rows: recordset memory %.1f MB for %.1f MB of raw data: %.2fx (target <= 1.5x); %.2f us a row\n",
                        rows, ours.bytes / 1048576.0, peer.bytes / 1048576.0, double(ours.bytes) / double(peer.bytes),
                        ours.ms * 1000.0 / rows);
        }

        auto cn = Connection::create();
        cn->Open(cs);
        RecordsetPtr rs = Recordset::create();
        rs->Open(query(SmallRows), cn, adOpenStatic, adLockReadOnly);

        auto line = [](const char* what, double ms, long long n) { std::printf("%-46s %10.2f ms   (%lld rows)\n", what, ms, n); };
        double t = best(3, [&] {
            rs->MoveFirst();
            rs->Find(QStringLiteral("codigo = 'C099999'"));
        });
        line("Find text near the end, from the first row", t, rs->AbsolutePosition());
        t = best(3, [&] {
            rs->MoveFirst();
            rs->Find(QStringLiteral("cantidad = -1"));
        });
        line("Find number without a match (whole scan)", t, 0);
        t = best(3, [&] {
            rs->MoveLast();
            rs->Find(QStringLiteral("nombre LIKE '*número 17 *'"), 0, adSearchBackward);
        });
        line("Find LIKE backwards from the last row", t, rs->AbsolutePosition());
        t = best(3, [&] { rs->setFilter(QStringLiteral("ciudad = 'Cali' AND precio > 500")); });
        line("Filter text AND decimal", t, rs->RecordCount());
        t = best(3, [&] { rs->setFilter(QStringLiteral("fecha >= #2023/01/01# OR bodega = 3")); });
        line("Filter date OR integer", t, rs->RecordCount());
        t = best(3, [&] { rs->setFilter(QStringLiteral("nombre LIKE '%99%'")); });
        line("Filter LIKE", t, rs->RecordCount());
        rs->setFilter(int(adFilterNone));
        t = best(3, [&] { rs->setSort(QStringLiteral("precio DESC")); });
        line("Sort decimal DESC", t, rs->RecordCount());
        t = best(3, [&] { rs->setSort(QStringLiteral("ciudad ASC, creado DESC")); });
        line("Sort text ASC, datetime DESC", t, rs->RecordCount());
        t = best(3, [&] { rs->setSort(QStringLiteral("nombre")); });
        line("Sort text (100,000 distinct)", t, rs->RecordCount());

        auto drop = Connection::create();
        drop->Open(connectionText(QString()));
        drop->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
    } catch (const VbError& e) {
        std::fprintf(stderr, "ado_bench: %d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
