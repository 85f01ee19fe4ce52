// The master forms that carry the panel tools open from the starter company's menu with their
// panel shown, sized to the window and their tools' buttons wired; a tool runs from its button.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>

#include "AdminSessionSuite.h"
#include "BotonesStandard.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "VentanasDatos.h"
#include "Workbook.h"
#include "frmDocumentosES.h"

using namespace telvar;
using telvar::test::answers;

namespace {
class PanelesHerramientas : public telvar::test::AdminSessionSuite<PanelesHerramientas> {};
}  // namespace

TEST_F(PanelesHerramientas, EachToolFormShowsItsPanelWithItsButtonsWired) {
    // `panel` is the index passed to Opciones, counted from 0, and `herramienta` a button on that
    // panel which must be enabled. Where `sinHerramienta` is null, the check for a disabled button
    // is skipped.
    const struct {
        const char* item;
        int panel;
        const char* herramienta;
        const char* sinHerramienta;  // a button of the panel no tool serves
    } casos[] = {
        {"Articulos", 6, "OpcArtPV", "ChameleonBtn6"},
        {"Clientes", 9, "Bt9_1(1)", nullptr},
        {"Cajas", 14, "mcbDesVincularRes", nullptr},
        {"Vistas", 10, "CmdExportarVista", nullptr},
        {"Listas de precios", 13, "ChameleonBtn5", nullptr},
        {"Credito de clientes", 12, "OpcClientes", nullptr},
        {"Balance Inicial", 3, "cmdCosolidarIN", nullptr},
        {"Saldos de Cuentas", 5, "cmdBalance(1)", nullptr},
        {"Base del conteo fisico", 4, "cmdAjustar", nullptr},
        {"Base de pedidos", 7, "cmdGenerarPP", nullptr},
        {"Puntos de clientes", 11, "ChameleonBtn2", nullptr},
    };
    // Qt holds back the resize events of a hidden widget until it is shown, and the widths
    // measured below depend on them.
    principal->show();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        // The cast gives null both when nothing opened and when the window is of another class, so
        // the one assertion covers the two cases.
        auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QString::fromLatin1(c.item)));
        ASSERT_NE(w, nullptr);
        // isHidden() looks at the widget's own flag and not at its ancestors. For "Cajas" index 14
        // must be the one panel not hidden, and every other index must be.
        for (int i = 0; i < w->NumOpciones(); ++i) EXPECT_EQ(w->Opciones(i)->isHidden(), i != c.panel) << i;
        QGroupBox* panel = w->Opciones(c.panel);
        EXPECT_TRUE(panel->title().isEmpty());
        EXPECT_TRUE(w->BotonOpcion(QString::fromLatin1(c.herramienta))->isEnabled());
        if (c.sinHerramienta) {
            EXPECT_FALSE(w->BotonOpcion(QString::fromLatin1(c.sinHerramienta))->isEnabled());
        }
        // Wider window, wider panel: the band's right part less the subtotals' frame less 300 twips.
        QWidget* marco = w->parentWidget() ? w->parentWidget() : w;
        // The frame around the form is resized when there is one, so the form gets its new size
        // the way it does in use; a form with no parent is resized itself.
        marco->resize(1400, 700);
        // Layout requests are posted events, so the widths are not settled until they have been
        // delivered.
        QApplication::processEvents();
        auto* fraInfDere = w->findChild<QFrame*>(QStringLiteral("fraInfDere"));
        auto* fraST = w->findChild<QFrame*>(QStringLiteral("fraST"));
        ASSERT_TRUE(fraInfDere && fraST);
        // At 15 twips a pixel, 300 twips are 20 pixels. With a band of 1000 and a subtotals' frame
        // of 300 the panel should measure 680, and 678 to 682 passes.
        EXPECT_NEAR(panel->width(), fraInfDere->width() - fraST->width() - 20, 2);
        closeWindows();
    }
}

// The document forms' import and exchange tools, each on the panel its form shows.
TEST_F(PanelesHerramientas, EachDocumentFormShowsItsToolOnItsPanel) {
    // "Entradas contra pedido" has two rows because two of its buttons are checked; the form is
    // closed and opened again between them.
    const struct {
        const char* item;
        const char* boton;
        const char* texto;
    } casos[] = {
        {"Compras desde hoja de calculo", "cmdImpFC", "Importar..."},
        {"Entradas contra pedido", "Bt5_1", "Exportar"},
        {"Entradas contra pedido", "cmdNomF", "Descripciones Mínimas"},
        {"Pedidos de clientes", "CmdActualizarExist", "Actualizar existencias..."},
        {"Pedidos de importacion", "CmdGenerarEntrada", "Generar Entrada..."},
        {"Compras de importacion", "GenerarEM", "Generar Entrada..."},
        {"Recepcion de compras", "CmdEM(0)", "AutoLlenar..."},
        {"Entrega de tiquetes", "CmdEM(1)", "PACK"},
        {"Remisiones", "cmdAutollenar", "Autollenar"},
        {"Ordenes de salida", "cmdSinccro", "Sincronizar..."},
    };
    principal->show();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        auto* w = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QString::fromUtf8(c.item)));
        ASSERT_NE(w, nullptr);
        QAbstractButton* b = w->BotonOpcion(QString::fromLatin1(c.boton));
        ASSERT_NE(b, nullptr);
        // isVisibleTo() takes the ancestors up to the form into account, so a button sitting on a
        // hidden panel fails even if it was never hidden itself.
        EXPECT_TRUE(b->isVisibleTo(w));
        EXPECT_TRUE(b->isEnabled());
        // The captions are UTF-8: read as Latin-1, the "í" of "Mínimas" would turn into two
        // characters and never match.
        EXPECT_EQ(b->text(), QString::fromUtf8(c.texto));
        closeWindows();
    }
}

