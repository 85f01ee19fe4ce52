// The report generator: a report of two sections (a group per customer, detail rows with a
// running sum, a subtotal band with a formula line, a page foot) over 50,000 rows printed to PDF
// by GenRpt, against the report library drawing the same items (same texts, rules and pages)
// directly; the time to the first preview page for 1,000 and for 50,000 rows; and the Libro
// Diario of a starter company with 8,000, 32,000 and 128,000 vouchers, previewed and printed
// whole to PDF as a user does, with its time and peak memory (each run a process of its own).
// Run it with scripts/bench genrpt_bench (offscreen; the journal needs the bench's server). For
// a profiler: --una [rows [runs]] runs GenRpt once (or runs times), --directo [rows [runs]] the
// direct drawing, --base only builds the data; --diario [vouchers...] only the journal.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QFileInfo>
#include <QRawFont>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "AdoEnums.h"
#include "BenchEmpresa.h"
#include "BenchFuentes.h"
#include "BenchPares.h"
#include "Fields.h"
#include "Impresoras.h"
#include "InstalarReportes.h"
#include "ProgramFolder.h"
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
// Pages the layout below takes with its lines `paso` apart on pages breaking at `alto`.
int PaginasCon(int filas, double paso, double alto) {
    double y = 1134;
    int paginas = 1;
    const auto espacio = [&](double h) {
        if (y + h < alto) return;
        ++paginas;
        y = 1134;
    };
    for (int i = 0; i < filas; ++i) {
        if (i % 200 == 0) espacio(paso), y += paso;
        espacio(paso), y += paso;
        if (i % 200 == 199) espacio(2 * paso), y += 2 * paso;
    }
    return paginas;
}

// The lines' spacing that gives exactly `paginas` pages (the nearest when none does).
double Paso(int filas, int paginas, double alto) {
    double bajo = 1, alto_ = alto;
    for (int k = 0; k < 80; ++k) {
        const double medio = (bajo + alto_) / 2;
        const int p = PaginasCon(filas, medio, alto);
        if (p == paginas) return medio;
        (p < paginas ? bajo : alto_) = medio;
    }
    return bajo;
}

