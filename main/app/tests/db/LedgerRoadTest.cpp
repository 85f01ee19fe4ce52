// The roads users walk on the starter company, through the menus. As Admin: a purchase whose
// lines are typed in the grid and which is approved gives stock; a sales invoice of two articles
// entered in its item dialog is saved with its totals, approved, and posted from the day's
// interface; its voucher balances to the invoice total and the journal book prints it; an exit
// transfer to the second warehouse is carried out from its panel. As the cashier: an approved
// quotation becomes an invoice or a ticket printed to PDF, each page what the sale holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include "AdminSessionSuite.h"
#include "Autorizacion.h"
#include "Campo.h"
#include "CellTyping.h"
#include "GeneralPRGPermisos.h"
#include "GuiQuestions.h"
#include "QuestionSeam.h"
#include "InstalarReportes.h"
#include "LectorPdf.h"
#include "mFotos.h"
#include "ReportesPrueba.h"
#include "Rejilla.h"
#include "RejillaEsp.h"
#include "TsrImpresora.h"
#include "TsrParametro.h"
#include "TsrParametros.h"
#include "TsrPrinterCOM.h"
#include "TsrData.h"
#include "Workbook.h"
#include "VentanasContabilidad.h"
#include "button/TsrButton.h"
#include "cFormulario.h"
#include "dlgAP.h"
#include "dlgAutorizar.h"
#include "frmDocEnt.h"
#include "frmDocumentosES.h"
#include "frmVisor.h"
#include "frmVistaPrev.h"
#include "items/FrmItemsFV.h"
#include "outgoing/FrmItemsCC.h"

using namespace telvar;
using telvar::test::answers;

namespace {

// The road's set-up: the program's starter reports, and printers that write PDF files.
template <class Derived>
class RoadSuite : public test::AdminSessionSuite<Derived> {
protected:
    using Base = test::AdminSessionSuite<Derived>;
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
        // The main window on screen, so that the user's clicks and keys reach its windows.
        Base::principal->show();
        QApplication::setActiveWindow(Base::principal.get());
        QApplication::processEvents();
        // The day's tip that greets the user, accepted.
        if (QWidget* tip = QApplication::activeModalWidget(); tip && tip->objectName() == QLatin1String("frmTip")) {
            ASSERT_TRUE(test::clickButton(*tip, QStringLiteral("Aceptar")));
        }
        QApplication::setActiveWindow(Base::principal.get());
        // A supervisor's answer to the special permissions: granted, except the offer to review
        // the sale prices of a purchase, which the user lets pass.
        GeneralPRG::InstalarAutorizar([](const QString& c, const QString&, int, const QString&, QString&, QString&,
                                         const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
            return c != QStringLiteral("03_200");
        });
        // Every printer writes a PDF file.
        reports::InstalarReportesIniciales(Base::folder_->filePath(QStringLiteral("Reportes")));
        impresoras = std::make_unique<reports::testing::ImpresorasPrueba>(salida.path());
        ctl = std::make_unique<reportctl::TsrPrinterCOM>();
        reports::TsrImpresora::InstalarControl([this] { return ctl.get(); });
    }
    void TearDown() override {
        reports::TsrImpresora::InstalarControl(nullptr);
        GeneralPRG::InstalarAutorizar({});
        Base::TearDown();
    }

    // What the user does in the modal dialog the next step opens.
    template <class D>
    static void EnDialogo(std::function<void(D&)> pasos) {
        QTimer::singleShot(0, [pasos] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no modal dialog of the expected kind";
                if (QWidget* w = QApplication::activeModalWidget()) w->close();
                return;
            }
            pasos(*d);
        });
    }
    // The window's one button the user sees as `boton` (caption or tooltip), clicked.
    static bool Pulsar(QWidget& w, const QString& boton) {
        if (!test::clickButton(w, boton)) {
            ADD_FAILURE() << "no single shown and enabled button " << boton.toStdString();
            return false;
        }
        // A dialog the click opened has closed: the window manager activates the window again,
        // which gives the focus back to its control that had it.
        if (!QApplication::activeWindow() && w.window()->isVisible()) QApplication::setActiveWindow(w.window());
        return true;
    }
    // New clicked on a document window, `campos` typed in its header boxes, then a click into its
    // first line, which keeps the header.
    static void NuevoConLineas(documents::frmDocumentosES& w, std::initializer_list<std::pair<const char*, QString>> campos = {}) {
        ASSERT_TRUE(Pulsar(w, QStringLiteral("Nuevo registro")));
        ASSERT_TRUE(w.Botones()->EsNuevo());
        for (const auto& [nombre, texto] : campos) ASSERT_TRUE(test::TeclearCampo(w, QString::fromLatin1(nombre), texto)) << nombre;
        grid::Rejilla* g = w.Rejilla()->Grid();
        test::clickCell(*g, g->model()->index(0, 3));
        ASSERT_EQ(QApplication::focusWidget(), g);
    }
    // A new line of the sales item dialog: New, then its code and quantity typed where the focus
    // goes, each with Enter; kept with the dialog's Save.
    static void LineaDialogo(documents::items::FrmItemsFV& d, const QString& codigo, const QString& cantidad) {
        ASSERT_TRUE(Pulsar(d, QStringLiteral("Nuevo registro")));
        ASSERT_TRUE(test::TeclearEnFoco(d, {codigo, cantidad})) << codigo.toStdString();
        EXPECT_FALSE(d.lblProducto()->text().isEmpty()) << codigo.toStdString();
        ASSERT_TRUE(Pulsar(d, QStringLiteral("Guardar")));
        EXPECT_FALSE(d.Agregando) << codigo.toStdString();
    }
    // Ctrl+F5 where the focus stands, which the save leaves in the window, "Aprobar" in the
    // approval dialog, then its "Aceptar".
    static void Aprobar(documents::frmDocumentosES& w) {
        QApplication::processEvents();
        ASSERT_TRUE(QApplication::focusWidget() && w.isAncestorOf(QApplication::focusWidget()))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
        EnDialogo<documents::dlgAP>([](documents::dlgAP& d) {
            answers().answerMessage(vbOK).textContains(QStringLiteral("Se ha Aprobado correctamente el Documento"));
            QTest::mouseClick(d.cmdAprobar(), Qt::LeftButton);
            Pulsar(d, QStringLiteral("Aceptar"));
        });
        test::TeclaEnFoco(w, Qt::Key_F5, Qt::ControlModifier);
        EXPECT_ALL_ANSWERED();
    }
    QString Valor(const QString& sql) { return Base::db().raw().scalar(sql); }
    // The last page printed shows sale `id` as stored, to the cent: its subtotal, VAT and total,
    // and item rows whose nets add up to the subtotal.
    void PaginaComoLaVenta(const QString& id) {
        ASSERT_FALSE(impresoras->archivos().isEmpty());
        test::LectorPdf pdf(impresoras->archivos().last());
        QStringList filas;
        for (int p = 1; p <= pdf.paginas(); ++p)
            for (const auto& f : pdf.filas(p)) filas << test::LectorPdf::unir(f).simplified();
        const std::string pagina = filas.join(u'\n').toStdString();
        const QStringList guardado =
            Valor("SELECT CONCAT_WS('|', ROUND(SubTotal * 100), ROUND(IVA * 100), ROUND(TotalDoc * 100)) FROM documentossalida "
                  "WHERE IdDocSal = '" + id + "'").split(u'|');
        ASSERT_EQ(guardado.size(), 3) << id.toStdString();
        const test::CifrasVenta cifras = test::LectorPdf::cifrasVenta(filas);
        EXPECT_EQ(cifras.subtotal, guardado[0].toLongLong()) << pagina;
        EXPECT_EQ(cifras.iva, guardado[1].toLongLong()) << pagina;
        EXPECT_EQ(cifras.total, guardado[2].toLongLong()) << pagina;
        EXPECT_EQ(cifras.subtotal + cifras.iva, cifras.total) << pagina;
        EXPECT_FALSE(cifras.netos.isEmpty() || cifras.netos.contains(-1)) << pagina;
        EXPECT_EQ(std::accumulate(cifras.netos.cbegin(), cifras.netos.cend(), qint64(0)), cifras.subtotal) << pagina;
    }

    QTemporaryDir salida;
    std::unique_ptr<reports::testing::ImpresorasPrueba> impresoras;
    std::unique_ptr<reportctl::TsrPrinterCOM> ctl;
};

