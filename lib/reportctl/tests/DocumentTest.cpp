// The drawing document: recorded rows, direct printing, the page renderer, the standard header
// and the control that hands reports out.
#include "Cp1252.h"
#include "ProgramFolder.h"
#include "ReportSettings.h"
#include "Secciones.h"
#include "TsrPrinterCOM.h"
#include "VbError.h"
#include "Canvas.h"
#include "cDocumento.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "ErrorOf.h"

#include <gtest/gtest.h>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cmath>
#include <numbers>

using namespace telvar;
using namespace telvar::reportctl;

namespace {

// A preview page that also keeps what was drawn on it.
class TracingCanvas : public ImageCanvas {
public:
    using ImageCanvas::ImageCanvas;
    struct Item { QString kind; QString text; double x, y, x2, y2; int style; };
    std::vector<Item> items;
    void Print(const QString& text) override {
        items.push_back({"text", text, CurrentX, CurrentY, 0, 0, 0});
        ImageCanvas::Print(text);
    }
    void Line(double x1, double y1, double x2, double y2) override {
        items.push_back({"line", {}, x1, y1, x2, y2, DrawStyle});
        ImageCanvas::Line(x1, y1, x2, y2);
    }
    void Circle(double cx, double cy, double r, double a, double b) override {
        items.push_back({"arc", {}, cx, cy, a, b, static_cast<int>(r)});
        ImageCanvas::Circle(cx, cy, r, a, b);
    }
    void PaintPicture(const QImage& p, double x, double y, double w, double h) override {
        items.push_back({"picture", {}, x, y, w, h, 0});
        ImageCanvas::PaintPicture(p, x, y, w, h);
    }
    void RotatedCredit(int angle) override { items.push_back({"credit", {}, 0, 0, 0, 0, angle}); }
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReportSettings::setModoDepuracion(false);
        ReportSettings::setLogoOk(false);
        ReportSettings::setRsVariablesPrg(nullptr);
        pdf_ = std::make_unique<QPdfWriter>(dir_.filePath(QStringLiteral("out.pdf")));
        pdf_->setPageSize(QPageSize(QPageSize::A4));
        pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf_->setResolution(600);
        doc_.Fonts = std::make_shared<Fuentes>();
        QString key;
        doc_.Fonts->Add(kFuentePredeterminada, key);
        doc_.Fonts->Add(QStringLiteral("F3; Arial; Bold"), key);
        doc_.Paginas()->Add();
    }
    void TearDown() override { ReportSettings::setModoDepuracion(false); }
    std::shared_ptr<PrinterCanvas> printer() {
        if (!printer_) printer_ = std::make_shared<PrinterCanvas>(pdf_.get());
        return printer_;
    }
    int pdfPages() {
        if (printer_) printer_->EndDoc();
        QFile f(dir_.filePath(QStringLiteral("out.pdf")));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray bytes = f.readAll();
        int n = 0;
        for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
            if (bytes.mid(at + 11, 1) != "s") ++n;
        return n;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QPdfWriter> pdf_;
    std::shared_ptr<PrinterCanvas> printer_;
    cDocumento doc_;
};

TEST_F(DocumentTest, RecordedRowsCarryTheirPageAndFields) {
    doc_.PrepararSalida(printer(), VistaPrevia, 10);
    doc_.ImprimirTexto(QStringLiteral("uno"), 100, 200, QStringLiteral("F12"), 9);
    Variant dos(QStringLiteral("dos"));
    doc_.ImprimirTexto(dos, 100, 300, QStringLiteral(" F3 "), 11);
    std::int16_t n = 0;
    doc_.AddPage(n);
    doc_.AddPage(n);
    EXPECT_EQ(n, 3);
    doc_.ImprimirImagen(QStringLiteral("Logo"), 50, 60, 800, 1200);
    doc_.ImprimirLinea(0, 0, 10, 10, 1, 0, 0, 1, 0, doc_.RsEP);

    DisplayList& body = *doc_.RsObjetos;
    ASSERT_EQ(body.totalCount(), 3);
    EXPECT_EQ(body.row(0)[DisplayList::Font].cStr(), QStringLiteral("F1"));
    EXPECT_EQ(body.row(1)[DisplayList::Font].cStr(), QStringLiteral("F3"));
    EXPECT_EQ(body.row(0)[DisplayList::Pagina].cLng(), 1);
    EXPECT_EQ(body.row(0)[DisplayList::DatoSF].cStr(), QStringLiteral("uno"));
    EXPECT_TRUE(body.row(0)[DisplayList::X2].isNull());
    EXPECT_EQ(body.row(2)[DisplayList::Pagina].cLng(), 3);
    EXPECT_EQ(body.row(2)[DisplayList::Tipo].cStr(), QStringLiteral("Imagen"));
    EXPECT_EQ(body.row(2)[DisplayList::X2].cDbl(), 1200);
    EXPECT_EQ(body.row(2)[DisplayList::Y2].cDbl(), 800);
    EXPECT_EQ(doc_.RsEP->row(0)[DisplayList::ID].cStr(), QStringLiteral("1"));  // numbered from its own list
    body.setPageFilter(1);
    EXPECT_EQ(body.recordCount(), 2);
    body.setPageFilter(2);
    EXPECT_EQ(body.recordCount(), 0);
    body.clearFilter();
    EXPECT_EQ(body.recordCount(), 3);
    auto found = body.copyContaining(QStringLiteral("DOS"));
    ASSERT_EQ(found->recordCount(), 1);
    found->moveFirst();
    EXPECT_EQ(found->sourcePosition(), 2);
    EXPECT_EQ(found->value(QStringLiteral("dato")).cStr(), QStringLiteral("dos"));
    EXPECT_EQ(errorOf([&] { doc_.ImprimirTexto(QString(1001, u'x'), 0, 0, QStringLiteral("F1"), 9); }), -2147217887);
}

// Pages before the one being drawn are packed, and beyond a budget kept in a file: every value
// kind a row may hold reads back as it went in, by position, page and search.
TEST_F(DocumentTest, PackedPagesReadBackEveryValueAsWritten) {
    const std::vector<Variant> values = {
        Variant::null(), Variant(), Variant(true), Variant(false), Variant(std::uint8_t(200)), Variant(std::int16_t(-7)),
        Variant(-123456), Variant(1234567890123LL), Variant(1.5f), Variant(0.1), Variant(-0.0), Variant(1440.0),
        Variant(Currency::fromRaw(-12345678)), Variant::fromDate(46091.5), Variant(QStringLiteral("Débito ñ")),
        Variant(QStringLiteral("Ω € 中")), Variant(QStringLiteral("007")), Variant(QStringLiteral("0")),
        Variant(QStringLiteral("4294967296")), Variant(QString()), Variant(QByteArray("\0a\xff", 3)),
        Variant(Decimal::parse(QStringLiteral("12.345")).value())};
    DisplayList list;
    std::vector<DisplayList::Row> written;
    // 200 pages of 60 rows with long texts pass the memory budget: the first pages go to the file.
    const QString largo(900, u'x');
    for (int p = 1; p <= 200; ++p)
        for (int i = 0; i < 60; ++i) {
            DisplayList::Row r = DisplayList::nullRow();
            r[DisplayList::ID] = QString::number(written.size() + 1);
            r[DisplayList::Pagina] = Variant(p);
            r[DisplayList::Tipo] = QStringLiteral("Texto");
            r[DisplayList::Dato] = QStringLiteral("pagina %1 fila %2 ").arg(p).arg(i) + largo;
            r[DisplayList::DatoSF] = r[DisplayList::Dato];
            r[DisplayList::X1] = values[(i + p) % values.size()];
            r[DisplayList::Y1] = Variant(100.0 * i);
            r[DisplayList::Y2] = values[i % values.size()];
            written.push_back(r);
            list.append(r);
        }
    EXPECT_GT(list.fileBytes(), 0);
    EXPECT_LT(list.memoryBytes(), DisplayList::kMemoryBudget + (1 << 20));
    ASSERT_EQ(list.totalCount(), static_cast<int>(written.size()));
    for (int i : {0, 1, 59, 60, 3000, 11999}) EXPECT_EQ(list.row(i), written[i]) << i;
    for (int p : {1, 57, 200}) {
        list.setPageFilter(p);
        ASSERT_EQ(list.recordCount(), 60) << p;
        int i = 0;
        for (list.moveFirst(); !list.eof(); list.moveNext(), ++i) {
            EXPECT_EQ(list.currentRow(), written[(p - 1) * 60 + i]) << p << " " << i;
            EXPECT_EQ(list.sourcePosition(), (p - 1) * 60 + i + 1);
        }
    }
    list.setPageFilter(201);
    EXPECT_EQ(list.recordCount(), 0);
    list.clearFilter();
    int visto = 0;
    for (list.moveFirst(); !list.eof(); list.moveNext(), ++visto) EXPECT_EQ(list.currentRow(), written[visto]);
    EXPECT_EQ(visto, 12000);
    const auto hits = list.copyContaining(QStringLiteral("PAGINA 99 FILA 0 "));
    ASSERT_EQ(hits->recordCount(), 1);
    hits->moveFirst();
    EXPECT_EQ(hits->sourcePosition(), 98 * 60 + 1);
    list.clear();
    EXPECT_EQ(list.totalCount(), 0);
    EXPECT_EQ(list.fileBytes(), 0);
    EXPECT_EQ(list.memoryBytes(), 0);
}

// A page drawn in two turns (rows of another page between) shows all its rows in their order.
TEST_F(DocumentTest, APageResumedAfterAnotherKeepsAllItsRows) {
    DisplayList list;
    for (int p : {1, 2, 1, 3}) {
        DisplayList::Row r = DisplayList::nullRow();
        r[DisplayList::Pagina] = Variant(p);
        r[DisplayList::Dato] = QString::number(list.totalCount());
        list.append(r);
    }
    list.setPageFilter(1);
    ASSERT_EQ(list.recordCount(), 2);
    list.moveFirst();
    EXPECT_EQ(list.value(DisplayList::Dato).cStr(), QStringLiteral("0"));
    list.moveNext();
    EXPECT_EQ(list.value(DisplayList::Dato).cStr(), QStringLiteral("2"));
    EXPECT_EQ(list.sourcePosition(), 3);
}

TEST_F(DocumentTest, NewPosYAfterEachDrawingCall) {
    doc_.PrepararSalida(printer(), VistaPrevia);
    doc_.ImprimirLinea(0, 500, 1000, 200);
    EXPECT_EQ(doc_.NewPosY, 500);
    doc_.ImprimirImagen(QStringLiteral("x"), 0, 2000, 800, 100);
    EXPECT_EQ(doc_.NewPosY, 2000);
    doc_.Marco(2000, 0, 10, 0, 0);
    EXPECT_EQ(doc_.NewPosY, 2000);
    doc_.ImprimirTexto(QStringLiteral("A"), 0, 300, QStringLiteral("F1"), 10);
    EXPECT_NEAR(doc_.NewPosY, 300 + doc_.Lienzo()->TextHeight(QStringLiteral("A")), 0.01);
    std::int16_t n = 0;
    doc_.AddPage(n);
    EXPECT_NEAR(doc_.NewPosY, 300 + doc_.Lienzo()->TextHeight(QStringLiteral("A")), 0.01);  // preview keeps it
}

TEST_F(DocumentTest, FrameWithRoundedCorners) {
    doc_.PrepararSalida(printer(), VistaPrevia);
    const int before = doc_.RsObjetos->totalCount();
    doc_.Marco(2000, 1000, 10, 100, 200);
    DisplayList& body = *doc_.RsObjetos;
    ASSERT_EQ(body.totalCount() - before, 8);
    const auto& top = body.row(before);
    EXPECT_EQ(top[DisplayList::X1].cDbl(), 200);  // 100 + r
    EXPECT_EQ(top[DisplayList::X2].cDbl(), 2000);  // 100 + 2000 - r
    const auto& arc = body.row(before + 4);
    EXPECT_EQ(arc[DisplayList::Tipo].cStr(), QStringLiteral("Circle"));
    EXPECT_EQ(arc[DisplayList::Radio].cDbl(), 100);
    EXPECT_NEAR(arc[DisplayList::X2].cDbl(), std::numbers::pi / 2, 1e-6);
    EXPECT_EQ(doc_.NewPosY, 1200);
    const int lines = body.totalCount();
    doc_.Marco(2000, 1000, 0, 0, 0);
    EXPECT_EQ(body.totalCount() - lines, 4);
}

TEST_F(DocumentTest, BookmarksAndPictures) {
    std::int16_t page = -1;
    std::int16_t n = 0;
    doc_.PrepararSalida(printer(), VistaPrevia);
    for (int i = 0; i < 3; ++i) doc_.AddPage(n);
    ASSERT_TRUE(doc_.AddOutline(QStringLiteral("Cliente1"), QStringLiteral("Ana"), QStringLiteral("0"), page));
    EXPECT_EQ(page, 4);
    EXPECT_EQ(doc_.AddOutline(QStringLiteral("CLIENTE1"), QStringLiteral("Otra")), nullptr);
    EXPECT_EQ(doc_.Marcadores()->Item(1)->Descripcion, QStringLiteral("Ana"));
    doc_.Marcadores()->RemoveAll();
    EXPECT_NE(doc_.AddOutline(QStringLiteral("Cliente1"), QStringLiteral("Ana")), nullptr);

    QImage img(10, 10, QImage::Format_RGB32);
    auto& pics = *doc_.Imagenes();
    EXPECT_NE(pics.Add(img, QString()), nullptr);
    EXPECT_NE(pics.Add(img, QStringLiteral("Logo")), nullptr);
    EXPECT_EQ(pics.Add(img, QStringLiteral("logo")), nullptr);
    EXPECT_EQ(pics.Count(), 2);
    EXPECT_EQ(pics.Item(1)->Key, QString());
    EXPECT_EQ(pics.Item(QStringLiteral("nada")), nullptr);
}

TEST_F(DocumentTest, PageEventsAreAnnounced) {
    Paginas p;
    QStringList events;
    p.AntesDeNuevaPagina = [&](const std::shared_ptr<cPagina>&) { events << QStringLiteral("antes%1").arg(p.Count()); };
    p.DespuesDeNuevaPagina = [&](const std::shared_ptr<cPagina>&) { events << QStringLiteral("despues%1").arg(p.Count()); };
    p.Add();
    p.Add();
    EXPECT_EQ(events, QStringList({"despues1", "antes1", "despues2"}));
    EXPECT_EQ(errorOf([&] { p.Item(3); }), 9);
}

TEST_F(DocumentTest, DirectPrintingFillsThePageNumber) {
    doc_.PrepararSalida(printer(), DirectoImpresora);
    std::int16_t n = 0;
    doc_.AddPage(n);
    doc_.AddPage(n);
    Variant dato(QStringLiteral("Pag. {Pag} de {Pags}"));
    doc_.ImprimirTexto(dato, 100, 100, QStringLiteral("F1"), 10, nullptr, QStringLiteral("numeracion"));
    EXPECT_EQ(dato.cStr(), QStringLiteral("Pag. 3 "));
    Variant otro(QStringLiteral("{Pag}"));
    doc_.ImprimirTexto(otro, 100, 400, QStringLiteral("F1"), 10, nullptr, QStringLiteral("OTRA"));
    EXPECT_EQ(otro.cStr(), QStringLiteral("{Pag}"));
    EXPECT_EQ(doc_.RsObjetos->totalCount(), 0);  // drawn, not recorded
    doc_.ImprimirLinea(0, 1000, 5000, 1000, 1, 8);
    EXPECT_EQ(printer_->DrawStyle, 2);
    EXPECT_EQ(errorOf([&] { doc_.ImprimirImagen(QStringLiteral("nada"), 0, 0, 10, 10); }), 424);
    EXPECT_EQ(pdfPages(), 3);
}

TEST_F(DocumentTest, PrepareOutputWantsAPrinter) {
    auto image = std::make_shared<ImageCanvas>(1000, 1000, 1);
    EXPECT_EQ(errorOf([&] { doc_.PrepararSalida(image, VistaPrevia); }), 13);
}

TEST_F(DocumentTest, RendererReplaysAPageWithItsTokens) {
    doc_.PrepararSalida(printer(), VistaPrevia);
    doc_.ImprimirTexto(QStringLiteral("hoja 1"), 100, 1000, QStringLiteral("F1"), 10);
    std::int16_t n = 0;
    for (int i = 0; i < 9; ++i) doc_.AddPage(n);
    Variant header(QStringLiteral("{Pag} de {Pags} {pag}"));
    doc_.ImprimirTexto(header, 100, 100, QStringLiteral("F1"), 10, doc_.RsEP, QString(), true);
    Variant footer(QStringLiteral("Pie {Pag}"));
    doc_.ImprimirTexto(footer, 100, 15000, QStringLiteral("F1"), 10, doc_.RsPP, QString(), true);
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::black);
    doc_.CargarImagen(logo, QStringLiteral("Logo"));
    doc_.ImprimirImagen(QStringLiteral("Nada"), 0, 0, 100, 100);  // never loaded: skipped
    doc_.ImprimirImagen(QStringLiteral("Logo"), 2000, 3000, 1440, 1440);
    doc_.ImprimirTexto(QStringLiteral("{Pag}"), 100, 5000, QStringLiteral("F1"), 10);
    doc_.ImprimirLinea(1000, 6000, 9000, 6000, 1, 7);
    doc_.Marco(2000, 1000, 10, 1000, 8000);
    Variant credit(QStringLiteral("x"));
    doc_.ImprimirTexto(credit, 0, 0, QStringLiteral("F1"), 10, nullptr, QString(), false, 900);
    auto& body = *doc_.RsObjetos;
    body.append([] {
        auto r = DisplayList::nullRow();
        r[DisplayList::Tipo] = QStringLiteral("Otro");
        r[DisplayList::Pagina] = Variant(10);
        return r;
    }());

