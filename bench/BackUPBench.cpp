// Backup and restore as the backup window runs them, each side in a fresh process of its own, in
// alternated pairs (the order switched each pair), peak memory (the process's largest resident
// size, as GNU time reports it for a process it starts) beside the time:
// - `backup_bench [rows per table] [pairs]`: 10 bare tables of 1,000,000 rows each;
// - `backup_bench empresa [documents] [pairs]`: a starter company filled with sales, their lines,
//   vouchers and journal lines (default 100,000 documents);
// TsrBackUP::dbBackup against `mydumper -t 8 -G -R -E`, TsrRestore::Restore (the restore window's
// path) against `myloader -t 8`. Every side of every pair is checked: both copies, each restored
// by its own side, must bring back every table's rows (CHECKSUM TABLE), views, routines,
// triggers and events of the origin.
// `backup_bench mostradores [seconds] [rounds]`: eight counter workstations of one company save
// documents while another company is backed up in a loop (one process backing up again and again,
// as a workstation's program would), against the same workstations without the backups; the
// workstations must keep at least 90 % of their pace.
// `backup_bench volcado [rows per table]` (default 200,000: 2,000,000 rows): the single-file dump
// (MySQL_bk::RespaldarBD) against `mydumper -t 8` and the dump loaded back by the mariadb client,
// the folder restore (TsrRestore) against `myloader -t 8`, at a tenth of the rows and at all of
// them, so that the peak memory shows whether it grows with the rows.
// The backup and restore children are this program, which loads the data layer and Qt Core only,
// as a process that backs up or restores needs; the single-file dump runs in backup_volcado,
// beside it, which links the year-closing tools and their windows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "AdoRunner.h"
#include "BenchServer.h"
#include "BenchRespuestas.h"
#include "CompanyDatabase.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrBackUP.h"
#include "TsrRestore.h"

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
// through exec. Both sides run without the malloc settings scripts/bench gives the recordset
// benches (huge pages round a heap up to 2 MB), as the program runs for its users.
Medida Medir(const QString& programa, const QStringList& args, const QString& salida = QString()) {
    std::vector<char*> entorno;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0) entorno.push_back(*e);
    entorno.push_back(nullptr);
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
    if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), entorno.data()) != 0) {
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

// The time and memory pairs of one comparison, filled a pair at a time. Memory is shown two ways,
// neither with a target: each process's peak, and its working memory, the peak less what the same
// program holds idle (ours with its connection open, the peers' printing their version), since the
// program's own backup and restore run inside a process that already holds its libraries and
// windows. Every pair is checked by the caller (each copy restored equal to the origin).
struct Comparacion {
    Pares tiempo, memoria, trabajo;
    double reposoNuestro = 0, reposoPar = 0;
    void Agregar(const Medida& a, const Medida& b, bool parPrimero) {
        telvar::bench::Agregar(tiempo, a.segundos, b.segundos, parPrimero);
        telvar::bench::Agregar(memoria, a.megas, b.megas, parPrimero);
        telvar::bench::Agregar(trabajo, a.megas - reposoNuestro, b.megas - reposoPar, parPrimero);
        tiempo.comprobado = memoria.comprobado = trabajo.comprobado = true;
    }
    void Informar(const QString& que, const QString& par, double objetivo) const {
        telvar::bench::Informar(que, par, tiempo, objetivo);
        telvar::bench::Informar(que + QStringLiteral(", peak memory"), par, memoria, 0, "MB");
        telvar::bench::Informar(que + QStringLiteral(", working memory (peak less the idle process: ours %1 MB, the peer's %2 MB)")
                                          .arg(reposoNuestro, 0, 'f', 1)
                                          .arg(reposoPar, 0, 'f', 1),
                                par, trabajo, 0, "MB");
    }
};

// Our side idle: the process of a backup or a restore with its connection open and nothing done.
int Reposo(const QString& base) { return Abrir(base) ? 0 : 2; }

// The child side of a backup: one TsrBackUP::dbBackup, alone in its process.
int Hijo(const QString& carpeta, const QString& base) {
    auto ed = Abrir(base);
    if (!ed) return 2;
    TsrBackUP bk;
    bk.ED = ed.get();
    bk.setRutaBackUPs(QFileInfo(carpeta).path());
    bk.setNombreBK(QFileInfo(carpeta).fileName());
    bk.dbBackup();
    if (!bk.CodigoError.isEmpty()) std::fprintf(stderr, "backup: %s\n", qPrintable(bk.DescripcionError));
    return bk.CodigoError.isEmpty() ? 0 : 1;
}

// A workstation that backs up `base` again and again, as a user pressing the backup window's
// button would: one session for the whole loop, each backup into `carpeta`/rN, removed after it,
// until the file `alto` appears. Prints the backups made and the longest one's seconds.
int HijoBucle(const QString& carpeta, const QString& base, const QString& alto) {
    auto ed = Abrir(base);
    if (!ed) return 2;
    int hechos = 0;
    double maximo = 0;
    while (!QFileInfo::exists(alto)) {
        const QString nombre = QStringLiteral("r%1").arg(hechos);
        QElapsedTimer t;
        t.start();
        TsrBackUP bk;
        bk.ED = ed.get();
        bk.setRutaBackUPs(carpeta);
        bk.setNombreBK(nombre);
        bk.dbBackup();
        if (!bk.CodigoError.isEmpty()) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(bk.DescripcionError));
            return 1;
        }
        maximo = std::max(maximo, t.nsecsElapsed() / 1e9);
        ++hechos;
        QDir(QDir(carpeta).filePath(nombre)).removeRecursively();
    }
    std::printf("%d %.3f\n", hechos, maximo);
    return 0;
}