class LedgerRoadTest : public RoadSuite<LedgerRoadTest> {};

TEST_F(LedgerRoadTest, APurchaseGivesStockAndASalesInvoicePostsABalancedVoucherThatTheJournalPrints) {
    // --- A purchase invoice: the header, two lines typed in the grid, saved and posted. ---
    auto* compra = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de compra")));
    ASSERT_TRUE(compra);
    engine::BotonesStandard* b = compra->Botones();
    // The header is saved and numbered as the focus enters the lines.
    ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*compra, {{"NumeroRef", QStringLiteral("F-100")}}));
    ASSERT_FALSE(b->EsNuevo());
    const QString idCompra = b->IdRS.toText();
    grid::Rejilla& g = *compra->Rejilla()->Grid();
    // Columns: product 4, quantity 5, unit value 7; each line kept as the Down key leaves it.
    ASSERT_TRUE(test::TeclearLinea(g, 1, {{4, "GEN001"}, {5, "10"}, {7, "2000"}}));
    ASSERT_TRUE(test::DejarFila(g));
    ASSERT_TRUE(test::TeclearLinea(g, 2, {{4, "PAP001"}, {5, "5"}, {7, "3500"}}));
    ASSERT_TRUE(test::DejarFila(g));
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = '" + idCompra + "'"), "2");
    answers().answerInput(QStringLiteral("si")).text(QStringLiteral("¿Desea ponderar costos ahora? Si / No "));
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar este Documento"));
    answers().answerMessage(vbOK).text(QStringLiteral("Proceso terminado"));
    ASSERT_TRUE(Pulsar(*compra, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentosentrada WHERE IdDocEnt = '" + idCompra + "'"),
              "37500.0000|3800.0000|41300.0000");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(Recibido ORDER BY CodProducto) FROM itemsentradas"), "10.00,5.00");

    // Approved (Ctrl+F5, "Aprobar"), the purchase's goods are in stock.
    Aprobar(*compra);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(CodProducto, ':', CAST(EntPAP - SalPAP AS SIGNED)) ORDER BY CodProducto) "
                    "FROM existencias WHERE Puesto = 1 AND Mes = '2603'"),
              "GEN001:10,PAP001:5");

    // --- A sales invoice of two articles through its item dialog. ---
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    engine::BotonesStandard* bv = venta->Botones();
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
    ASSERT_TRUE(bv->EsNuevo());
    EnDialogo<documents::items::FrmItemsFV>([](documents::items::FrmItemsFV& d) {
        for (const auto& [codigo, cantidad] : {std::pair{"GEN001", "2"}, std::pair{"PAP001", "1"}})
            LineaDialogo(d, QString::fromLatin1(codigo), QString::fromLatin1(cantidad));
        Pulsar(d, QStringLiteral("Cerrar"));
    });
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
    EXPECT_ALL_ANSWERED();
    const QString idVenta = bv->IdRS.toText();
    const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + idVenta + "'");
    ASSERT_FALSE(numero.isEmpty());
    // Saved: the header keeps the lines' totals (VAT at each product's rate) and the window shows them.
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '" + idVenta + "'"),
              "12500.0000|1330.0000|13830.0000");
    EXPECT_EQ(venta->SubTotal(QStringLiteral("TOTAL")), Currency::fromInt(13830));
    EXPECT_EQ(venta->SubTotal(QStringLiteral("IVA")), Currency::fromInt(1330));
    // An invoice in the millions shows its amounts whole in the total boxes, one column still.
    const QString totales = "UPDATE documentossalida SET SubTotal = %1, IVA = %2, TotalDoc = %3 WHERE IdDocSal = '" + idVenta + "'";
    db().raw().exec(totales.arg("51873949.58", "9856050.42", "61730000"));
    ASSERT_TRUE(bv->SubTotBD());
    for (int k = 0; k < 3; ++k) {
        const dataforms::ControlCampo* c = bv->CampoSubT()->Item(k);
        const QLineEdit* caja = c->CajaTexto();
        EXPECT_LE(caja->fontMetrics().horizontalAdvance(caja->text()), caja->width()) << caja->text().toStdString();
        const QWidget* marco = c->findChild<QWidget*>(QStringLiteral("ShaST"));
        ASSERT_TRUE(marco);
        EXPECT_LT(caja->geometry().right(), marco->geometry().right());
        EXPECT_EQ(c->AnchoTxt(), bv->CampoSubT()->Item(0)->AnchoTxt());
    }
    db().raw().exec(totales.arg("12500", "1330", "13830"));
    ASSERT_TRUE(bv->SubTotBD());

    // Approved.
    Aprobar(*venta);
    EXPECT_EQ(Valor("SELECT Aprobado FROM documentossalida WHERE IdDocSal = '" + idVenta + "'"), "-1");

    // Posted from the day's interface: its voucher balances to the invoice total.
    auto* interfaz = qobject_cast<accounting::frmInterface*>(openMenuItem(QStringLiteral("Interface Contable")));
    ASSERT_TRUE(interfaz);
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Contabilizar Estos Documentos"));
    answers().answerMessage(vbNo).title(QStringLiteral("Registro de eventos"));
    QTest::mouseClick(interfaz->cmdContab(1), Qt::LeftButton);
    EXPECT_ALL_ANSWERED();
    const QString voucher = Valor("SELECT Transaccion FROM documentossalida WHERE IdDocSal = '" + idVenta + "'");
    ASSERT_FALSE(voucher.isEmpty());
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', TipoComprobante, NumeroComp, Ok) FROM transacciones WHERE IdTransaccion = '" +
                    voucher + "'"),
              "FV|" + numero + "|-1");
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SUM(Debito * Cambio), SUM(Credito * Cambio)) FROM diario WHERE CodTransaccion = '" +
                    voucher + "'"),
              "13830.00000000|13830.00000000");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(Cuenta, ':', Debito, '/', Credito) ORDER BY Cuenta) FROM diario "
                    "WHERE CodTransaccion = '" + voucher + "'"),
              "110505:13830.0000/0.0000,240805:0.0000/1330.0000,413595:0.0000/12500.0000");

    // The journal book prints it.
    auto* libros = qobject_cast<accounting::frmLibros*>(openMenuItem(QStringLiteral("Libros Oficiales")));
    ASSERT_TRUE(libros);
    libros->ListLibros()->setCurrentRow(0);
    answers().answer(Question::Kind::Buttons, Answer{1, QStringLiteral("Libro Diario|Impresora A"), false});
    libros->Imprimir();
    EXPECT_ALL_ANSWERED();
    // The book opens in the preview, which prints it.
    reportctl::frmVistaPrev* vista = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<reportctl::frmVistaPrev*>(w); v && v->isVisible()) vista = v;
    ASSERT_TRUE(vista);
    vista->Imprimir(QStringLiteral("TODO"));
    ASSERT_FALSE(impresoras->archivos().isEmpty());
    test::LectorPdf pdf(impresoras->archivos().last());
    QString texto;
    for (int p = 1; p <= pdf.paginas(); ++p) texto += pdf.texto(p) + u'\n';
    // The voucher is named by its number, which carries its type once ("FV-0000001").
    EXPECT_FALSE(texto.contains(QStringLiteral("FV ") + numero)) << texto.toStdString();
    for (const QString& w : {QStringLiteral("Comprobante: ") + numero, QStringLiteral("110505"), QStringLiteral("413595"),
                             QStringLiteral("240805"), QStringLiteral("13.830,00"), QStringLiteral("12.500,00"),
                             QStringLiteral("1.330,00")})
        EXPECT_TRUE(texto.contains(w)) << w.toStdString() << "\n" << texto.toStdString();
}

