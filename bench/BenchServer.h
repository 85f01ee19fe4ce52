#pragma once
// The private server of scripts/bench as the benchmarks reach it: a connection object on a
// database, a statement that must succeed, and the mariadb client's connection arguments.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include "BenchPares.h"
#include "TsrADO.h"

namespace telvar::bench {

inline QString Env(const char* k) { return qEnvironmentVariable(k); }

inline std::unique_ptr<dbaccess::TsrADO> Abrir(const QString& base) {
    auto ed = std::make_unique<dbaccess::TsrADO>();
    ado::ConnectionPtr cn;
    if (!ed->AbrirCN(cn, dbaccess::MYSQL50, Env("TELVAR_DB_HOST"), base, Env("TELVAR_DB_USER"), Env("TELVAR_DB_PASSWORD"),
                     Env("TELVAR_DB_PORT")))
        return nullptr;
    return ed;
}

inline void Ejecutar(dbaccess::TsrADO& ed, const QString& sql) {
    if (!ed.ExecuteSQL(sql)) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql), qPrintable(ed.LastErrorDesc()));
        std::exit(1);
    }
}

// A new empty database of a benchmark on the run's server; ends the program without one.
inline std::unique_ptr<dbaccess::TsrADO> BaseNueva(const QString& base, const char* programa) {
    auto ed = Abrir("");
    if (!ed) {
        std::fprintf(stderr, "no server (run scripts/bench %s)\n", programa);
        std::exit(1);
    }
    Ejecutar(*ed, "DROP DATABASE IF EXISTS " + base);
    Ejecutar(*ed, "CREATE DATABASE " + base);
    return Abrir(base);
}

// The items table of the grid benchmarks: `filas` rows, names from the given SQL expression on seq.
inline void CrearItems(dbaccess::TsrADO& db, int filas, const QString& nombre) {
    Ejecutar(db, "CREATE TABLE items (Codigo VARCHAR(15) NOT NULL PRIMARY KEY, Nombre VARCHAR(60) NOT NULL, "
                 "Precio DOUBLE NOT NULL, Cantidad INT NOT NULL) ENGINE=InnoDB");
    Ejecutar(db, QStringLiteral("INSERT INTO items SELECT CONCAT('C', LPAD(seq, 6, '0')), %2, "
                                "seq * 1.5, seq MOD 97 FROM seq_1_to_%1").arg(filas).arg(nombre));
}

// The first column of the first row of `sql` as text (empty without rows); ends the program
// when the statement fails.
inline QString Valor(dbaccess::TsrADO& ed, const QString& sql) {
    auto rs = ed.OpenRS(sql);
    if (!rs) {
        std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql), qPrintable(ed.LastErrorDesc()));
        std::exit(1);
    }
    return rs->isEOF() ? QString() : rs->Fields()[0].Value().toText();
}

inline QStringList ArgsCliente() {
    return {"-h", Env("TELVAR_DB_HOST"), "-P", Env("TELVAR_DB_PORT"), "-u", Env("TELVAR_DB_USER"),
            "-p" + Env("TELVAR_DB_PASSWORD"), "--protocol=TCP"};
}

// Seconds `mariadb-dump` of table `tabla` of `origen` (no table definitions, no triggers, and
// the `extra` arguments) piped into the mariadb client on `destino` takes; ends the program when
// either side fails.
inline double Tubo(const QString& origen, const QString& destino, const QString& tabla, const QStringList& extra) {
    QProcess dump, cliente;
    dump.setStandardOutputProcess(&cliente);
    cliente.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer reloj;
    reloj.start();
    dump.start(QStringLiteral("mariadb-dump"), ArgsCliente() << "--no-create-info" << "--skip-triggers" << extra << origen << tabla);
    cliente.start(QStringLiteral("mariadb"), ArgsCliente() << destino);
    dump.waitForFinished(-1);
    cliente.waitForFinished(-1);
    const double s = reloj.nsecsElapsed() / 1e9;
    if (dump.exitCode() != 0 || cliente.exitCode() != 0) {
        std::fprintf(stderr, "pipe failed: %s %s\n", dump.readAllStandardError().constData(),
                     cliente.readAllStandardError().constData());
        std::exit(1);
    }
    return s;
}

// Seconds `f` takes and the processor seconds the whole process (every thread of it) spent
// meanwhile: on a loaded machine the wall figure moves several-fold, the processor time far less.
struct Consumo {
    double pared = 0;
    double cpu = 0;
};