    TracingCanvas page(printer_->Width(), printer_->Height(), 0.5);
    DibujarPagina(doc_, page, 10, 0.5);
    ASSERT_GE(page.items.size(), 5u);
    EXPECT_EQ(page.items.front().text, QStringLiteral("10 de 10 {pag}"));
    EXPECT_EQ(page.items.back().text, QStringLiteral("Pie 10"));
    std::vector<TracingCanvas::Item> lines, arcs, pictures, texts, credits;
    for (const auto& i : page.items) {
        if (i.kind == u"line") lines.push_back(i);
        if (i.kind == u"arc") arcs.push_back(i);
        if (i.kind == u"picture") pictures.push_back(i);
        if (i.kind == u"text") texts.push_back(i);
        if (i.kind == u"credit") credits.push_back(i);
    }
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].x, 2000);
    EXPECT_EQ(pictures[0].x2, 1440);
    ASSERT_EQ(lines.size(), 2u + 4u);  // the double line, then the frame
    EXPECT_EQ(lines[0].y, 6000 - 12);
    EXPECT_EQ(lines[1].y, 6000 + 12);
    EXPECT_EQ(lines[0].style, 1);
    EXPECT_EQ(arcs.size(), 4u);
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, QStringLiteral("{Pag}"));  // a page row keeps its tokens
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].style, 900);
    EXPECT_EQ(body.recordCount(), 14);  // left filtered on the page drawn

    // The picture lands at its twips: 2000 twips at factor 0.5 is pixel 66.7.
    const QImage& img = page.image();
    EXPECT_EQ(img.pixelColor(70, 103), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(60, 103), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(70, 96), QColor(Qt::white));

    TracingCanvas empty(printer_->Width(), printer_->Height(), 0.5);
    DibujarPagina(doc_, empty, 5, 0);
    EXPECT_EQ(empty.items.size(), 2u);  // header and footer only
    EXPECT_EQ(empty.fontFactor(), 0.5);
}

class HeaderTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        doc_.EncP = std::make_shared<EncPie>();
        doc_.MIzq = doc_.MDer = 567;
        doc_.MSup = 1701;
        doc_.FuenteSize = 9;
        doc_.PrepararSalida(printer(), VistaPrevia);
    }
};

TEST_F(HeaderTest, WithoutHeaderOnlyTheGapRemains) {
    doc_.VerEncab = false;
    doc_.ConfigurarEncabezado();
    EXPECT_EQ(doc_.RsEP->totalCount(), 0);
    EXPECT_FLOAT_EQ(doc_.NewPosY, 170.1f);
    doc_.VerEncab = true;
    doc_.ConfigurarEncabezado();
    EXPECT_EQ(doc_.RsEP->totalCount(), 0);
    EXPECT_FLOAT_EQ(doc_.NewPosY, 283.5f);
    EXPECT_EQ(doc_.Lienzo()->FontSize, 9);
}

TEST_F(HeaderTest, CompanyBlockWithRulesAndNumbering) {
    ReportSettings::setRsVariablesPrg(std::make_shared<TableRows>(
        QStringList{"Establecimiento", "Empresa", "Nit"}, QList<QList<Variant>>{{"Tienda", "Uno SAS", "800.1"}}));
    doc_.VerEncab = true;
    doc_.EstiloEncabezado = 1;
    doc_.Numeracion = true;
    doc_.FechaImpresion = true;
    doc_.Titulo = QStringLiteral("Ventas");
    doc_.setRsRpt(std::make_shared<TableRows>(QStringList{"x"}, QList<QList<Variant>>{{1}}));
    ASSERT_NE(doc_.RsRpt(), nullptr);
    QStringList texts;
    std::vector<DisplayList::Row> rules;
    for (int i = 0; i < doc_.RsEP->totalCount(); ++i) {
        const auto& r = doc_.RsEP->row(i);
        if (r[DisplayList::Tipo].cStr() == u"Texto") texts << r[DisplayList::Dato].cStr();
        if (r[DisplayList::Tipo].cStr() == u"Line") rules.push_back(r);
    }
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Impreso el dia ")));
    EXPECT_EQ(texts[1], QStringLiteral("Pag. {Pag}  de {Pags}"));
    EXPECT_EQ(texts.mid(2), QStringList({"Tienda", "Uno SAS", "800.1", "Ventas"}));
    ASSERT_EQ(rules.size(), 4u + 2u);  // the frame, then the double rule
    EXPECT_EQ(rules[4][DisplayList::X1].cDbl(), 567);
    EXPECT_NEAR(rules[4][DisplayList::X2].cDbl(), doc_.Lienzo()->Width() - 1134, 0.01);  // the page is about 11906 wide
    EXPECT_NEAR(rules[5][DisplayList::Y1].cDbl() - rules[4][DisplayList::Y1].cDbl(), 28.35, 0.01);
}