// The purchase's lines show their quantity and amount as the totals do ("1.234,50", not "1234,5"),
// also after the save reads them back.
TEST_F(LedgerRoadTest, ThePurchaseGridShowsQuantitiesAndAmountsWithTheirSeparators) {
    auto* compra = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de compra")));
    ASSERT_TRUE(compra);
    ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*compra, {{"NumeroRef", QStringLiteral("F-300")}}));
    grid::Rejilla& g = *compra->Rejilla()->Grid();
    ASSERT_TRUE(test::TeclearLinea(g, 1, {{4, "GEN001"}, {5, "12,5"}, {7, "1.234,50"}}));
    ASSERT_TRUE(test::DejarFila(g));
    const auto mostrado = [&g](int col) { return g.model()->index(0, col - 1).data().toString(); };
    EXPECT_EQ(mostrado(5), "12,50");
    EXPECT_EQ(mostrado(7), "1.234,50");
    EXPECT_EQ(Valor("SELECT CONCAT(Cant, '|', ValorUnit) FROM itemsentradas WHERE DocRelacionado = '" +
                    compra->Botones()->IdRS.toText() + "'"),
              "12.50|1234.5000");
    answers().answerInput(QStringLiteral("no")).text(QStringLiteral("¿Desea ponderar costos ahora? Si / No "));
    answers().answerMessage(vbOK).text(QStringLiteral("Este documento no se puede contabilizar en este momento porque no ha "
                                                      "ponderado costos"));
    ASSERT_TRUE(Pulsar(*compra, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(mostrado(5), "12,50");
    EXPECT_EQ(mostrado(7), "1.234,50");
}

// Stock of a fraction of a unit (a purchase of 12,5): the item dialog's stock list shows the
// fraction, as its footer does, and a whole stock stays whole.
TEST_F(LedgerRoadTest, TheSalesItemDialogShowsAFractionalStockAsItsFooterDoes) {
    db().raw().exec("REPLACE INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
                    "(1, '2603', 'GEN001', 12.5, 0), (1, '2603', 'PAP001', 1234, 0)");
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
    QStringList vistos;
    EnDialogo<documents::items::FrmItemsFV>([&vistos](documents::items::FrmItemsFV& d) {
        for (const char* codigo : {"GEN001", "PAP001"}) {
            Pulsar(d, QStringLiteral("Nuevo registro"));
            test::TeclearEnFoco(d, {QString::fromLatin1(codigo)});
            QTableWidget* g = d.DGprod();
            QStringList filas;
            for (int r = 0; g && r < g->rowCount(); ++r)
                filas << (g->item(r, 0) ? g->item(r, 0)->text() : QString()) + u':' + (g->item(r, 1) ? g->item(r, 1)->text() : QString());
            const QString fila = filas.join(u',');
            vistos << fila + u'|' + d.BarraEstadoItems()->TextoPanel(4);
            Pulsar(d, QStringLiteral("Cancelar"));
        }
        Pulsar(d, QStringLiteral("Cerrar"));
    });
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Puesto Principal:12,50|Exis. Local: 12,50"),
                                   QStringLiteral("Puesto Principal:1.234|Exis. Local: 1.234,00")}));
}

TEST_F(LedgerRoadTest, AnExitTransferIsCarriedOutToTheSecondWarehouse) {
    auto* ts = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Traslados de salida")));
    ASSERT_TRUE(ts);
    engine::BotonesStandard* b = ts->Botones();
    ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*ts, {{"Destino", QStringLiteral("BODEGA CENTRAL")}}));
    ASSERT_FALSE(b->EsNuevo());
    const QString id = b->IdRS.toText();
    grid::Rejilla& g = *ts->Rejilla()->Grid();
    // Columns: product 4, quantity 5, unit value 7.
    ASSERT_TRUE(test::TeclearLinea(g, 1, {{4, "GEN001"}, {5, "3"}, {7, "2000"}}));
    ASSERT_TRUE(test::DejarFila(g));
    ASSERT_TRUE(Pulsar(*ts, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    QAbstractButton* et = ts->BotonOpcion(QStringLiteral("CmdET"));
    ASSERT_TRUE(et);
    ASSERT_TRUE(et->isEnabled());
    et->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(et->text(), QStringLiteral("Traslado Efectuado"));
    const QString te = Valor("SELECT IdDocEnt FROM traslados WHERE IdDocSal = '" + id + "'");
    ASSERT_FALSE(te.isEmpty());
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', TipoDocumento, Puesto) FROM documentosentrada WHERE IdDocEnt = '" + te + "'"), "TE|5");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(CodProducto, 'x', Cant)) FROM itemsentradas WHERE DocRelacionado = '" + te + "'"),
              "GEN001x3.00");
}

TEST_F(LedgerRoadTest, APaidQuotationIsPrintedToPdfFromItsItems) {
    // Soap in the workstation's stock, whatever the earlier roads left there.
    db().raw().exec(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (%1, '%2', 'GEN001', 100, 0) "
                                   "ON DUPLICATE KEY UPDATE EntPAP = EntPAP + 100")
                        .arg(Sesion().puesto)
                        .arg(Sesion().mesACT));
    auto* cot = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Cotizaciones con pago")));
    ASSERT_TRUE(cot);
    engine::BotonesStandard* b = cot->Botones();
    ASSERT_TRUE(Pulsar(*cot, QStringLiteral("Nuevo registro")));
    ASSERT_TRUE(b->EsNuevo());
    // A line of one soap, then Ctrl+P in the code box: paid (cash) and printed.
    EnDialogo<documents::outgoing::FrmItemsCC>([](documents::outgoing::FrmItemsCC& d) {
        ASSERT_TRUE(Pulsar(d, QStringLiteral("Nuevo registro")));
        ASSERT_TRUE(test::TeclearEnFoco(d, {QStringLiteral("GEN001")}));
        EXPECT_NE(QApplication::focusWidget(), d.txtCodigo());  // the code is taken: the focus goes on
        ASSERT_TRUE(Pulsar(d, QStringLiteral("Guardar")));
        EXPECT_FALSE(d.Agregando);
        answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
        QTest::keyClick(d.txtCodigo(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(d.Imprimir);
    });
    ASSERT_TRUE(Pulsar(*cot, QStringLiteral("Items")));
    EXPECT_ALL_ANSWERED();
    const QString id = b->IdRS.toText();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', CodProducto, Cant * 1, ValorUnit * 1) FROM itemssalidas WHERE DocRelacionado = '" + id +
                    "'"),
              "GEN001|1.00|3500.0000");
    ASSERT_FALSE(impresoras->archivos().isEmpty());
    test::LectorPdf pdf(impresoras->archivos().last());
    QString texto;
    for (int p = 1; p <= pdf.paginas(); ++p) texto += pdf.texto(p) + u'\n';
    EXPECT_TRUE(texto.contains(QStringLiteral("GEN001"))) << texto.toStdString();
}

// Every document window of the starter menu whose definition comes from the tables shows the
// lines of its own detail form (its code and "D"), though several detail forms read the same
// line table: each column carries its own field's title. A window that adds no documents (the
// entry transfers, made from the exit side) is left out: it opens on none.
TEST_F(LedgerRoadTest, EachDocumentWindowShowsTheLinesOfItsOwnDetailForm) {
    const QList<QStringList> formas =
        db().raw().rows("SELECT DISTINCT m.Titulo, f.IdForm FROM menu m JOIN formularios f ON f.IdForm = m.CodForm "
                        "JOIN menup p ON p.CodForm = f.IdForm WHERE IFNULL(f.TieneDetalles, 0) <> 0 AND "
                        "UPPER(f.FormPRG) = 'FRMDOCUMENTOES' AND p.PriAdd <> 0 ORDER BY f.IdForm");
    // The grid is laid out once a document is shown; each window opens on a new one.
    QStringList vistas;
    for (const QStringList& f : formas) {
        SCOPED_TRACE(f.join(u' ').toStdString());
        auto* w = qobject_cast<documents::frmDocumentosES*>(openMenuItem(f[0]));
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->FrmCfg);
        if (w->FrmCfg->Origen == appdef::CfgBD) {
            EXPECT_EQ(w->FrmCfg->SeccionD().CodForm, f[1] + u'D');
            ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*w));
            grid::Rejilla* g = w->Rejilla()->Grid();
            if (g->Cols() > 1) vistas << f[1];
            for (const QStringList& c : db().raw().rows("SELECT IndexC, Titulo FROM campos WHERE IdForm = '" + f[1] +
                                                        "D' ORDER BY IndexC")) {
                const int col = c[0].toInt() + 1;
                ASSERT_LT(col, g->Cols()) << c[1].toStdString();
                EXPECT_EQ(g->TextMatrix(0, col), c[1]);
            }
            ASSERT_TRUE(Pulsar(*w, QStringLiteral("Cancelar")));
        }
        closeWindows();
        EXPECT_ALL_ANSWERED();
    }
    // The sales invoice, its return and the transfer that shares its line table among them.
    for (const char* codigo : {"C0302", "C0204", "C0110", "C0303"}) EXPECT_TRUE(vistas.contains(QLatin1String(codigo))) << codigo;
}