double Directo(int filas, int paginasObjetivo, const QString& archivo) {
    // The page's height and the spacing that breaks the pages where the generator's did, worked
    // out before the clock.
    double altoPagina = 0;
    {
        QPdfWriter w(archivo);
        w.setPageSize(QPageSize(QPageSize::Letter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        w.setResolution(600);
        altoPagina = reportctl::PrinterCanvas(&w).Height() - 1134;
    }
    const double pasoExacto = Paso(filas, paginasObjetivo, altoPagina);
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
    const double alto = altoPagina;
    const double paso = pasoExacto;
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

// The pages of a PDF file as its page tree lists them.
int PaginasPdf(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray d = f.readAll();
    int n = 0;
    for (qsizetype i = d.indexOf("/Type /Page"); i >= 0; i = d.indexOf("/Type /Page", i + 1))
        n += d.mid(i + 11, 1) != "s";
    return n;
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

// --- the Libro Diario of a busy month ---

const QString kBaseDiario = QStringLiteral("bench_diario");

// `comprobantes` vouchers of branch 1 in month 2603, four lines each (sales, purchases, receipts
// and payments in turn), on the starter company's accounts.
void LlenarDiario(dbaccess::TsrADO& ed, int comprobantes) {
    bench::Ejecutar(ed, "DELETE FROM diario");
    bench::Ejecutar(ed, "DELETE FROM transacciones");
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, "
                                       "Sucursal, Concepto, Ok) SELECT CONCAT('D-', seq), ELT(1 + seq MOD 4, 'FV', 'FC', 'RC', "
                                       "'CE'), LPAD(seq, 7, '0'), '2026-03-01' + INTERVAL seq MOD 28 DAY, '2603', 1, "
                                       "CONCAT('Comprobante ', seq), -1 FROM seq_1_to_%1")
                            .arg(comprobantes));
    bench::Ejecutar(ed, QStringLiteral("INSERT INTO diario (Asiento, CodTransaccion, Cuenta, Concepto, Debito, Credito, Orden) "
                                       "SELECT CONCAT('D-', s.seq, '-', l.seq), CONCAT('D-', s.seq), ELT(l.seq, '110505', "
                                       "'413595', '240805', '130505'), CONCAT(ELT(1 + s.seq MOD 4, 'VENTA', 'COMPRA', "
                                       "'RECIBO', 'PAGO'), ' NUMERO ', s.seq), IF(l.seq IN (1, 4), 1000 + s.seq MOD 997 + "
                                       "l.seq * 0.25, 0), IF(l.seq IN (2, 3), 1000 + s.seq MOD 997 + (5 - l.seq) * 0.25, 0), "
                                       "l.seq FROM seq_1_to_%1 s CROSS JOIN seq_1_to_4 l")
                            .arg(comprobantes));
}

// The companies' row the header's company block reads.
ado::RecordsetPtr Empresas() {
    auto rs = ado::Recordset::create();
    for (const char* c : {"Establecimiento", "Empresa", "Nit"}) rs->Fields().Append(QString::fromLatin1(c), ado::adVarChar, 40);
    rs->setLockType(ado::adLockOptimistic);
    rs->Open();
    rs->AddNew({QStringLiteral("Establecimiento"), QStringLiteral("Empresa"), QStringLiteral("Nit")},
               {Variant(QStringLiteral("ALMACEN PRINCIPAL")), Variant(QStringLiteral("COMERCIALIZADORA BENCH SAS")),
                Variant(QStringLiteral("900.123.456-7"))});
    rs->MoveFirst();
    return rs;
}

// Processor seconds of this process so far (user and system): on a shared machine the wall time
// swings with the others' load, this much less.
double Procesador() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Peak resident memory of this process in MB.
double PicoMB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Resident memory of this process now, in MB: one part of it ("RssFile:", the pages of mapped
// files: libraries and fonts, which the system shares and takes back at will).
double ResidenteMB(const QByteArray& campo) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo)) return l.mid(campo.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// What the process holds of its own, in MB: its resident memory less the pages of mapped files
// (the code of the libraries and the fonts a first print runs and reads).
double PropiaMB() { return ResidenteMB(QByteArrayLiteral("RssAnon:")) + ResidenteMB(QByteArrayLiteral("RssShmem:")); }

// The heap's blocks in use, in MB: what the process's objects hold, without the free memory the
// C library keeps.
double EnUsoMB() {
#if defined(__GLIBC__)
    return static_cast<double>(mallinfo2().uordblks) / (1024 * 1024);
#else
    return -1;
#endif
}

// One run in this process: the journal as the books window prints it (GenRpt of the book's
// report, previewed), then "TODO" from the preview to a PDF printer, then the preview closed as
// its user closes it. Prints seconds, pages, peak MB, the PDF's size, the layout's and the
// processor's seconds, the process's own MB before opening and after closing, and the mapped
// files' MB and the heap's blocks in use after closing and before opening.
int UnDiario(const QString& guardar) {
    auto ed = bench::Abrir(kBaseDiario);
    if (!ed) return 1;
    bench::SesionDeBench();
    Sesion().fmED = ed.get();
    Sesion().rsDatosEmpresas = Empresas();
    dataforms::VistasAPP().setEntornoDatos(ed.get());
    QTemporaryDir dir;
    TsrSistemaArchivos::setRutaApp(dir.path());
    ProgramFolder::setPath(dir.path());
    InstalarReportesIniciales(dir.filePath(QStringLiteral("Reportes")));
    reportctl::RegistrarTsrPrinterCOM();
    reportctl::RegistrarVistaPrevia();
    reportctl::TsrPrinterCOM ctl;
    TsrImpresora::InstalarControl([&] { return &ctl; });
    const QString pdf = dir.filePath(QStringLiteral("diario.pdf"));
    Impresoras::Entorno e;
    e.lista = [] { return QStringList{QStringLiteral("PDF")}; };
    e.predeterminada = [] { return QStringLiteral("PDF"); };
    e.destino = [&](QPrinter& p, const QString&, const QString&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    e.abrir = [](const QString&) {};
    Impresoras::Instalar(e);
    const double antes = PropiaMB(), archivosAntes = ResidenteMB(QByteArrayLiteral("RssFile:")), enUsoAntes = EnUsoMB();
    QElapsedTimer t;
    t.start();
    const double cpu0 = Procesador();
    int paginas = 0;
    double armado = 0;
    {
        TsrImpresora imp;
        imp.CNN = ed.get();
        imp.GenRpt(QStringLiteral("06GenerarLibroDiario0"), nullptr, 0, QStringLiteral("REPORTES"));
        paginas = imp.NumPagina;
        armado = t.nsecsElapsed() / 1e9;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<reportctl::frmVistaPrev*>(w); v && v->cargaCompleta()) v->Imprimir(QStringLiteral("TODO"));
    }
    const double segundos = t.nsecsElapsed() / 1e9;
    // The user closes the preview: what the process holds then is what the book left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<reportctl::frmVistaPrev*>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const double despues = PropiaMB(), archivos = ResidenteMB(QByteArrayLiteral("RssFile:")), enUso = EnUsoMB();
    // A second argument keeps the PDF there, to compare the output of two builds.
    if (!guardar.isEmpty()) {
        QFile::remove(guardar);
        QFile::copy(pdf, guardar);
    }
    const double cpu = Procesador() - cpu0, pico = PicoMB();
    // Counted after the peak is taken: the count reads the whole file.
    const int enPdf = PaginasPdf(pdf);
    if (paginas <= 0 || enPdf != paginas) {
        std::fprintf(stderr, "the journal laid out %d pages, its PDF holds %d\n", paginas, enPdf);
        return 2;
    }
    std::printf("%.3f %d %.1f %lld %.3f %.3f %.2f %.2f %.1f %.2f %.1f %.2f\n", segundos, paginas, pico,
                static_cast<long long>(QFileInfo(pdf).size()), armado, cpu, antes, despues, archivos, enUso, archivosAntes,
                enUsoAntes);
    return 0;
}

// The journal at each voucher count, three runs each in a process of its own.
void Diario(const QList<int>& cuentas) {
    auto servidor = bench::Abrir(QString());
    if (!servidor) {
        std::fprintf(stderr, "no server (run scripts/bench genrpt_bench)\n");
        std::exit(1);
    }
    auto ed = bench::EmpresaNueva(*servidor, kBaseDiario);
    // The report's "Arial" is whatever face the system maps it to; page counts follow that face.
    std::printf("Libro Diario: report font Arial laid out in %s\n",
                qPrintable(QRawFont::fromFont(QFont(QStringLiteral("Arial"))).familyName()));
    for (int n : cuentas) {
        LlenarDiario(*ed, n);
        std::vector<double> tiempos, picos, armados, cpu, antes, despues, archivos, enUso, archivosAntes, enUsoAntes;
        QString paginas, bytes;
        for (int r = 0; r < 3; ++r) {
            QProcess hijo;
            hijo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--diario-una")});
            hijo.waitForFinished(-1);
            const QStringList v = QString::fromLatin1(hijo.readAllStandardOutput()).trimmed().split(u' ');
            if (hijo.exitCode() != 0 || v.size() < 12) {
                std::fprintf(stderr, "journal run failed (exit %d)\n", hijo.exitCode());
                std::exit(1);
            }
            // Every run prints the same book.
            if ((!paginas.isEmpty() && v[1] != paginas) || (!bytes.isEmpty() && v[3] != bytes)) {
                std::fprintf(stderr, "journal runs differ: %s pages of %s bytes, then %s of %s\n", qPrintable(paginas), qPrintable(bytes),
                             qPrintable(v[1]), qPrintable(v[3]));
                std::exit(1);
            }
            tiempos.push_back(v[0].toDouble());
            picos.push_back(v[2].toDouble());
            armados.push_back(v[4].toDouble());
            cpu.push_back(v[5].toDouble());
            antes.push_back(v[6].toDouble());
            despues.push_back(v[7].toDouble());
            archivos.push_back(v[8].toDouble());
            enUso.push_back(v[9].toDouble());
            archivosAntes.push_back(v[10].toDouble());
            enUsoAntes.push_back(v[11].toDouble());
            paginas = v[1];
            bytes = v[3];
        }
        std::printf("Libro Diario, %d vouchers, %s pages, to PDF (%s bytes): %.2f s (%.2f-%.2f; laid out in %.2f s; processor %.2f s), "
                    "peak %.0f MB (%.0f-%.0f), median of 3, load %s\n",
                    n, qPrintable(paginas), qPrintable(bytes), bench::Mediana(tiempos),
                    *std::min_element(tiempos.begin(), tiempos.end()), *std::max_element(tiempos.begin(), tiempos.end()),
                    bench::Mediana(armados), bench::Mediana(cpu), bench::Mediana(picos), *std::min_element(picos.begin(), picos.end()),
                    *std::max_element(picos.begin(), picos.end()), qPrintable(bench::Carga()));
        // Closed, the preview gives back what the book took: the process holds what it held before.
        // The pages of mapped files are the system's, shared and taken back at will: apart.
        std::printf("Libro Diario, %d vouchers, the process's own resident memory (mapped files apart): %.1f MB before opening, "
                    "%.1f MB after closing the preview (%.1f-%.1f), %+.1f MB held; the heap's blocks in use %.1f MB before, "
                    "%.1f MB after; the pages of mapped files (libraries, fonts) %.0f MB before, %.0f MB after, median of 3\n",
                    n, bench::Mediana(antes), bench::Mediana(despues), *std::min_element(despues.begin(), despues.end()),
                    *std::max_element(despues.begin(), despues.end()), bench::Mediana(despues) - bench::Mediana(antes),
                    bench::Mediana(enUsoAntes), bench::Mediana(enUso), bench::Mediana(archivosAntes), bench::Mediana(archivos));
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--diario-una") return UnDiario(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    if (!bench::CaraMapeada()) return 1;
    if (argc > 1 && QByteArray(argv[1]) == "--diario") {
        QList<int> cuentas;
        for (int i = 2; i < argc; ++i) cuentas << QByteArray(argv[i]).toInt();
        Diario(cuentas.isEmpty() ? QList<int>{8000, 32000, 128000} : cuentas);
        return 0;
    }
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
    // Alternated pairs, the order switched each pair; both files must hold the same pages.
    for (int r = 0; r < 5; ++r) {
        double gen = 0, directo = 0;
        const auto generador = [&] {
            // Each run on a control of its own: like the direct drawing, whose document goes after
            // its clock stops, a run does not pay for letting the previous run's pages go.
            auto propio = std::make_unique<reportctl::TsrPrinterCOM>();
            TsrImpresora::InstalarControl([&] { return propio.get(); });
            QElapsedTimer t;
            t.start();
            TsrImpresora imp;
            imp.GenRpt(QStringLiteral("BENCH"), rs, 1, QStringLiteral("Reportes"));
            gen = t.nsecsElapsed() / 1e9;
            paginas = imp.NumPagina;
            propio.reset();
        };
        // The direct side breaks its pages where the generator's first run did.
        const auto directa = [&] { directo = Directo(filas, paginas, dir.filePath(QStringLiteral("directo.pdf"))) / 1000; };
        const bool directaPrimero = r % 2 != 0 && paginas != 0;
        if (directaPrimero) directa(), generador();
        else generador(), directa();
        const int a = PaginasPdf(dir.filePath(QStringLiteral("gen%1.pdf").arg(trabajos))),
                  b = PaginasPdf(dir.filePath(QStringLiteral("directo.pdf")));
        if (a != paginas || b != paginas) {
            std::fprintf(stderr, "the files differ: %d pages by GenRpt, %d drawn directly, %d counted\n", a, b, paginas);
            return 1;
        }
        QFile::remove(dir.filePath(QStringLiteral("gen%1.pdf").arg(trabajos)));
        Agregar(p, gen, directo, directaPrimero);
    }
    p.comprobado = true;  // both files' pages counted every round
    TsrImpresora::InstalarControl([&] { return &ctl; });
    bench::Informar(QStringLiteral("GenRpt, %1 rows, %2 pages, to PDF").arg(filas).arg(paginas),
                    QStringLiteral("the library drawing the same items directly"), p, 1.2);

    for (int n : {1000, 50000}) primeraPagina(n);
    Diario({8000, 32000, 128000});
    return 0;
}
