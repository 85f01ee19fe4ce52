// The child of `backup_bench volcado` that runs the year-closing tools' single-file dump
// (`--volcar FILE DB`), one run in a process of its own. It needs the schema tools and the
// widgets those link; the backup and restore children stay in backup_bench, which loads the data
// layer only.
#include <QCoreApplication>
#include <cstdio>

#include "BenchServer.h"
#include "MySQL_bk.h"

using namespace telvar::bench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: backup_volcado --volcar FILE DB\n");
        return 2;
    }
    const QString modo = QString::fromLocal8Bit(argv[1]), carpeta = QString::fromLocal8Bit(argv[2]);
    const QString base = QString::fromLocal8Bit(argv[3]);
    auto ed = Abrir(base);
    if (!ed) return 2;
    if (modo != QStringLiteral("--volcar")) return 2;
    QString error;
    if (telvar::schema::MySQL_bk::RespaldarBD(*ed, carpeta, false, true, true, &error)) return 0;
    std::fprintf(stderr, "dump: %s\n", qPrintable(error));
    return 1;
}
