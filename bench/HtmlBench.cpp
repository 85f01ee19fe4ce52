// The recordset HTML export: N rows of which P have a product photo, against a plain loop that
// decodes, reduces and encodes the same photos and writes the same page bytes, in alternated
// pairs; then the export's own memory (peak growth during the export) at N and at 5 x N rows.
// Usage: html_bench [rows=20000] [photos=2000] [pairs=5]

#include "BenchPares.h"
#include "Recordset.h"
#include "clsCDImage.h"
#include "clsHtml.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::bench;

namespace {

// On Linux ru_maxrss is the high-water mark of resident memory in kilobytes. It does not fall when
// memory is freed, so the difference of two readings shows just the growth beyond the highest
// point reached before the first.
long peakKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The same code names the photo file and fills the row's Codigo, which is what ties the two
// together. With fotos = 2000, i = 1999 gives P01999 and i = 2000 gives X002000, a code for which
// no photo is written.
QString codigo(int i, int fotos) {
    return i < fotos ? QStringLiteral("P%1").arg(i, 5, 10, QChar(u'0')) : QStringLiteral("X%1").arg(i, 6, 10, QChar(u'0'));
}

// Passing n as the photo count too makes each code a P one. The photos are larger than the 128 x
// 128 box asked for later, so both sides have real reducing to do.
void fotos(const QString& carpeta, int n) {
    for (int i = 0; i < n; ++i) {
        QImage img(800, 600, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(img.rect(), QColor::fromHsv(i % 360, 120, 220));
        p.setPen(Qt::black);
        p.drawText(img.rect(), Qt::AlignCenter, codigo(i, n));
        p.end();
        img.save(carpeta + u'/' + codigo(i, n) + QStringLiteral(".jpg"), "JPEG", 85);
    }
}

// Builds the recordset in memory: the fields are appended before Open, and each row is stored by
// its own AddNew and Update. The first conFoto rows carry the code of a photo.
RecordsetPtr filas(int n, int conFoto) {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Codigo"), adVarChar, 20);
    rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 60);
    rs->Fields().Append(QStringLiteral("Precio"), adDouble);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    for (int i = 0; i < n; ++i) {
        rs->AddNew();
        rs->Fields().Item(0).setValue(Variant(codigo(i, conFoto)));
        rs->Fields().Item(1).setValue(Variant(QStringLiteral("Producto de prueba %1").arg(i)));
        // The remainder is taken before the product: row 1000 gives 3 * 13.25 = 39.75, so its
        // price is 1039.75.
        rs->Fields().Item(2).setValue(Variant(1000.0 + i % 997 * 13.25));
        rs->Update();
    }
    // Adding rows leaves the cursor on the last one; the caller gets the recordset standing on the
    // first.
    rs->MoveFirst();
    return rs;
}

struct Medida {
    double segundos = 0;
    long crecimientoKb = 0;
};

Medida nuestro(Recordset& rs, const QString& carpetaFotos, const QString& salida) {
    comms::clsHtml h;
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    // Read once the rows already exist, so the recordset's own memory belongs to the earlier peak
    // and not to the growth reported.
    const long antes = peakKb();
    QElapsedTimer t;
    t.start();
    if (!h.ExportarHTML(rs, carpetaFotos, nullptr, 100, 128, 128, QString(), nullptr)) std::fprintf(stderr, "export failed\n");
    // A braced list is evaluated left to right, so the clock is read before the peak is asked for.
    return {t.nsecsElapsed() / 1e9, peakKb() - antes};
}

// Needs the pagina.html that an earlier nuestro left behind: its bytes are read before the clock
// starts, and just the writing of them is timed. Here n is the number of photos, not of rows.
double referencia(const QString& carpetaFotos, int n, const QString& pagina, const QString& salida) {
    QDir().mkpath(salida);
    QFile origen(pagina);
    origen.open(QIODevice::ReadOnly);
    const QByteArray bytes = origen.readAll();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        const QString nombre = codigo(i, n);
        QImageReader r(carpetaFotos + u'/' + nombre + QStringLiteral(".jpg"));
        const QImage img = r.read();
        // The box and the quality of 100 repeat the numbers nuestro hands to ExportarHTML; change
        // them in both places or the two sides stop doing the same work.
        const QImage mini = clsCDImage::CreateThumbNail(img, QSize(128, 128));
        QImageWriter w(salida + u'/' + nombre + QStringLiteral(".JPG"), "jpeg");
        w.setQuality(100);
        w.write(mini.convertToFormat(QImage::Format_RGB32));
    }
    QFile f(salida + QStringLiteral("/pagina.html"));
    f.open(QIODevice::WriteOnly);
    // Written in pieces of a row's size, as a page writer would.
    for (qsizetype i = 0; i < bytes.size(); i += 400) f.write(bytes.constData() + i, std::min<qsizetype>(400, bytes.size() - i));
    // Closing flushes what QFile still buffers, so the time returned covers the whole page being
    // handed to the system.
    f.close();
    return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // first. Offscreen needs no display, and a value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int conFoto = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int pares = argc > 3 ? std::atoi(argv[3]) : 5;
    QTemporaryDir dir;
    const QString carpetaFotos = dir.filePath(QStringLiteral("Imagenes"));
    QDir().mkpath(carpetaFotos);
    fotos(carpetaFotos, conFoto);

    long memoria = -1;
    auto rs = filas(rows, conFoto);
    const Pares p = Alternar(pares, [&] {
        const Medida m = nuestro(*rs, carpetaFotos, dir.filePath(QStringLiteral("web")));
        // Keeps the growth of the first export alone, -1 meaning not yet measured. Later exports
        // start from a peak the first has already raised and would show little or nothing.
        if (memoria < 0) memoria = m.crecimientoKb;
        return m.segundos;
    }, [&] {
        return referencia(carpetaFotos, conFoto, dir.filePath(QStringLiteral("web/pagina.html")), dir.filePath(QStringLiteral("ref")));
    });
    Informar(QStringLiteral("html export, %1 rows, %2 photos").arg(rows).arg(conFoto),
             QStringLiteral("decode+reduce+encode+write loop"), p, 1.3);
    // The small recordset is released before the large one is built, so the two are not held at
    // the same time.
    rs.reset();

    // The export's own memory: the same export over five times the rows.
    auto grande = filas(rows * 5, conFoto);
    const Medida m5 = nuestro(*grande, carpetaFotos, dir.filePath(QStringLiteral("web5")));
    std::printf("export memory growth: %ld KB at %d rows, %ld KB at %d rows\n", memoria, rows, m5.crecimientoKb, rows * 5);
    return 0;
}