// "Descripciones Mínimas" of an entry opens the import items' catalogue on its products, a
// form the menu does not show but the administrator may use.
TEST_F(PanelesHerramientas, TheMinimumDescriptionsOfAnEntryOpenTheCatalogue) {
    auto& r = db().raw();
    // The entry goes in before the form is opened, so that it is there to be read. Its two lines
    // are tied to it by DocRelacionado, which repeats the IdDocEnt value EB1.
    r.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero) VALUES "
           "('EB1', 'EB', '1', '2026-03-02', '2603', 1, '900000003')");
    r.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto) VALUES ('EB1-1', 'EB1', 1, 'GEN001'), "
           "('EB1-2', 'EB1', 2, 'PAP001')");
    auto* w = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Entradas contra pedido")));
    ASSERT_NE(w, nullptr);
    QList<QWidget*> abiertas;
    // Catches the catalogue instead of showing it. The hook is emptied right after the click,
    // since the lambda refers to a local list.
    GeneralPRG::InstalarMostrarVentana([&](QWidget* v) { abiertas << v; });
    w->BotonOpcion(QStringLiteral("cmdNomF"))->click();
    GeneralPRG::InstalarMostrarVentana({});
    ASSERT_EQ(abiertas.size(), 1);
    // Nothing has shown or adopted the caught window, so the test owns it and deletes it on
    // leaving. The size check above must come first, or there might be no element 0 to take.
    std::unique_ptr<QWidget> catalogo(abiertas[0]);
    auto* v = qobject_cast<forms::VentanaDatos*>(catalogo.get());
    ASSERT_NE(v, nullptr);
    QStringList productos;
    const auto rs = v->RsPrimary();
    ASSERT_TRUE(rs);
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) productos << (*rs)["IdProd"].Value().toText();
    // Equality and not mere presence: the catalogue must hold the entry's two products and no
    // others, in this order.
    EXPECT_EQ(productos, (QStringList{"GEN001", "PAP001"}));
}

TEST_F(PanelesHerramientas, TheViewShownIsExportedFromItsPanel) {
    // The values come back in the exported file: IdSQL names it and fills its first section, and
    // Parametros fills the second.
    db().raw().exec("INSERT INTO vistas (IdSQL, Parametros, BeforeOpen, StrSQL) VALUES ('01Prueba', 'CODIGO Texto', '', 'SELECT 1')");
    QStringList abiertos;
    forms::VentanaDatos::setAbridorArchivos([&](const QString& ruta) { abiertos << ruta; });
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Vistas")));
    ASSERT_NE(w, nullptr);
    w->BotonOpcion(QStringLiteral("CmdExportarVista"))->click();
    forms::VentanaDatos::setAbridorArchivos({});
    const QString ruta = ProgramFolder::filePath(QStringLiteral("Vistas/01Prueba.txt"));
    EXPECT_EQ(abiertos, QStringList{ruta});
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the CRLF line ends are compared as written.
    // Only the head is checked; the sections after PARAMETROS are left open.
    EXPECT_TRUE(f.readAll().startsWith("[IDVISTA]\r\n01Prueba\r\n[FINSECCION]\r\n\r\n[PARAMETROS]\r\nCODIGO Texto\r\n"));
    EXPECT_TRUE(w->isEnabled());
}

TEST_F(PanelesHerramientas, ThePriceListIsExportedAsAPageFromItsPanel) {
    QTemporaryDir carpeta;
    QStringList abiertos;
    xl::Application::setOpener([&](const QString& ruta) {
        abiertos << ruta;
        return true;
    });
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Listas de precios")));
    ASSERT_NE(w, nullptr);
    // Queued before the click in the order the tool asks: first the code of the list, then the
    // folder that receives the page.
    answers().answerInput(QStringLiteral("01")).textContains(QStringLiteral("Digite Codigo de Lista"));
    answers().answerFolder(carpeta.path());
    w->BotonOpcion(QStringLiteral("ChameleonBtn5"))->click();
    xl::Application::setOpener({});
    EXPECT_ALL_ANSWERED();
    const QString ruta = carpeta.filePath(QStringLiteral("reporte.html"));
    EXPECT_EQ(abiertos, QStringList{ruta});
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The columns of the tool's definitions, under their titles.
    const QByteArray pagina = f.readAll();
    // The angle brackets make each title match a cell's whole text: ">Nombre<" is not found in
    // ">Nombre corto<". EXPECT lets the loop go on, so every missing title is reported.
    for (const char* titulo : {">Codigo<", ">Marca<", ">Referencia<", ">Nombre<", ">PrecioVenta<"})
        EXPECT_TRUE(pagina.contains(titulo)) << titulo;
}
