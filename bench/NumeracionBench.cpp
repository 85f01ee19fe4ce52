// Numbering: 8 connections (one thread each) taking document numbers of one type and branch with
// TsrADO::NuevoComprobante (the company's counter procedure), against 8 plain ODBC connections
// running the bare counter loop (UPDATE ... LAST_INSERT_ID(ValorActual + 1), then SELECT
// LAST_INSERT_ID(), autocommit). Both must hand out every number once. Run it with scripts/bench numeracion_bench [numbers per thread]
// [pairs].
#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "CompanyDatabase.h"
#include "ConnectionString.h"
#include "SchemaFiles.h"
#include "SqlScript.h"
#include "TsrFuente.h"

using namespace telvar;
using namespace telvar::bench;
using telvar::dbaccess::TsrFuente;

namespace {

// Threads, and so connections, on each side of a pair. EnHilos expects kHilos * cuantos numbers
// from a run: 8 * 1000 = 8000 with the default count.
constexpr int kHilos = 8;
const QString kBase = QStringLiteral("bench_numeracion");

// The multi-argument arg() fills all the markers in one pass, so a value that itself contains
// something like %2 is not expanded again.
QByteArray TextoConexion() {
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;UID=%4;PWD=%5;DATABASE=%6;OPTION=3;CHARSET=utf8mb4;")
        .arg(qEnvironmentVariable("TELVAR_DB_DRIVER", QStringLiteral("MySQL ODBC 5.1 Driver")), Env("TELVAR_DB_HOST"),
             Env("TELVAR_DB_PORT"), Env("TELVAR_DB_USER"), Env("TELVAR_DB_PASSWORD"), kBase)
        .toUtf8();
}

// One thread of the bare loop: its own connection, `cuantos` numbers.
void BucleODBC(int cuantos, std::vector<long long>& numeros) {
    telvar::ado::useClientOptionFile();  // as the program does before its first connection
    SQLHENV env;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // A named, writable buffer, because SQLDriverConnect takes a non-const pointer; it has to live
    // through the call.
    QByteArray cs = TextoConexion();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "raw connect failed\n");
        std::exit(1);
    }
    // LAST_INSERT_ID(expr) also keeps the new value for this connection, so the SELECT that
    // follows reads this thread's own number even if another thread has raised the counter in
    // between. With ValorActual at 41, the row becomes 42 and this connection reads 42.
    char subir[] = "UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) WHERE Comprobante = 'FV' "
                   "AND Sucursal = 1";
    char leer[] = "SELECT LAST_INSERT_ID()";
    for (int k = 0; k < cuantos; ++k) {
        SQLHSTMT st;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(subir), SQL_NTS))) std::exit(1);
        // Closes without freeing, so the same handle can run the SELECT.
        SQLFreeStmt(st, SQL_CLOSE);
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(leer), SQL_NTS)) || !SQL_SUCCEEDED(SQLFetch(st)))
            std::exit(1);
        // Stays 0 if the read stores no value, and EnHilos ends the run on a number below 1.
        SQLBIGINT n = 0;
        SQLLEN ind = 0;
        SQLGetData(st, 1, SQL_C_SBIGINT, &n, 0, &ind);
        numeros.push_back(n);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
    // The order matters: disconnect first, then free the connection, and the environment last.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// Runs `trabajo` on kHilos threads; the seconds it took. Ends the run when a number repeats.