TEST_F(HeaderTest, HeaderErrorsEmptyTheDataRowUnlessDebugging) {
    doc_.VerEncab = true;
    doc_.EstiloEncabezado = 2;  // company block without companies
    auto rows = std::make_shared<TableRows>(QStringList{"x"}, QList<QList<Variant>>{{1}});
    doc_.setRsRpt(rows);
    EXPECT_EQ(doc_.RsRpt(), nullptr);
    ReportSettings::setModoDepuracion(true);
    EXPECT_EQ(errorOf([&] { doc_.setRsRpt(rows); }), 91);
}

TEST_F(HeaderTest, LinesWrapByCharacterInTheirBox) {
    doc_.VerEncab = true;
    QString orden = kOrdenLineas;
    QString text;
    for (int i = 0; i < 300; ++i) text += QChar(u'a' + i % 26);
    auto line = doc_.EncP->Add(text, QStringLiteral("Fila1"), orden);
    line->Ancho = 2000;
    doc_.EncP->Add(QStringLiteral("@logo "), QStringLiteral("Fila2"), orden);
    doc_.ConfigurarEncabezado();
    Canvas& S = *doc_.Lienzo();
    S.FontName = QStringLiteral("Arial");
    S.FontBold = S.FontItalic = false;
    S.FontSize = 10;
    QString joined;
    double y = -1;
    const int rows = doc_.RsEP->totalCount();
    ASSERT_GT(rows, 2);
    for (int i = 0; i < rows; ++i) {
        const auto& r = doc_.RsEP->row(i);
        const QString piece = r[DisplayList::Dato].cStr();
        joined += piece;
        if (y >= 0) {
            EXPECT_NEAR(r[DisplayList::Y1].cDbl() - y, S.TextHeight(QStringLiteral("A")), 0.5);
        }
        y = r[DisplayList::Y1].cDbl();
        if (i + 1 < rows) {
            const QString next(text[joined.size()]);
            EXPECT_GE(S.TextWidth(piece), 2000 - S.TextWidth(next) - 0.01) << i;
            EXPECT_LT(S.TextWidth(piece.chopped(1)), 2000 - S.TextWidth(piece.right(1))) << i;
        }
    }
    EXPECT_EQ(joined, text);  // no logo without LogoOk

    ReportSettings::setLogoOk(true);
    doc_.RsEP = cDocumento::CrearRS();
    doc_.ConfigurarEncabezado();
    const auto& logo = doc_.RsEP->row(doc_.RsEP->totalCount() - 1);
    EXPECT_EQ(logo[DisplayList::Tipo].cStr(), QStringLiteral("Imagen"));
    EXPECT_NEAR(logo[DisplayList::X1].cDbl(), 567 + 56.7, 0.01);
    EXPECT_NEAR(logo[DisplayList::Y1].cDbl(), 170.1, 0.01);
    EXPECT_NEAR(logo[DisplayList::X2].cDbl(), 1474.2, 0.01);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = ProgramFolder::path();
        ProgramFolder::setPath(dir_.path());
        QDir(dir_.path()).mkdir(QStringLiteral("Reportes"));
        control_.setFolderRpt(QString(dir_.path()).replace(u'/', u'\\') + QStringLiteral("\\Reportes"));
    }
    void TearDown() override {
        ProgramFolder::setPath(saved_);
        ReportSettings::setModoDepuracion(false);
    }
    void write(const QString& key, const QString& text) {
        QFile f(dir_.path() + QStringLiteral("/Reportes/") + key + QStringLiteral(".ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Cp1252::encode(text));
    }
    QTemporaryDir dir_;
    QString saved_;
    TsrPrinterCOM control_;
};

TEST_F(ControlTest, SettingsAreSharedByEveryControl) {
    control_.setModoDepuracion(true);
    control_.setLogoOk(true);
    TsrPrinterCOM second;
    EXPECT_FALSE(control_.ModoDepuracion());  // every new control clears them
    EXPECT_FALSE(control_.LogoOk());
    second.setProperty("FolderRpt", QStringLiteral("C:\\Telvar\\Reportes"));
    EXPECT_EQ(control_.FolderRpt(), QStringLiteral("C:\\Telvar\\Reportes\\"));
    second.setFolderRpt(QStringLiteral("x\\"));
    EXPECT_EQ(control_.FolderRpt(), QStringLiteral("x\\"));
    auto empresas = std::make_shared<TableRows>(QStringList{QStringLiteral("Empresa")}, QList<QList<Variant>>{{Variant(QStringLiteral("Telvar"))}});
    second.setProperty("RsVariablesPrg", QVariant::fromValue(RowSourcePtr(empresas)));
    EXPECT_EQ(ReportSettings::RsVariablesPrg(), empresas);
    EXPECT_EQ(control_.property("RsVariablesPrg").value<RowSourcePtr>(), empresas);
    ReportSettings::setRsVariablesPrg(nullptr);
    EXPECT_EQ(control_.width(), 50);
    control_.resize(400, 400);
    EXPECT_EQ(control_.size(), QSize(50, 46));
}

TEST_F(ControlTest, ProgramFolderGetsItsOutputFolders) {
    QDir(dir_.path()).mkdir(QStringLiteral("PDF"));
    control_.setProperty("RutaProg", dir_.path() + QStringLiteral("/"));
    EXPECT_EQ(control_.RutaProg(), dir_.path());
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("PDF"))).isDir());
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("Excel"))).isDir());
}