// The child side of a restore: TsrRestore::Restore as the restore window runs it (into the
// existing database `base`), alone in its process. The restore opens its own connection with the
// session's server account.
int HijoRestore(const QString& carpeta, const QString& base) {
    auto ed = Abrir(base);
    if (!ed) return 2;
    ResponderSi();
    telvar::Sesion().claveServidor = Env("TELVAR_DB_PASSWORD");
    telvar::schema::TsrRestore r;
    r.ED = ed.get();
    QString nombre = base;
    r.Restore(carpeta + QStringLiteral("/script.sql"), false, nombre, false, true);
    return r.Reporte.contains(u'#') ? 1 : 0;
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

// What a copy must bring back of `base`: every base table's CHECKSUM TABLE and the names of its
// views, routines, triggers and events, one text.
QString Huella(TsrADO& ed, const QString& base) {
    const QString b = u'\'' + base + u'\'';
    QStringList tablas, r;
    for (auto rs = ed.OpenRS(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 AND "
                                            "TABLE_TYPE = 'BASE TABLE' ORDER BY TABLE_NAME").arg(b));
         rs && !rs->isEOF(); rs->MoveNext())
        tablas << u'`' + base + QStringLiteral("`.`") + rs->Fields()[0].Value().toText() + u'`';
    if (!tablas.isEmpty())
        for (auto rs = ed.OpenRS(QStringLiteral("CHECKSUM TABLE ") + tablas.join(u',')); rs && !rs->isEOF(); rs->MoveNext())
            r << rs->Fields()[0].Value().toText().section(u'.', 1) + u'=' + rs->Fields()[1].Value().toText();
    for (const char* q : {"SELECT GROUP_CONCAT(TABLE_NAME ORDER BY TABLE_NAME) FROM information_schema.VIEWS WHERE TABLE_SCHEMA = %1",
                          // routine names are case-insensitive: the restore may write them in lower case
                          "SELECT GROUP_CONCAT(LOWER(ROUTINE_NAME) ORDER BY LOWER(ROUTINE_NAME)) FROM information_schema.ROUTINES "
                          "WHERE ROUTINE_SCHEMA = %1",
                          "SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE "
                          "TRIGGER_SCHEMA = %1",
                          "SELECT GROUP_CONCAT(EVENT_NAME ORDER BY EVENT_NAME) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = %1"})
        r << Valor(ed, QString::fromLatin1(q).arg(b));
    return r.join(u' ');
}

// Compares a copy's digest with the origin's; a difference ends the run.
void Comprobar(TsrADO& ed, const QString& base, const QString& origen, const char* quien) {
    const QString h = Huella(ed, base);
    if (h == origen) return;
    std::fprintf(stderr, "%s did not bring back the origin:\n  origin: %s\n  copy:   %s\n", quien, qPrintable(origen), qPrintable(h));
    std::exit(1);
}