// A discount typed in the sales invoice's grid is kept on the line and taken off the invoice:
// 4 x 2,500 = 10,000 less 7.5 % is 9,250, its VAT at 19 % 1,757.50, the total 11,007.50. The
// window's save keeps the line the user is still on.
TEST_F(LedgerRoadTest, ADiscountTypedInTheSalesInvoiceGridIsTakenOffItsTotals) {
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    engine::BotonesStandard* b = venta->Botones();
    ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*venta));
    ASSERT_FALSE(b->EsNuevo());
    const QString id = b->IdRS.toText();
    // Columns: product 4, quantity 5, unit value 7, discount 9.
    ASSERT_TRUE(test::TeclearLinea(*venta->Rejilla()->Grid(), 1, {{4, "GEN001"}, {5, "4"}, {7, "2500"}, {9, "7,5"}}));
    // Saved with the window's button while the line's row is still the current one.
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', Cant * 1, ValorUnit * 1, DtoDir * 1) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
              "4.00|2500.0000|0.0750");
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '" + id + "'"),
              "9250.0000|1757.5000|11007.5000");
}

// "10" and "0,1" typed as a line's discount in the sales invoice grid are both 10 %, kept as 0,1:
// in an older company, whose column had no per-cent format until the administrator's sign-in
// brought it up to date, as in a new one.
TEST_F(LedgerRoadTest, TenAndPointOneTypedAsTheDiscountAreTenPerCentInOlderAndNewCompanies) {
    for (const bool antigua : {true, false}) {
        SCOPED_TRACE(antigua ? "older" : "new");
        if (antigua) {
            db().raw().exec("UPDATE campos SET Titulo = 'Descuento', Formato = NULL, Ancho = 800 "
                            "WHERE Tabla = 'itemssalidas' AND Campo = 'DtoDir'");
            db().raw().exec("DELETE FROM check_update WHERE ID = 52");
            ASSERT_TRUE(menu->RevisarEsquema()) << answers().report().toStdString();
        }
        auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
        ASSERT_TRUE(venta);
        ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*venta));
        const QString id = venta->Botones()->IdRS.toText();
        grid::Rejilla* g = venta->Rejilla()->Grid();
        EXPECT_EQ(g->model()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Descuento %"));
        ASSERT_TRUE(test::TeclearLinea(*g, 1, {{4, "GEN001"}, {5, "1"}, {7, "1000"}, {9, "10"}}));
        ASSERT_TRUE(test::TeclearLinea(*g, 2, {{4, "GEN002"}, {5, "1"}, {7, "1000"}, {9, "0,1"}}));
        answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
        ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Guardar")));
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(Valor("SELECT GROUP_CONCAT(DtoDir * 1e0 ORDER BY Orden) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
                  "0.1,0.1");
        closeWindows();
    }
}

// A customer return, a document type the starter gives no report: its window's "Imprimir" says so
// in one line, opens no printer dialog and prints nothing; the window goes on.
TEST_F(LedgerRoadTest, ACustomerReturnsImprimirSaysItHasNoReport) {
    db().raw().exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                    "VALUES ('DC9', 'DC', '0000009', '2026-03-10', '2603', '900000002')");
    auto* devolucion = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Devoluciones de clientes")));
    ASSERT_TRUE(devolucion);
    const qsizetype paginas = impresoras->archivos().size();
    answers().answerMessage(vbOK).text(QStringLiteral("El formulario << Devoluciones de clientes >> no tiene un reporte para imprimir"));
    ASSERT_TRUE(Pulsar(*devolucion, QStringLiteral("Imprimir")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(impresoras->archivos().size(), paginas);
    EXPECT_TRUE(Pulsar(*devolucion, QStringLiteral("Nuevo registro")));
    EXPECT_TRUE(devolucion->Botones()->EsNuevo());
    EXPECT_TRUE(Pulsar(*devolucion, QStringLiteral("Cancelar")));
}

// An invoice typed in its grid with line discounts, 4 x 3.000 less 10 % and 3 x 1.234 less 5 %
// at 19 %, printed with the window's own button: the page shows each line's discount and net
// value, the discounts, and the subtotal, VAT, total and words the invoice holds, to the cent.
TEST_F(LedgerRoadTest, AnInvoiceTypedWithDiscountsPrintsTheTotalsItHolds) {
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    ASSERT_NO_FATAL_FAILURE(NuevoConLineas(*venta));
    const QString id = venta->Botones()->IdRS.toText();
    grid::Rejilla* g = venta->Rejilla()->Grid();
    // Columns: product 4, quantity 5, unit value 7, discount 9.
    ASSERT_TRUE(test::TeclearLinea(*g, 1, {{4, "GEN001"}, {5, "4"}, {7, "3000"}, {9, "10"}}));
    ASSERT_TRUE(test::TeclearLinea(*g, 2, {{4, "GEN002"}, {5, "3"}, {7, "1234"}, {9, "5"}}));
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    // 10.800 + 3.516,90; VAT 2.052 + 668,211 rounded once.
    const QString guardado = Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '" + id + "'");
    ASSERT_EQ(guardado, "14316.9000|2720.2100|17037.1100");
    answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Imprimir")));
    EXPECT_ALL_ANSWERED();
    ASSERT_FALSE(impresoras->archivos().isEmpty());
    test::LectorPdf pdf(impresoras->archivos().last());
    ASSERT_EQ(pdf.paginas(), 1);
    QStringList filas;
    for (const auto& f : pdf.filas(1)) filas << test::LectorPdf::unir(f).simplified();
    const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'");
    for (const QString& esperada : {QStringLiteral("Factura No.: ") + numero,
                                    QStringLiteral("GEN001 JABON EN BARRA 4,00 3.000,00 10,00% 10.800,00"),
                                    QStringLiteral("GEN002 DETERGENTE EN POLVO 3,00 1.234,00 5,00% 3.516,90"),
                                    QStringLiteral("Descuento: 1.385,10"), QStringLiteral("Subtotal: 14.316,90"),
                                    QStringLiteral("Iva: 2.720,21"), QStringLiteral("Total: 17.037,11"),
                                    QStringLiteral("Son: DIECISIETE MIL TREINTA Y SIETE PESOS CON ONCE CENTAVOS")})
        EXPECT_TRUE(std::any_of(filas.cbegin(), filas.cend(), [&](const QString& f) { return f.contains(esperada); }))
            << esperada.toStdString() << "\n" << filas.join(u'\n').toStdString();
}

// An invoice whose Items dialog is left without a line is not kept, and its number goes back
// to the resolution: the next invoice takes it, so the numbering has no gap.
TEST_F(LedgerRoadTest, AnInvoiceLeftWithoutLinesGivesItsNumberBack) {
    const QString contador = QStringLiteral("SELECT Consecutivo FROM resoluciones WHERE TipDoc = 'FV'");
    const QString antes = Valor(contador);
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    engine::BotonesStandard* b = venta->Botones();
    QString descartado;
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
    EnDialogo<documents::items::FrmItemsFV>([&](documents::items::FrmItemsFV& d) {
        descartado = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + b->IdRS.toText() + "'");
        Pulsar(d, QStringLiteral("Cerrar"));
    });
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
    EXPECT_ALL_ANSWERED();
    ASSERT_FALSE(descartado.isEmpty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM documentossalida WHERE NumeroDoc = '" + descartado + "'"), "0");
    EXPECT_EQ(Valor(contador), antes);

    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
    EnDialogo<documents::items::FrmItemsFV>([](documents::items::FrmItemsFV& d) {
        LineaDialogo(d, QStringLiteral("GEN001"), QStringLiteral("1"));
        Pulsar(d, QStringLiteral("Cerrar"));
    });
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + b->IdRS.toText() + "'"), descartado);
    EXPECT_EQ(Valor(contador).toInt(), antes.toInt() + 1);
}

