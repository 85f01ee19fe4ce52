// Backup and restore of 10 tables of 1,000,000 rows each (`backup_bench [rows per table]`):
// TsrBackUP::dbBackup against `mydumper -t 8`, TsrBackUP::RestaurarCarpeta against
// `myloader -t 8`, each side in a fresh process of its own, in alternated pairs; peak memory (the
// process's largest resident size, as GNU time reports it for a process it starts) beside the
// time. Run it with scripts/bench backup_bench [rows per table] [pairs].
// `backup_bench volcado [rows per table]` (default 200,000: 2,000,000 rows): the single-file dump
// (MySQL_bk::RespaldarBD) against `mydumper -t 8` and the dump loaded back by the mariadb client,
// the folder restore (TsrRestore) against `myloader -t 8`, at a tenth of the rows and at all of
// them, so that the peak memory shows whether it grows with the rows.
// The backup and restore children are this program, which loads the data layer and Qt Core only,
// as a process that backs up or restores needs; the dump's children are backup_volcado, beside it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include "BenchServer.h"
#include "TsrADO.h"
#include "TsrBackUP.h"

extern char** environ;

using namespace telvar::dbaccess;
using namespace telvar::bench;

namespace {

constexpr int kTablas = 10;

struct Medida {
    double segundos = 0;
    double megas = 0;  // peak resident size
};

// Runs a program to its end and measures it; a failure ends the benchmark. GNU time starts it and
// reports its peak: a process this benchmark started itself would carry the benchmark's own peak
// through exec.
Medida Medir(const QString& programa, const QStringList& args, const QString& salida = QString()) {
    QTemporaryFile pico;
    pico.open();
    std::vector<QByteArray> a{"/usr/bin/time", "-f", "%M", "-o", pico.fileName().toLocal8Bit(), programa.toLocal8Bit()};
    for (const QString& s : args) a.push_back(s.toLocal8Bit());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    const QByteArray destino = salida.isEmpty() ? QByteArray("/dev/null") : salida.toLocal8Bit();
    posix_spawn_file_actions_addopen(&acciones, 1, destino.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&acciones);
    int estado = 0;
    waitpid(pid, &estado, 0);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", qPrintable(programa), estado);
        std::exit(1);
    }
    const QList<QByteArray> lineas = pico.readAll().trimmed().split('\n');
    return {double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9, lineas.last().toDouble() / 1024.0};
}

void Informar(const char* que, const char* nuestro, const char* par, const Medida& a, const Medida& b) {
    std::printf("%s: %s %.2f s (%.0f MB), %s %.2f s (%.0f MB), ratio %.2fx time, %.2fx memory\n", que, nuestro, a.segundos,
                a.megas, par, b.segundos, b.megas, a.segundos / b.segundos, a.megas / b.megas);
}

// The time and memory pairs of one comparison, filled a pair at a time.
struct Comparacion {
    Pares tiempo, memoria;
    void Agregar(const Medida& a, const Medida& b) {
        tiempo.nuestro.push_back(a.segundos);
        tiempo.par.push_back(b.segundos);
        tiempo.razon.push_back(a.segundos / b.segundos);
        memoria.nuestro.push_back(a.megas);
        memoria.par.push_back(b.megas);
        memoria.razon.push_back(a.megas / b.megas);
    }
    void Informar(const QString& que, const QString& par, double objetivo) const {
        telvar::bench::Informar(que, par, tiempo, objetivo);
        telvar::bench::Informar(que + QStringLiteral(", peak memory"), par, memoria, 1.5, "MB");
    }
};

// The child sides: one backup or one restore of the program, alone in its process.
int Hijo(const QString& modo, const QString& carpeta, const QString& base) {
    auto ed = Abrir(base);
    if (!ed) return 2;
    TsrBackUP bk;
    bk.ED = ed.get();
    if (modo == QStringLiteral("--respaldar")) {
        bk.setRutaBackUPs(QFileInfo(carpeta).path());
        bk.setNombreBK(QFileInfo(carpeta).fileName());
        bk.dbBackup();
        if (!bk.CodigoError.isEmpty()) std::fprintf(stderr, "backup: %s\n", qPrintable(bk.DescripcionError));
        return bk.CodigoError.isEmpty() ? 0 : 1;
    }
    QString reporte;
    if (bk.RestaurarCarpeta(carpeta, &reporte)) return 0;
    std::fprintf(stderr, "restore: %s\n", qPrintable(reporte));
    return 1;
}

