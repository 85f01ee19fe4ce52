/*
 * Chooses the current printer and turns it into a configured QPrinter and a canvas to draw on,
 * with one virtual printer name standing for PDF files written to a folder. Crear sets up the
 * printer, Lienzo takes it over and wraps it, and Terminado announces the PDF of a direct job,
 * while preview jobs are announced by the canvas itself. The installed hooks and the chosen name
 * are shared by the whole process until Restablecer clears them.
 */
#include "Impresoras.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "Ask.h"
#include "GeneralPRG.h"
#include "TsrSistemaArchivos.h"

namespace telvar::reports {

const QString Impresoras::NombreIV = QStringLiteral("PDFCreator");

namespace {

Impresoras::Entorno& entorno() {
    static Impresoras::Entorno e;
    return e;
}

// Empty means that no printer was chosen, and Actual then looks for a default.
QString& actual() {
    static QString a;
    return a;
}

// The printer object keeps the printer it draws on: the canvas must not outlive it.
struct Dueno {
    explicit Dueno(std::unique_ptr<QPrinter> p) : printer(std::move(p)) {}
    std::unique_ptr<QPrinter> printer;
    QString destino;  // the PDF file a virtual printer writes
};

// Where a PDF went is said on the status bar and the file opened; a system without a PDF
// viewer says it in a box.
void anunciarPdf(const QString& archivo) {
    const QString dicho = QStringLiteral("PDF guardado en: ") + QDir::toNativeSeparators(archivo);
    GeneralPRG::AvisoEstado(dicho);
    // An installed opener takes precedence. With only a destination hook installed, neither the
    // viewer nor the box is tried and the status bar alone tells.
    if (entorno().abrir) entorno().abrir(archivo);
    else if (entorno().destino == nullptr && !QDesktopServices::openUrl(QUrl::fromLocalFile(archivo)))
        Ask::msgBox(dicho, vbInformation);
}

// Dueno must stay the first base: it is built before PrinterCanvas, which receives its raw
// pointer, and destroyed after it.
class LienzoPropio : private Dueno, public reportctl::PrinterCanvas {
public:
    LienzoPropio(std::unique_ptr<QPrinter> p, QString archivo)
        : Dueno(std::move(p)), PrinterCanvas(Dueno::printer.get()) {
        destino = std::move(archivo);
    }
    // Closing the job here, not in a base destructor, means the printer still exists and this
    // class's overrides can still be reached.
    ~LienzoPropio() override { EndDoc(); }
    const QString& archivo() const { return destino; }
    // The preview's jobs: a printer writing PDF says where each went.
    QString archivoVista;
    void JobPrinted() override {
        if (!archivoVista.isEmpty()) anunciarPdf(archivoVista);
    }
    bool pdfOutput(PdfOutput& o) const override {
        if (printer->outputFormat() != QPrinter::PdfFormat || printer->outputFileName().isEmpty()) return false;
        o.file = printer->outputFileName();
        o.title = printer->docName();
        o.creator = printer->creator();
        o.layout = printer->pageLayout();
        // A full-page printer paints from the paper's corner.
        if (printer->fullPage()) {
            // The mode goes first because a standard-mode QPageLayout refuses margins below the
            // printer's minimum, and zero may be below it.
            o.layout.setMode(QPageLayout::FullPageMode);
            o.layout.setMargins(QMarginsF());
        }
        o.version = printer->pdfVersion();
        return true;
    }
};

void apuntar(QPrinter& p, const QString& nombre, const QString& clave, QString& archivo) {
    if (entorno().destino) {
        entorno().destino(p, nombre, clave);
    } else if (Impresoras::EsVirtual(nombre)) {
        QDir().mkpath(Impresoras::CarpetaPDF());
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(Impresoras::CarpetaPDF() + QLatin1Char('/') + clave + QLatin1Char('_') +
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
                            QStringLiteral(".pdf"));
    } else {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(nombre);
    }
    // Read back from the printer, so a PDF destination picked by the hook is reported as well.
    archivo = p.outputFormat() == QPrinter::PdfFormat ? p.outputFileName() : QString();
}

}  // namespace

void Impresoras::Instalar(Entorno e) { entorno() = std::move(e); }
void Impresoras::Restablecer() {
    entorno() = Entorno();
    actual().clear();
}

QStringList Impresoras::Lista() {
    QStringList l = entorno().lista ? entorno().lista() : QPrinterInfo::availablePrinterNames();
    bool hay = false;
    for (const QString& n : l) hay = hay || EsVirtual(n);
    // The comparison ignores case, so a listed "pdfcreator" prevents a second entry. The list is
    // never empty, which Actual relies on for its last fallback.
    if (!hay) l.append(NombreIV);
    return l;
}

QString Impresoras::Actual() {
    if (!actual().isEmpty()) return actual();
    // The default is not stored: it is looked up on each call until setActual gives a name.
    QString d = entorno().predeterminada ? entorno().predeterminada() : QPrinterInfo::defaultPrinterName();
    if (d.isEmpty()) d = Lista().value(0);
    return d;
}

void Impresoras::setActual(const QString& nombre) { actual() = nombre; }

bool Impresoras::EsVirtual(const QString& nombre) { return nombre.compare(NombreIV, Qt::CaseInsensitive) == 0; }

QString Impresoras::CarpetaPDF() { return TsrSistemaArchivos::RutaApp() + QStringLiteral("/PDF"); }

std::unique_ptr<QPrinter> Impresoras::Crear(const QString& clave) {
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setResolution(600);
    QString archivo;
    apuntar(*p, Actual(), clave, archivo);
    // Set again because apuntar may have changed the format or the printer, and the resolution
    // with it.
    p->setResolution(600);
    p->setFullPage(true);
    p->setDocName(clave);
    return p;
}

std::shared_ptr<reportctl::PrinterCanvas> Impresoras::Lienzo(std::unique_ptr<QPrinter> printer, bool vistaPrevia,
                                                             const QString& clave) {
    QString archivo;
    if (!vistaPrevia) {
        archivo = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
        return std::make_shared<LienzoPropio>(std::move(printer), archivo);
    }
    // The preview measures on the printer's page; its first job goes to a scratch file.
    const QString nombreImpresora = printer->printerName();
    const bool pdf = printer->outputFormat() == QPrinter::PdfFormat;
    const QString real = printer->outputFileName();
    static QTemporaryDir scratch;
    printer->setResolution(600);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(scratch.filePath(QStringLiteral("vista.pdf")));
    // The move below empties the smart pointer; this raw one stays valid because the canvas owns
    // the printer.
    QPrinter* p = printer.get();
    auto lienzo = std::make_shared<LienzoPropio>(std::move(printer), QString());
    // The scratch job must be closed before the printer is pointed elsewhere, and before
    // archivoVista is filled, or the scratch job could be announced as the real file.
    lienzo->EndDoc();
    if (pdf) {
        p->setOutputFileName(real);
        lienzo->archivoVista = real;
    } else {
        // A file name left in place would keep sending the output to the scratch file instead of
        // the printer.
        p->setOutputFileName(QString());
        p->setOutputFormat(QPrinter::NativeFormat);
        p->setPrinterName(nombreImpresora);
    }
    p->setResolution(600);
    (void)clave;
    return lienzo;
}

void Impresoras::Terminado(reportctl::Canvas* lienzo) {
    // A null or foreign canvas gives null here, and a preview carries an empty file name, so
    // neither is announced.
    auto* propio = dynamic_cast<LienzoPropio*>(lienzo);
    if (propio && !propio->archivo().isEmpty()) anunciarPdf(propio->archivo());
}

}  // namespace telvar::reports
