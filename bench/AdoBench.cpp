// Reads the same 12-column result of 100,000 and of 1,000,000 rows through Recordset::Open, every
// value read, on a connection through the driver and on a streaming one (Connection::setStreaming,
// the bulk reads' connection), each against a plain ODBC block-cursor program (bound column arrays, nothing kept) for
// the time, and against the same program keeping the rows in 1 MB blocks for the peak memory;
// each side in a fresh process of its own (this program started again with --recordset,
// --recordset-stream, --peer or --peer-keep), in alternated pairs; then times Find, Filter and Sort on 100,000 rows.
// Needs the private server's TELVAR_DB_* variables (scripts/bench sets them).
#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ConnectionString.h"
#include "BenchPares.h"
#include "Connection.h"
#include "Recordset.h"

using namespace telvar;
using namespace telvar::ado;

namespace {

constexpr int Rows = 1000000;
constexpr int SmallRows = 100000;
const QString Database = QStringLiteral("telvar_bench");

// The process's own peak resident size since it started: getrusage would give the starting
// process's too, which a child inherits through exec.
long peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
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
    long long huella = 0;      // the rows read: the sum of their keys and of their texts' lengths in bytes
};

// The peer: one statement read in blocks of 1,024 rows into bound column arrays. With `keep`, each
// row is copied into memory as a C program holding the rows would: numbers and dates at their
// width, each text behind its length.
// `reloj` starts once the connection is open, as ours is timed on an open connection.
RawResult blockCursor(const QString& cs, int rows, bool keep, QElapsedTimer& reloj) {
    telvar::ado::useClientOptionFile();  // as the program does before its first connection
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
    reloj.start();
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
    // The kept rows in blocks of 1 MB, filled one after another: no block is copied or left half
    // empty, as a growing single array would.
    constexpr std::size_t Chunk = 1 << 20;
    std::vector<std::unique_ptr<char[]>> kept;
    std::size_t used = Chunk, keptBytes = 0;
    const auto put = [&](const void* p, std::size_t n) {
        const char* c = static_cast<const char*>(p);
        keptBytes += n;
        while (n > 0) {
            if (used == Chunk) {
                kept.push_back(std::make_unique_for_overwrite<char[]>(Chunk));
                used = 0;
            }
            const std::size_t k = std::min(n, Chunk - used);
            std::memcpy(kept.back().get() + used, c, k);
            used += k;
            c += k;
            n -= k;
        }
    };
    while (SQL_SUCCEEDED(SQLFetchScroll(st, SQL_FETCH_NEXT, 0))) {
        r.rows += (long long)fetched;
        // ints 4 x 4, decimals 2 x 8 (scaled integers), dates 2 x 8, then the text itself
        for (SQLULEN k = 0; k < fetched; ++k) {
            r.dataBytes += 48 + ind[8][k] + ind[9][k] + ind[10][k] + ind[11][k];
            r.huella += reinterpret_cast<const SQLINTEGER*>(buf[0].data())[k] + ind[8][k] + ind[9][k] + ind[10][k] + ind[11][k];
            if (!keep) continue;
            for (int i = 0; i < 4; ++i) put(buf[std::size_t(i)].data() + k * 4, 4);
            for (int i = 4; i < 6; ++i) {
                const long long scaled = std::llround(std::strtod(buf[std::size_t(i)].data() + k * 32, nullptr) * 10000);
                put(&scaled, 8);
            }
            for (int i = 6; i < 8; ++i) {
                const auto* ts = reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(buf[std::size_t(i)].data()) + k;
                const long long packed = ((((ts->year * 13LL + ts->month) * 32 + ts->day) * 24 + ts->hour) * 60 + ts->minute) * 60 +
                                         ts->second;
                put(&packed, 8);
            }
            for (int i = 8; i < 12; ++i) {
                const auto n = std::uint32_t(ind[std::size_t(i)][k]);
                put(&n, 4);
                put(buf[std::size_t(i)].data() + k * std::size_t(cols[i].width), n);
            }
        }
    }
    if (keep) r.dataBytes = (long long)keptBytes;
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
    if (side.startsWith(QLatin1String("--peer"))) {
        const RawResult r = blockCursor(cs, rows, side == QLatin1String("--peer-keep"), t);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("%.1f %ld %lld %lld %lld\n", ms, peakKb(), r.rows, r.dataBytes, r.huella);
        return 0;
    }
    auto cn = Connection::create();
    cn->setStreaming(side == QLatin1String("--recordset-stream"));
    cn->Open(cs);
    t.start();
    auto rs = Recordset::create();
    rs->Open(query(rows), cn, adOpenStatic, adLockReadOnly);
    // every value read once, as a report or an export does
    std::vector<Field> fields;
    for (int i = 0; i < rs->Fields().Count(); ++i) fields.push_back(rs->Fields().Item(i));
    long long values = 0;
    for (; !rs->isEOF(); rs->MoveNext())
        for (const Field& f : fields) values += f.Value().isNull() ? 0 : 1;
    const double ms = t.nsecsElapsed() / 1e6;
    if (values == 0) return 1;
    // The same digest as the peer's, taken after the clock.
    long long huella = 0;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        huella += fields[0].Value().cLng();
        for (int i = 8; i < 12; ++i) huella += fields[std::size_t(i)].Value().toText().toUtf8().size();
    }
    std::printf("%.1f %ld %lld %lld %lld\n", ms, peakKb(), (long long)rs->RecordCount(), (long long)rs->memoryBytes(), huella);
    return 0;
}

