// The HTML page writer: settings, page text byte for byte, recordset and list-view exports,
// thumbnails, the preset export and the dialogs, on scratch folders; pages read back with
// libxml2's HTML parser.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include "Cp1252.h"
#include "Recordset.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "VbError.h"
#include "Workbook.h"
#include "cCampos.h"
#include "clsHtml.h"
#include "mHTML.h"

using namespace telvar;
using namespace telvar::ado;
using telvar::comms::clsHtml;
using telvar::test::answers;

namespace {

// A file that cannot be opened gives an empty text, so a page that was never written fails the
// comparison of its caller. The bytes are decoded as windows-1252, the code page the pages
// declare.
QString leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return Cp1252::decode(f.readAll());
}

// Builds a recordset in memory. Only a column called exactly "Precio" is numeric; the others are
// text of up to 60 characters. It is left on its first row.
RecordsetPtr filas(const QStringList& columnas, const QList<QList<Variant>>& valores) {
    auto rs = Recordset::create();
    // The fields have to be appended before the recordset is opened.
    for (const QString& c : columnas) rs->Fields().Append(c, c == QLatin1String("Precio") ? adDouble : adVarChar, 60);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    for (const auto& fila : valores) {
        rs->AddNew();
        // The loop follows the row's own length, so a row shorter than the column list leaves the
        // remaining fields unset.
        for (int i = 0; i < fila.size(); ++i) rs->Fields().Item(i).setValue(fila[i]);
        rs->Update();
    }
    // An empty recordset has no first record to move to.
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
}

// The assertion needs a function that returns nothing, and a failure leaves only this function, so
// the calling test goes on without its photo.
void foto(const QString& ruta, int ancho, int alto) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(ruta, "JPEG"));
}

// The texts an XPath expression selects in a page's bytes, read by the HTML parser with the
// character set the page itself declares.
QStringList seleccion(const QByteArray& bytes, const char* xpath) {
    // No encoding is passed, which leaves the decision to the charset in the page's META line; a
    // wrong declaration would show as wrong accents.
    htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    QStringList r;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST xpath, ctx);
    // An expression that fails or selects nothing leaves no node set to walk, and the result is an
    // empty list.
    for (int i = 0; res && res->nodesetval && i < res->nodesetval->nodeNr; ++i) {
        // libxml2 hands out a copy of the content in UTF-8, which the caller has to release with
        // xmlFree.
        xmlChar* v = xmlNodeGetContent(res->nodesetval->nodeTab[i]);
        r << QString::fromUtf8(reinterpret_cast<const char*>(v));
        xmlFree(v);
    }
    xmlXPathFreeObject(res);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return r;
}

// Every <img src> of a page, in document order.
QStringList imagenes(const QString& pagina) { return seleccion(Cp1252::encode(pagina), "//img/@src"); }

// Texts of the cells of each table row (the picture cell included), by the HTML parser.
QList<QStringList> celdas(const QString& pagina) {
    const QByteArray b = Cp1252::encode(pagina);
    // Unlike seleccion, the encoding is imposed here, so the cell texts do not depend on what the
    // page declares.
    htmlDocPtr doc = htmlReadMemory(b.constData(), int(b.size()), nullptr, "windows-1252",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    QList<QStringList> r;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathObjectPtr res = xmlXPathEvalExpression(BAD_CAST "//tr", ctx);
    for (int i = 0; res && res->nodesetval && i < res->nodesetval->nodeNr; ++i) {
        QStringList fila;
        // Line breaks and blanks between the cells are text nodes of the row; taking only elements
        // keeps them from counting as cells.
        for (xmlNodePtr n = res->nodesetval->nodeTab[i]->children; n; n = n->next)
            if (n->type == XML_ELEMENT_NODE) {
                xmlChar* v = xmlNodeGetContent(n);
                // The code column is written with two non-breaking spaces in front. Turning them
                // into plain spaces before trimming lets that cell compare as "A1".
                fila << QString::fromUtf8(reinterpret_cast<const char*>(v)).replace(QChar(0xA0), u' ').trimmed();
                xmlFree(v);
            }
        r << fila;
    }
    xmlXPathFreeObject(res);
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return r;
}

// Gives each test its own scratch folder with the photos in "Imagenes" and the pages meant for
// "web". Only the photo folder is created, so a page found in "web" shows that the export makes
// its own output folder.
class HtmlExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        fotos = dir.filePath(QStringLiteral("Imagenes"));
        QDir().mkpath(fotos);
        salida = dir.filePath(QStringLiteral("web"));
        // The session is shared by the whole program. With this flag on, a failing export throws
        // instead of showing its message box, so it must start off.
        Sesion().modoDepuracion = false;
    }
    // Reads back what the export wrote, provided the test set OutputPath to this same name.
    QString pagina() const { return leer(salida + QStringLiteral("/pagina.html")); }

    QTemporaryDir dir;
    QString fotos, salida;
};

}  // namespace

