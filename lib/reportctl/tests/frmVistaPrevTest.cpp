// The preview window over a document that is still loading.
#include "ScriptedAnswers.h"
#include "cDocumento.h"
#include "frmVistaPrev.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace telvar;
using namespace telvar::reportctl;

namespace {

class frmVistaPrevTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegistrarVistaPrevia();
        pdf_ = std::make_unique<QPdfWriter>(dir_.filePath(QStringLiteral("vista.pdf")));
        pdf_->setPageSize(QPageSize(QPageSize::A4));
        pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf_->setResolution(600);
        printer_ = std::make_shared<PrinterCanvas>(pdf_.get());
        doc_ = std::make_unique<cDocumento>();
        doc_->Fonts = std::make_shared<Fuentes>();
        QString key;
        doc_->Fonts->Add(kFuentePredeterminada, key);
        doc_->Paginas()->Add();
        doc_->MIzq = doc_->MDer = doc_->MSup = doc_->MInf = 567;
        doc_->PrepararSalida(printer_, VistaPrevia, 0);
    }
    void TearDown() override { cDocumento::setPreviewFactory(nullptr); }
    // Three pages, each with a black square at its own height.
    void load() {
        std::int16_t n = 0;
        QImage black(4, 4, QImage::Format_RGB32);
        black.fill(Qt::black);
        doc_->CargarImagen(black, QStringLiteral("B"));
        for (int p = 1; p <= 3; ++p) {
            if (p > 1) doc_->AddPage(n);
            doc_->ImprimirImagen(QStringLiteral("B"), 1500, 1500.0f * p, 1440, 1440);
        }
    }
    frmVistaPrev* window() { return qobject_cast<frmVistaPrev*>(findWindow()); }
    static QWidget* findWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmVistaPrev" && w->isVisible()) return w;
        return nullptr;
    }
    int pdfPages() {
        QFile f(dir_.filePath(QStringLiteral("vista.pdf")));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray bytes = f.readAll();
        int n = 0;
        for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
            if (bytes.mid(at + 11, 1) != "s") ++n;
        return n;
    }
    bool blackAt(const QImage& img, double twipsX, double twipsY, double zoom) {
        const double s = zoom / 100 / 15;
        return img.pixelColor(static_cast<int>(twipsX * s), static_cast<int>(twipsY * s)) == QColor(Qt::black);
    }

    QTemporaryDir dir_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::shared_ptr<PrinterCanvas> printer_;
    std::unique_ptr<cDocumento> doc_;
};

TEST_F(frmVistaPrevTest, ShowsPageOneOnceTheFirstPageIsComplete) {
    EXPECT_EQ(findWindow(), nullptr);
    load();
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->PagActual, 1);
    EXPECT_EQ(w->cboPercent()->currentText(), QStringLiteral("100%"));
    EXPECT_TRUE(blackAt(w->pagina(), 2000, 2000, 100));
    EXPECT_FALSE(blackAt(w->pagina(), 2000, 3500, 100));
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("Pag. 1 de 2"));  // told before page 3 began
    EXPECT_EQ(w->BarraProgreso()->maximum(), 100);
    bool cancel = false;
    doc_->StatusCarga(250, cancel);
    EXPECT_EQ(w->BarraProgreso()->value(), 50);
    doc_->StatusCarga(3, cancel, true);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("Carga completa, el documento esta listo para imprimirse"));
    EXPECT_TRUE(w->BarraProgreso()->isHidden());
    EXPECT_EQ(w->panel(1)->text().count(QStringLiteral(" x ")), 1);
    w->close();
    doc_->StatusCarga(3, cancel);
    EXPECT_TRUE(cancel);
}

TEST_F(frmVistaPrevTest, NavigationPageBoxAndZoom) {
    load();
    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    w->Navegar(3);
    EXPECT_EQ(w->PagActual, 1);
    w->Navegar(6);
    EXPECT_EQ(w->PagActual, 3);
    EXPECT_TRUE(blackAt(w->pagina(), 2000, 5000, 100));
    w->Navegar(4);
    EXPECT_EQ(w->PagActual, 3);
    EXPECT_EQ(w->TxtPag()->text(), QStringLiteral("3"));
    EXPECT_EQ(w->panel(2)->text(), QStringLiteral("Pag. 3 de 3"));
    struct Case { const char* typed; int page; const char* box; };
    const Case cases[] = {{"x", 3, "x"}, {"2", 2, "2"}, {"-1", 2, "2"}, {"9", 3, "3"}};
    for (const Case& c : cases) {
        w->TxtPag()->setText(QString::fromUtf8(c.typed));
        w->ValidarTxtPag();
        EXPECT_EQ(w->PagActual, c.page) << c.typed;
        EXPECT_EQ(w->TxtPag()->text(), QString::fromUtf8(c.box)) << c.typed;
    }
    const int ancho100 = w->pagina().width();
    w->Puntero(5);
    w->ClicPagina();
    EXPECT_EQ(w->Zoom(), 90);
    EXPECT_NEAR(w->pagina().width(), ancho100 * 0.9, 2);
    w->Puntero(4);
    for (int i = 0; i < 20; ++i) w->ClicPagina();
    EXPECT_EQ(w->Zoom(), 200);
    EXPECT_TRUE(blackAt(w->pagina(), 2000, 5000, 200));
    w->Puntero(3);
    w->ClicPagina();
    EXPECT_EQ(w->Zoom(), 200);
    w->close();
}

TEST_F(frmVistaPrevTest, PrintingChosenPagesAndAll) {
    load();
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    test::answers().answerMessage(vbOK).text(QStringLiteral("El documento todavia se esta cargando; imprimalo cuando la carga termine."));
    w->Imprimir(QStringLiteral("TODO"));  // refused while loading
    EXPECT_TRUE(w->isVisible());
    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    printer_->Copies = 2;
    w->Imprimir(QStringLiteral("TODO"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(pdfPages(), 6);
}

TEST_F(frmVistaPrevTest, PageListStopsAtTheFirstPageBeyondTheCount) {
    load();
    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    w->Imprimir(QStringLiteral("3, 1, 7, 2"));
    EXPECT_EQ(pdfPages(), 2);
    w->close();
}

} // namespace