// At a branch (its own prefix, a resolution numbered "N2FV") the invoice's header shows its
// number and key whole while it is typed and after the save, as they are stored.
TEST_F(LedgerRoadTest, AtABranchTheInvoiceShowsTheNumberItStores) {
    db().raw().exec("UPDATE resoluciones SET Prefijo = 'N2FV' WHERE TipDoc = 'FV'");
    db().raw().exec("UPDATE parametros SET Valor = 'N2' WHERE Variable = 'PREFIJO'");
    db().raw().exec("REPLACE INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'PAP001', 10, 0)");
    const QString prefijo = std::exchange(Sesion().prefijo, QStringLiteral("N2"));
    const auto volver = qScopeGuard([&] {
        Sesion().prefijo = prefijo;
        db().raw().exec("UPDATE resoluciones SET Prefijo = 'FV' WHERE TipDoc = 'FV'");
        db().raw().exec("UPDATE parametros SET Valor = '' WHERE Variable = 'PREFIJO'");
    });
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    engine::BotonesStandard* b = venta->Botones();
    // What the box shows: its whole text within its frame and margins.
    const auto mostrado = [venta](const char* campo) {
        for (auto* c : venta->Campos()) {
            const QLineEdit* caja = c->CajaTexto();
            if (c->NombreCampo.compare(QLatin1String(campo), Qt::CaseInsensitive) != 0 || !caja) continue;
            const bool entero = caja->fontMetrics().horizontalAdvance(caja->displayText()) + 8 <= caja->width();
            return entero ? caja->displayText() : QStringLiteral("cortado: ") + caja->displayText();
        }
        return QStringLiteral("sin campo");
    };
    const auto guardado = [&](const char* columna) {
        return Valor(QStringLiteral("SELECT %1 FROM documentossalida WHERE IdDocSal = '%2'").arg(QLatin1String(columna), b->IdRS.toText()));
    };
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
    QStringList tecleando;
    EnDialogo<documents::items::FrmItemsFV>([&](documents::items::FrmItemsFV& d) {
        tecleando << mostrado("NumeroDoc") << mostrado("IdDocSal");
        LineaDialogo(d, QStringLiteral("PAP001"), QStringLiteral("1"));
        Pulsar(d, QStringLiteral("Cerrar"));
    });
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(guardado("NumeroDoc").startsWith(QStringLiteral("N2FV-"))) << guardado("NumeroDoc").toStdString();
    EXPECT_EQ(tecleando, (QStringList{guardado("NumeroDoc"), guardado("IdDocSal")}));
    answers().answerMessage(vbNo).text(QStringLiteral("Desea Contabilizar este Documento"));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ((QStringList{mostrado("NumeroDoc"), mostrado("IdDocSal")}), (QStringList{guardado("NumeroDoc"), guardado("IdDocSal")}));
}

// Each item dialog opens from the Items button of its starter form, the form opened from the
// menu and on a new document, and closes by its exit button.
TEST_F(LedgerRoadTest, EachItemDialogOpensFromTheItemsButtonOfItsMenuForm) {
    const struct {
        const char* menu;
        const char* dialogo;
    } casos[] = {
        {"Facturas de compra", "FrmItemsDE"},    {"Conteos fisicos", "FrmItemsDE"},          {"Devoluciones de clientes", "FrmItemsDC"},
        {"Entradas contra pedido", "FrmItemsEB"}, {"Traslados de salida", "FrmItemsTS"},     {"Entradas de mercancia", "FrmItemsMI"},
        {"Compras de importacion", "FrmItemsIMP"}, {"Pedidos de clientes", "FrmItemsPC"},    {"Cotizaciones con pago", "FrmItemsCC"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.menu);
        auto* w = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QString::fromUtf8(c.menu)));
        ASSERT_TRUE(w);
        ASSERT_TRUE(Pulsar(*w, QStringLiteral("Nuevo registro")));
        ASSERT_TRUE(w->Botones()->EsNuevo());
        QString visto;
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            visto = d->objectName();
            if (auto* salir = d->findChild<QPushButton*>(QStringLiteral("cmdBD8"))) salir->click();
            else d->close();
        });
        ASSERT_TRUE(Pulsar(*w, QStringLiteral("Items")));
        EXPECT_EQ(visto, QString::fromLatin1(c.dialogo));
        // The header the Items button saved, left without lines, is not kept: the window is back
        // to browsing and closes.
        EXPECT_FALSE(w->Botones()->EsNuevo() || w->Botones()->EsEditado());
        EXPECT_ALL_ANSWERED();
        closeWindows();
    }
}

