// The preview window over a document that is still loading.
#include "LectorPdf.h"
#include "PdfParts.h"
#include "ScriptedAnswers.h"
#include "cDocumento.h"
#include "frmVistaPrev.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QBuffer>
#include <QTreeWidget>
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
    // As the program ends a run: the document lets its window go, the event loop deletes the
    // window, and the printer's device outlives the printer (the members' order).
    void TearDown() override {
        doc_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cDocumento::setPreviewFactory(nullptr);
    }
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
    // Closed, it lets the pages go, and a page the run adds before it stops does not reopen it.
    EXPECT_EQ(doc_->RsObjetos->totalCount(), 0);
    std::int16_t n = 0;
    doc_->AddPage(n);
    EXPECT_EQ(findWindow(), nullptr);
}

// Closed once loaded, the window goes and the hidden page keeps its size without its picture;
// the document answers the cancel, and a page added then reaches no window.
TEST_F(frmVistaPrevTest, ClosedAfterTheLoadTheWindowGoes) {
    load();
    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    const QPointer<frmVistaPrev> w = window();
    ASSERT_FALSE(w.isNull());
    const double ancho = doc_->Lienzo()->Width();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    auto* hoja = dynamic_cast<ImageCanvas*>(doc_->Lienzo());
    ASSERT_NE(hoja, nullptr);
    EXPECT_EQ(hoja->image().size(), QSize(1, 1));
    EXPECT_EQ(hoja->Width(), ancho);
    doc_->StatusCarga(3, cancel, true);
    EXPECT_TRUE(cancel);
    std::int16_t n = 0;
    doc_->AddPage(n);
    doc_->ImprimirTexto(QStringLiteral("fin"), 1500, 1500, QStringLiteral("F1"), 10);
    EXPECT_EQ(findWindow(), nullptr);
}