TEST(HtmlColours, ConvertNumbersAndKeepHtmlColours) {
    // The lowest byte is red and comes first in the result: 14333586 is DAB692 in hexadecimal and
    // turns into #92B6DA, and 255 into #FF0000. In the last case the top byte is ignored, so a
    // negative number still gives its colour.
    struct Caso {
        int numero;
        const char* hex;
    } casos[] = {{0, "#000000"}, {14333586, "#92B6DA"}, {255, "#FF0000"}, {16777215, "#FFFFFF"},
                 {int(0x80000000u | 0x0000FF00u), "#00FF00"}};
    for (const auto& c : casos) EXPECT_EQ(clsHtml::GetHexadecimalFromRgb(c.numero), QLatin1String(c.hex)) << c.numero;
    EXPECT_EQ(clsHtml::GetHtmlColor(QStringLiteral("   ")), QString());
    // A text with # is taken as an HTML colour already and returned as it came, with its leading
    // blank.
    EXPECT_EQ(clsHtml::GetHtmlColor(QStringLiteral(" #92B6DA")), QStringLiteral(" #92B6DA"));
    EXPECT_EQ(clsHtml::GetHtmlColor(QStringLiteral("14333586")), QStringLiteral("#92B6DA"));
    try {
        clsHtml::GetHtmlColor(QStringLiteral("rojo"));
        // Reached only when nothing was thrown; without it the test would pass in silence.
        FAIL() << "a colour that is no number must fail";
    } catch (const VbError& e) {
        // 13 is Visual Basic's type mismatch.
        EXPECT_EQ(e.number(), 13);
    }
}

TEST(HtmlPaths, FolderOfAPathAndExtensionOfAFilter) {
    // Backslashes become slashes, a doubled slash is reduced to one, and the result ends in a
    // slash, so a file name can be appended directly.
    EXPECT_EQ(clsHtml::GetFolderPath(QStringLiteral("C:\\web\\r.html")), QStringLiteral("C:/web/"));
    EXPECT_EQ(clsHtml::GetFolderPath(QStringLiteral("/tmp/web//r.html")), QStringLiteral("/tmp/web/"));
    EXPECT_EQ(clsHtml::GetFolderPath(QStringLiteral("r.html")), QStringLiteral("/"));
    const QString tres = QStringLiteral("Libro|*.xls|Todo|*.*|Texto|*.txt");
    // Filters are pairs of title and pattern, counted from 1. The first pattern *.xls gives .xls,
    // the third gives .txt, and *.* names no extension.
    EXPECT_EQ(comms::GetFilterExtension(tres, 1), QStringLiteral(".xls"));
    EXPECT_EQ(comms::GetFilterExtension(tres, 2), QString());
    EXPECT_EQ(comms::GetFilterExtension(tres, 3), QStringLiteral(".txt"));
    EXPECT_EQ(comms::GetFilterExtension(QStringLiteral("Todo|*.*"), 1), QString());
}

TEST(HtmlSettings, SizesTakeOnlyNumbers) {
    clsHtml h;
    EXPECT_EQ(h.FontSizeHeader(), QStringLiteral("6"));
    answers().answerMessage(vbOK).text(QStringLiteral("El valor ingresado no es un número"));
    h.setFontSizeHeader(Variant(QStringLiteral("abc")));
    // The refused text leaves the former size in force.
    EXPECT_EQ(h.FontSizeHeader(), QStringLiteral("6"));
    h.setFontSizeHeader(Variant(QStringLiteral("+1")));
    // The sign is kept, because in HTML a font size of +1 is relative and differs from 1.
    EXPECT_EQ(h.FontSizeHeader(), QStringLiteral("+1"));
    // A border that was never set is empty, which is not the same as 0: the tables of other tests
    // then carry no BORDER attribute at all.
    EXPECT_EQ(h.SizeBorderTable(), QString());
}