// A starter company in `base` with `documentos` sales of the last year (three lines each), their
// vouchers and four journal lines each.
void Empresa(const QString& base, int documentos) {
    auto ed = Abrir("");
    if (!ed) {
        std::fprintf(stderr, "no server (run scripts/bench backup_bench)\n");
        std::exit(1);
    }
    telvar::ado::AdoRunner run(*ed->CN());
    run.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + base);
    telvar::schema::CompanyOptions o;
    o.database = base;
    o.rootPassword = o.adminPassword = QStringLiteral("bench-only");
    telvar::schema::CompanyDatabase::create(run, o);
    auto db = Abrir(base);
    if (!db) std::exit(1);
    const QString n = QString::number(documentos);
    Ejecutar(*db, "INSERT INTO productos (IdProd, NomProd, Categoria, UndComercial, Origen, IVA) SELECT CONCAT('BK', seq), "
                  "CONCAT('Articulo ', seq), 'GEN', 'UND', 'NAL', seq MOD 3 FROM seq_1_to_500");
    const QString fecha = QStringLiteral("DATE_SUB('2026-03-31', INTERVAL seq MOD 365 DAY)");
    Ejecutar(*db, "INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago) "
                  "SELECT CONCAT('B', seq), 'FV', CONCAT('B', LPAD(seq, 7, '0')), " + fecha + ", DATE_FORMAT(" + fecha +
                  ", '%y%m'), 1, 'C1', 1 FROM seq_1_to_" + n);
    Ejecutar(*db, "INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) SELECT "
                  "CONCAT('B', d.seq, '-', l.seq), CONCAT('B', d.seq), l.seq, CONCAT('BK', 1 + (d.seq * 7 + l.seq) MOD 500), "
                  "l.seq, 1000 + d.seq MOD 89, 19 FROM seq_1_to_" + n + " d CROSS JOIN seq_1_to_3 l");
    Ejecutar(*db, "INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, Concepto, Documento, Sucursal, "
                  "Ok) SELECT CONCAT('B', seq), 'FV', CONCAT('B', LPAD(seq, 7, '0')), " + fecha + ", DATE_FORMAT(" + fecha +
                  ", '%y%m'), 'Venta', CONCAT('B', seq), 1, -1 FROM seq_1_to_" + n);
    Ejecutar(*db, "INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Tercero, Puesto, Fecha) SELECT "
                  "CONCAT('B', d.seq, '-', l.seq), CONCAT('B', d.seq), ELT(l.seq, '110505', '413595', '240805', '417535'), "
                  "'Venta', IF(l.seq IN (1, 4), 1000 + d.seq MOD 89, 0), IF(l.seq IN (2, 3), 1000 + d.seq MOD 89, 0), 'C1', 1, "
                  "DATE_SUB('2026-03-31', INTERVAL d.seq MOD 365 DAY) FROM seq_1_to_" + n + " d CROSS JOIN seq_1_to_4 l");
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
        const Medida restore = Medir(yo, {"--restaurar-copia", copia, "bench_bk_destino"});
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

// Backups and restores of `origen` in alternated pairs, the order switched each pair; each copy is
// restored by its own side and compared with the origin.
void RespaldosYCargas(const QString& origen, const QString& que, int pares) {
    const QString yo = QCoreApplication::applicationFilePath();
    auto ed = Abrir("");
    const QString huella = Huella(*ed, origen);
    std::printf("%s: origin digest of %lld characters\n", qPrintable(que), (long long)huella.size());
    std::fflush(stdout);
    QTemporaryDir tmp;
    Comparacion respaldo, carga;
    respaldo.reposoNuestro = carga.reposoNuestro = Medir(yo, {"--reposo", origen}).megas;
    respaldo.reposoPar = Medir("mydumper", {"--version"}).megas;
    carga.reposoPar = Medir("myloader", {"--version"}).megas;
    // An even number of pairs: each side goes first as often, right after the restores of the
    // pair before, while the server still writes their pages out.
    const int n = std::max(6, pares + pares % 2);
    for (int k = 0; k < n; ++k) {
        const QString copia = tmp.filePath(QStringLiteral("copia%1").arg(k));
        const QString volcado = tmp.filePath(QStringLiteral("volcado%1").arg(k));
        Medida nuestro, par, nuestraCarga, parCarga;
        const auto respaldoNuestro = [&] { nuestro = Medir(yo, {"--respaldar", copia, origen}); };
        const auto respaldoPar = [&] {
            par = Medir("mydumper", ArgsPar() << "-B" << origen << "-o" << volcado << "-t" << "8" << "-G" << "-R" << "-E");
        };
        const auto cargaNuestra = [&] {
            BaseNueva("bench_bk_destino", "backup_bench");
            nuestraCarga = Medir(yo, {"--restaurar-copia", copia, "bench_bk_destino"});
            Comprobar(*ed, QStringLiteral("bench_bk_destino"), huella, "TsrBackUP and TsrRestore");
        };
        const auto cargaPar = [&] {
            BaseNueva("bench_bk_destino", "backup_bench");
            parCarga = Medir("myloader", ArgsPar() << "-d" << volcado << "-B" << "bench_bk_destino" << "-t" << "8");
            Comprobar(*ed, QStringLiteral("bench_bk_destino"), huella, "mydumper and myloader");
        };
        if (k % 2 == 0) {
            respaldoNuestro(), respaldoPar(), cargaNuestra(), cargaPar();
        } else {
            respaldoPar(), respaldoNuestro(), cargaPar(), cargaNuestra();
        }
        respaldo.Agregar(nuestro, par, k % 2 != 0);
        carga.Agregar(nuestraCarga, parCarga, k % 2 != 0);
        std::printf("pair %d (%s first): backup %.2f / %.2f s, restore %.2f / %.2f s, both copies equal to the origin; load %s\n",
                    k + 1, k % 2 == 0 ? "ours" : "the peer's", nuestro.segundos, par.segundos, nuestraCarga.segundos,
                    parCarga.segundos, qPrintable(Carga()));
        std::fflush(stdout);
        QDir(copia).removeRecursively();
        QDir(volcado).removeRecursively();
    }
    respaldo.Informar(QStringLiteral("backup %1, TsrBackUP").arg(que), QStringLiteral("mydumper -t 8 -G -R -E"), 1.0);
    carga.Informar(QStringLiteral("restore %1, TsrRestore").arg(que), QStringLiteral("myloader -t 8"), 1.0);
    Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_bk_destino");
}

