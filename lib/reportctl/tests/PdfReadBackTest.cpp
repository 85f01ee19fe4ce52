// Reports printed to PDF and read back: texts with their positions, page numbers, wrapping and
// alignment, and lines, frames and pictures by their pixels, printed directly and from the
// preview, on a PDF writer and on a printer writing PDF.
#include "Cp1252.h"
#include "ProgramFolder.h"
#include "ReportSettings.h"
#include "TsrPrinterCOM.h"
#include "cDocumento.h"
#include "LectorPdf.h"
#include "frmVistaPrev.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <algorithm>
#include <map>

using namespace telvar;
using namespace telvar::reportctl;

namespace {

constexpr double kIzq = 20 * 56.7;  // the definition's 20 mm margins

using test::LectorPdf;
using test::Palabra;

const auto oscuro = &LectorPdf::oscuro;

enum class Salida { Directa, Vista };
enum class Equipo { PdfWriter, Impresora };

struct Caso {
    Salida salida;
    Equipo equipo;
};

class PdfReadBackTest : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override {
        saved_ = ProgramFolder::path();
        ProgramFolder::setPath(dir_.path());
        QDir(dir_.path()).mkdir(QStringLiteral("Reportes"));
        control_.setFolderRpt(QString(dir_.path()).replace(u'/', u'\\') + QStringLiteral("\\Reportes"));
        control_.setModoDepuracion(true);
        RegistrarVistaPrevia();
        QString largo;
        for (int i = 0; i < 12; ++i) largo += QStringLiteral("palabra%1 ").arg(i);
        write(QStringLiteral("CARTERA"),
              QStringLiteral("[General]\nIzq=20\nDer=20\nSup=30\nInf=20\nVerEncab=Verdadero\nNumeracion=Verdadero\n"
                             "[Encabezado]\nFila1=Informe de cartera; 2\nFila2=%1; 0; 60\n"
                             "[Seccion1]\nCampo1=0; Cliente\n")
                  .arg(largo.trimmed()));
        path_ = dir_.filePath(QStringLiteral("salida.pdf"));
    }
    void TearDown() override {
        cDocumento::setPreviewFactory(nullptr);
        ProgramFolder::setPath(saved_);
        ReportSettings::setModoDepuracion(false);
    }
    void write(const QString& key, const QString& text) {
        QFile f(dir_.path() + QStringLiteral("/Reportes/") + key + QStringLiteral(".ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1252::encode(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
    }
    std::shared_ptr<PrinterCanvas> impresora(Equipo equipo) {
        if (equipo == Equipo::PdfWriter) {
            auto pdf = std::make_unique<QPdfWriter>(path_);
            pdf->setPageSize(QPageSize(QPageSize::A4));
            pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf->setResolution(600);
            device_ = std::move(pdf);
        } else {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path_);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setFullPage(true);
            device_ = std::move(printer);
        }
        return std::make_shared<PrinterCanvas>(device_.get());
    }
    // A run of two pages through the control, as the generator drives it.
    std::shared_ptr<cReporte> correr(Salida salida, Equipo equipo) {
        auto r = control_.NuevoRpt(QStringLiteral("CARTERA"));
        if (!r) return nullptr;
        cDocumento& doc = *r->cDocumento();
        printer_ = impresora(equipo);
        doc.PrepararSalida(printer_, salida == Salida::Directa ? DirectoImpresora : VistaPrevia, 2);
        doc.setRsRpt(std::make_shared<TableRows>(QStringList{QStringLiteral("Cliente")}, QList<QList<Variant>>{{Variant(1)}}));
        QImage black(4, 4, QImage::Format_RGB32);
        black.fill(Qt::black);
        doc.CargarImagen(black, QStringLiteral("B"));
        doc.ImprimirTexto(QStringLiteral("Cliente"), kIzq, 4000, QStringLiteral("F1"), 10);
        doc.ImprimirLinea(kIzq, 4500, kIzq + 5670, 4500, 1, 0);
        doc.ImprimirImagen(QStringLiteral("B"), 2880, 5000, 1440, 1440);
        doc.Marco(2000, 1000, 0, 6000, 5000);
        std::int16_t n = 0;
        doc.AddPage(n);
        doc.ImprimirTexto(QStringLiteral("Segunda"), kIzq, 4000, QStringLiteral("F1"), 10);
        bool cancel = false;
        doc.StatusCarga(1, cancel);
        doc.StatusCarga(2, cancel, true);
        return r;
    }
    frmVistaPrev* ventana() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmVistaPrev" && w->isVisible()) return qobject_cast<frmVistaPrev*>(w);
        return nullptr;
    }
    LectorPdf leer() {
        printer_->EndDoc();
        device_.reset();
        return LectorPdf(path_);
    }

    QTemporaryDir dir_;
    QString saved_;
    QString path_;
    TsrPrinterCOM control_;
    std::unique_ptr<QPagedPaintDevice> device_;
    std::shared_ptr<PrinterCanvas> printer_;
};