inline double CpuProceso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline Consumo TiempoYCpu(const std::function<void()>& f) {
    const double antes = CpuProceso();
    const double s = Tiempo(f);
    return {s, CpuProceso() - antes};
}

// Reads the client's output until `marca` ends what came, keeping only its tail; false when the
// client ended first. `lineas` counts the lines read (the mark's own among them).
inline bool HastaMarca(QProcess& p, const QByteArray& marca, long long* lineas = nullptr) {
    QByteArray cola;
    for (;;) {
        const QByteArray llegado = p.readAllStandardOutput();
        if (lineas) *lineas += llegado.count('\n');
        cola += llegado;
        if (cola.endsWith(marca)) return true;
        if (cola.size() > 4096) cola = cola.right(marca.size());
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0) return false;
        p.waitForReadyRead(-1);
    }
}

// Seconds the mariadb client takes to run `sql` (statements ended by ";") in one session on
// `base`, its output read and dropped; ends the program when the client fails. The clock starts
// once the client has started and answered on its connection, and stops at its answer to a last
// statement, as ours run on an open connection. `filas` gets the rows its statements printed.
inline double Cliente(const QString& base, const QString& sql, long long* filas = nullptr) {
    QProcess p;
    // -n: each answer leaves the client as it comes, not when its output buffer fills.
    p.start(QStringLiteral("mariadb"), ArgsCliente() << QStringLiteral("-B") << QStringLiteral("-N") << QStringLiteral("-n") << base);
    const QByteArray listo = "telvar-listo\n", fin = "telvar-fin\n";
    p.write("SELECT 'telvar-listo';\n");
    bool ok = HastaMarca(p, listo);
    QElapsedTimer t;
    t.start();
    if (ok) {
        // A last statement without its ";" is ended here, as the end of the input would.
        const QString texto = sql.trimmed();
        p.write(texto.toUtf8());
        p.write(texto.endsWith(u';') ? "\nSELECT 'telvar-fin';\n" : ";\nSELECT 'telvar-fin';\n");
        long long lineas = 0;
        ok = HastaMarca(p, fin, &lineas);
        if (filas) *filas = lineas - 1;
    }
    const double s = t.nsecsElapsed() / 1e9;
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (!ok || p.exitCode() != 0) {
        std::fprintf(stderr, "mariadb failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
    return s;
}

// What this process sent the bench's private server while `f` ran, on every connection but
// `servidor`'s (a window reads on a second session too), counted from the server's general log by the
// statement's first word ("SELECT", "UPDATE", ...; prepared statements as they ran), the
// statements the server logs inside its triggers and procedures among them. Printed as
// "N statements (a SELECT, b UPDATE, ...)": the count shows a change where wall time, on a
// shared machine, does not.
inline QString Contadas(dbaccess::TsrADO& servidor, const std::function<void()>& f) {
    Ejecutar(servidor, "SET GLOBAL general_log = 0");
    Ejecutar(servidor, "SET GLOBAL log_output = 'TABLE'");
    Ejecutar(servidor, "TRUNCATE TABLE mysql.general_log");
    Ejecutar(servidor, "SET GLOBAL general_log = 1");
    f();
    Ejecutar(servidor, "SET GLOBAL general_log = 0");
    auto rs = servidor.OpenRS(QStringLiteral("SELECT UPPER(REGEXP_SUBSTR(CONVERT(argument USING utf8mb4), '[A-Za-z]+')) w, COUNT(*) n "
                                             "FROM mysql.general_log WHERE command_type IN ('Query', 'Execute') AND thread_id <> ") +
                              servidor.ConectionID() + QStringLiteral(" GROUP BY w ORDER BY n DESC, w"));
    if (!rs) {
        std::fprintf(stderr, "failed: the general log\n%s\n", qPrintable(servidor.LastErrorDesc()));
        std::exit(1);
    }
    long long total = 0;
    QStringList partes;
    for (; !rs->isEOF(); rs->MoveNext()) {
        const long long n = rs->Fields()[1].Value().cLngLng();
        total += n;
        partes << QStringLiteral("%1 %2").arg(n).arg(rs->Fields()[0].Value().toText());
    }
    Ejecutar(servidor, "TRUNCATE TABLE mysql.general_log");
    return QStringLiteral("%1 statements (%2)").arg(total).arg(partes.join(QStringLiteral(", ")));
}

}  // namespace telvar::bench