// Eight workstations of `base`, each on its own connection, saving sales (a number taken, the
// header, three lines, one transaction each) for `segundos`; documents saved and failed saves.
struct Ritmo {
    long guardados = 0, fallas = 0;
};
Ritmo Mostradores(const QString& base, double segundos, int vuelta) {
    std::atomic<long> guardados{0}, fallas{0};
    std::atomic<bool> parar{false};
    std::vector<std::thread> puestos;
    for (int h = 1; h <= 8; ++h)
        puestos.emplace_back([&, h] {
            auto ed = Abrir(base);
            if (!ed) {
                ++fallas;
                return;
            }
            for (int i = 0; !parar; ++i) {
                const QString id = QStringLiteral("W%1-%2-%3").arg(vuelta).arg(h).arg(i);
                const QStringList sentencias = {
                    QStringLiteral("START TRANSACTION"),
                    QStringLiteral("UPDATE comprobantes_consec SET ValorActual = LAST_INSERT_ID(ValorActual + 1) WHERE "
                                   "Comprobante = 'FV' AND Sucursal = 1"),
                    QStringLiteral("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, "
                                   "FormaPago) VALUES ('%1', 'FV', LAST_INSERT_ID(), '2026-03-10', '2603', %2, 'C1', 1)")
                        .arg(id)
                        .arg(h),
                    QStringLiteral("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                                   "VALUES ('%1-1', '%1', 1, 'BK1', 1, 1000, 19), ('%1-2', '%1', 2, 'BK2', 2, 1500, 19), "
                                   "('%1-3', '%1', 3, 'BK3', 3, 500, 0)")
                        .arg(id),
                    QStringLiteral("COMMIT")};
                bool ok = true;
                for (const QString& q : sentencias) ok = ok && ed->ExecuteSQL(q);
                if (ok) {
                    ++guardados;
                } else {
                    ++fallas;
                    ed->ExecuteSQL(QStringLiteral("ROLLBACK"));
                }
            }
        });
    QElapsedTimer t;
    t.start();
    while (t.nsecsElapsed() / 1e9 < segundos) QThread::msleep(50);
    parar = true;
    for (auto& p : puestos) p.join();
    return {guardados.load(), fallas.load()};
}