TEST_P(PdfReadBackTest, PagesReadBackAtTheirTwips) {
    const Caso c = GetParam();
    auto r = correr(c.salida, c.equipo);
    ASSERT_TRUE(r);
    if (c.salida == Salida::Vista) {
        frmVistaPrev* w = ventana();
        ASSERT_NE(w, nullptr);
        w->Imprimir(QStringLiteral("TODO"));
    }
    const LectorPdf pdf = leer();
    ASSERT_TRUE(pdf.valido());
    ASSERT_EQ(pdf.paginas(), 2);
    const double ancho = r->cDocumento()->PrinterOut()->Width();

    for (int p = 1; p <= 2; ++p) {
        const auto rows = pdf.filas(p);
        SCOPED_TRACE(QStringLiteral("page %1").arg(p).toStdString());

        // Page numbers: printing directly cannot know the count yet.
        const QString numero = c.salida == Salida::Directa ? QStringLiteral("Pag. %1").arg(p)
                                                            : QStringLiteral("Pag. %1 de 2").arg(p);
        const auto fila = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return LectorPdf::unir(row) == numero; });
        ASSERT_NE(fila, rows.end()) << numero.toStdString();
        EXPECT_GT(fila->front().x, ancho / 2);  // right-aligned at the top right
        EXPECT_LT(fila->back().derecha(), ancho - kIzq);

        // The title is centred between the margins.
        const Palabra* informe = pdf.buscar(p, QStringLiteral("Informe"));
        const Palabra* cartera = pdf.buscar(p, QStringLiteral("cartera"));
        ASSERT_TRUE(informe && cartera);
        EXPECT_NEAR((informe->x + cartera->derecha()) / 2, ancho / 2, 30);

        // The long line wraps by character inside its 60 mm box, between the title and the
        // body, every row from the left margin, nothing lost.
        QString largo;
        double derecha = 0;
        int renglones = 0;
        for (const auto& row : rows)
            if (row.front().y > informe->y + 40 && row.front().y < 3000) {
                ++renglones;
                EXPECT_NEAR(row.front().x, kIzq, 20);
                for (const Palabra& w : row) largo += w.texto;
                derecha = std::max(derecha, row.back().derecha());
            }
        EXPECT_GE(renglones, 3);
        EXPECT_LE(derecha, kIzq + 60 * 56.7 + 10);
        EXPECT_EQ(largo.toStdString(), "palabra0palabra1palabra2palabra3palabra4palabra5palabra6palabra7palabra8palabra9"
                                       "palabra10palabra11");

        // The body text stands at its twips.
        const Palabra* cuerpo = pdf.buscar(p, p == 1 ? QStringLiteral("Cliente") : QStringLiteral("Segunda"));
        ASSERT_NE(cuerpo, nullptr);
        EXPECT_NEAR(cuerpo->x, kIzq, 20);
        EXPECT_NEAR(cuerpo->y, 4000, 40);
        EXPECT_EQ(pdf.buscar(p, p == 1 ? QStringLiteral("Segunda") : QStringLiteral("Cliente")), nullptr);

        const QImage img = pdf.imagen(p, 144);
        EXPECT_EQ(oscuro(img, 3000, 4500), p == 1);  // the rule
        EXPECT_FALSE(oscuro(img, 3000, 4700));
        EXPECT_EQ(oscuro(img, 3600, 5720), p == 1);  // the picture
        EXPECT_FALSE(oscuro(img, 2700, 5720));
        EXPECT_FALSE(oscuro(img, 3600, 6560));
        EXPECT_EQ(oscuro(img, 6000, 5500), p == 1);  // the frame's sides
        EXPECT_EQ(oscuro(img, 8000, 5500), p == 1);
        EXPECT_EQ(oscuro(img, 7000, 6000), p == 1);
        EXPECT_FALSE(oscuro(img, 7000, 5500));
    }
}

INSTANTIATE_TEST_SUITE_P(Salidas, PdfReadBackTest,
                         ::testing::Values(Caso{Salida::Directa, Equipo::PdfWriter}, Caso{Salida::Directa, Equipo::Impresora},
                                           Caso{Salida::Vista, Equipo::PdfWriter}, Caso{Salida::Vista, Equipo::Impresora}),
                         [](const auto& info) {
                             return std::string(info.param.salida == Salida::Directa ? "Directa" : "Vista") +
                                    (info.param.equipo == Equipo::PdfWriter ? "PdfWriter" : "Impresora");
                         });

TEST_F(PdfReadBackTest, PageListsAndCopiesFromThePreview) {
    ASSERT_TRUE(correr(Salida::Vista, Equipo::PdfWriter));
    frmVistaPrev* w = ventana();
    ASSERT_NE(w, nullptr);
    printer_->Copies = 2;
    w->Imprimir(QStringLiteral("2, 1, 9, 2"));  // 9 ends each copy
    const LectorPdf pdf = leer();
    ASSERT_TRUE(pdf.valido());
    QStringList cuerpos;
    for (int p = 1; p <= pdf.paginas(); ++p)
        cuerpos << (pdf.buscar(p, QStringLiteral("Cliente")) ? QStringLiteral("1") : QStringLiteral("2"));
    EXPECT_EQ(cuerpos, (QStringList{"2", "1", "2", "1"}));
    w->close();
}

} // namespace
