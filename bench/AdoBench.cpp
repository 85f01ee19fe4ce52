// Reads the same 100,000-row, 12-column result through the Recordset and through a plain
// bound-column ODBC loop and prints the ratio; then times Find, Filter and Sort on it.
// Needs the private server's TELVAR_DB_* variables (scripts/bench sets them).
#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

constexpr int Rows = 100000;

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

// The baseline: one statement, every column bound, one row per fetch.
RawResult rawLoop(const QString& cs) {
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
    SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT * FROM datos")), SQL_NTS);
    SQLINTEGER id, cliente, cantidad, bodega;
    char precio[32], costo[32], codigo[81], nombre[241], ciudad[121], nota[4097];
    SQL_TIMESTAMP_STRUCT fecha, creado;
    SQLLEN ind[12];
    SQLBindCol(st, 1, SQL_C_SLONG, &id, 0, &ind[0]);
    SQLBindCol(st, 2, SQL_C_SLONG, &cliente, 0, &ind[1]);
    SQLBindCol(st, 3, SQL_C_SLONG, &cantidad, 0, &ind[2]);
    SQLBindCol(st, 4, SQL_C_SLONG, &bodega, 0, &ind[3]);
    SQLBindCol(st, 5, SQL_C_CHAR, precio, sizeof precio, &ind[4]);
    SQLBindCol(st, 6, SQL_C_CHAR, costo, sizeof costo, &ind[5]);
    SQLBindCol(st, 7, SQL_C_TYPE_TIMESTAMP, &fecha, sizeof fecha, &ind[6]);
    SQLBindCol(st, 8, SQL_C_TYPE_TIMESTAMP, &creado, sizeof creado, &ind[7]);
    SQLBindCol(st, 9, SQL_C_CHAR, codigo, sizeof codigo, &ind[8]);
    SQLBindCol(st, 10, SQL_C_CHAR, nombre, sizeof nombre, &ind[9]);
    SQLBindCol(st, 11, SQL_C_CHAR, ciudad, sizeof ciudad, &ind[10]);
    SQLBindCol(st, 12, SQL_C_CHAR, nota, sizeof nota, &ind[11]);
    RawResult r;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        ++r.rows;
        // ints 4 x 4, decimals 2 x 8 (scaled integers), dates 2 x 8, then the text itself
        r.dataBytes += 16 + 16 + 16 + ind[8] + ind[9] + ind[10] + ind[11];
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("TELVAR_DB_PORT").isEmpty()) {
        std::fprintf(stderr, "ado_bench: TELVAR_DB_* not set; run it through scripts/bench\n");
        return 2;
    }
    const QString database = QStringLiteral("telvar_bench");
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
        auto cn = Connection::create();
        cn->Open(cs);

        RawResult raw;
        const double tRaw = best(3, [&] { raw = rawLoop(cs); });
        RecordsetPtr rs;
        const double tRs = best(3, [&] {
            rs = Recordset::create();
            rs->Open(QStringLiteral("SELECT * FROM datos"), cn, adOpenStatic, adLockReadOnly);
        });
        const long long count = rs->RecordCount();
        const double memory = double(rs->memoryBytes());

        std::printf("TelvarSQL data-layer benchmark: %lld rows x %d columns\n", count, rs->Fields().Count());
        std::printf("%-46s %10.1f ms\n", "plain bound-column ODBC loop (row by row)", tRaw);
        std::printf("%-46s %10.1f ms   ratio %.2fx (target <= 1.30x)\n", "Recordset open (block fetch, all rows kept)", tRs,
                    tRs / tRaw);
        std::printf("%-46s %10.1f MB   raw data %.1f MB, ratio %.2fx (target <= 2x)\n", "Recordset memory", memory / 1048576.0,
                    double(raw.dataBytes) / 1048576.0, memory / double(raw.dataBytes));
        if (raw.rows != count) std::printf("WARNING: raw loop read %lld rows\n", raw.rows);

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