// Ventas > "Venta en linea": a quotation created, filled from the code box and printed to PDF.
TEST_F(LedgerRoadTest, AnOnlineQuotationIsCreatedFilledAndPrintedToPdf) {
    db().raw().exec(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (%1, '%2', 'GEN001', 100, 0) "
                                   "ON DUPLICATE KEY UPDATE EntPAP = EntPAP + 100")
                        .arg(Sesion().puesto)
                        .arg(Sesion().mesACT));
    // The dialogs of the new quotation and of its line, as the salesperson fills them.
    Sesion().dialogoParametros = [](TsrParametros& p) {
        if (TsrParametro* c = p.Buscar(QStringLiteral("CodigoCliente"))) c->setValor(Variant(QStringLiteral("222222222222")));
        if (TsrParametro* c = p.Buscar(QStringLiteral("Cant"))) c->setValor(Variant(QStringLiteral("2")));
        return true;
    };
    answers().answerPick(0);  // the document type the privilege lists: quotations
    answers().answerPick(0);  // the salesperson
    // The window on screen loads its catalogue, and offers the thumbnails' folder it lacks.
    answers().answerMessage(vbNo).textContains(QStringLiteral("No existe el directorio para fotos en miniatura"));
    auto* w = qobject_cast<sales::frmVentaEL*>(openMenuItem(QStringLiteral("Venta en linea")));
    ASSERT_TRUE(w);
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    ASSERT_TRUE(Pulsar(*w, QStringLiteral("Crear un nuevo documento")));
    const QString id = w->Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty());
    test::TeclearCampo(*w->txtCodigo(), QStringLiteral("GEN001"));
    QTest::keyClick(w->txtCodigo(), Qt::Key_F3);
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', CodProducto, Cant * 1) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"), "GEN001|2.00");
    // The lines bar's export: the document's page in the folder chosen, then opened.
    QTemporaryDir carpeta;
    QStringList abiertos;
    xl::Application::setOpener([&](const QString& ruta) {
        abiertos << ruta;
        return true;
    });
    answers().answerFolder(carpeta.path());
    w->TsrData1()->Pulsar(6);
    xl::Application::setOpener({});
    EXPECT_ALL_ANSWERED();
    ASSERT_EQ(abiertos, QStringList{carpeta.filePath(QStringLiteral("reporte.html"))});
    QFile pagina(abiertos[0]);
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pagina.readAll().contains("JABON EN BARRA"));
    // The catalogue's export button: the bar's rows as a page in the catalogue's own style.
    w->TsrDataCD()->setRecordSet(w->ED->OpenRS(QStringLiteral("SELECT NomProd, IdProd AS CODIGO FROM productos WHERE IdProd = 'GEN001'")));
    QTemporaryDir catalogo;
    abiertos.clear();
    xl::Application::setOpener([&](const QString& ruta) {
        abiertos << ruta;
        return true;
    });
    answers().answerFolder(catalogo.path());
    auto* cmdAM = w->findChild<QToolButton*>(QStringLiteral("CmdAM"));
    ASSERT_TRUE(cmdAM);
    cmdAM->click();
    xl::Application::setOpener({});
    EXPECT_ALL_ANSWERED();
    ASSERT_EQ(abiertos, QStringList{catalogo.filePath(QStringLiteral("reporte.html"))});
    QFile paginaCatalogo(abiertos[0]);
    ASSERT_TRUE(paginaCatalogo.open(QIODevice::ReadOnly));
    const QByteArray textoCatalogo = paginaCatalogo.readAll();
    EXPECT_TRUE(textoCatalogo.contains(" ::: Catalogo de Productos  :::"));
    EXPECT_TRUE(textoCatalogo.contains("JABON EN BARRA"));
    answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
    ASSERT_TRUE(Pulsar(*w, QStringLiteral("Imprimir un documento")));
    EXPECT_ALL_ANSWERED();
    ASSERT_FALSE(impresoras->archivos().isEmpty());
    test::LectorPdf pdf(impresoras->archivos().last());
    QString texto;
    for (int p = 1; p <= pdf.paginas(); ++p) texto += pdf.texto(p) + u'\n';
    const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'");
    for (const QString& t : {QStringLiteral("Cotizacion No."), numero, QStringLiteral("GEN001")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
}

// The price checker from its menu item: a product by its barcode, then its label printed from
// the starter's label report.
TEST_F(LedgerRoadTest, ThePriceCheckerOpensFromItsMenuItemAndPrintsAProductsLabel) {
    principal->EjecutarMenu(QStringLiteral("mnuVisor"));
    QApplication::processEvents();
    sales::frmVisor* v = nullptr;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
        if (auto* c = qobject_cast<sales::frmVisor*>(sub->widget())) v = c;
    ASSERT_NE(v, nullptr);
    EXPECT_ALL_ANSWERED();
    test::TeclearCampo(*v->txtCodigo(), QStringLiteral("7700000000017"));
    QTest::keyClick(v->txtCodigo(), Qt::Key_Return);
    EXPECT_EQ(v->Lbl(0)->text(), QStringLiteral("JABON EN BARRA"));
    answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
    ASSERT_TRUE(Pulsar(*v, QStringLiteral("Imprimir")));
    EXPECT_ALL_ANSWERED();
    ASSERT_FALSE(impresoras->archivos().isEmpty());
    test::LectorPdf pdf(impresoras->archivos().last());
    QString texto;
    for (int p = 1; p <= pdf.paginas(); ++p) texto += pdf.texto(p) + u'\n';
    for (const QString& t : {QStringLiteral("GEN001"), QStringLiteral("JABON EN BARRA"), QStringLiteral("7700000000017")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
}

class CajeroRoadTest : public RoadSuite<CajeroRoadTest> {
public:
    CajeroRoadTest() {
        usuarioSesion = QStringLiteral("Caja");
        nivelSesion = 2;
    }
};

// An approved quotation with line discounts and cents (4 x 3.000 less 10 %, 3 x 1.234 less 5 %
// and twice 1 x 10,125, at 19 %): F11 makes an invoice, F10 a ticket, each printed at once on
// the workstation's printer; the page names the sale and shows it as stored, to the cent.
TEST_F(CajeroRoadTest, AnApprovedQuotationBecomesAnInvoiceOrATicketPrintedToTheCent) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN001', 10, 0), "
             "(1, '2603', 'GEN002', 10, 0), (1, '2603', 'PAP001', 10, 0)");
    const struct {
        const char* cotizacion;
        const char* numero;
        Qt::Key tecla;
        const char* pregunta;
        const char* tipo;
        const char* titulo;  // what the page calls the sale
    } casos[] = {{"Q1", "41", Qt::Key_F11, "Imprimir Factura", "FV", "Factura No."},
                 {"Q2", "42", Qt::Key_F10, "Imprimir Tiquete", "TV", "Tiquete No."}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        const QString q = QString::fromLatin1(c.cotizacion);
        raw.exec("INSERT INTO documentos (IdDocumento, Tabla) VALUES ('" + q + "', 'documentossalida')");
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, CodTercero, FormaPago, "
                 "Aprobado) VALUES ('" + q + "', 'CT', '" + QString::fromLatin1(c.numero) + "', '2026-03-10', '2603', 1, '900000002', 1, -1)");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, CodProducto, Cant, ValorUnit, DtoDir, Iva, Orden) VALUES "
                 "('" + q + "-1', '" + q + "', 'GEN001', 4, 3000, 0.10, 0.19, 1), ('" + q + "-2', '" + q + "', 'GEN002', 3, 1234, 0.05, 0.19, 2), "
                 "('" + q + "-3', '" + q + "', 'PAP001', 1, 10.125, 0, 0.19, 3), ('" + q + "-4', '" + q + "', 'PAP001', 1, 10.125, 0, 0.19, 4)");
        auto* gen = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Generar ventas de cotizaciones")));
        ASSERT_TRUE(gen);
        QLineEdit* caja = gen->TxtNumeroCT();
        ASSERT_TRUE(caja);
        test::TeclearCampo(*caja, QString::fromLatin1(c.numero));
        QTest::keyClick(caja, Qt::Key_Return);
        ASSERT_EQ(gen->Botones()->IdRS.toText(), q);
        answers().answerMessage(vbYes).title(QString::fromLatin1(c.pregunta));
        answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
        QTest::keyClick(caja, c.tecla);
        EXPECT_ALL_ANSWERED();
        const QString venta = Valor("SELECT IdDocOS FROM documentossalida WHERE IdDocSal = '" + q + "'");
        ASSERT_FALSE(venta.isEmpty());
        EXPECT_EQ(Valor("SELECT CONCAT_WS('|', TipoDocumento, DocumentoOrigen) FROM documentossalida WHERE IdDocSal = '" + venta + "'"),
                  QString::fromLatin1(c.tipo) + u'|' + q);
        ASSERT_FALSE(impresoras->archivos().isEmpty());
        const QString texto = test::LectorPdf(impresoras->archivos().last()).textoCompleto();
        const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + venta + "'");
        for (const QString& w : {QString::fromLatin1(c.titulo), numero}) EXPECT_TRUE(texto.contains(w)) << w.toStdString() << "\n" << texto.toStdString();
        PaginaComoLaVenta(venta);
        closeWindows();
    }
}


// README's counter walk as the cashier, on the starter's menus and rights: Ventas > "Venta de
// mostrador", the document type and the salesperson, a code typed and Enter, F3 adds the line,
// Ctrl+F5 approves the quotation; then Ventas > "Generar ventas de cotizaciones", its number
// typed and Enter, F11 makes the invoice.
TEST_F(CajeroRoadTest, TheCashierSellsAtTheCounterAndInvoicesTheApprovedQuotation) {
    security::InstalarAutorizacion();  // the starter's rights decide
    db().raw().exec("REPLACE INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'GEN001', 10, 0)");
    // The catalogue's thumbnails have their folder, as after the first opening.
    QDir().mkpath(mFotos::CarpetaMiniaturas(db().name()));
    answers().answerPick(0);  // the document type the cashier's right lists: quotations
    answers().answerPick(0);  // the salesperson
    auto* mostrador = qobject_cast<sales::frmDocEnt*>(openMenuItem(QStringLiteral("Venta de mostrador")));
    ASSERT_TRUE(mostrador);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(mostrador->TipoDoc, "CT");
    QApplication::setActiveWindow(mostrador->window());
    // New: the general customer typed in the dialog.
    const auto volver = qScopeGuard([d = Sesion().dialogoParametros] { Sesion().dialogoParametros = d; });
    Sesion().dialogoParametros = [](TsrParametros& p) {
        if (TsrParametro* c = p.Buscar(QStringLiteral("CodigoCliente"))) c->setValor(Variant(QStringLiteral("222222222222")));
        if (TsrParametro* c = p.Buscar(QStringLiteral("Cant"))) c->setValor(Variant(QStringLiteral("1,11")));
        return true;
    };
    mostrador->BarraH1()->EnviarClick(1);
    const QString id = mostrador->Documento().IdDocumento;
    ASSERT_FALSE(id.isEmpty()) << answers().report().toStdString();
    QLineEdit* codigo = mostrador->txtCodigo();
    codigo->clear();
    QTest::keyClicks(codigo, "GEN001");
    QTest::keyClick(codigo, Qt::Key_Return);
    QTest::keyClick(codigo, Qt::Key_F3);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT CONCAT(CodProducto, '|', Cant) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"), "GEN001|1.11");
    // The quotation printed from the counter: 1,11 x 3.500 and its VAT, to the cent.
    answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
    mostrador->BarraH1_Click(QStringLiteral("BHIMPRIMIR"));
    EXPECT_ALL_ANSWERED();
    PaginaComoLaVenta(id);
    // Ctrl+F5: the approval dialog, "Aprobar".
    EnDialogo<documents::dlgAP>([](documents::dlgAP& d) {
        answers().answerMessage(vbOK).text(QStringLiteral("El documento se ha Aprobado correctamente"));
        QTest::mouseClick(d.cmdAprobar(), Qt::LeftButton);
        d.reject();
    });
    QTest::keyClick(codigo, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT Aprobado FROM documentossalida WHERE IdDocSal = '" + id + "'"), "-1");
    closeWindows();

    // The invoice of the approved quotation.
    const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'");
    auto* gen = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Generar ventas de cotizaciones")));
    ASSERT_TRUE(gen);
    QLineEdit* caja = gen->TxtNumeroCT();
    ASSERT_TRUE(caja);
    test::TeclearCampo(*caja, numero);
    QTest::keyClick(caja, Qt::Key_Return);
    ASSERT_EQ(gen->Botones()->IdRS.toText(), id);
    answers().answerMessage(vbYes).title(QStringLiteral("Imprimir Factura"));
    answers().answerButton(1).title(QStringLiteral("Opciones de Impresora"));
    QTest::keyClick(caja, Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
    const QString venta = Valor("SELECT IdDocOS FROM documentossalida WHERE IdDocSal = '" + id + "'");
    ASSERT_FALSE(venta.isEmpty());
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', TipoDocumento, DocumentoOrigen) FROM documentossalida WHERE IdDocSal = '" + venta + "'"),
              "FV|" + id);
    // The invoice holds and prints what the quotation did.
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '" + venta + "'"),
              Valor("SELECT CONCAT_WS('|', SubTotal, IVA, TotalDoc) FROM documentossalida WHERE IdDocSal = '" + id + "'"));
    PaginaComoLaVenta(venta);
}