QStringList ArgsPar() {
    return {"-h", Env("TELVAR_DB_HOST"), "-P", Env("TELVAR_DB_PORT"), "-u", Env("TELVAR_DB_USER"), "-p",
            Env("TELVAR_DB_PASSWORD")};
}

// Rows `desde` to `hasta` of each of the ten tables (made when `desde` is 1).
void Filas(TsrADO& src, int desde, int hasta) {
    for (int t = 1; t <= kTablas; ++t) {
        if (desde == 1)
            Ejecutar(src, QStringLiteral("CREATE TABLE t%1 (id INT PRIMARY KEY, nombre VARCHAR(40), valor DECIMAL(14,4), "
                                         "fecha DATETIME, cantidad INT, nota VARCHAR(60), tasa DOUBLE, activo TINYINT(1)) "
                                         "ENGINE=InnoDB")
                                    .arg(t));
        Ejecutar(src, QStringLiteral("INSERT INTO t%1 SELECT seq, CONCAT('nombre ''%1'' ', seq), seq * 1.2345, "
                                     "'2026-01-01' + INTERVAL seq SECOND, seq % 97, IF(seq % 5 = 0, NULL, "
                                     "REPEAT('x\\\\', seq % 20)), seq / 7, IF(seq % 2, -1, 0) FROM seq_%2_to_%3")
                                .arg(t)
                                .arg(desde)
                                .arg(hasta));
    }
}

// CHECKSUM TABLE of every table of `base`, one text.
QString Sumas(TsrADO& ed, const QString& base) {
    QStringList t;
    for (int k = 1; k <= kTablas; ++k) t << QStringLiteral("%1.t%2").arg(base).arg(k);
    auto rs = ed.OpenRS(QStringLiteral("CHECKSUM TABLE ") + t.join(u','));
    QString r;
    for (; rs && !rs->isEOF(); rs->MoveNext()) r += (*rs)[1].Value().toText() + u' ';
    return r;
}

