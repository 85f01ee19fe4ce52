// Document numbers per second by 8 connections (backup and restore: backup_bench).
// Run it with scripts/bench dbaccess_bench (a private server, Release build).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "TsrADO.h"
#include "TsrFuente.h"

using namespace telvar::dbaccess;
using namespace telvar::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto ed = Abrir("");
    if (!ed) {
        std::fprintf(stderr, "no server (run scripts/bench dbaccess_bench)\n");
        return 1;
    }
    Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_origen");
    Ejecutar(*ed, "CREATE DATABASE bench_origen");
    auto src = Abrir("bench_origen");
    QElapsedTimer reloj;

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
    reloj.start();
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
    Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_origen");
    return 0;
}
