// The install run's writing of its payload (each file checked against its SHA-256 manifest,
// written under a temporary name and renamed) against `cp` of the same files followed by
// `sha256sum` of the copies, in a process of its own. The payload is a binary resource bundle
// mapped into the process, as TelvarUpdate carries it. In alternated pairs.
// Usage: instalacion_bench [megabytes] [pairs]
#include "ArchivosCarpetas.h"
#include "BenchPares.h"
#include "CargaInstalador.h"
#include "FilaInstalacion.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QResource>
#include <QTemporaryDir>
#include <cstdio>

using namespace telvar;
using telvar::bench::Alternar;
using telvar::bench::Pares;

namespace {

double seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// The install table's files, the program the largest (as in a build: about 60% of the bytes).
void hacerCarga(const QString& raiz, qint64 total, QStringList& rutas) {
    // Gathers one line per file as its digest in hex, two spaces and its name relative to raiz,
    // the layout sha256sum prints.
    QString manifiesto;
    const QList<FilaInstalacion>& tabla = FilaInstalacion::tabla();
    for (int i = 0; i < tabla.size(); ++i) {
        // Row 0 takes six tenths and the others share four tenths equally, in whole bytes. A total
        // of 1,000 over five rows gives 600 and then 400 / 4 = 100 each. The table must have at
        // least two rows, since the division is by its size less one.
        const qint64 tam = i == 0 ? total * 6 / 10 : total * 4 / 10 / (tabla.size() - 1);
        QByteArray bytes(tam, Qt::Uninitialized);
        // The seed depends on the row alone, so each file gets its own pseudo-random stream and
        // the stream repeats from run to run.
        QRandomGenerator gen(quint32(i + 1));
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), tam / 4);
        const QString nombre = tabla[i].tipo + u'/' + tabla[i].nombre;
        QDir().mkpath(raiz + tabla[i].tipo);
        QFile f(raiz + nombre);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != tam) qFatal("cannot write the payload");
        // The manifest is left out of this list, so copiar handles the same files that the table
        // names.
        rutas << raiz + nombre;
        manifiesto += QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
                      QStringLiteral("  ") + nombre + u'\n';
    }
    QFile m(raiz + QStringLiteral("MANIFIESTO"));
    if (!m.open(QIODevice::WriteOnly)) qFatal("cannot write the manifest");
    m.write(manifiesto.toUtf8());
    // Closed here because rcc, another process, reads the file next and would miss bytes still in
    // the buffer.
    m.close();

    // The bundle, as the build makes it.
    QString qrc = QStringLiteral("<RCC><qresource prefix=\"/carga\">");
    // The alias drops raiz from the path, so a file appears as :/carga/ plus the name its manifest
    // line uses. That prefix must agree with the one main gives to setRaiz.
    for (const QString& r : rutas + QStringList{raiz + QStringLiteral("MANIFIESTO")})
        qrc += QStringLiteral("<file alias=\"%1\">%2</file>").arg(r.mid(raiz.size()), r);
    qrc += QStringLiteral("</qresource></RCC>");
    QFile q(raiz + QStringLiteral("carga.qrc"));
    if (!q.open(QIODevice::WriteOnly)) qFatal("cannot write the resource list");
    q.write(qrc.toUtf8());
    q.close();
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    // A binary bundle can be registered at run time instead of being compiled in, and without
    // compression its files are stored as they are, so reading them costs no unpacking.
    if (QProcess::execute(rcc, {QStringLiteral("--binary"), QStringLiteral("--no-compress"), QStringLiteral("-o"),
                                raiz + QStringLiteral("carga.rcc"), q.fileName()}) != 0)
        qFatal("rcc failed");
    // The bundle stays in use after this returns, so its file has to outlast the runs; it lives in
    // main's temporary folder, which is removed when main ends.
    if (!QResource::registerResource(raiz + QStringLiteral("carga.rcc"))) qFatal("cannot map the bundle");
}

double instalar(const QString& destino) {
    // The previous run's files are deleted before the clock starts, so each run writes into a
    // fresh folder and the deletion is not timed.
    QDir(destino).removeRecursively();
    QElapsedTimer t;
    t.start();
    QString carpeta = destino;
    for (const FilaInstalacion& f : FilaInstalacion::tabla()) {
        int n = 0;
        QString texto;
        // An empty result means the file was not installed; the whole run then ends with the
        // message left in texto, so no time is reported for a partial install.
        if (ArchivosCarpetas::ExtraerRecurso(f.nombre, f.tipo, n, texto, f.base, f.extension, carpeta).isEmpty())
            qFatal("install failed: %s", qPrintable(texto));
    }
    return seconds(t);
}

// The destination reaches the shell through the environment variable D, which main sets, while
// destino just prepares the folder. Both must name the same path. The time includes starting the
// shell and its two programs.
double copiar(const QStringList& rutas, const QString& destino) {
    QDir(destino).removeRecursively();
    QDir().mkpath(destino);
    QElapsedTimer t;
    t.start();
    // After -c and the script, the next argument becomes $0, hence the extra sh; the paths that
    // follow form "$@". cp puts them all in one flat folder, so rows of different tipo must not
    // share a nombre. The && skips the hashing when cp fails, and the failure reaches rc.
    const QStringList argumentos = QStringList{QStringLiteral("-c"),
                                               QStringLiteral("cp \"$@\" \"$D\" && sha256sum \"$D\"/* >/dev/null"),
                                               QStringLiteral("sh")} + rutas;
    const int rc = QProcess::execute(QStringLiteral("sh"), argumentos);
    if (rc != 0) qFatal("cp or sha256sum failed");
    return seconds(t);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megas = argc > 1 ? QByteArray(argv[1]).toLongLong() : 64;
    const int pares = argc > 2 ? std::atoi(argv[2]) : 7;
    QTemporaryDir dir;
    const QString raiz = dir.path() + QStringLiteral("/carga/");
    QStringList rutas;
    // The shift turns megabytes into bytes: 64 << 20 is 67,108,864. This must come before the
    // installs, as it registers the bundle they read.
    hacerCarga(raiz, megas << 20, rutas);
    CargaInstalador::setRaiz(QStringLiteral(":/carga/"));
    CargaInstalador::setCarpetaInstalador(dir.path());
    // Set before the pairs run because the child shell inherits this process's environment; it is
    // the same folder given to copiar below.
    qputenv("D", (dir.path() + QStringLiteral("/cp")).toUtf8());

    const Pares p = Alternar(pares, [&] { return instalar(dir.path() + QStringLiteral("/instalado/")); },
                             [&] { return copiar(rutas, dir.path() + QStringLiteral("/cp")); });
    bench::Informar(QStringLiteral("install run (check, write, rename) of %1 MB in %2 files").arg(megas).arg(rutas.size()),
                    QStringLiteral("cp + sha256sum"), p, 1.5);
    return 0;
}
