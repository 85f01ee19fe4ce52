// The report generator: a report of two sections (a group per customer, detail rows with a
// running sum, a subtotal band with a formula line, a page foot) over 50,000 rows printed to PDF
// by GenRpt, against the report library drawing the same items (same texts, rules and pages)
// directly; and the time to the first preview page for 1,000 and for 50,000 rows. Run it with
// scripts/bench genrpt_bench (offscreen; no server needed). For a profiler: --una [rows [runs]]
// runs GenRpt once (or runs times), --directo [rows [runs]] the direct drawing, --base only
// builds the data.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AdoEnums.h"
#include "BenchPares.h"
#include "Fields.h"
#include "Impresoras.h"
#include "TsrImpresora.h"
#include "TsrPrinterCOM.h"
#include "TsrSistemaArchivos.h"
#include "VbFormat.h"
#include "cDocumento.h"
#include "cReporte.h"
#include "frmVistaPrev.h"

using namespace telvar;
using namespace telvar::reports;
using bench::Agregar;
using bench::Pares;

namespace {

const char* kDefinicion =
    "[General]\nVersion=3.5\nTitulo=Ventas\nPapel=1\nIzq=10\nDer=10\nSup=20\nInf=20\nNumeroDeSecciones=2\n"
    "VerPie=True\nTipoInforme=1\nOrigenDatos=RS1\nFuente=Arial\nTamaño=9\n"
    "[Fuentes]\nFuente1=F1; Arial; Normal\nFuente2=F2; Arial; Bold\n"
    "[Pie]\nFila1=Pagina {Pag}; 1\n"
    "[Seccion1]\nEstilo=1\nAgruparPor=Cliente\nEtiqetas=0\nCampo1=Cliente; ; 0; 80; ; ; 0; 0; F2; 9\n"
    "[Seccion2]\nEstilo=0\nEncab=2\nOrdenS=INDEXC; TITULO; ALIN; ANCHO; FORMATO; POSX; FORMULA\n"
    "Campo1=Detalle; Detalle; 0; 70\nCampo2=Cant; Cant; 1; 25; #,##0\nCampo3=Valor; Valor; 1; 35; #,##0.00; SUMA\n"
    "SubTotal1=3; Total {MARCADOR}; 1; 35; #,##0.00; 105; \n"
    "SubTotal2=-1; Iva; 1; 35; #,##0.00; 145; = SI1 * 0.19\n";

ado::RecordsetPtr Datos(int filas) {
    auto rs = ado::Recordset::create();
    rs->Fields().Append(QStringLiteral("Cliente"), ado::adVarChar, 30);
    rs->Fields().Append(QStringLiteral("Detalle"), ado::adVarChar, 40);
    rs->Fields().Append(QStringLiteral("Cant"), ado::adInteger);
    rs->Fields().Append(QStringLiteral("Valor"), ado::adDouble);
    rs->setLockType(ado::adLockOptimistic);
    rs->Open();
    const QStringList nombres{QStringLiteral("Cliente"), QStringLiteral("Detalle"), QStringLiteral("Cant"), QStringLiteral("Valor")};
    for (int i = 0; i < filas; ++i)
        rs->AddNew(nombres, {Variant(QStringLiteral("Cliente %1").arg(i / 200, 4, 10, QLatin1Char('0'))),
                             Variant(QStringLiteral("Articulo de prueba %1").arg(i)), Variant(i % 7 + 1),
                             Variant(1000.0 + i % 97)});
    rs->MoveFirst();
    return rs;
}

// The same items straight through the library: per row three texts, per group a title, per
// band its two titles, two amounts and a double rule, a foot per page, the pages breaking where
// GenRpt's do.
double Directo(int filas, int paginasObjetivo, const QString& archivo) {
    QElapsedTimer t;
    t.start();
    QPdfWriter w(archivo);
    w.setPageSize(QPageSize(QPageSize::Letter));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    w.setResolution(600);
    auto lienzo = std::make_shared<reportctl::PrinterCanvas>(&w);
    reportctl::cDocumento doc;
    auto f = std::make_shared<reportctl::Fuentes>();
    QString k;
    f->Add(reportctl::kFuentePredeterminada, k);
    doc.Fonts = f;
    doc.PrepararSalida(lienzo, reportctl::DirectoImpresora, filas);
    // The amounts as the report writes them ("#,##0.00"); the generator's formatting is its own
    // cost, so the direct side takes them ready made.
    QStringList montos;
    for (int k = 0; k < 97; ++k) montos << VbFormat::format(Variant(1000.0 + k), QStringLiteral("#,##0.00"));
    const auto monto = [](double v) { return VbFormat::format(Variant(v), QStringLiteral("#,##0.00")); };
    const double alto = lienzo->Height() - 1134;
    const double paso = (alto - 1134) * paginasObjetivo / (filas * 1.0 + filas / 200.0 * 3);
    double y = 1134;
    std::int16_t n = 1;
    int pagina = 1;
    double total = 0;
    const auto espacio = [&](double h) {
        if (y + h < alto) return;
        doc.ImprimirTexto(QStringLiteral("Pagina %1").arg(pagina), 567, static_cast<float>(alto + 113), QStringLiteral("F1"), 9);
        doc.AddPage(n);
        ++pagina;
        y = 1134;
    };
    for (int i = 0; i < filas; ++i) {
        if (i % 200 == 0) {
            espacio(paso);
            doc.ImprimirTexto(QStringLiteral("Cliente %1").arg(i / 200, 4, 10, QLatin1Char('0')), 624, static_cast<float>(y), QStringLiteral("F1"), 9);
            y += paso;
        }
        espacio(paso);
        total += 1000.0 + i % 97;
        doc.ImprimirTexto(QStringLiteral("Articulo de prueba %1").arg(i), 624, static_cast<float>(y), QStringLiteral("F1"), 9);
        doc.ImprimirTexto(QString::number(i % 7 + 1), 5000, static_cast<float>(y), QStringLiteral("F1"), 9);
        doc.ImprimirTexto(montos[i % 97], 7000, static_cast<float>(y), QStringLiteral("F1"), 9);
        y += paso;
        if (i % 200 == 199) {
            espacio(2 * paso);
            doc.ImprimirTexto(QStringLiteral("Total Cliente %1").arg(i / 200, 4, 10, QLatin1Char('0')), 3000, static_cast<float>(y),
                              QStringLiteral("F1"), 9);
            doc.ImprimirTexto(monto(total), 5000, static_cast<float>(y), QStringLiteral("F1"), 9);
            doc.ImprimirTexto(QStringLiteral("Iva"), 7000, static_cast<float>(y), QStringLiteral("F1"), 9);
            doc.ImprimirTexto(monto(total * 0.19), 8500, static_cast<float>(y), QStringLiteral("F1"), 9);
            doc.ImprimirLinea(5000, static_cast<float>(y + 250), 10500, static_cast<float>(y + 250), 1, 7);
            y += 2 * paso;
            total = 0;
        }
    }
    lienzo->EndDoc();
    return t.elapsed();
}

// Milliseconds until the preview window shows, for a preview of the given rows.
class Primera : public QObject {
public:
    QElapsedTimer reloj;
    double ms = -1;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (ms < 0 && e->type() == QEvent::Show && qobject_cast<reportctl::frmVistaPrev*>(o)) ms = reloj.elapsed();
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    TsrSistemaArchivos::setRutaApp(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("Reportes"));
    QFile f(dir.filePath(QStringLiteral("Reportes/BENCH.ini")));
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(kDefinicion));
    f.close();
    reportctl::RegistrarTsrPrinterCOM();
    reportctl::TsrPrinterCOM ctl;
    TsrImpresora::InstalarControl([&] { return &ctl; });
    int trabajos = 0;
    Impresoras::Entorno e;
    e.lista = [] { return QStringList{QStringLiteral("PDF")}; };
    e.predeterminada = [] { return QStringLiteral("PDF"); };
    e.destino = [&](QPrinter& p, const QString&, const QString&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("gen%1.pdf").arg(++trabajos)));
    };
    e.abrir = [](const QString&) {};
    Impresoras::Instalar(e);

    // A profiler run may ask for fewer rows: --una N, --directo N.
    const int filas = argc > 2 ? QByteArray(argv[2]).toInt() : 50000;
    auto rs = Datos(filas);
    // A third argument repeats the run, so that a profiler can take the first run's start away.
    const int veces = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    if (argc > 1 && QByteArray(argv[1]) == "--una") {  // one run, for a profiler
        for (int v = 0; v < veces; ++v) {
            auto propio = std::make_unique<reportctl::TsrPrinterCOM>();
            TsrImpresora::InstalarControl([&] { return propio.get(); });
            TsrImpresora imp;
            imp.GenRpt(QStringLiteral("BENCH"), rs, 1, QStringLiteral("Reportes"));
        }
        return 0;
    }
    if (argc > 1 && QByteArray(argv[1]) == "--base") return 0;
    if (argc > 1 && QByteArray(argv[1]) == "--directo") {  // the direct drawing alone, for a profiler
        for (int v = 0; v < veces; ++v) Directo(filas, filas * 1263 / 50000, dir.filePath(QStringLiteral("directo.pdf")));
        return 0;
    }
    const auto primeraPagina = [&](int n) {
        auto datos = Datos(n);
        std::vector<double> v;
        for (int r = 0; r < 5; ++r) {
            Primera p;
            app.installEventFilter(&p);
            p.reloj.start();
            TsrImpresora imp;
            imp.GenRpt(QStringLiteral("BENCH"), datos, 0, QStringLiteral("Reportes"));
            app.removeEventFilter(&p);
            v.push_back(p.ms);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<reportctl::frmVistaPrev*>(w)) w->close();
            ctl.Reset();
        }
        std::sort(v.begin(), v.end());
        std::printf("first preview page, %d rows: %.0f ms (median of five)\n", n, v[2]);
    };
    if (argc > 1 && QByteArray(argv[1]) == "--vista") {  // the first preview page alone
        primeraPagina(filas);
        return 0;
    }
    Pares p;
    int paginas = 0;
    for (int r = 0; r < 5; ++r) {
        // Each run on a control of its own: like the direct drawing, whose document goes after
        // its clock stops, a run does not pay for letting the previous run's pages go.
        auto propio = std::make_unique<reportctl::TsrPrinterCOM>();
        TsrImpresora::InstalarControl([&] { return propio.get(); });
        double gen = 0;
        {
            QElapsedTimer t;
            t.start();
            TsrImpresora imp;
            imp.GenRpt(QStringLiteral("BENCH"), rs, 1, QStringLiteral("Reportes"));
            gen = t.nsecsElapsed() / 1e9;
            paginas = imp.NumPagina;
        }
        propio.reset();
        Agregar(p, gen, Directo(filas, paginas, dir.filePath(QStringLiteral("directo.pdf"))) / 1000);
    }
    TsrImpresora::InstalarControl([&] { return &ctl; });
    bench::Informar(QStringLiteral("GenRpt, %1 rows, %2 pages, to PDF").arg(filas).arg(paginas),
                    QStringLiteral("the library drawing the same items directly"), p, 1.2);

    for (int n : {1000, 50000}) primeraPagina(n);
    return 0;
}