// A window its document let go holds nothing of the printer: the printer ends its job when its
// owner lets it go, before the device does, though the window is deleted after both.
TEST_F(frmVistaPrevTest, AWindowLetGoKeepsNoPrinterForItsDeviceToOutlive) {
    load();
    const QPointer<frmVistaPrev> w = window();
    ASSERT_FALSE(w.isNull());
    const std::weak_ptr<PrinterCanvas> lienzo = printer_;
    doc_.reset();
    printer_.reset();
    EXPECT_TRUE(lienzo.expired());
    EXPECT_EQ(pdfPages(), 1);  // the job ended on a device still there
    pdf_.reset();
    ASSERT_FALSE(w.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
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

TEST_F(frmVistaPrevTest, TheCurrentPagePrintsOnceWhateverTheCopies) {
    load();
    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    w->Navegar(6);
    w->Navegar(3);
    ASSERT_EQ(w->PagActual, 2);
    printer_->Copies = 2;
    w->Imprimir(QStringLiteral("ACTUAL"));
    EXPECT_EQ(pdfPages(), 1);
    const test::LectorPdf impreso(dir_.filePath(QStringLiteral("vista.pdf")));
    ASSERT_TRUE(impreso.valido());
    const QImage pagina = impreso.imagen(1, 144);
    EXPECT_TRUE(test::LectorPdf::oscuro(pagina, 2000, 3700));
    EXPECT_FALSE(test::LectorPdf::oscuro(pagina, 2000, 5500));
    w->close();
}

// Three pages of texts; the second page holds two bookmarks under the first page's one.
TEST_F(frmVistaPrevTest, SearchAndBookmarkTrees) {
    std::int16_t n = 0;
    const char* textos[][2] = {{"Total", "Ventas"}, {"Subtotal", "O'Brien"}, {"Fin", "TOTAL general"}};
    for (int p = 1; p <= 3; ++p) {
        if (p > 1) doc_->AddPage(n);
        for (int i = 0; i < 2; ++i) doc_->ImprimirTexto(QString::fromUtf8(textos[p - 1][i]), 1500, 1500.0f + 500 * i, QStringLiteral("F1"), 10);
    }
    doc_->AddOutline(QStringLiteral("M1"), QStringLiteral("Capitulo"), QStringLiteral("0"));
    std::int16_t dos = 2;
    doc_->AddOutline(QStringLiteral("M2"), QStringLiteral("Primera"), QStringLiteral("M1"), dos);
    doc_->AddOutline(QStringLiteral("M3"), QStringLiteral("Segunda"), QStringLiteral("M1"), dos);
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->FraOpciones(0)->isVisible());  // search panel while loading
    EXPECT_FALSE(w->FraOpciones(1)->isVisible());

    const auto texts = [](QTreeWidgetItem* root) {
        QStringList l;
        for (int i = 0; i < root->childCount(); ++i) l << root->child(i)->text(0);
        return l;
    };
    QTreeWidget* tv = w->tvBusqueda();
    struct Case { const char* typed; const char* root; QStringList hits; };
    const Case cases[] = {
        {"  total ", "3 Resultados", {"Total", "Subtotal", "TOTAL general"}},
        {"'Bri", "1 Resultados", {"O'Brien"}},
        {"nada", "1 Resultados", {"O'Brien"}},  // no hits: the previous ones stay
        {"", "1 Resultados", {"O'Brien"}},      // empty: the last hits again
        {"ventas", "1 Resultados", {"Ventas"}},
    };
    for (const Case& c : cases) {
        w->TxtBusqueda()->setText(QString::fromUtf8(c.typed));
        w->Buscar();
        ASSERT_EQ(tv->topLevelItemCount(), 1) << c.typed;
        EXPECT_EQ(tv->topLevelItem(0)->text(0), QString::fromUtf8(c.root)) << c.typed;
        EXPECT_EQ(texts(tv->topLevelItem(0)), c.hits) << c.typed;
    }
    w->TxtBusqueda()->setText(QStringLiteral("total"));
    w->Buscar();
    w->cboPercent()->setCurrentIndex(w->cboPercent()->findText(QStringLiteral("50%")));
    emit w->cboPercent()->activated(w->cboPercent()->currentIndex());
    QTreeWidgetItem* root = tv->topLevelItem(0);
    emit tv->itemClicked(root->child(2), 0);
    EXPECT_EQ(w->PagActual, 3);
    EXPECT_EQ(w->TxtPag()->text(), QStringLiteral("3"));
    EXPECT_EQ(w->Zoom(), 50);
    EXPECT_NEAR(w->pagina().width(), printer_->Width() / 30, 2);
    emit tv->itemClicked(root, 0);
    EXPECT_EQ(w->PagActual, 3);
    emit tv->itemClicked(root->child(1), 0);
    EXPECT_EQ(w->PagActual, 2);

    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    EXPECT_TRUE(w->FraOpciones(1)->isVisible());
    EXPECT_FALSE(w->FraOpciones(0)->isVisible());
    EXPECT_EQ(w->OpcionActual, 1);
    QTreeWidget* tm = w->tvMarcadores();
    ASSERT_EQ(tm->topLevelItemCount(), 1);
    QTreeWidgetItem* hay = tm->topLevelItem(0);
    EXPECT_EQ(hay->text(0), QStringLiteral("Hay 3 Marcadores"));
    ASSERT_EQ(hay->childCount(), 1);
    EXPECT_EQ(hay->child(0)->text(0), QStringLiteral("Capitulo"));
    EXPECT_EQ(texts(hay->child(0)), (QStringList{QStringLiteral("Primera"), QStringLiteral("Segunda")}));
    emit tm->itemClicked(hay->child(0), 0);
    EXPECT_EQ(w->PagActual, 3);  // recorded after the last page began
    emit tm->itemClicked(hay->child(0)->child(1), 0);
    EXPECT_EQ(w->PagActual, 2);
    w->MostrarOpcion(2);
    EXPECT_TRUE(w->FraOpciones(2)->isVisible());
    EXPECT_FALSE(w->FraOpciones(1)->isVisible());
    w->FijarPanel();
    EXPECT_FALSE(w->PanelIzq()->isVisible());
    EXPECT_EQ(w->AnchoPanel, 0);
    w->close();
}

TEST_F(frmVistaPrevTest, WithoutBookmarksTheTreeShowsOnlyItsRoot) {
    load();
    bool cancel = false;
    doc_->StatusCarga(3, cancel, true);
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->FraOpciones(1)->isVisible());
    ASSERT_EQ(w->tvMarcadores()->topLevelItemCount(), 1);
    EXPECT_EQ(w->tvMarcadores()->topLevelItem(0)->text(0), QStringLiteral("Hay 0 Marcadores"));
    EXPECT_EQ(w->tvMarcadores()->topLevelItem(0)->childCount(), 0);
    w->close();
}