// Settings by the names a style list gives, in any letter case; sizes keep their number check.
TEST(HtmlSettings, ByTheirNames) {
    clsHtml h;
    h.Propiedad(QStringLiteral("TextSubHeader"), Variant(QStringLiteral(" ::: Catalogo de Productos  :::")));
    h.Propiedad(QStringLiteral("alignfontcell"), Variant(1));
    h.Propiedad(QStringLiteral("BackGroundColorCell"), Variant(16777215));
    // This name reaches the same check as the setter, so a size given as text is taken only when
    // it is a number.
    h.Propiedad(QStringLiteral("FONTSIZEHEADER"), Variant(QStringLiteral("2")));
    h.Propiedad(QStringLiteral("SizeBorderTable"), Variant(0));
    EXPECT_EQ(h.TextSubHeader, " ::: Catalogo de Productos  :::");
    EXPECT_EQ(h.AlignFontCell, 1);
    EXPECT_EQ(clsHtml::GetHtmlColor(h.BackGroundColorCell), "#FFFFFF");
    EXPECT_EQ(h.FontSizeHeader(), "2");
    EXPECT_EQ(h.SizeBorderTable(), "0");
    answers().answerMessage(vbOK).text(QStringLiteral("El valor ingresado no es un número"));
    h.Propiedad(QStringLiteral("FontSizeCell"), Variant(QStringLiteral("grande")));
    // Makes sure that the box queued above was really shown, since the call itself returns nothing
    // to check.
    EXPECT_ALL_ANSWERED();
    try {
        h.Propiedad(QStringLiteral("FontColour"), Variant(0));
        ADD_FAILURE() << "an unknown setting was taken";
    } catch (const VbError& e) {
        // 438 is Visual Basic's error for a property the object does not support.
        EXPECT_EQ(e.number(), 438);
    }
}

TEST(HtmlSettings, SaveDialogAddsTheChosenFiltersExtensionOnce) {
    // Each case gives the name typed, the filter picked in the dialog and the path expected. The
    // extension follows the picked filter, not the initial 1: filter 3 adds .txt, a name already
    // ending in .xls is left alone, and *.* adds nothing.
    struct Caso {
        const char* tecleado;
        int filtro;
        const char* esperado;
    } casos[] = {{"/datos/informe", 1, "/datos/informe.xls"},
                 {"/datos/informe.xls", 1, "/datos/informe.xls"},
                 {"/datos/informe", 2, "/datos/informe"},
                 {"/datos/informe", 3, "/datos/informe.txt"}};
    for (const auto& c : casos) {
        answers().answerSaveFile(QString::fromUtf8(c.tecleado), c.filtro).title(QStringLiteral("Guardar"));
        EXPECT_EQ(clsHtml::ShowSaveFileDialog(QStringLiteral("Libro|*.xls|Todo|*.*|Texto|*.txt"), QStringLiteral("Guardar"), 1),
                  QString::fromUtf8(c.esperado));
    }
    answers().cancel(Question::Kind::SaveFile);
    // A cancelled dialog gives an empty path, without the filter's extension.
    EXPECT_EQ(clsHtml::ShowSaveFileDialog(QStringLiteral("Libro|*.xls"), QStringLiteral("Guardar"), 1), QString());
    answers().answerColour(-1);
    EXPECT_EQ(clsHtml::ShowCommonDialogoColor(2), -1);
    answers().answerOpenFile(QStringLiteral(" /datos/a.txt "));
    // The blanks around the chosen path are trimmed.
    EXPECT_EQ(clsHtml::ShowOpenFileDialog(QString(), QStringLiteral("Abrir"), QString()), QStringLiteral("/datos/a.txt"));
}

