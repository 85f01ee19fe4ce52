// The children of `backup_bench volcado` that run the year-closing tools: the single-file dump
// (`--volcar FILE DB`) and the folder restore (`--restaurar-copia FOLDER DB`), one run each in
// a process of its own. They need the schema tools and the widgets those link; the backup and
// restore children stay in backup_bench, which loads the data layer only.
#include <QCoreApplication>
#include <cstdio>

#include "BenchRespuestas.h"
#include "BenchServer.h"
#include "MySQL_bk.h"
#include "SesionPrg.h"
#include "TsrRestore.h"

using namespace telvar::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: backup_volcado --volcar FILE DB | --restaurar-copia FOLDER DB\n");
        return 2;
    }
    const QString modo = QString::fromLocal8Bit(argv[1]), carpeta = QString::fromLocal8Bit(argv[2]);
    const QString base = QString::fromLocal8Bit(argv[3]);
    auto ed = Abrir(base);
    if (!ed) return 2;
    if (modo == QStringLiteral("--volcar")) {
        QString error;
        if (telvar::schema::MySQL_bk::RespaldarBD(*ed, carpeta, false, true, true, &error)) return 0;
        std::fprintf(stderr, "dump: %s\n", qPrintable(error));
        return 1;
    }
    // The restore opens its own connection with the session's server account.
    ResponderSi();
    telvar::Sesion().claveServidor = Env("TELVAR_DB_PASSWORD");
    telvar::schema::TsrRestore r;
    r.ED = ed.get();
    QString nombre = base;
    r.Restore(carpeta + QStringLiteral("/script.sql"), false, nombre, false, true);
    return r.Reporte.contains(u'#') ? 1 : 0;
}