// The dump and the folder restore of the year-closing tools at a tenth of the rows and at all.
int Volcado(int filas) {
    const QString yo = QCoreApplication::applicationFilePath();
    const QString volcador = QCoreApplication::applicationDirPath() + QStringLiteral("/backup_volcado");
    auto src = BaseNueva("bench_bk_origen", "backup_bench");
    auto ed = Abrir("");
    QTemporaryDir tmp;
    int fallos = 0;
    int hechas = 0;
    for (const int n : {filas / 10, filas}) {
        Filas(*src, hechas + 1, n);
        hechas = n;
        std::printf("data: %d tables x %d rows\n", kTablas, n);
        const QString archivo = tmp.filePath(QStringLiteral("volcado.sql")), copia = tmp.filePath(QStringLiteral("copia"));
        const QString volcado = tmp.filePath(QStringLiteral("mydumper"));
        const Medida dump = Medir(volcador, {"--volcar", archivo, "bench_bk_origen"});
        const Medida peer = Medir("mydumper", ArgsPar() << "-B" << "bench_bk_origen" << "-o" << volcado << "-t" << "8");
        Medir(yo, {"--respaldar", copia, "bench_bk_origen"});
        // The dump names its database: it loads back into the origin, emptied, which must come
        // back the same.
        const QString sumas = Sumas(*ed, "bench_bk_origen");
        src.reset();
        Ejecutar(*ed, "DROP DATABASE bench_bk_origen");
        Ejecutar(*ed, "CREATE DATABASE bench_bk_origen");
        const double carga = Cliente("bench_bk_origen", QStringLiteral("source ") + archivo + u';');
        const bool dumpIgual = Sumas(*ed, "bench_bk_origen") == sumas;
        src = Abrir("bench_bk_origen");
        Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_bk_destino");
        Ejecutar(*ed, "CREATE DATABASE bench_bk_destino");
        const Medida restore = Medir(volcador, {"--restaurar-copia", copia, "bench_bk_destino"});
        const bool restoreIgual = Sumas(*ed, "bench_bk_destino") == sumas;
        Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_bk_destino");
        Ejecutar(*ed, "CREATE DATABASE bench_bk_destino");
        const Medida peerCarga = Medir("myloader", ArgsPar() << "-d" << volcado << "-B" << "bench_bk_destino" << "-t" << "8");
        Informar("dump", "RespaldarBD", "mydumper -t 8", dump, peer);
        std::printf("  dump file loaded back by the mariadb client in %.2f s, tables %s\n", carga,
                    dumpIgual ? "equal" : "DIFFERENT");
        Informar("folder restore", "TsrRestore", "myloader -t 8", restore, peerCarga);
        std::printf("  restored tables %s\n", restoreIgual ? "equal" : "DIFFERENT");
        std::fflush(stdout);
        fallos += !dumpIgual + !restoreIgual;
        QFile::remove(archivo);
        QDir(copia).removeRecursively();
        QDir(volcado).removeRecursively();
    }
    for (const char* b : {"bench_bk_origen", "bench_bk_destino"}) Ejecutar(*ed, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(b));
    return fallos == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4) return Hijo(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc > 1 && QString::fromLatin1(argv[1]) == QStringLiteral("volcado")) return Volcado(argc > 2 ? std::atoi(argv[2]) : 200000);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int pares = argc > 2 ? std::atoi(argv[2]) : 5;
    auto src = BaseNueva("bench_bk_origen", "backup_bench");
    Filas(*src, 1, filas);
    std::printf("data: %d tables x %d rows\n", kTablas, filas);
    std::fflush(stdout);

    const QString yo = QCoreApplication::applicationFilePath();
    QTemporaryDir tmp;
    Comparacion respaldo, carga;
    for (int k = 0; k < std::max(5, pares); ++k) {
        const QString copia = tmp.filePath(QStringLiteral("copia%1").arg(k));
        const QString volcado = tmp.filePath(QStringLiteral("volcado%1").arg(k));
        const Medida nuestro = Medir(yo, {"--respaldar", copia, "bench_bk_origen"});
        const Medida par = Medir("mydumper", ArgsPar() << "-B" << "bench_bk_origen" << "-o" << volcado << "-t" << "8");
        respaldo.Agregar(nuestro, par);
        BaseNueva("bench_bk_destino", "backup_bench");
        const Medida nuestraCarga = Medir(yo, {"--restaurar", copia, "bench_bk_destino"});
        if (k == 0) {
            // The restored rows are the rows backed up.
            auto dst = Abrir("bench_bk_destino");
            for (const char* b : {"bench_bk_origen", "bench_bk_destino"}) {
                auto rs = dst->OpenRS(QStringLiteral("CHECKSUM TABLE %1.t1, %1.t%2").arg(b).arg(kTablas));
                std::printf("checksum %s: %s %s\n", b, qPrintable((*rs)[1].Value().toText()),
                            qPrintable((rs->MoveNext(), (*rs)[1].Value().toText())));
            }
        }
        BaseNueva("bench_bk_destino", "backup_bench");
        const Medida parCarga = Medir("myloader", ArgsPar() << "-d" << volcado << "-B" << "bench_bk_destino" << "-t" << "8");
        carga.Agregar(nuestraCarga, parCarga);
        std::printf("pair %d: backup %.2f / %.2f s, restore %.2f / %.2f s; load %s\n", k + 1, nuestro.segundos, par.segundos,
                    nuestraCarga.segundos, parCarga.segundos, qPrintable(Carga()));
        std::fflush(stdout);
        QDir(copia).removeRecursively();
        QDir(volcado).removeRecursively();
    }
    respaldo.Informar(QStringLiteral("backup %1 x %2 rows, TsrBackUP").arg(kTablas).arg(filas), QStringLiteral("mydumper -t 8"), 1.0);
    carga.Informar(QStringLiteral("restore, RestaurarCarpeta"), QStringLiteral("myloader -t 8"), 1.0);
    auto ed = Abrir("");
    for (const char* b : {"bench_bk_origen", "bench_bk_destino"}) Ejecutar(*ed, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(b));
    return 0;
}
