// The report library: loading a definition of two sections and 60 columns against one plain
// parse of its file, and printing every page of a recorded 1,000-page document (50,000 rows) to
// PDF against drawing the same items straight onto the PDF. Run it with
// scripts/bench report_bench (offscreen; no server needed).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Cp1252.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "ReportSettings.h"
#include "cDocumento.h"
#include "cReportes.h"

using namespace telvar;
using namespace telvar::reportctl;

namespace {

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString definicion() {
    QString t = QStringLiteral("[General]\r\nVersion=3.5\r\nTitulo=Ventas\r\nNumeroDeSecciones=2\r\n"
                               "[Fuentes]\r\nFuente1=F1; Arial\r\nFuente2=F2; Arial; Bold\r\n"
                               "[Encabezado]\r\nFila1=@EMPRESA; 2\r\nFila2=Ventas; 2\r\n");
    for (int s = 1; s <= 2; ++s) {
        t += QStringLiteral("[Seccion%1]\r\nAgruparPor=Cliente\r\nTamaño=9\r\n").arg(s);
        for (int c = 1; c <= 30; ++c)
            t += QStringLiteral("Campo%1=Campo%1; Columna %1; 1; 15; #,##0.00; Suma; 0; 0; F1; 9; \r\n").arg(c);
        t += QStringLiteral("SubTotal1=Campo1; Total; 1; 15; #,##0.00; 0; 0; F2; 9; \r\n");
    }
    return t;
}

void dibujar(cDocumento& doc, int paginas, int filasPorPagina) {
    std::int16_t n = 0;
    for (int p = 1; p <= paginas; ++p) {
        if (p > 1) doc.AddPage(n);
        for (int f = 0; f < filasPorPagina; ++f) {
            const float y = 1500 + f * 250.0f;
            if (f % 10 == 9) doc.ImprimirLinea(567, y, 11000, y);
            else doc.ImprimirTexto(QStringLiteral("Fila %1 de la página %2").arg(f).arg(p), 567, y, QStringLiteral("F1"), 9);
        }
    }
}

std::shared_ptr<PrinterCanvas> pdf(QPdfWriter& w) {
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(600);
    return std::make_shared<PrinterCanvas>(&w);
}

std::shared_ptr<Fuentes> fuentes() {
    auto f = std::make_shared<Fuentes>();
    QString k;
    f->Add(kFuentePredeterminada, k);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    QFile f(dir.filePath(QStringLiteral("VENTAS.ini")));
    f.open(QIODevice::WriteOnly);
    f.write(Cp1252::encode(definicion()));
    f.close();
    ReportSettings::setFolderRpt(QString(dir.path()).replace(u'/', u'\\'));

    std::vector<double> carga, parse;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer t;
        t.start();
        cReportes rs;
        rs.Add(QStringLiteral("VENTAS"));
        carga.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const IniFile::Snapshot plain = IniFile(dir.filePath(QStringLiteral("VENTAS.ini"))).snapshot();
        (void)plain.readString(QStringLiteral("General"), QStringLiteral("Titulo"));
        parse.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("load 2 sections x 30 columns: %.2f ms; plain parse: %.2f ms; ratio %.2fx\n", Mediana(carga),
                Mediana(parse), Mediana(carga) / Mediana(parse));

    const int paginas = 1000, filas = 50;
    QElapsedTimer t;
    QPdfWriter modelo(dir.filePath(QStringLiteral("modelo.pdf")));
    cDocumento grabado;
    grabado.Fonts = fuentes();
    grabado.Paginas()->Add();
    auto modeloCanvas = pdf(modelo);
    grabado.PrepararSalida(modeloCanvas, ImpresoraForzarVP);
    dibujar(grabado, paginas, filas);
    t.start();
    {
        QPdfWriter w(dir.filePath(QStringLiteral("grabado.pdf")));
        auto canvas = pdf(w);
        for (int p = 1; p <= paginas; ++p) {
            if (p > 1) canvas->NewPage();
            DibujarPagina(grabado, *canvas, static_cast<std::int16_t>(p), 1);
        }
        canvas->EndDoc();
    }
    const double replay = t.nsecsElapsed() / 1e6;
    t.restart();
    {
        QPdfWriter w(dir.filePath(QStringLiteral("directo.pdf")));
        cDocumento directo;
        directo.Fonts = fuentes();
        directo.Paginas()->Add();
        auto canvas = pdf(w);
        directo.PrepararSalida(canvas, DirectoImpresora);
        dibujar(directo, paginas, filas);
        canvas->EndDoc();
    }
    const double direct = t.nsecsElapsed() / 1e6;
    std::printf("print %d recorded pages (%d rows) to PDF: %.0f ms; direct drawing: %.0f ms; ratio %.2fx\n", paginas,
                paginas * filas, replay, direct, replay / direct);
    modeloCanvas->EndDoc();
    return 0;
}