TEST_F(ControlTest, NuevoRptHandsOutTheReportWithAFreshDocument) {
    write("FV", "[General]\r\nTitulo=Factura\r\nIzq=10\r\n[Seccion1]\r\nCampo1=0; Uno\r\n");
    auto r = control_.NuevoRpt(QStringLiteral("FV"));
    ASSERT_NE(r, nullptr);
    auto first = r->cDocumento();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Paginas()->Count(), 1);
    EXPECT_EQ(first->Titulo, QStringLiteral("Factura"));
    EXPECT_FLOAT_EQ(first->MIzq, 567);
    EXPECT_EQ(first->Fonts, r->Fuentes());
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("fv")), r);
    EXPECT_NE(r->cDocumento(), first);
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("FV"), QString(), true)->cDocumento()->Paginas()->Count(), 2);

    write("FV", "[General]\r\nTitulo=Nueva\r\n");
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("FV"))->Titulo, QStringLiteral("Factura"));
    control_.Reset();
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("FV"))->Titulo, QStringLiteral("Nueva"));
}

TEST_F(ControlTest, NuevoRptGivesNothingItCannotBuild) {
    write("SIN", "[General]\r\nNumeroDeSecciones=0\r\n");
    write("MAL", "[General]\r\nTipoInforme=\r\n");
    write("CONT", "[General]\r\n");
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("SIN")), nullptr);
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("MAL")), nullptr);
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("CONT"), QString(), true), nullptr);  // no document to continue
    EXPECT_EQ(control_.NuevoRpt(QStringLiteral("..\\SIN")), nullptr);
    control_.setModoDepuracion(true);
    EXPECT_EQ(errorOf([&] { control_.NuevoRpt(QStringLiteral("MAL")); }), 13);
    EXPECT_EQ(errorOf([&] { control_.NuevoRpt(QStringLiteral("SIN")); }), 9);
}