TEST_F(HtmlExport, WritesThePagePieceByPiece) {
    clsHtml h;
    h.TextHeader = QStringLiteral("Tienda");
    h.BackGroundColorPage = QStringLiteral("16777215");
    // A blank colour counts as none, so the expected cells have no colour attribute.
    h.BackGroundColorCell = QStringLiteral(" ");
    h.FontColorHeader = QStringLiteral("#92B6DA");
    h.AlignFontCell = 7;  // no valid number yet: no word
    h.AlignFontColumnHeader = 1;
    h.setSizeBorderTable(Variant(1));
    h.InsertHtml(QStringLiteral("<i>uno</i>"), 1);
    // A second text for the same position replaces the first, so only the bold "uno" is expected.
    h.InsertHtml(QStringLiteral("<b>uno</b>"), 1);
    h.InsertHtml(QStringLiteral("<s>dos</s>"), 2);
    // The expected page shows where these positions fall: 0 opens the body, 1 follows the header,
    // 3 stands right before the table, 4 after it and 5 at the very end.
    h.InsertHtml(QStringLiteral("<p>cero</p>"), 0);
    h.InsertHtml(QStringLiteral("<p>tres</p>"), 3);
    h.InsertHtml(QStringLiteral("<p>cuatro</p>"), 4);
    h.InsertHtml(QStringLiteral("<p>cinco</p>"), 5);
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    auto rs = filas({QStringLiteral("Codigo"), QStringLiteral("Nombre")}, {{Variant("A1"), Variant("Pan")}});
    // The photo size asked for, 64 by 32, also fixes the width of the picture cell, which stays at
    // 64 without a photo.
    EXPECT_TRUE(h.ExportarHTML(*rs, fotos, nullptr, 100, 64, 32, QString(), nullptr));
    // The row's product has no photo: its picture cell stays empty.
    const QString esperado = QStringLiteral(
        "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">"
        "<META HTTP-EQUIV=\"PRAGMA\" CONTENT=\"NO-CACHE\"></HEAD><BODY BGCOLOR=\"#FFFFFF\">\r\n"
        "<p>cero</p><p align=\"Left\"><font size=\"6\" color=\"#92B6DA\">Tienda</font></p><HR><b>uno</b>"
        "<p><font size=\"3\"></font></p><HR><p>tres</p>\r\n"
        "<TABLE width=\"100%\" BORDER=\"1\">\r\n"
        "<TR> \r\n"
        " <TH width=\"16px\"></TH>\r\n"
        " <TH><div align=\"Center\"><font size=\"3\">Codigo</font></div></TH>\r\n"
        " <TH><div align=\"Center\"><font size=\"3\">Nombre</font></div></TH>\r\n"
        "</TR>\r\n"
        "<TR > \r\n"
        "<td width=\"64\"></td>"
        " <td><div><font size=\"2\">&nbsp;&nbsp;A1</font></div></td>\r\n"
        " <td><div><font size=\"2\">Pan</font></div></td>\r\n"
        "</TR>\r\n"
        "</table>\r\n"
        "<BR><p>cuatro</p><HR><font face=\"verdana\" size=\"2\" color=\"#92B6DA\"></font><P><p>cinco</p>"
        "</BODY></HTML>\r\n");
    // The whole page is compared, line ends included, so any change in the writer's markup has to
    // be made here as well.
    EXPECT_EQ(pagina(), esperado);
}