struct ChildRun {
    double ms = 1e300;
    long peakKb = 0;
    long long rows = 0;
    long long bytes = 0;
    long long huella = 0;
};

// One fresh process of one side.
ChildRun child(const QString& side, int rows) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {side, QString::number(rows)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "ado_bench %s failed: %s\n", qPrintable(side), p.readAllStandardError().constData());
        std::exit(1);
    }
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts);
    if (f.size() < 5) std::exit(1);
    return ChildRun{f[0].toDouble(), f[1].toLong(), f[2].toLongLong(), f[3].toLongLong(), f[4].toLongLong()};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && argv[1][0] == '-') return runChild(QString::fromLatin1(argv[1]), atoi(argv[2]));
    if (qEnvironmentVariable("TELVAR_DB_PORT").isEmpty()) {
        std::fprintf(stderr, "ado_bench: TELVAR_DB_* not set; run it through scripts/bench\n");
        return 2;
    }
    const QString database = Database;
    const int pares = argc > 1 ? std::max(5, atoi(argv[1])) : 5;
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
        std::printf("TelvarSQL data-layer benchmark: 12 columns, each side in a fresh process\n");
        for (int rows : {SmallRows, Rows})
        for (const QString& lado : {QStringLiteral("--recordset"), QStringLiteral("--recordset-stream")}) {
            const QString como = lado == QLatin1String("--recordset") ? QStringLiteral("through the driver")
                                                                      : QStringLiteral("streaming");
            // time: ours against the peer that keeps nothing; memory: ours against the peer that
            // keeps the rows, both taken in the same rounds
            // Pairs alternate which side runs first; every run's digest of the rows read must match.
            bench::Pares memoria, tiempo;
            long long bytesNuestros = 0, bytesPar = 0;
            bench::Huellas huellas;
            const auto comprobar = [&](const ChildRun& r, const QString& quien) {
                if (!huellas(QStringLiteral("%1 %2").arg(r.rows).arg(r.huella))) {
                    std::fprintf(stderr, "%s read other rows: %lld rows, digest %lld (first: %s)\n", qPrintable(quien), r.rows,
                                 r.huella, qPrintable(huellas.Primera()));
                    std::exit(1);
                }
            };
            for (int i = 0; i < pares; ++i) {
                ChildRun r, k, n;
                const auto nuestro = [&] { r = child(lado, rows); };
                const auto par = [&] {
                    k = child(QStringLiteral("--peer-keep"), rows);
                    n = child(QStringLiteral("--peer"), rows);
                };
                if (bench::ParPrimero(i)) par(), nuestro();
                else nuestro(), par();
                comprobar(r, lado);
                comprobar(k, QStringLiteral("--peer-keep"));
                comprobar(n, QStringLiteral("--peer"));
                bytesNuestros = r.bytes;
                bytesPar = k.bytes;
                bench::Agregar(tiempo, r.ms / 1000, n.ms / 1000, bench::ParPrimero(i));
                bench::Agregar(memoria, r.peakKb / 1024.0, k.peakKb / 1024.0, bench::ParPrimero(i));
            }
            // comprobar ends the program on any side that read other rows
            tiempo.comprobado = memoria.comprobado = true;
            bench::Informar(QStringLiteral("%1 rows, Recordset::Open %2 with every value read").arg(rows).arg(como),
                            QStringLiteral("block-cursor program"), tiempo, 1.15);
            bench::Informar(QStringLiteral("%1 rows, %2, peak memory of the recordset's process").arg(rows).arg(como),
                            QStringLiteral("block-cursor program keeping the rows"), memoria, 1.5, "MB");
            std::printf("%8d rows, %s: the recordset holds %.1f MB, the peer's array %.1f MB\n", rows, qPrintable(como),
                        bytesNuestros / 1048576.0, bytesPar / 1048576.0);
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
