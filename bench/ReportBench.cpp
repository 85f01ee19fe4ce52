// The report library: loading a definition of two sections and 60 columns against one plain
// parse of its file, and printing every page of a recorded 1,000-page document (50,000 rows) to
// PDF against drawing the same items straight onto the PDF, each in alternated pairs. Run it with
// scripts/bench report_bench [pairs] (offscreen; no server needed).
#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "BenchFuentes.h"
#include "BenchPares.h"
#include "Cp1252.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "ReportSettings.h"
#include "cDocumento.h"
#include "cReportes.h"

using namespace telvar;
using namespace telvar::reportctl;
using namespace telvar::bench;

namespace {

// Builds the report definition as INI text: two sections of 30 columns each, plus one subtotal per
// section, which gives the 60 columns to load.
QString definicion() {
    QString t = QStringLiteral("[General]\r\nVersion=3.5\r\nTitulo=Ventas\r\nNumeroDeSecciones=2\r\n"
                               "[Fuentes]\r\nFuente1=F1; Arial\r\nFuente2=F2; Arial; Bold\r\n"
                               "[Encabezado]\r\nFila1=@EMPRESA; 2\r\nFila2=Ventas; 2\r\n");
    for (int s = 1; s <= 2; ++s) {
        t += QStringLiteral("[Seccion%1]\r\nAgruparPor=Cliente\r\nTamaño=9\r\n").arg(s);
        // arg replaces every %1 at once, so c = 7 gives "Campo7=Campo7; Columna 7; ...".
        for (int c = 1; c <= 30; ++c)
            t += QStringLiteral("Campo%1=Campo%1; Columna %1; 1; 15; #,##0.00; Suma; 0; 0; F1; 9; \r\n").arg(c);
        t += QStringLiteral("SubTotal1=Campo1; Total; 1; 15; #,##0.00; 0; 0; F2; 9; \r\n");
    }
    return t;
}

// Draws the same items for both sides of the print comparison. The document must already hold its
// first page, because AddPage is called only from page 2 on.
void dibujar(cDocumento& doc, int paginas, int filasPorPagina) {
    std::int16_t n = 0;
    for (int p = 1; p <= paginas; ++p) {
        if (p > 1) doc.AddPage(n);
        for (int f = 0; f < filasPorPagina; ++f) {
            const float y = 1500 + f * 250.0f;
            // Every tenth row is a rule instead of text: with 50 rows, f = 9, 19, 29, 39 and 49
            // give 5 lines and 45 texts a page.
            if (f % 10 == 9) doc.ImprimirLinea(567, y, 11000, y);
            else doc.ImprimirTexto(QStringLiteral("Fila %1 de la página %2").arg(f).arg(p), 567, y, QStringLiteral("F1"), 9);
        }
    }
}

// The canvas works on the caller's writer through a plain pointer, so the writer must outlive it;
// callers declare the writer first. Page size, margins and resolution are set before the canvas
// exists, and alike for each PDF.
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
    // Must come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!bench::CaraMapeada()) return 1;
    // Rounds for the printing; the load takes at least nine, so the default 5 gives 9 there and 12
    // gives 12 to both.
    const int pares = argc > 1 ? std::atoi(argv[1]) : 5;
    QTemporaryDir dir;
    ProgramFolder::setPath(dir.path());
    QFile f(dir.filePath(QStringLiteral("VENTAS.ini")));
    f.open(QIODevice::WriteOnly);
    // The text holds a non-ASCII key, "Tamaño", so it is written in code page 1252, and closed
    // before either side reads it.
    f.write(Cp1252::encode(definicion()));
    f.close();
    ReportSettings::setFolderRpt(QString(dir.path()).replace(u'/', u'\\'));

    // The load's figure explains the first opening of a report; it has no target of its own.
    const Pares carga = Alternar(std::max(9, pares), [&] {
        return Tiempo([&] {
            cReportes rs;
            rs.Add(QStringLiteral("VENTAS"));
        });
    }, [&] {
        return Tiempo([&] {
            const IniFile::Snapshot plain = IniFile(dir.filePath(QStringLiteral("VENTAS.ini"))).snapshot();
            (void)plain.readString(QStringLiteral("General"), QStringLiteral("Titulo"));
        });
    });
    Informar(QStringLiteral("load of 2 sections x 30 columns"), QStringLiteral("plain parse"), carga, 0);

    const int paginas = 1000, filas = 50;
    // The document is recorded once, outside the clock; each round of grabar then reads its pages
    // again.
    QPdfWriter modelo(dir.filePath(QStringLiteral("modelo.pdf")));
    cDocumento grabado;
    grabado.Fonts = fuentes();
    grabado.Paginas()->Add();
    auto modeloCanvas = pdf(modelo);
    grabado.PrepararSalida(modeloCanvas, ImpresoraForzarVP);
    dibujar(grabado, paginas, filas);
    const auto grabar = [&] {
        return Tiempo([&] {
            QPdfWriter w(dir.filePath(QStringLiteral("grabado.pdf")));
            auto canvas = pdf(w);
            for (int p = 1; p <= paginas; ++p) {
                // The PDF already starts on a page, so 1,000 pages take 999 calls.
                if (p > 1) canvas->NewPage();
                DibujarPagina(grabado, *canvas, static_cast<std::int16_t>(p), 1);
            }
            // Ending the document falls inside the clock here and in directo, so both sides pay
            // for finishing the PDF.
            canvas->EndDoc();
        });
    };
    // Builds a new document each round, so composing the items counts in this side's time.
    const auto directo = [&] {
        return Tiempo([&] {
            QPdfWriter w(dir.filePath(QStringLiteral("directo.pdf")));
            cDocumento d;
            d.Fonts = fuentes();
            d.Paginas()->Add();
            auto canvas = pdf(w);
            d.PrepararSalida(canvas, DirectoImpresora);
            dibujar(d, paginas, filas);
            canvas->EndDoc();
        });
    };
    Informar(QStringLiteral("print %1 recorded pages (%2 rows) to PDF").arg(paginas).arg(paginas * filas),
             QStringLiteral("direct drawing"), Alternar(pares, grabar, directo), 1.5);
    // Ended only now, so the canvas grabado was prepared with stays open while its pages are
    // printed.
    modeloCanvas->EndDoc();
    return 0;
}