double EnHilos(int cuantos, const std::function<void(int, std::vector<long long>&)>& trabajo) {
    // One list per thread, all created before the threads start: each thread appends only to its
    // own, so no lock is needed and the outer vector never moves.
    std::vector<std::vector<long long>> numeros(kHilos);
    std::vector<std::thread> hilos;
    QElapsedTimer reloj;
    reloj.start();
    // h is captured by value because the loop goes on changing it; the references stay valid
    // because the threads are joined before this function returns.
    for (int h = 0; h < kHilos; ++h) hilos.emplace_back([&, h] { trabajo(cuantos, numeros[std::size_t(h)]); });
    for (auto& t : hilos) t.join();
    // Read before the check below, so the time covers the threads with their connecting but not
    // the building of the set.
    const double s = reloj.nsecsElapsed() / 1e9;
    QSet<long long> vistos;
    for (const auto& l : numeros)
        for (long long n : l)
            if (vistos.contains(n) || n < 1) {
                std::fprintf(stderr, "number %lld handed out twice or invalid\n", n);
                std::exit(1);
            } else {
                vistos.insert(n);
            }
    // Repeats have already ended the run, so a difference here means that some thread delivered
    // another count than asked. Gaps between numbers are not looked at.
    if (vistos.size() != kHilos * cuantos) {
        std::fprintf(stderr, "%lld numbers handed out of %d\n", (long long)vistos.size(), kHilos * cuantos);
        std::exit(1);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // At least one number per thread; text that is not a number gives 0 and so becomes 1.
    const int cuantos = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int pares = argc > 2 ? atoi(argv[2]) : 7;
    auto db = BaseNueva(kBase, "numeracion_bench");
    Ejecutar(*db, "CREATE TABLE comprobantes (IdComprobante VARCHAR(2) PRIMARY KEY, Descripcion VARCHAR(60), "
                  "ManejaKardex TINYINT(1), ManejaResoluciones TINYINT(1), ManejaPuntos TINYINT(1), ConsecutivoManual "
                  "TINYINT(1), ManejaPendientes TINYINT(1), TIMP TINYINT(1), AfectaCostos TINYINT(1), Interface "
                  "TINYINT(1), FormEspecifico TINYINT(1), IniPC TINYINT(1), SubModulo VARCHAR(30), VistaContab "
                  "VARCHAR(50), GrupoContab VARCHAR(50)) ENGINE=InnoDB");
    Ejecutar(*db, "CREATE TABLE sucursales (IdSucursal TINYINT UNSIGNED PRIMARY KEY, Prefijo VARCHAR(4), Formato "
                  "VARCHAR(10)) ENGINE=InnoDB");
    Ejecutar(*db, "CREATE TABLE comprobantes_consec (Comprobante VARCHAR(2), Sucursal TINYINT UNSIGNED, ValorInicial "
                  "INT, ValorActual INT, PRIMARY KEY (Comprobante, Sucursal)) ENGINE=InnoDB");
    Ejecutar(*db, "INSERT INTO comprobantes (IdComprobante, Descripcion) VALUES ('FV', 'Factura')");
    Ejecutar(*db, "INSERT INTO sucursales VALUES (1, '', '0')");
    // The type and branch match the WHERE in BucleODBC. Starting from 0, the loop's first number
    // is 1, the lowest EnHilos accepts; without this row the UPDATE would match nothing and the
    // SELECT would give 0.
    Ejecutar(*db, "INSERT INTO comprobantes_consec VALUES ('FV', 1, 0, 0)");
    // The counters' routines, as a company has them.
    Ejecutar(*db, "CREATE TABLE consecutivos (Tabla VARCHAR(40) NOT NULL PRIMARY KEY, Consecutivo INT NOT NULL DEFAULT 0, "
                  "UsuarioPC VARCHAR(100) DEFAULT '') ENGINE=InnoDB");
    Ejecutar(*db, "CREATE TABLE resoluciones (ID INT PRIMARY KEY, Consecutivo INT) ENGINE=InnoDB");
    for (const auto& s : schema::splitSqlScript(schema::schemaFileText(QLatin1String(schema::kCountersFile)))) Ejecutar(*db, s.text);

    const auto nuestro = [&] {
        return EnHilos(cuantos, [](int n, std::vector<long long>& l) {
            // Opened inside the timed work, as BucleODBC opens its own, so both sides pay for
            // connecting.
            auto cn = Abrir(kBase);
            if (!cn) std::exit(1);
            TsrFuente f;
            // A borrowed pointer: cn is declared before f and so outlives it.
            f.ED = cn.get();
            f.setID("FV");
            QString msg;
            // Done once per thread, ahead of the loop, so its cost is spread over the n numbers.
            f.ConfigConsec(-1, 1, &msg);
            for (int k = 0; k < n; ++k) l.push_back(cn->NuevoComprobante(f, 1).toLongLong());
        });
    };
    const auto bucle = [&] { return EnHilos(cuantos, [](int n, std::vector<long long>& l) { BucleODBC(n, l); }); };
    Pares p = Alternar(pares, nuestro, bucle);
    p.comprobado = true;  // EnHilos ends the run unless every number is handed out once
    Informar(QStringLiteral("numbering, %1 connections x %2 numbers, NuevoComprobante").arg(kHilos).arg(cuantos),
             QStringLiteral("bare UPDATE ... LAST_INSERT_ID loop"), p, 1.25);
    // Alternar has returned and EnHilos joins its threads, so none is still taking numbers here.
    Ejecutar(*db, "DROP DATABASE IF EXISTS " + kBase);
    return 0;
}