// The workstations of one company alone and while another is backed up in a loop, in alternated
// rounds; each round's documents must be whole (three lines each) and no save may fail.
int Ritmos(double segundos, int vueltas) {
    const QString respaldada = QStringLiteral("bench_bk_empresa"), mostrador = QStringLiteral("bench_bk_mostrador");
    Empresa(respaldada, 20000);
    Empresa(mostrador, 0);
    const QString yo = QCoreApplication::applicationFilePath();
    auto ed = Abrir(mostrador);
    QTemporaryDir tmp;
    Pares p;
    std::vector<double> ritmo;
    long fallas = 0;
    int respaldos = 0;
    double maximo = 0;
    for (int k = 0; k < std::max(3, vueltas); ++k) {
        Ritmo solos, durante;
        // The backups run in one process of their own for the round, as in the program of the
        // workstation that backs up: a process started for each backup would measure the starts.
        const auto conRespaldos = [&] {
            const QString carpeta = tmp.filePath(QStringLiteral("v%1").arg(k)), alto = carpeta + QStringLiteral(".alto"),
                          salida = carpeta + QStringLiteral(".txt");
            QDir().mkpath(carpeta);
            std::thread bucle([&] { Medir(yo, {"--respaldar-bucle", carpeta, respaldada, alto}, salida); });
            durante = Mostradores(mostrador, segundos, 2 * k + 1);
            QFile(alto).open(QIODevice::WriteOnly);
            bucle.join();
            QFile f(salida);
            f.open(QIODevice::ReadOnly);
            const QList<QByteArray> hechos = f.readAll().trimmed().split(' ');
            respaldos += hechos.value(0).toInt();
            maximo = std::max(maximo, hechos.value(1).toDouble());
        };
        if (k % 2 == 0) {
            solos = Mostradores(mostrador, segundos, 2 * k);
            conRespaldos();
        } else {
            conRespaldos();
            solos = Mostradores(mostrador, segundos, 2 * k);
        }
        fallas += solos.fallas + durante.fallas;
        // Seconds a document, during the backups against alone.
        Agregar(p, segundos / std::max(1L, durante.guardados), segundos / std::max(1L, solos.guardados), k % 2 != 0);
        ritmo.push_back(double(durante.guardados) / std::max(1L, solos.guardados));
        std::printf("round %d: %ld documents alone, %ld during the backups (%.0f %% of the pace); load %s\n", k + 1, solos.guardados,
                    durante.guardados, 100.0 * ritmo.back(), qPrintable(Carga()));
        std::fflush(stdout);
    }
    const QString sueltas = Valor(*ed, "SELECT COUNT(*) FROM documentossalida d WHERE IdDocSal LIKE 'W%' AND "
                                       "(SELECT COUNT(*) FROM itemssalidas i WHERE i.DocRelacionado = d.IdDocSal) <> 3");
    std::printf("counter workstations during a backup loop of another company (%d backups of %s, the longest %.2f s): %.0f %% of "
                "their pace (median of %zu rounds of %.0f s; target >= 90 %%: %s); %ld failed saves, %s documents not whole\n",
                respaldos, qPrintable(respaldada), maximo, 100.0 * Mediana(ritmo), ritmo.size(), segundos,
                Mediana(ritmo) >= 0.9 ? "met" : "NOT met", fallas, qPrintable(sueltas));
    p.comprobado = fallas == 0 && sueltas == QStringLiteral("0");
    telvar::bench::Informar(QStringLiteral("seconds a counter document during the backups"), QStringLiteral("alone"), p, 1.0 / 0.9);
    ed.reset();
    auto admin = Abrir("");
    for (const QString& b : {respaldada, mostrador}) Ejecutar(*admin, QStringLiteral("DROP DATABASE IF EXISTS ") + b);
    return fallas == 0 && sueltas == QStringLiteral("0") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QString::fromLatin1(argv[1]) == QStringLiteral("--respaldar"))
        return Hijo(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 5 && QString::fromLatin1(argv[1]) == QStringLiteral("--respaldar-bucle"))
        return HijoBucle(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && QString::fromLatin1(argv[1]) == QStringLiteral("--reposo")) return Reposo(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && QString::fromLatin1(argv[1]) == QStringLiteral("--restaurar-copia"))
        return HijoRestore(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString modo = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (modo == QStringLiteral("volcado")) return Volcado(argc > 2 ? std::atoi(argv[2]) : 200000);
    if (modo == QStringLiteral("mostradores")) return Ritmos(argc > 2 ? std::atof(argv[2]) : 10, argc > 3 ? std::atoi(argv[3]) : 3);
    if (modo == QStringLiteral("empresa")) {
        const int documentos = argc > 2 ? std::atoi(argv[2]) : 100000;
        Empresa(QStringLiteral("bench_bk_origen"), documentos);
        RespaldosYCargas(QStringLiteral("bench_bk_origen"), QStringLiteral("a company of %1 sales").arg(documentos), argc > 3 ? std::atoi(argv[3]) : 5);
    } else {
        const int filas = argc > 1 ? std::atoi(argv[1]) : 1000000;
        auto src = BaseNueva("bench_bk_origen", "backup_bench");
        Filas(*src, 1, filas);
        std::printf("data: %d tables x %d rows\n", kTablas, filas);
        RespaldosYCargas(QStringLiteral("bench_bk_origen"), QStringLiteral("%1 x %2 rows").arg(kTablas).arg(filas),
               argc > 2 ? std::atoi(argv[2]) : 5);
    }
    auto ed = Abrir("");
    Ejecutar(*ed, "DROP DATABASE IF EXISTS bench_bk_origen");
    return 0;
}