// A printer that writes a PDF file and says so, as the program's printers do; ended, as the
// preview leaves its printer between jobs.
class ImpresoraPdf : public PrinterCanvas {
public:
    ImpresoraPdf(QPdfWriter* borrador, QString archivo)
        : PrinterCanvas(borrador), archivo_(std::move(archivo)), layout_(borrador->pageLayout()) {
        EndDoc();
    }
    bool pdfOutput(PdfOutput& o) const override {
        o.file = archivo_;
        o.title = QStringLiteral("Diario");
        o.layout = layout_;
        return true;
    }

private:
    QString archivo_;
    QPageLayout layout_;
};

// A long document to a PDF file is drawn by several threads and joined: every page, word and
// place as the page-by-page print has them, copies and page numbers included.
TEST_F(frmVistaPrevTest, ALongDocumentPrintedInPartsMatchesThePageByPagePrint) {
    constexpr int kPaginas = 5 * kPagesPerPart + 3;
    Variant pie(QStringLiteral("Pagina {Pag} de {Pags}"));
    doc_->ImprimirTexto(pie, 1500, 15000, QStringLiteral("F1"), 8, doc_->RsPP);
    std::int16_t n = 0;
    for (int p = 1; p <= kPaginas; ++p) {
        if (p > 1) doc_->AddPage(n);
        for (int i = 0; i < 4; ++i)
            doc_->ImprimirTexto(QStringLiteral("Asiento %1-%2 caja %3,00").arg(p).arg(i).arg(p * 37 + i), 1500,
                                1500.0f + 400 * i, QStringLiteral("F1"), 9);
        // Beyond Latin-1: drawn through the shaper.
        if (p % 7 == 0) doc_->ImprimirTexto(QStringLiteral("Łódź € %1").arg(p), 1500, 3500, QStringLiteral("F1"), 9);
        doc_->ImprimirLinea(1500, 4000, 9000, 4000);
    }
    bool cancel = false;
    doc_->StatusCarga(kPaginas, cancel, true);
    frmVistaPrev* w = window();
    ASSERT_NE(w, nullptr);
    QStringList todas;
    for (int p = 1; p <= kPaginas; ++p) todas << QString::number(p);
    printer_->Copies = 2;
    w->Imprimir(todas.join(u','));

    QPdfWriter borrador(dir_.filePath(QStringLiteral("borrador.pdf")));
    borrador.setPageSize(QPageSize(QPageSize::A4));
    borrador.setPageMargins(QMarginsF(0, 0, 0, 0));
    borrador.setResolution(600);
    const QString partes = dir_.filePath(QStringLiteral("partes.pdf"));
    auto enPartes = std::make_shared<ImpresoraPdf>(&borrador, partes);
    enPartes->Copies = 2;
    w->ImpresoraVP = enPartes;
    w->Imprimir(QStringLiteral("TODO"));

    const test::LectorPdf uno(dir_.filePath(QStringLiteral("vista.pdf"))), otro(partes);
    ASSERT_TRUE(uno.valido());
    ASSERT_TRUE(otro.valido());
    ASSERT_EQ(uno.paginas(), 2 * kPaginas);
    ASSERT_EQ(otro.paginas(), 2 * kPaginas);
    EXPECT_TRUE(otro.texto(kPaginas + 7).contains(QStringLiteral("Łódź € 7")));
    EXPECT_TRUE(otro.texto(kPaginas + 1).contains(QStringLiteral("Pagina 1 de %1").arg(kPaginas)));
    for (int p = 1; p <= 2 * kPaginas; ++p) {
        const QList<test::Palabra> a = uno.palabras(p), b = otro.palabras(p);
        ASSERT_EQ(a.size(), b.size()) << p;
        for (qsizetype i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].texto, b[i].texto) << p;
            EXPECT_NEAR(a[i].x, b[i].x, 0.5) << p << ' ' << a[i].texto.toStdString();
            EXPECT_NEAR(a[i].y, b[i].y, 0.5) << p << ' ' << a[i].texto.toStdString();
            EXPECT_NEAR(a[i].ancho, b[i].ancho, 0.5) << p << ' ' << a[i].texto.toStdString();
        }
    }
    // Rules are drawn too.
    EXPECT_TRUE(test::LectorPdf::oscuro(otro.imagen(kPaginas + 2, 144), 5000, 4000));
    // Each part embeds its own subsets: no two of them share a name.
    QFile f(partes);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QRegularExpression nombre(QStringLiteral("/FontName */([A-Z]{6})\\+"));
    QStringList etiquetas;
    for (auto m = nombre.globalMatch(QString::fromLatin1(bytes)); m.hasNext();) etiquetas << m.next().captured(1);
    EXPECT_GT(etiquetas.size(), 1);
    EXPECT_EQ(QSet<QString>(etiquetas.begin(), etiquetas.end()).size(), etiquetas.size()) << etiquetas.join(u' ').toStdString();
}