// The office typefaces definitions and windows name resolve to their metric-compatible families,
// and a report measures text in them whatever else the machine has.
TEST(ReportFonts, OfficeTypefacesResolveToTheirMetricFamilies) {
    installFontSubstitutes();
    const struct {
        const char* nombre;
        const char* familia;
    } casos[] = {{"Arial", "Liberation Sans"},          {"ARIAL", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
                 {"Calibri", "Carlito"}};
    const QString texto = QStringLiteral("Informe de cartera 1.234.567,89");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(metricFamily(QLatin1String(c.nombre)), QLatin1String(c.familia));
        EXPECT_EQ(QFontInfo(QFont(QLatin1String(c.nombre))).family(), QLatin1String(c.familia));
        ImageCanvas pedido(1000, 1000, 1), familia(1000, 1000, 1);
        pedido.FontName = QLatin1String(c.nombre);
        familia.FontName = QLatin1String(c.familia);
        pedido.FontBold = familia.FontBold = true;
        EXPECT_DOUBLE_EQ(pedido.TextWidth(texto), familia.TextWidth(texto));
    }
    // Another name stays as given; the sans stand-in is narrower than the fallback was.
    EXPECT_EQ(metricFamily(QStringLiteral("Arial Black")), QStringLiteral("Arial Black"));
    ImageCanvas arial(1000, 1000, 1), dejavu(1000, 1000, 1);
    dejavu.FontName = QStringLiteral("DejaVu Sans");
    EXPECT_LT(arial.TextWidth(texto), dejavu.TextWidth(texto));
}

} // namespace

#if defined(__GLIBC__)
// A thread that measured text (a print's part) lets its fonts and glyph tables go before it ends:
// each print's threads are new, and what each left behind stayed for the session.
TEST(ReportFonts, AThreadLetsItsMeasuringFontsGo) {
    const auto hilo = [] {
        std::thread t([] {
            {
                auto hoja = ImageCanvas::measuring(12240, 15840, 600);
                for (const char* f : {"Arial", "Times New Roman", "Courier New"})
                    for (bool negrita : {false, true}) {
                        hoja->FontName = QString::fromLatin1(f);
                        hoja->FontBold = negrita;
                        hoja->FontSize = 9;
                        EXPECT_GT(hoja->TextWidth(QStringLiteral("Comprobante 123")), 0);
                    }
            }
            releaseThreadFonts();
        });
        t.join();
    };
    hilo();  // the program's font database, loaded once
    const auto antes = static_cast<long>(mallinfo2().uordblks);
    hilo();
    EXPECT_LT(std::labs(static_cast<long>(mallinfo2().uordblks) - antes), 8 * 1024);  // each left 64 KB
}
#endif