// What a browser makes of the page: the accents in the code page it declares, the header's
// size with no font named, no picture for a product without photo, one head.
TEST_F(HtmlExport, AParserReadsThePageAsWritten) {
    // Only the first product gets a photo, so the two rows show the cell with and without a
    // picture.
    foto(fotos + QStringLiteral("/A1.jpg"), 40, 30);
    clsHtml h;
    h.TextHeader = QStringLiteral("Año señor");
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    auto rs = filas({QStringLiteral("Codigo"), QStringLiteral("Nombre")},
                    {{Variant("A1"), Variant("Café")}, {Variant("B2"), Variant("Té")}});
    ASSERT_TRUE(h.ExportarHTML(*rs, fotos, nullptr, 100, 40, 30, QString(), nullptr));
    QFile f(salida + QStringLiteral("/pagina.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(seleccion(b, "//p/font[@size='6']"), QStringList{QStringLiteral("Año señor")});
    // Only the column after the picture, the code, carries the two non-breaking spaces; the next
    // column does not.
    EXPECT_EQ(seleccion(b, "//td[2]"), (QStringList{QStringLiteral("\u00A0\u00A0A1"), QStringLiteral("\u00A0\u00A0B2")}));
    EXPECT_EQ(seleccion(b, "//td[3]"), (QStringList{QStringLiteral("Café"), QStringLiteral("Té")}));
    // One result for two rows: the second product has no img element at all. The extension is
    // written in capitals, although the photo ends in .jpg.
    EXPECT_EQ(seleccion(b, "//tr[td]/td[1]/img/@src"), QStringList{QStringLiteral("imagenes/A1.JPG")});
    EXPECT_EQ(QString::fromLatin1(b).count(QLatin1String("<HEAD"), Qt::CaseInsensitive), 1);
}

TEST_F(HtmlExport, ThumbnailsColumnsAndDefinitions) {
    // The photo is found for the code ABC with the suffix -1, although its name is in small
    // letters. At 400 by 300 it has the same proportions as the 128 by 96 thumbnail.
    foto(fotos + QStringLiteral("/abc-1.JPG"), 400, 300);
    // The code ../evil with the suffix -1 would match this file if only the last part of the path
    // counted.
    foto(fotos + QStringLiteral("/evil-1.jpg"), 40, 30);
    QList<QList<Variant>> valores;
    for (const char* c : {"ABC", "XYZ", "../evil", "D4", "E5", "F6"})
        valores << QList<Variant>{Variant(c), Variant(QStringLiteral("n<&>")), Variant(1234.5), Variant(9)};
    // The price of the second row is null and must come out as an empty cell, not as 0.
    valores[1][2] = Variant::null();
    auto rs = filas({QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Precio"), QStringLiteral("CostoVal")},
                    valores);
    // Moving four rows on from the first lands on E5. The export walks through all the rows, so
    // the caller's position has to be put back afterwards.
    rs->Move(4);  // fifth row
    const QString marca = rs->Fields().Item(0).Value().toText();

    clsHtml h;
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    QSignalSpy inicio(&h, &clsHtml::InitExport), fin(&h, &clsHtml::EndExport), avance(&h, &clsHtml::ProgressExport);
    ASSERT_TRUE(h.ExportarHTML(*rs, fotos, nullptr, 100, 128, 96, QStringLiteral("-1"), nullptr));
    EXPECT_EQ(rs->Fields().Item(0).Value().toText(), marca);
    // A recordset export announces its start and its end once and reports no progress in between,
    // unlike the list export further down.
    EXPECT_EQ((QList<qsizetype>{inicio.count(), fin.count(), avance.count()}), (QList<qsizetype>{1, 1, 0}));

    const QString p = pagina();
    // Without field definitions the cost column is held back; the definitions further down name
    // it, and then it appears.
    EXPECT_FALSE(p.contains(QLatin1String("CostoVal")));
    EXPECT_TRUE(p.contains(QLatin1String("n&lt;&amp;&gt;")));
    const auto tabla = celdas(p);
    // One row of headings and six products. A product at index i in the data is therefore at i + 1
    // here, so the null price is in row 2.
    ASSERT_EQ(tabla.size(), 7);
    EXPECT_EQ(tabla[0], (QStringList{"", "Codigo", "Nombre", "Precio"}));
    EXPECT_EQ(tabla[2], (QStringList{"", "XYZ", "n<&>", ""}));
    // Only the photo found (in another letter case) has a thumbnail, of the size asked, under
    // the very name the page gives it; the code with a path in it gets none.
    const QStringList refs = imagenes(p);
    ASSERT_EQ(refs, QStringList{QStringLiteral("imagenes/ABC-1.JPG")});
    const QImage t(salida + u'/' + refs[0]);
    EXPECT_EQ(t.size(), QSize(128, 96));
    EXPECT_EQ(QImageReader(salida + u'/' + refs[0]).format(), QByteArray("jpeg"));
    EXPECT_EQ(QDir(salida + QStringLiteral("/imagenes")).entryList(QDir::Files), QStringList{"ABC-1.JPG"});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil-1.JPG"))));

    // Field definitions: titles and formats of their own, a missing column as an empty cell,
    // alignment 7 keeping the word the definitions set last.
    appdef::cCampos cmps;
    // Adds a definition under its field's name. The columns of the page follow the order in which
    // these are added, not the order of the recordset.
    auto def = [&](const char* nombre, const char* titulo, const char* formato, int alin) {
        auto c = std::make_shared<appdef::cCampo>();
        c->Nombre = QString::fromUtf8(nombre);
        c->Titulo = QString::fromUtf8(titulo);
        c->Formato = QString::fromUtf8(formato);
        c->Alineacion = std::int16_t(alin);
        cmps.Add(c, c->Nombre);
    };
    def("Codigo", " Ref ", "", 0);
    def("Nombre", "Descripción", "UCASE", 7);
    def("Precio", "Valor", "#,##0.00", 2);
    // No such field exists in the recordset. With alignment 7 the cell takes over "Right" from
    // Precio just before it.
    def("NoHay", "Falta", "", 7);
    def("CostoVal", "Costo", "", 1);
    ASSERT_TRUE(h.ExportarHTML(*rs, fotos, nullptr, 100, 128, 96, QStringLiteral("-1"), &cmps));
    const QString q = pagina();
    const auto t2 = celdas(q);
    EXPECT_EQ(t2[0], (QStringList{"", "Ref", "Descripción", "Valor", "Falta", "Costo"}));
    // The formats at work: UCASE raises n to N, and #,##0.00 turns 1234.5 into 1.234,50, with the
    // point for thousands and the comma for decimals.
    EXPECT_EQ(t2[1], (QStringList{"", "ABC", "N<&>", "1.234,50", "", "9"}));
    EXPECT_EQ(t2[2][3], QString());
    // The format is applied before escaping; the other way round the entities themselves would be
    // in capitals. The div has no alignment, because Codigo before it set none.
    EXPECT_TRUE(q.contains(QLatin1String("<div><font size=\"2\">N&lt;&amp;&gt;")));
    EXPECT_TRUE(q.contains(QLatin1String("<div align=\"Right\"><font size=\"2\"></font>")));
}

TEST_F(HtmlExport, NeverTouchesPhotosOrFilesItDidNotWrite) {
    foto(fotos + QStringLiteral("/A1.jpg"), 50, 50);
    // Keeps the photo's bytes in memory before any export, to compare them at the end.
    const QByteArray original = [&] {
        QFile f(fotos + QStringLiteral("/A1.jpg"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    auto rs = filas({QStringLiteral("Codigo")}, {{Variant("A1")}});

    // Pages into the photo folder itself are refused.
    clsHtml h;
    const QString carpetaFotos = dir.filePath(QStringLiteral("web/imagenes"));
    QDir().mkpath(carpetaFotos);
    // The path goes through x and back, so it leads to the photo folder only once it is resolved;
    // comparing the texts as typed would miss it.
    h.OutputPath = dir.filePath(QStringLiteral("web/x/../pagina.html"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("no puede ser la carpeta de fotos"));
    QSignalSpy fin(&h, &clsHtml::EndExport);
    EXPECT_FALSE(h.ExportarHTML(*rs, carpetaFotos, nullptr, 100, 32, 32, QString(), nullptr));
    // The end is signalled after a refusal too, so a listener waiting for it is not left hanging.
    EXPECT_EQ(fin.count(), 1);

    // Into the program folder, with the photos in "Imagenes": the photo stays as it was; a
    // stranger's file in the images folder survives, the previous export's pictures go.
    h.OutputPath = dir.path() + QStringLiteral("/pagina.html");
    ASSERT_TRUE(h.ExportarHTML(*rs, fotos, nullptr, 100, 32, 32, QString(), nullptr));
    QFile ajeno(dir.filePath(QStringLiteral("imagenes/ajeno.jpg")));
    ASSERT_TRUE(ajeno.open(QIODevice::WriteOnly));
    ajeno.close();
    auto otro = filas({QStringLiteral("Codigo")}, {{Variant("B2")}});
    // The second export has no photo for its product, so nothing overwrites A1.JPG; the picture
    // can only be gone because the export removed it.
    ASSERT_TRUE(h.ExportarHTML(*otro, fotos, nullptr, 100, 32, 32, QString(), nullptr));
    EXPECT_TRUE(ajeno.exists());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("imagenes/A1.JPG"))));
    QFile f(fotos + QStringLiteral("/A1.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);
}

TEST_F(HtmlExport, EscapesTextsAndBackgroundsDropTheirColours) {
    QImage fondo(8, 8, QImage::Format_RGB32);
    fondo.fill(Qt::blue);
    fondo.save(dir.filePath(QStringLiteral("fondo.png")));
    clsHtml h;
    // The euro sign has a byte in windows-1252 and stays as it is, while the tick has none and is
    // written as the reference &#10003;.
    h.TextHeader = QStringLiteral("A&B <x> € ✓");
    h.BackGroundColorTable = QStringLiteral("255");
    h.BackGroundColorCell = QStringLiteral("255");
    h.BackGroundColorPage = QStringLiteral("255");
    // A table background that loads makes the colours of the table and of its cells disappear from
    // the page.
    h.PictureBackGroundTable = dir.filePath(QStringLiteral("fondo.png"));
    // This picture does not exist. It costs a message box but not the export, and the page keeps
    // its colour, since no picture takes its place.
    h.BackGroundPicturePage = dir.filePath(QStringLiteral("falta.png"));
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    answers().answerMessage(vbOK).title(QStringLiteral("Error al cargar imagen")).textContains(QStringLiteral("falta.png"));
    auto rs = filas({QStringLiteral("Codigo")}, {{Variant("A1")}});
    ASSERT_TRUE(h.ExportarHTML(*rs, fotos, nullptr, 100, 32, 32, QString(), nullptr));
    const QString p = pagina();
    EXPECT_TRUE(p.contains(QStringLiteral(">A&amp;B &lt;x&gt; € &#10003;</font>")));
    EXPECT_TRUE(p.contains(QLatin1String("<BODY BGCOLOR=\"#FF0000\">")));
    // The comparison heeds letter case, so the BGCOLOR of the body does not count; only the
    // attributes of table and cells would.
    EXPECT_FALSE(p.contains(QLatin1String("bgcolor")));
    // Takes what follows the opening of the background attribute, up to the closing quote: the
    // path of the copied picture relative to the page.
    const QString tabla = p.section(QStringLiteral("<TABLE width=\"100%\" background=\""), 1).section(u'"', 0, 0);
    EXPECT_TRUE(tabla.startsWith(QLatin1String("imagenes/PictureBackGroundTable")));
    EXPECT_TRUE(QImage(salida + u'/' + tabla).size() == QSize(8, 8));
}

TEST_F(HtmlExport, FailuresEndTheExportWithTheirMessage) {
    clsHtml h;
    QSignalSpy inicio(&h, &clsHtml::InitExport), fin(&h, &clsHtml::EndExport);
    auto rs = filas({QStringLiteral("Codigo")}, {{Variant("A1")}});
    answers().answerMessage(vbOK).textContains(QStringLiteral("en la propiedad OutputPath"));
    EXPECT_FALSE(h.ExportarHTML(*rs, fotos, nullptr, 100, 32, 32, QString(), nullptr));
    // A missing output path is found before the export begins, so there is an end signal without a
    // start.
    EXPECT_EQ(inicio.count(), 0);
    EXPECT_EQ(fin.count(), 1);

    QFile roto(fotos + QStringLiteral("/A1.jpg"));
    ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
    // The file has a photo's name but not its content, so it is found and then fails to load. 481
    // is Visual Basic's number for an invalid picture.
    roto.write("no es una foto");
    roto.close();
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    answers().answerMessage(vbOK).title(QStringLiteral("N° de error: 481"));
    EXPECT_FALSE(h.ExportarHTML(*rs, fotos, nullptr, 100, 32, 32, QString(), nullptr));
    // The spy keeps counting over both failures, one end signal for each.
    EXPECT_EQ(fin.count(), 2);

    Sesion().modoDepuracion = true;
    // In this mode the error reaches the caller, so no answer is queued for a box.
    EXPECT_THROW(h.ExportarHTML(*rs, fotos, nullptr, 100, 32, 32, QString(), nullptr), VbError);
    Sesion().modoDepuracion = false;
}

TEST_F(HtmlExport, ListViewRowsPicturesAndProgress) {
    QTreeWidget lista;
    lista.setColumnCount(2);
    lista.setHeaderLabels({QStringLiteral(" Código "), QStringLiteral("Nombre")});
    for (int i = 1; i <= 4; ++i) {
        // The item belongs to the list, which deletes it. Its third text lies beyond the list's
        // two columns and must not reach the page.
        auto* it = new QTreeWidgetItem(&lista, {QStringLiteral("C%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("de más")});
        // The second item names its picture by number and the others by key. The numbers count
        // from 1, so "2" is the second picture, whose own key is empty.
        it->setData(0, clsHtml::kRolImagen, i == 2 ? QStringLiteral("2") : QStringLiteral("uno"));
    }
    comms::ListaImagenes imgs;
    imgs.tamano = QSize(20, 10);
    QImage roja(20, 10, QImage::Format_RGB32);
    roja.fill(Qt::red);
    imgs.imagenes = {{QStringLiteral("uno"), roja}, {QString(), roja}};
    clsHtml h;
    h.OutputPath = salida + QStringLiteral("/pagina.html");
    QSignalSpy avance(&h, &clsHtml::ProgressExport);
    ASSERT_TRUE(h.ExportHtml(&lista, &imgs, 90));
    QList<int> valores;
    for (const auto& a : avance) valores << a[0].toInt();
    // One signal for each row with the percentage done: four rows make steps of 25.
    EXPECT_EQ(valores, (QList<int>{25, 50, 75, 100}));
    const QString p = pagina();
    const auto tabla = celdas(p);
    ASSERT_EQ(tabla.size(), 5);
    EXPECT_EQ(tabla[0], (QStringList{"", "Código", "Nombre"}));
    EXPECT_EQ(tabla[2], (QStringList{"", "C2", "N2"}));
    for (const QString& r : imagenes(p)) EXPECT_EQ(QImage(salida + u'/' + r).size(), QSize(20, 10)) << r.toStdString();
    // The file takes its name from what the item holds, here the number 2.
    EXPECT_EQ(imagenes(p)[1], QStringLiteral("imagenes/2.jpg"));

    ASSERT_TRUE(h.ExportHtml(&lista, nullptr, 90));
    // Without an image list the picture column remains, with width 0 and nothing in it.
    EXPECT_TRUE(pagina().contains(QLatin1String("<td width=\"0\"></td>")));
    EXPECT_TRUE(imagenes(pagina()).isEmpty());
}

TEST_F(HtmlExport, PresetExportAsksAFolderAndOpensThePage) {
    QStringList abiertos;
    // The opener replaces the program that would show the page, and notes the path instead. It is
    // static and refers to a local list, so it is removed before the test ends.
    xl::Application::setOpener([&](const QString& p) {
        abiertos << p;
        return true;
    });
    Sesion().nombreEstablecimiento = QStringLiteral("La Tienda");
    auto rs = filas({QStringLiteral("Codigo"), QStringLiteral("Nombre")}, {{Variant("A1"), Variant("Pan")}});
    answers().cancel(Question::Kind::Folder);
    comms::mHTML::ExportarHTML(*rs, QStringLiteral("Codigo"), nullptr, QString(), nullptr);
    // Cancelling the folder choice stops the export before anything is written or opened.
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_FALSE(QFile::exists(salida + QStringLiteral("/reporte.html")));

    // The folder is made now because the answer below stands for choosing one that exists; the
    // fixture only gave it a name.
    QDir().mkpath(salida);
    answers().answerFolder(salida).title(QStringLiteral("seleccionar un directorio para exportar el Listview"));
    comms::mHTML::ExportarHTML(*rs, QStringLiteral("Codigo"), nullptr, QString(), nullptr);
    xl::Application::setOpener(nullptr);
    // The preset chooses the file name itself and opens the page once.
    ASSERT_EQ(abiertos, QStringList{salida + QStringLiteral("/reporte.html")});
    // The checks below cover what the preset sets on its own: shop name, colours, border,
    // alignment and the closing line with the date. The last one is matched only up to its fixed
    // words.
    const QString p = leer(abiertos[0]);
    EXPECT_TRUE(p.contains(QLatin1String("<p align=\"Left\"><font face=\"Verdana\" size=\"6\" color=\"#92B6DA\">La Tienda\r\n</font>")));
    EXPECT_TRUE(p.contains(QLatin1String("size=\"2\" color=\"#000000\">Cliente:  Medio de Pago: </font>")));
    EXPECT_TRUE(p.contains(QLatin1String("<TABLE width=\"100%\" BORDER=\"1\" Bordercolor=\"#FFFFFF\">")));
    EXPECT_TRUE(p.contains(QLatin1String("<div align=\"Center\"><font color=\"#000000\" size=\"2\" face=\"Verdana\">&nbsp;&nbsp;A1")));
    EXPECT_TRUE(p.contains(QLatin1String(">Informe generado el dia ")));
    // No photo folder was given, so no picture was written for the product.
    EXPECT_EQ(QImage(salida + QStringLiteral("/imagenes/A1.JPG")).isNull(), true);
}