// Files that are not this engine's PDFs are refused, and the printing falls back to page by page.
TEST(PdfPartsTest, JoiningRefusesWhatItCannotRead) {
    QTemporaryDir dir;
    QPdfWriter w(dir.filePath(QStringLiteral("una.pdf")));
    {
        QPainter p(&w);
        p.drawText(100, 100, QStringLiteral("una"));
    }
    QFile buena(dir.filePath(QStringLiteral("una.pdf")));
    ASSERT_TRUE(buena.open(QIODevice::ReadOnly));
    const QByteArray pdf = buena.readAll();
    QByteArray sinTabla = pdf;
    sinTabla.replace("xref\n0 ", "xref\n5 ");
    QByteArray sinPaginas = pdf;
    sinPaginas.replace("/Count 1", "/Count 2");
    // The last object's entry, in use, placed at the file's start or at no number.
    const qsizetype tabla = pdf.lastIndexOf("xref\n0 ");
    const qsizetype entradas = pdf.indexOf('\n', tabla + 5) + 1;
    const qsizetype ultima = pdf.indexOf("trailer", entradas) - 20;
    ASSERT_TRUE(tabla > 0 && ultima > entradas && pdf.mid(ultima + 17, 1) == "n");
    QByteArray enCero = pdf, sinNumero = pdf;
    enCero.replace(ultima, 10, "0000000000");
    sinNumero.replace(ultima, 10, "00000x0000");
    struct Caso { const char* nombre; QByteArray bytes; bool une; };
    const Caso casos[] = {{"the engine's own", pdf, true}, {"empty", QByteArray(), false}, {"not a PDF", QByteArray(4096, 'x'), false},
                          {"table not from object 0", sinTabla, false}, {"page count off", sinPaginas, false},
                          {"object in use at offset 0", enCero, false}, {"offset not a number", sinNumero, false}};
    for (const Caso& c : casos) {
        QBuffer parte, salida;
        parte.setData(c.bytes);
        parte.open(QIODevice::ReadOnly);
        salida.open(QIODevice::WriteOnly);
        std::vector<QIODevice*> partes{&parte, &parte};
        EXPECT_EQ(joinPdfParts(partes, salida), c.une) << c.nombre;
    }
}

} // namespace