// Copying from a second database, as the starter's rights and parameters leave it: the cashier's
// button beside the quotation number passes its right and asks before an empty list; the exit
// orders' "Sincronizar..." passes the administrator's right and tells that no origin is set.
TEST_F(CajeroRoadTest, TheCashiersSyncButtonPassesItsRightAndAsks) {
    security::InstalarAutorizacion();  // the starter's rights decide
    auto* gen = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Generar ventas de cotizaciones")));
    ASSERT_TRUE(gen);
    ASSERT_TRUE(gen->FraGenerarOS());
    auto* sincro = gen->FraGenerarOS()->findChild<QAbstractButton*>(QStringLiteral("cmdSincro"));
    ASSERT_TRUE(sincro);
    answers().answerMessage(vbYes).textContains(QStringLiteral("migrar datos de QUILLON"));
    sincro->click();
    EXPECT_ALL_ANSWERED();
}

// Invoices begun on a starter company of their own, whose day has nothing else to post.
class DescarteRoadTest : public RoadSuite<DescarteRoadTest> {
protected:
    // A new sales invoice from the menu with one line typed in its grid and left; its key.
    QString FacturaConLinea(documents::frmDocumentosES*& venta) {
        venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
        if (!venta) return {};
        NuevoConLineas(*venta);
        grid::Rejilla& g = *venta->Rejilla()->Grid();
        EXPECT_TRUE(test::TeclearLinea(g, 1, {{4, "GEN001"}, {5, "2"}, {7, "3500"}}));
        EXPECT_TRUE(test::DejarFila(g));
        const QString id = venta->Botones()->IdRS.toText();
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"), "1");
        return id;
    }
};

// An invoice begun with a line and never saved is no sale, whichever way the clerk leaves it:
// "Cancelar"; the window closed and "Descartar" answered; a line kept in the item dialog, Escape,
// then "Cancelar". Each goes with its line, its number goes back to the resolution, and the day's
// interface finds nothing to post.
TEST_F(DescarteRoadTest, AnInvoiceBegunWithALineAndLeftUnsavedIsGoneWhicheverWayItIsLeft) {
    // Soap in stock, which the item dialog asks for.
    db().raw().exec(QStringLiteral("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (%1, '%2', 'GEN001', 100, 0) "
                                   "ON DUPLICATE KEY UPDATE EntPAP = EntPAP + 100")
                        .arg(Sesion().puesto)
                        .arg(Sesion().mesACT));
    const QString contador = QStringLiteral("SELECT Consecutivo FROM resoluciones WHERE TipDoc = 'FV'");
    const QString antes = Valor(contador);
    QStringList ids;
    const auto ido = [&](const QString& id) {
        ids << id;
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM documentossalida WHERE IdDocSal = '" + id + "'"), "0");
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"), "0");
        EXPECT_EQ(Valor(contador), antes);
    };
    {
        SCOPED_TRACE("Cancelar");
        documents::frmDocumentosES* venta = nullptr;
        const QString id = FacturaConLinea(venta);
        ASSERT_TRUE(venta && !id.isEmpty());
        ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Cancelar")));
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(venta->Botones()->EsNuevo() || venta->Botones()->EsEditado());
        ido(id);
        closeWindows();
    }
    {
        SCOPED_TRACE("Descartar");
        documents::frmDocumentosES* venta = nullptr;
        const QString id = FacturaConLinea(venta);
        ASSERT_TRUE(venta && !id.isEmpty());
        QPointer<QWidget> ventana = venta->parentWidget();
        answers().answerButton(1).title(QStringLiteral("¿Que desea hacer")).text(QStringLiteral("Hay cambios sin guardar"));
        ASSERT_TRUE(ventana->close());
        QApplication::processEvents();
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(!ventana || !ventana->isVisible());
        ido(id);
    }
    {
        SCOPED_TRACE("Escape en Items");
        auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
        ASSERT_TRUE(venta);
        ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
        EnDialogo<documents::items::FrmItemsFV>([](documents::items::FrmItemsFV& d) {
            LineaDialogo(d, QStringLiteral("GEN001"), QStringLiteral("1"));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
            if (d.isVisible()) {
                ADD_FAILURE() << "Escape left the item dialog open";
                d.close();
            }
        });
        ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
        const QString id = venta->Botones()->IdRS.toText();
        ASSERT_EQ(Valor("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"), "1");
        ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Cancelar")));
        EXPECT_ALL_ANSWERED();
        ido(id);
    }
    // Each took the number the one before gave back: the documents' registry rows are marked deleted.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM documentos WHERE IdDocumento IN ('" + ids.join("', '") +
                    "') AND EliminadoElDia IS NULL"),
              "0");
    auto* interfaz = qobject_cast<accounting::frmInterface*>(openMenuItem(QStringLiteral("Interface Contable")));
    ASSERT_TRUE(interfaz);
    answers().answerMessage(vbOK).textContains(QStringLiteral("No hay documentos para Contabilizar el dia"));
    QTest::mouseClick(interfaz->cmdContab(1), Qt::LeftButton);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM transacciones"), "0");
}

// A begun invoice that the day's pre-approval took meanwhile is no longer the clerk's to discard:
// "Cancelar" says so and how to annul it, and the invoice stays as it is.
TEST_F(DescarteRoadTest, ABegunInvoiceAlreadyPreApprovedIsKeptAndTheWayToAnnulItIsSaid) {
    documents::frmDocumentosES* venta = nullptr;
    const QString id = FacturaConLinea(venta);
    ASSERT_TRUE(venta && !id.isEmpty());
    db().raw().exec("UPDATE documentossalida SET PreAprobado = -1 WHERE IdDocSal = '" + id + "'");
    const QString numero = Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'");
    answers()
        .answerMessage(vbOK)
        .title(QStringLiteral("Documento no descartado"))
        .text(QStringLiteral("El documento FV ") + numero +
              QStringLiteral(" ya no se puede descartar: ya está PreAprobado.\r\nQueda guardado como está. Para dejarlo sin "
                             "efecto, anúlelo: Ctrl+F5 y \"ANULAR\"."));
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Cancelar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"), "1");
    EXPECT_EQ(Valor("SELECT NumeroDoc FROM documentossalida WHERE IdDocSal = '" + id + "'"), numero);
}

