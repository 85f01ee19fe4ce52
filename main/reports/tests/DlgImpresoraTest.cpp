// The print dialog: variants from the report folder, remembered choices, the output buttons and
// their messages, and its window offscreen.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

#include "InstalarReportes.h"
#include "Impresoras.h"
#include "ReportesPrueba.h"
#include "Reportes.h"
#include "ScriptedAnswers.h"
#include "TsrSistemaArchivos.h"

using namespace telvar;
using namespace telvar::reports;

namespace {

// The notice expected whenever these tests open the dialog; it has to be answered before the
// folder's variants can be checked.
const QString kSinTabla = QStringLiteral(
    "No se han podido obtener los Reportes de la base de datos, se tomaran solo los de la carpeta << Reportes >>");

// Gives each test its own program folder with five definition files and the scratch printers, so
// neither the real printers nor a real report folder is touched.
class DlgImpresoraTest : public ::testing::Test {
protected:
    void SetUp() override {
        TsrSistemaArchivos::setRutaApp(tmp_.path());
        QDir(tmp_.path()).mkpath(QStringLiteral("Reportes"));
        impresoras_ = std::make_unique<telvar::reports::testing::ImpresorasPrueba>(tmp_.filePath(QStringLiteral("salida")));
        // Three names are variants of the base 07Contenedores0 (the base, 1 and 2); the other two
        // look similar and must not be listed.
        for (const char* n : {"07Contenedores0", "07Contenedores01", "07Contenedores02", "07Contenedores0X",
                              "07Contenedores03.INI"}) {
            const QString nombre = QString::fromLatin1(n);
            QFile f(tmp_.filePath(QStringLiteral("Reportes/") + nombre + (nombre.endsWith(QStringLiteral(".INI")) ? QString() : QStringLiteral(".ini"))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Only 07Contenedores01 ends in 1, so it alone has a menu title and report type 2; the
            // tests below recognise it by these.
            if (nombre.endsWith(u'1')) f.write("[General]\nTituloMenu=Lista de Empaque\nTipoInforme=2\n");
            else f.write("[General]\nTitulo=x\n");
        }
    }

    // Opens the dialog on the base as a caller would. The notice's answer must be queued before
    // Abrir, which shows it.
    DlgImpresora Abierto(long destino = 1) {
        DlgImpresora d;
        d.NombreBase = QStringLiteral("07Contenedores0");
        d.Destino = destino;
        test::answers().answerMessage(vbOK).text(kSinTabla);
        d.Abrir();
        return d;
    }

    QTemporaryDir tmp_;
    // Declared after tmp_ and so destroyed before it: the printers are restored while their output
    // folder still exists.
    std::unique_ptr<telvar::reports::testing::ImpresorasPrueba> impresoras_;
};

TEST_F(DlgImpresoraTest, VariantsOfTheBaseFromTheReportFolder) {
    DlgImpresora d = Abierto();
    // The base itself, 1 with its menu title, 2 without; a letter suffix or ".INI" is another base.
    EXPECT_EQ(d.CmbFormato, (QStringList{QStringLiteral("Estandar"), QStringLiteral("Lista de Empaque"), QStringLiteral("Forma2")}));
    EXPECT_EQ(d.formatoSel, 0);
    EXPECT_TRUE(d.txtStatus.contains(QStringLiteral("La impresora Virtual esta lista...")));
    EXPECT_EQ(d.ListPrinters.value(d.printerSel), QStringLiteral("Impresora A"));
    EXPECT_TRUE(d.PdfHabilitado);
    d.CmbFormato_Click(1);
    EXPECT_TRUE(d.txtStatus.startsWith(QStringLiteral("Archivo de reporte: \r\n")));
    EXPECT_TRUE(d.txtStatus.endsWith(QStringLiteral("/REPORTES/07Contenedores01.ini")));
}

// Runs the whole choice through SeleccionarReporte, once per output button, and checks what is
// written back through the caller's variables. Button 2 turns destino 0 into 1 and selects
// PDFCreator; button 3 leaves destino at 0 and sets xls.
TEST_F(DlgImpresoraTest, OutputButtonsAndWhatTheCallerGetsBack) {
    struct Caso {
        int boton;
        long destinoIn;
        long destino;
        bool xls;
        QString impresora;
    };
    const Caso casos[] = {
        {0, 1, 0, false, QStringLiteral("Impresora A")},
        {1, 1, 1, false, QStringLiteral("Impresora A")},
        {2, 0, 1, false, QStringLiteral("PDFCreator")},
        {3, 0, 0, true, QStringLiteral("Impresora A")},
    };
    for (const auto& c : casos) {
        // Clears the current printer, as the PDF case leaves PDFCreator behind and the next case
        // expects Impresora A.
        Impresoras::setActual(QString());
        test::answers().answerMessage(vbOK).text(kSinTabla);
        // The title is given in lower case and must still reach "Lista de Empaque", which gives
        // name 07Contenedores01 and type 2.
        test::answers().answer(Question::Kind::Buttons, Answer{c.boton, QStringLiteral("lista de empaque"), false});
        long destino = c.destinoIn;
        QString nombre = QStringLiteral("antes"), folder;
        // The starting values differ from the expected ones (9 against 2, true against false), so
        // a variable that is not written back shows up as a failure.
        std::uint8_t tipo = 9;
        bool xls = false, items = true;
        ASSERT_TRUE(Reportes::SeleccionarReporte(destino, QStringLiteral("07Contenedores0"), nombre, tipo, folder,
                                                 QString(), xls, items))
            << c.boton;
        EXPECT_EQ(destino, c.destino) << c.boton;
        EXPECT_EQ(xls, c.xls) << c.boton;
        EXPECT_EQ(nombre, QStringLiteral("07Contenedores01"));
        EXPECT_EQ(folder, QStringLiteral("REPORTES"));
        EXPECT_EQ(tipo, 2);
        EXPECT_FALSE(items);
        EXPECT_EQ(Impresoras::Actual(), c.impresora) << c.boton;
    }
    // Cancel leaves the caller's values as they were.
    test::answers().answerMessage(vbOK).text(kSinTabla);
    // Buttons 0 to 3 are the outputs; 4 is the one that cancels.
    test::answers().answerButton(4);
    long destino = 1;
    QString nombre = QStringLiteral("antes"), folder = QStringLiteral("f");
    std::uint8_t tipo = 9;
    bool xls = false, items = true;
    EXPECT_FALSE(Reportes::SeleccionarReporte(destino, QStringLiteral("07Contenedores0"), nombre, tipo, folder, QString(),
                                              xls, items));
    EXPECT_EQ(nombre, QStringLiteral("antes"));
    EXPECT_EQ(tipo, 9);
}

// The first dialog saves its choices and goes out of scope, so whatever the second one shows must
// have come from storage.
TEST_F(DlgImpresoraTest, RememberedPrinterVariantAndNumberingPerVariant) {
    {
        DlgImpresora d = Abierto();
        d.CmbFormato_Click(2);
        // Index 1 is Impresora B, the second printer of the scratch list.
        d.printerSel = 1;
        d.ChkEnumItems_Click(true);
        d.cmdPredeterminar_Click();
        EXPECT_EQ(Impresoras::Actual(), QStringLiteral("Impresora B"));
    }
    // Puts the current printer back to A, so that finding B below proves it was remembered and not
    // just still current.
    Impresoras::setActual(QStringLiteral("Impresora A"));
    DlgImpresora d = Abierto();
    EXPECT_EQ(d.formatoSel, 2);
    EXPECT_EQ(d.ListPrinters.value(d.printerSel), QStringLiteral("Impresora B"));
    EXPECT_TRUE(d.ChkEnumItems);
    d.CmbFormato_Click(0);  // another variant keeps its own box
    EXPECT_FALSE(d.ChkEnumItems);
}

TEST_F(DlgImpresoraTest, MessagesWhenNothingCanBeChosen) {
    DlgImpresora d = Abierto();
    // No printer is selected, so accepting must show the message and leave the dialog open (Oculta
    // stays false).
    d.printerSel = -1;
    test::answers()
        .answerMessage(vbOK)
        .title(QStringLiteral("Aviso Importante"))
        .text(QStringLiteral("Debe seleccionar una impresora de la lista y establecerla como\rpredeterminada para la aplicación"));
    d.cmdAceptar_Click(1);
    EXPECT_FALSE(d.Oculta);
    EXPECT_ALL_ANSWERED();

    // A base without files still gets one line in the format list, and accepting it must not close
    // the dialog.
    DlgImpresora vacio;
    vacio.NombreBase = QStringLiteral("NoHay");
    test::answers().answerMessage(vbOK).text(kSinTabla);
    vacio.Abrir();
    EXPECT_EQ(vacio.CmbFormato, QStringList{QStringLiteral("No Existe Informe")});
    vacio.cmdAceptar_Click(1);
    EXPECT_FALSE(vacio.Oculta);
    EXPECT_TRUE(vacio.txtStatus.startsWith(QStringLiteral("No se encontro el Archivo de reporte: \r\n")));
}

TEST_F(DlgImpresoraTest, TheWindowOffscreen) {
    DlgImpresora d = Abierto(0);
    // The window works directly on d, as the checks below show, so d is declared first and
    // outlives it.
    std::unique_ptr<QWidget> w(CrearVentanaImpresora(d));
    w->show();
    auto* imprimir = w->findChild<QPushButton*>(QStringLiteral("cmdAceptar1"));
    ASSERT_NE(imprimir, nullptr);
    EXPECT_FALSE(imprimir->isVisible());  // a preview-only caller
    auto* formatos = w->findChild<QListWidget*>(QStringLiteral("CmbFormato"));
    ASSERT_EQ(formatos->count(), 3);
    // Changing the row in the list must reach the dialog object, not just the widget.
    formatos->setCurrentRow(1);
    EXPECT_EQ(d.formatoSel, 1);
    // The PDF button works for a preview-only caller too: Destino goes from 0 to 1 and the printer
    // becomes PDFCreator.
    w->findChild<QToolButton*>(QStringLiteral("cmdAceptar2"))->click();
    EXPECT_TRUE(d.Oculta);
    EXPECT_EQ(d.NomImpresora, QStringLiteral("PDFCreator"));
    EXPECT_EQ(d.Destino, 1);
}

// A variant's title longer than the buttons beside the list shows whole: the list takes its width.
TEST_F(DlgImpresoraTest, TheFormatListShowsEveryTitleWhole) {
    QFile f(tmp_.filePath(QStringLiteral("Reportes/07Contenedores04.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\nTituloMenu=Lista de Empaque por Contenedor con Pesos y Medidas de cada Caja\n");
    // Closing writes out the buffered text; the dialog opened next has to find the title in the
    // file.
    f.close();
    DlgImpresora d = Abierto(0);
    std::unique_ptr<QWidget> w(CrearVentanaImpresora(d));
    w->show();
    for (const char* nombre : {"CmbFormato", "ListPrinters"}) {
        auto* lista = w->findChild<QListWidget*>(QString::fromLatin1(nombre));
        ASSERT_NE(lista, nullptr);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_GT(lista->count(), 0);
        const int barra = lista->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int i = 0; i < lista->count(); ++i) {
            const QString t = lista->item(i)->text();
            // Room for the scroll bar is kept even when none is shown. With a 15-pixel bar, a
            // title 200 pixels wide needs a viewport of at least 223 (200 + 8 + 15).
            EXPECT_LE(lista->fontMetrics().horizontalAdvance(t) + 8, lista->viewport()->width() - barra) << t.toStdString();
        }
    }
}

}  // namespace
