// Backup and restore of a database of about 1,000,000 rows in 10 tables, against mariadb-dump and
// feeding that dump to the mariadb client; and document numbers per second by 8 connections.
// Run it with scripts/bench dbaccess_bench (a private server, Release build).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrFuente.h"

using namespace telvar::dbaccess;
using namespace telvar::bench;

namespace {

double Correr(const QString& programa, QStringList args, const QString& entrada, const QString& salida) {
    QProcess p;
    if (!entrada.isEmpty()) p.setStandardInputFile(entrada);
    if (!salida.isEmpty()) p.setStandardOutputFile(salida);
    QElapsedTimer t;
    t.start();
    p.start(programa, args);
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(programa), p.readAllStandardError().constData());
        std::exit(1);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tablas = 10, filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    auto ed = Abrir("");
    if (!ed) {
        std::fprintf(stderr, "no server (run scripts/bench dbaccess_bench)\n");
        return 1;
    }
    for (const char* b : {"bench_origen", "bench_dest", "bench_dump"})
        Ejecutar(*ed, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(b));
    Ejecutar(*ed, "CREATE DATABASE bench_origen");
    Ejecutar(*ed, "CREATE DATABASE bench_dest");
    Ejecutar(*ed, "CREATE DATABASE bench_dump");
    auto src = Abrir("bench_origen");
    for (int t = 1; t <= tablas; ++t) {
        Ejecutar(*src, QStringLiteral("CREATE TABLE t%1 (id INT PRIMARY KEY, nombre VARCHAR(40), valor DECIMAL(14,4), "
                                      "fecha DATETIME, cantidad INT, nota VARCHAR(60), tasa DOUBLE, activo TINYINT(1)) "
                                      "ENGINE=InnoDB")
                                 .arg(t));
        Ejecutar(*src, QStringLiteral("INSERT INTO t%1 SELECT seq, CONCAT('nombre ''%1'' ', seq), seq * 1.2345, "
                                      "'2026-01-01' + INTERVAL seq SECOND, seq % 97, IF(seq % 5 = 0, NULL, "
                                      "REPEAT('x\\\\', seq % 20)), seq / 7, IF(seq % 2, -1, 0) FROM seq_1_to_%2")
                                 .arg(t)
                                 .arg(filas));
    }
    std::printf("data: %d tables x %d rows\n", tablas, filas);

    QTemporaryDir tmp;
    // Backup
    TsrBackUP bk;
    bk.setRutaBackUPs(tmp.path() + "/");
    bk.setNombreBK("copia");
    bk.ED = src.get();
    QElapsedTimer reloj;
    reloj.start();
    bk.dbBackup();
    const double tBackup = reloj.nsecsElapsed() / 1e9;
    if (!bk.CodigoError.isEmpty()) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(bk.DescripcionError));
        return 1;
    }
    const QString dump = tmp.path() + "/dump.sql";
    const double tDump =
        Correr("mariadb-dump", ArgsCliente() << "--single-transaction" << "--routines" << "--triggers" << "bench_origen", "", dump);
    std::printf("backup:  TsrBackUP %.2f s, mariadb-dump %.2f s, ratio %.2fx\n", tBackup, tDump, tBackup / tDump);

    // Restore
    auto dst = Abrir("bench_dest");
    TsrBackUP rs;
    rs.ED = dst.get();
    QString reporte;
    reloj.restart();
    const bool ok = rs.RestaurarCarpeta(bk.Carpeta(), &reporte);
    const double tRestore = reloj.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "restore failed:\n%s\n", qPrintable(reporte));
        return 1;
    }
    const double tCliente = Correr("mariadb", ArgsCliente() << "bench_dump", dump, "");
    std::printf("restore: RestaurarCarpeta %.2f s, mariadb < dump %.2f s, ratio %.2fx\n", tRestore, tCliente,
                tRestore / tCliente);

    // Numbers per second, 8 connections taking numbers of one type and branch.
    Ejecutar(*src, "CREATE TABLE comprobantes (IdComprobante VARCHAR(2) PRIMARY KEY, Descripcion VARCHAR(60), "
                   "ManejaKardex TINYINT(1), ManejaResoluciones TINYINT(1), ManejaPuntos TINYINT(1), ConsecutivoManual "
                   "TINYINT(1), ManejaPendientes TINYINT(1), TIMP TINYINT(1), AfectaCostos TINYINT(1), Interface "
                   "TINYINT(1), FormEspecifico TINYINT(1), IniPC TINYINT(1), SubModulo VARCHAR(30), VistaContab "
                   "VARCHAR(50), GrupoContab VARCHAR(50)) ENGINE=InnoDB");
    Ejecutar(*src, "CREATE TABLE sucursales (IdSucursal TINYINT UNSIGNED PRIMARY KEY, Prefijo VARCHAR(4), Formato "
                   "VARCHAR(10)) ENGINE=InnoDB");
    Ejecutar(*src, "CREATE TABLE comprobantes_consec (Comprobante VARCHAR(2), Sucursal TINYINT UNSIGNED, ValorInicial "
                   "INT, ValorActual INT, PRIMARY KEY (Comprobante, Sucursal)) ENGINE=InnoDB");
    Ejecutar(*src, "INSERT INTO comprobantes (IdComprobante, Descripcion) VALUES ('FV', 'Factura')");
    Ejecutar(*src, "INSERT INTO sucursales VALUES (1, 'A', '000000')");
    Ejecutar(*src, "INSERT INTO comprobantes_consec VALUES ('FV', 1, 0, 0)");
    constexpr int kHilos = 8, kPorHilo = 500;
    std::atomic<int> errores{0};
    std::vector<std::thread> hilos;
    reloj.restart();
    for (int h = 0; h < kHilos; ++h) {
        hilos.emplace_back([&] {
            auto cn = Abrir("bench_origen");
            TsrFuente f;
            f.ED = cn.get();
            f.setID("FV");
            QString msg;
            f.ConfigConsec(-1, 1, &msg);
            for (int k = 0; k < kPorHilo; ++k)
                if (cn->NuevoComprobante(f, 1) == QStringLiteral("Error")) ++errores;
        });
    }
    for (auto& t : hilos) t.join();
    const double tNum = reloj.nsecsElapsed() / 1e9;
    std::printf("numbers: %d connections x %d = %d numbers in %.2f s, %.0f numbers/s, %d errors\n", kHilos, kPorHilo,
                kHilos * kPorHilo, tNum, kHilos * kPorHilo / tNum, errores.load());
    for (const char* b : {"bench_origen", "bench_dest", "bench_dump"})
        Ejecutar(*ed, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(b));
    return 0;
}