// Annulling a voucher and reverting the annulment from its approval dialog: the supervisor's
// window says what is asked for, and the reason is typed there.
TEST_F(LedgerRoadTest, AnnullingAVoucherAndRevertingItSayWhatTheSupervisorIsAskedFor) {
    security::InstalarAutorizacion();  // the starter's rights decide
    db().raw().exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Fecha, Mes, NotaAnulacion) "
                    "VALUES ('T-ANU', 'GC', '900', '2026-03-10', '2603', '')");
    const auto pedir = [&](int boton, const QString& solicitud, const QString& motivo, const QString& resultado) {
        documents::dlgAP d;
        d.setProperty("ED", QVariant::fromValue<QObject*>(&menu->fmED()));
        d.setProperty("TablaPrincipal", QStringLiteral("transacciones"));
        d.setProperty("CampoLlave", QStringLiteral("IdTransaccion"));
        d.setProperty("VrCampoLlave", QStringLiteral("T-ANU"));
        EnDialogo<documents::dlgAP>([=](documents::dlgAP& ap) {
            EnDialogo<security::dlgAutorizar>([=](security::dlgAutorizar& a) {
                EXPECT_EQ(a.lblMsg()->text(), solicitud);
                EXPECT_TRUE(a.lblMsg()->isVisible());
                QLineEdit* caja = nullptr;
                for (int n = 0; n < a.Filas(); ++n)
                    if (a.Etiqueta(n) && a.Etiqueta(n)->text().contains(QStringLiteral("Motivo"))) caja = a.TxtValor(n);
                if (!caja) {
                    ADD_FAILURE() << "no Motivo row";
                    return a.cmdCancel_Click();
                }
                QTest::mouseClick(caja, Qt::LeftButton);
                QTest::keyClicks(caja, motivo);
                QTest::mouseClick(a.cmdOK(), Qt::LeftButton);
            });
            answers().answerMessage(vbOK).text(resultado);
            QTest::mouseClick(ap.cmdAnular(boton), Qt::LeftButton);
            Pulsar(ap, QStringLiteral("Aceptar"));
        });
        d.exec();
        EXPECT_ALL_ANSWERED();
    };
    pedir(0, QStringLiteral("Solicitando Autorizacion para ANULAR un documento"), QStringLiteral("Digitado dos veces"),
          QStringLiteral("Este documento ha sido << ANULADO >>"));
    EXPECT_EQ(Valor("SELECT CONCAT(Anulado, '|', AnuladoPor) FROM transacciones WHERE IdTransaccion = 'T-ANU'"), "-1|Admin");
    pedir(1, QStringLiteral("Solicitando Autorizacion para REVERTIR Anulación de un documento"), QStringLiteral("Era valido"),
          QStringLiteral("Se ha << REVERTIDO ANULACION >> en este Documento"));
    EXPECT_EQ(Valor("SELECT Anulado FROM transacciones WHERE IdTransaccion = 'T-ANU'"), "0");
    EXPECT_TRUE(Valor("SELECT NotaAnulacion FROM transacciones WHERE IdTransaccion = 'T-ANU'").endsWith("Nota: Era valido"));
}

TEST_F(LedgerRoadTest, TheExitOrdersSyncButtonNeedsAnOrigin) {
    security::InstalarAutorizacion();  // the starter's rights decide
    auto* os = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Ordenes de salida")));
    ASSERT_TRUE(os);
    ASSERT_TRUE(os->FraGenerarOS() == nullptr || os->FraGenerarOS()->isHidden());
    QAbstractButton* b = os->BotonOpcion(QStringLiteral("cmdSinccro"));
    ASSERT_TRUE(b);
    answers().answerMessage(vbOK).text(QStringLiteral("No se ha establecido una Base de Datos para sincronizar"));
    b->click();
    EXPECT_ALL_ANSWERED();
}

}  // namespace

namespace {

// Roads walked through the X server under a window manager (app_wm_test): the clicks and keys go
// to the program's real window wherever the manager puts the focus, and the program's own boxes
// are answered with the mouse.
class VentanasRealesTest : public RoadSuite<VentanasRealesTest> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server with a window manager: run as app_wm_test";
        RoadSuite::SetUp();
    }
    static bool Xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }
    // The pointer moved onto the widget's middle and its button clicked there.
    static bool ClicX(const QWidget& w) {
        const QPoint p = w.mapToGlobal(w.rect().center());
        return Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())}) &&
               Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    static QAbstractButton* Boton(QWidget& w, const QString& visto) {
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && (b->text() == visto || b->toolTip() == visto)) return b;
        return nullptr;
    }
};

TEST_F(VentanasRealesTest, CtrlF5RightAfterGuardarApprovesTheInvoice) {
    db().raw().exec("REPLACE INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES (1, '2603', 'PAP001', 10, 0)");
    auto* venta = qobject_cast<documents::frmDocumentosES*>(openMenuItem(QStringLiteral("Facturas de venta")));
    ASSERT_TRUE(venta);
    ASSERT_TRUE(QTest::qWaitForWindowActive(principal.get()));
    engine::BotonesStandard* b = venta->Botones();
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Nuevo registro")));
    EnDialogo<documents::items::FrmItemsFV>([](documents::items::FrmItemsFV& d) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        LineaDialogo(d, QStringLiteral("PAP001"), QStringLiteral("1"));
        Pulsar(d, QStringLiteral("Cerrar"));
    });
    ASSERT_TRUE(Pulsar(*venta, QStringLiteral("Items")));
    EXPECT_ALL_ANSWERED();
    const QString id = b->IdRS.toText();
    const QString aprobado = "SELECT Aprobado FROM documentossalida WHERE IdDocSal = '" + id + "'";
    ASSERT_NE(Valor(aprobado), "-1");

    // From the save on, the program's boxes show and the user clicks their buttons.
    QuestionSeam::install(std::make_shared<GuiQuestions>());
    const auto volver = qScopeGuard([] { QuestionSeam::install(std::shared_ptr<QuestionSeam>(std::shared_ptr<void>(), &answers())); });
    QStringList vistos;
    QPointer<QWidget> ultimo;
    QElapsedTimer desde, reloj;
    reloj.start();
    QTimer usuario;
    QObject::connect(&usuario, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return;
        // A box left unanswered fails the test instead of holding it.
        if (reloj.elapsed() > 30000) {
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            else m->close();
            return;
        }
        // Clicked once the manager has placed and focused it; clicked again if it stays.
        if (!m->isActiveWindow() || (m == ultimo && desde.elapsed() < 1000)) return;
        const bool nueva = m != ultimo;
        ultimo = m;
        desde.start();
        QAbstractButton* boton = nullptr;
        if (auto* caja = qobject_cast<QMessageBox*>(m)) {
            if (nueva) vistos << caja->text();
            boton = Boton(*m, caja->text().contains(QStringLiteral("Desea Contabilizar")) ? QStringLiteral("No") : QStringLiteral("Aceptar"));
        } else if (auto* ap = qobject_cast<documents::dlgAP*>(m)) {
            // "Aprobar"; once approved, "Aceptar".
            if (nueva) vistos << QStringLiteral("dlgAP");
            boton = Valor(aprobado) == "-1" ? Boton(*m, QStringLiteral("Aceptar")) : ap->cmdAprobar();
        } else {
            vistos << m->metaObject()->className();
            m->close();
        }
        if (boton) ClicX(*boton);
    });
    usuario.start(50);

    QAbstractButton* guardar = Boton(*venta, QStringLiteral("Guardar"));
    ASSERT_TRUE(guardar);
    ASSERT_TRUE(ClicX(*guardar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vistos.isEmpty() && !QApplication::activeModalWidget(); }, 10000))
        << vistos.join(u'|').toStdString();
    // At once, while the manager may still be handing the window its focus back.
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Valor(aprobado) == "-1" && !QApplication::activeModalWidget(); }, 10000))
        << vistos.join(u'|').toStdString();
    ASSERT_GE(vistos.size(), 4);
    EXPECT_EQ(vistos[0], QStringLiteral("Desea Contabilizar este Documento"));
    EXPECT_EQ(vistos[1], QStringLiteral("dlgAP"));
    EXPECT_TRUE(vistos[2].startsWith(QStringLiteral("Se ha Aprobado correctamente el Documento"))) << vistos[2].toStdString();
    EXPECT_EQ(vistos.size(), 4) << vistos.join(u'|').toStdString();
}

}  // namespace
