// The three sales item dialogs opened from the starter company's document forms, the way the
// Items button opens them: the fixed sales-invoice dialog (tickets, "FRMITEMSFV"), the
// quotation dialog ("FRMITEMSCT") and the configurable dialog ("FRMITEMSDS"). Lines written
// and deleted, the rules' questions answered by script, the scanner and the scale played on a
// pseudo-terminal.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <QTest>

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "BtnsItems.h"
#include "CellTyping.h"
#include "GeneralPRGPermisos.h"
#include "ClassFactory.h"
#include "DialogoItemsSuite.h"
#include "ConfRs232.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralBDDatos.h"
#include "OpenTsrADO.h"
#include "PtyPair.h"
#include "Rejilla.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SerialComm.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "cAplicacion.h"
#include "cCampo.h"
#include "frmDocumentosES.h"
#include "items/FrmItemsCT.h"
#include "items/FrmItemsFV.h"
#include "incoming/FrmItemsDC.h"
#include "incoming/FrmItemsDE.h"
#include "outgoing/FrmItemsCC.h"
#include "outgoing/FrmItemsPC.h"
#include "outgoing/FrmItemsTS.h"

using namespace telvar;
using namespace telvar::documents;
using namespace telvar::documents::items;
using telvar::test::answers;

namespace {

QString Cur(int v) { return VbFormat::format(Variant(Currency::fromInt(v)), QStringLiteral("Currency")); }

}  // namespace

class FrmItemsTest : public DialogoItemsSuite<FrmItemsTest> {
protected:
    void SetUp() override {
        DialogoItemsSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM itemssalidas");
        raw.exec("DELETE FROM documentossalida");
        raw.exec("DELETE FROM existencias");
        // GEN001: 10 at the active workstation, 5 more at another; GEN002: none.
        raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
                 "(1, '2603', 'GEN001', 10, 0), (2, '2603', 'GEN001', 5, 0)");
        raw.exec("UPDATE consecutivos SET Consecutivo = 40 WHERE Tabla = 'itemssalidas'");
        auto p = std::make_shared<TsrParametros>();
        p->Add("MaxDesNal", "Numero", "", Variant(0.1)).setValor(Variant(0.1));
        p->Add("LANZARPRECIOMINIMO", "Logico", "", Variant(true)).setValor(Variant(true));
        appdef::Sesion().ParametrosAPP = p;
    }
    void TearDown() override {
        appdef::Sesion().ParametrosAPP = std::make_shared<TsrParametros>();
        DialogoItemsSuite::TearDown();
    }

    QString Lineas() {
        return db().raw().scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT(CodProducto, ':', Cant * 1e0, 'x', ValorUnit * 1e0) ORDER BY Orden "
                                 "SEPARATOR ';'), '') FROM itemssalidas");
    }

};

TEST_F(FrmItemsTest, TheThreeDialogsAreRegisteredByName) {
    FrmItemsFV::Registrar();
    FrmItemsCT::Registrar();
    FrmItemsDS::Registrar();
    EXPECT_TRUE(dynamic_cast<FrmItemsFV*>(ClassFactory::create<QWidget>("FRMITEMSFV").get()));
    EXPECT_TRUE(dynamic_cast<FrmItemsCT*>(ClassFactory::create<QWidget>("FRMITEMSCT").get()));
    EXPECT_TRUE(dynamic_cast<FrmItemsDS*>(ClassFactory::create<QWidget>("FRMITEMSDS").get()));
    // Other suites of this program stand in for the dialogs by these names.
    for (const char* n : {"FRMITEMSFV", "FRMITEMSCT", "FRMITEMSDS"}) ClassFactory::unregisterClass(n);
}

TEST_F(FrmItemsTest, SalesInvoiceDialogWritesChecksAndDeletesLines) {
    frmDocumentosES* w = Documento("C0308", "03.1.08");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Dialogo<FrmItemsFV>(w, "TV");
    EXPECT_EQ(d->windowTitle(), "Insertar Items de Salidas");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
    // Browsing: new, close and the moves enabled; cancel and save not; the boxes locked.
    EXPECT_TRUE(d->cmdBD(4)->isEnabled());
    EXPECT_TRUE(d->cmdBD(8)->isEnabled());
    EXPECT_FALSE(d->cmdBD(6)->isEnabled());
    EXPECT_FALSE(d->cmdBD(7)->isEnabled());
    EXPECT_TRUE(d->txtCodigo()->isReadOnly());

    Pulsar(*d, 4);
    ASSERT_TRUE(d->Agregando);
    EXPECT_FALSE(d->cmdBD(4)->isEnabled());
    EXPECT_TRUE(d->cmdBD(7)->isEnabled());
    EXPECT_FALSE(d->txtCodigo()->isReadOnly());
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(2), "PV: " + Cur(3500));
    EXPECT_EQ(d->ExisLoc, Currency::fromInt(10));
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(15));
    // The price box took the minimum (list 3500 less 10 %), the quantity is typed.
    EXPECT_EQ(d->txtCampo(2)->text(), "3150");
    test::TeclearCampo(*d->txtCampo(1), "12");
    test::TeclearCampo(*d->txtCampo(2), "3000");
    // Local stock short, global enough: at a warehouse that admits no sale without stock (the
    // starter one) refused, saying why and what to do.
    answers().answerMessage(vbOK).title("La existencia local no alcanza").textContains("Este puesto no admite salidas sin existencia");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(Lineas(), "");
    // Where it admits them, told and accepted; the price below the minimum is not.
    d->PermiteExisNeg = true;
    answers().answerMessage(vbOK).title("La existencia local no alcanza");
    answers().answerMessage(vbOK).text("El precio mínimo es: " + Cur(3150));
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(Lineas(), "");
    EXPECT_EQ(d->txtCampo(2)->text(), "3150");
    answers().answerMessage(vbOK).title("La existencia local no alcanza");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), "GEN001:12x3150");
    d->PermiteExisNeg = false;
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(IdSalida, '|', Orden, '|', DocRelacionado) FROM itemssalidas"),
              llave + "-41|41|" + llave);
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");
    EXPECT_EQ(d->txtST()->text(), Cur(37800));

    // More than the global stock without negative stock: refused, focus back to the quantity.
    Pulsar(*d, 4);
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    test::TeclearCampo(*d->txtCampo(1), "20");
    test::TeclearCampo(*d->txtCampo(2), "3500");
    answers().answerMessage(vbOK).text("No hay existencia suficiente para este articulo");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    // A quantity of 0 asks; No refuses, Yes writes without a stock check.
    test::TeclearCampo(*d->txtCampo(1), "0");
    answers().answerMessage(vbNo).textContains("La cantidad deberia ser mayor que <<  0  >>");
    Pulsar(*d, 7);
    answers().answerMessage(vbYes).textContains("¿Desea continuar?");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(), "GEN001:12x3150;GEN001:0x3500");

    // Deleting the last line moves to the new last one.
    Pulsar(*d, 3);
    answers().answerMessage(vbYes).title("ADVERTENCIA....");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(), "GEN001:12x3150");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");

    // Ctrl+P on a cash document: finished, to be printed.
    QTest::keyClick(d->txtCodigo(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(d->Imprimir);
    EXPECT_FALSE(d->isVisible());
}

// A sale beyond the stock while a purchase of the product waits for its approval: the refusal
// names that purchase and how to approve it; approved, annulled and other products' entries are
// not named.
TEST_F(FrmItemsTest, AStockRefusalNamesThePurchasesWaitingForApproval) {
    auto& raw = db().raw();
    const QString mes = Sesion().mesACT;
    raw.exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Mes, PreAprobado, Aprobado, "
                            "ANULADO) VALUES ('E1', 'FC', '0000007', '%1', 0, 0, 0), ('E2', 'FC', '0000008', '%1', -1, -1, 0), "
                            "('E3', 'FC', '0000009', '%1', 0, 0, -1), ('E4', 'FC', '0000010', '%1', 0, 0, 0)")
                 .arg(mes));
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant) VALUES "
             "('E1-1', 'E1', 1, 'GEN001', 6), ('E1-2', 'E1', 2, 'GEN001', 4.5), ('E2-1', 'E2', 1, 'GEN001', 3), "
             "('E3-1', 'E3', 1, 'GEN001', 2), ('E4-1', 'E4', 1, 'GEN002', 1)");
    const auto borrar = qScopeGuard([&raw] {
        raw.exec("DELETE FROM itemsentradas WHERE DocRelacionado LIKE 'E_'");
        raw.exec("DELETE FROM documentosentrada WHERE IdDocEnt LIKE 'E_'");
    });
    frmDocumentosES* w = Documento("C0308", "03.1.08");
    auto d = Dialogo<FrmItemsFV>(w, "TV");
    Pulsar(*d, 4);
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    test::TeclearCampo(*d->txtCampo(1), "20");
    test::TeclearCampo(*d->txtCampo(2), "3500");
    answers()
        .answerMessage(vbOK)
        .title("La existencia global no alcanza")
        .text(QStringLiteral("No hay existencia suficiente para este articulo\r\n\r\nEntradas de este articulo guardadas sin "
                             "aprobar: FC 0000007 (%1). Sus cantidades entran a la existencia cuando se aprueban: Ctrl+F5 en el "
                             "documento, o \"PreAprobar Dia\" en Contabilidad > \"Interface Contable\".")
                  .arg(VbFormat::format(Variant(10.5), QStringLiteral("Standard"))));
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(), "");
}

// Quantities and prices typed key by key into the sales dialog's boxes, the table's texts in
// each box with a plain number in the other: each line stored with the number typed, or refused
// naming the box with nothing stored. The rules still speak: a negative quantity asks first, as
// any quantity not above 0; a negative price is below the minimum.
TEST_F(FrmItemsTest, SalesInvoiceDialogStoresTheNumbersTypedInItsBoxes) {
    auto& raw = db().raw();
    raw.exec("UPDATE existencias SET EntPAP = 100000 WHERE Puesto = 1 AND CodProducto = 'GEN001'");
    // No minimum price, nor a cost floor.
    auto p = std::make_shared<TsrParametros>();
    p->Add("MaxDesNal", "Numero", "", Variant(1.0)).setValor(Variant(1.0));
    appdef::Sesion().ParametrosAPP = p;
    GeneralPRG::InstalarAutorizar([](auto&&...) { return true; });
    const auto fin = qScopeGuard([] { GeneralPRG::InstalarAutorizar({}); });
    frmDocumentosES* w = Documento("C0308", "03.1.08");
    auto d = Dialogo<FrmItemsFV>(w, "TV");
    const auto ultima = [&] {
        return raw.scalar("SELECT IFNULL(MAX(CONCAT(Orden, ':', Cant * 1e0, 'x', ValorUnit * 1e0)), '') FROM itemssalidas "
                          "WHERE Orden = (SELECT MAX(Orden) FROM itemssalidas)");
    };
    for (const int caja : {1, 2}) {
        for (const auto& k : test::kNumerosTecleados) {
            SCOPED_TRACE(std::string(caja == 1 ? "Cant " : "ValorUnit ") + k.texto);
            const QString antes = ultima();
            Pulsar(*d, 4);
            ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
            for (const int i : {1, 2})
                test::TeclearCampo(*d->txtCampo(i), QString::fromUtf8(i == caja ? k.texto : (i == 1 ? "2" : "3.500")));
            const bool negativo = k.texto[0] == '-';
            if (!k.valor)
                answers().answerMessage(vbOK).text(QStringLiteral("El valor << %1 >> del campo %2 no es un numero valido")
                                                       .arg(QString::fromUtf8(k.texto), caja == 1 ? "Cant." : "Vr. Unit"));
            else if (negativo && caja == 1)
                answers().answerMessage(vbYes).textContains("¿Desea continuar?");
            else if (negativo)
                answers().answerMessage(vbOK).text("El precio mínimo es: " + Cur(0));
            Pulsar(*d, 7);
            EXPECT_ALL_ANSWERED();
            if (!k.valor || (negativo && caja == 2)) {
                EXPECT_TRUE(d->Agregando);
                EXPECT_EQ(ultima(), antes);
                Pulsar(*d, 6);
                continue;
            }
            EXPECT_FALSE(d->Agregando);
            const QString numero = QString::fromUtf8(k.valor);
            EXPECT_EQ(ultima().section(':', 1), caja == 1 ? numero + "x3500" : "2x" + numero);
        }
    }
    // The keypad's decimal key types the decimal comma.
    Pulsar(*d, 4);
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    test::TeclearCampo(*d->txtCampo(1), QStringLiteral("2"));
    QTest::keyClick(d->txtCampo(1), Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(d->txtCampo(1), "5");
    EXPECT_EQ(d->txtCampo(1)->text(), "2,5");
}

// A word typed as a line's quantity, in each item dialog: refused once naming the field as Enter
// leaves the box, or as Guardar saves, whatever follows it (the purchase's received quantity
// computes from it); the focus back in the box, nothing written, and the dialog goes on: Cancel, a
// new line, Close. A return's line is that of the sale returned.
TEST_F(FrmItemsTest, AWordAsTheQuantityIsRefusedAndTheDialogGoesOn) {
    SinDocumentos();
    db().raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                    "VALUES ('V1', 'FV', '7', CURDATE(), '2601', '900000002')");
    db().raw().exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                    "VALUES ('V1-1', 'V1', 1, 'GEN001', 5, 3500, 0.19)");
    GeneralPRG::InstalarAutorizar([](auto&&...) { return true; });
    const auto fin = qScopeGuard([] { GeneralPRG::InstalarAutorizar({}); });
    using Abrir = std::function<std::unique_ptr<DialogoItems>(frmDocumentosES*)>;
    struct Caso {
        const char* forma;
        const char* item;
        Abrir abrir;
        const char* codigo = "GEN001";
        const char* campo = "Cant";  // as the refusal names it
    };
    const Caso casos[] = {
        {"C0201", "02.1.01", [&](frmDocumentosES* w) { return Dialogo<incoming::FrmItemsDE>(w); }},
        {"C0113", "01.1.06", [&](frmDocumentosES* w) { return Dialogo<incoming::FrmItemsDE>(w); }},
        {"C0312", "03.1.09", [&](frmDocumentosES* w) { return Dialogo<incoming::FrmItemsDC>(w); }, "V1-1"},
        {"C0306", "03.1.06", [&](frmDocumentosES* w) { return Dialogo<FrmItemsCT>(w); }},
        {"C0307", "03.1.07", [&](frmDocumentosES* w) { return Dialogo<FrmItemsDS>(w, "RM"); }},
        {"C0308", "03.1.08", [&](frmDocumentosES* w) { return Dialogo<FrmItemsFV>(w, "TV"); }},
        {"C0313", "03.1.22", [&](frmDocumentosES* w) { return Dialogo<outgoing::FrmItemsCC>(w); }},
        {"C0110", "01.1.04", [&](frmDocumentosES* w) { return Dialogo<outgoing::FrmItemsTS>(w); }, "GEN001", "Cant."},
        {"C0309", "03.1.21", [&](frmDocumentosES* w) { return Dialogo<outgoing::FrmItemsPC>(w); }, "GEN001", "Cant."},
    };
    for (const Caso& c : casos) {
        for (const char* palabra : {"dos", "tres"}) {
            SCOPED_TRACE(std::string(c.forma) + " " + palabra);
            frmDocumentosES* w = Documento(c.forma, c.item);
            const QString llave = w->Botones()->Llave().toText();
            const auto lineas = [&] {
                return db().raw().scalar("SELECT (SELECT COUNT(*) FROM itemsentradas WHERE DocRelacionado = '" + llave +
                                         "') + (SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = '" + llave + "')");
            };
            auto d = c.abrir(w);
            auto* codigo = d->findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
            ASSERT_TRUE(codigo);
            Pulsar(*d, 4);
            test::TeclearCampo(*codigo, QString::fromLatin1(c.codigo));
            QTest::keyClick(codigo, Qt::Key_Return);
            QApplication::processEvents();
            QLineEdit* cantidad = d->findChild<QLineEdit*>(QStringLiteral("txtCampo1"));
            // The refusal names the box as the dialog shows it: its caption.
            QString visto = QString::fromLatin1(c.campo);
            if (auto* l = d->findChild<QLabel*>(QStringLiteral("lblCampo0"))) visto = l->text().trimmed();
            for (auto* k : d->findChildren<dataforms::TsrCampo*>())
                if (k->TsrCmp() && k->TsrCmp()->Nombre.compare(u"Cant", Qt::CaseInsensitive) == 0) {
                    cantidad = k->txtCampo();
                    if (!k->TsrCmp()->Titulo.trimmed().isEmpty()) visto = k->TsrCmp()->Titulo.trimmed();
                }
            ASSERT_TRUE(cantidad);
            test::TeclearCampo(*cantidad, QString::fromLatin1(palabra));
            answers().answerMessage(vbOK).text(QStringLiteral("El valor << %1 >> del campo %2 no es un numero valido")
                                                   .arg(QString::fromLatin1(palabra), visto));
            // Enter leaves the box (refused there), or the user clicks Guardar (refused by the save).
            test::TeclaEnFoco(*d, Qt::Key_Return);
            if (!answers().allConsumed()) Pulsar(*d, 7);
            EXPECT_ALL_ANSWERED();
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), cantidad);
            EXPECT_TRUE(d->Agregando);
            EXPECT_EQ(lineas(), "0");
            ASSERT_TRUE(Pulsar(*d, 6));
            EXPECT_FALSE(d->Agregando);
            ASSERT_TRUE(Pulsar(*d, 4));
            EXPECT_TRUE(d->Agregando);
            ASSERT_TRUE(Pulsar(*d, 6));
            EXPECT_TRUE(Pulsar(*d, 8));
            EXPECT_EQ(lineas(), "0");
        }
    }
}

// The quotation dialogs' "Descuento %" box takes per cents by the one rule: "10" and "0,1" typed
// there are both 10 %, each line stored with 0,1.
TEST_F(FrmItemsTest, TenAndPointOneTypedInTheDiscountBoxAreTenPerCent) {
    using Abrir = std::function<std::unique_ptr<DialogoItems>(frmDocumentosES*)>;
    const struct {
        const char* forma;
        const char* item;
        Abrir abrir;
    } casos[] = {{"C0306", "03.1.06", [&](frmDocumentosES* w) { return Dialogo<FrmItemsCT>(w); }},
                 {"C0313", "03.1.22", [&](frmDocumentosES* w) { return Dialogo<outgoing::FrmItemsCC>(w); }}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.forma);
        SinDocumentos();
        frmDocumentosES* w = Documento(c.forma, c.item);
        auto d = c.abrir(w);
        const auto caja = [&](const char* nombre) -> QLineEdit* {
            for (auto* k : d->findChildren<dataforms::TsrCampo*>())
                if (k->TsrCmp() && k->TsrCmp()->Nombre.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0) return k->txtCampo();
            return nullptr;
        };
        for (const char* tecleado : {"10", "0,1"}) {
            SCOPED_TRACE(tecleado);
            ASSERT_TRUE(Pulsar(*d, 4));
            auto* codigo = d->findChild<QLineEdit*>(QStringLiteral("txtCodigo"));
            ASSERT_TRUE(codigo);
            test::TeclearCampo(*codigo, QStringLiteral("GEN001"));
            QTest::keyClick(codigo, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_TRUE(caja("Cant") && caja("ValorUnit") && caja("DtoDir"));
            test::TeclearCampo(*caja("Cant"), QStringLiteral("1"));
            test::TeclearCampo(*caja("ValorUnit"), QStringLiteral("3500"));
            test::TeclearCampo(*caja("DtoDir"), QString::fromLatin1(tecleado));
            ASSERT_TRUE(Pulsar(*d, 7));
            EXPECT_ALL_ANSWERED();
            EXPECT_FALSE(d->Agregando);
        }
        EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(DtoDir * 1e0 ORDER BY Orden) FROM itemssalidas"), "0.1,0.1");
    }
}

// The document windows' grids keep the lines typed into them, each with its own key, and read the
// discount, where they show it, by the one rule: "5" is 5 %, "0,1" and "10" are 10 %.
TEST_F(FrmItemsTest, TheDocumentGridsSaveTheirLinesWithTheDiscountInPerCent) {
    struct Caso {
        const char* forma;
        const char* item;
        const char* tabla;
        const char* llave;
        int producto, cantidad, valor, descuento;  // the grid's columns; 0, none
    };
    for (const Caso& c : {Caso{"C0308", "03.1.08", "itemssalidas", "IdSalida", 1, 4, 5, 6},
                          Caso{"C0307", "03.1.07", "itemssalidas", "IdSalida", 1, 4, 5, 6},
                          Caso{"C0306", "03.1.06", "itemssalidas", "IdSalida", 1, 4, 5, 6},
                          Caso{"C0313", "03.1.22", "itemssalidas", "IdSalida", 1, 4, 5, 6},
                          Caso{"C0309", "03.1.21", "itemssalidas", "IdSalida", 1, 5, 6, 0},
                          Caso{"C0314", "07.1.04", "itemssalidas", "IdSalida", 5, 6, 7, 0},
                          Caso{"C0201", "02.1.01", "itemsentradas", "IdEntrada", 4, 5, 7, 8},
                          Caso{"C0203", "02.1.05", "itemsentradas", "IdEntrada", 1, 5, 6, 0}}) {
        SCOPED_TRACE(c.forma);
        frmDocumentosES* w = Documento(c.forma, c.item);
        w->resize(1000, 700);
        w->show();
        QApplication::setActiveWindow(w);
        grid::Rejilla* rejilla = w->Rejilla()->Grid();
        test::clickCell(*rejilla, rejilla->model()->index(rejilla->Rows() - 2, c.cantidad - 1));
        ASSERT_EQ(QApplication::focusWidget(), rejilla);
        if (c.descuento) {
            EXPECT_EQ(rejilla->TextMatrix(0, c.descuento), "Descuento %");
        }
        for (const auto& [codigo, tecleado] : {std::pair{"GEN001", "5"}, std::pair{"GEN002", "0,1"}, std::pair{"GEN003", "10"}}) {
            SCOPED_TRACE(tecleado);
            ASSERT_TRUE(test::TeclearLinea(*rejilla, rejilla->Rows() - 1,
                                           {{c.producto, codigo}, {c.cantidad, "2"}, {c.valor, "1000"}, {c.descuento, c.descuento ? tecleado : ""}}));
            ASSERT_TRUE(test::DejarFila(*rejilla)) << answers().report().toStdString();
        }
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT CONCAT(GROUP_CONCAT(CONCAT_WS(':', CodProducto, DtoDir * 1e0) ORDER BY Orden), "
                                                   "'|', COUNT(DISTINCT NULLIF(%1, ''))) FROM %2 WHERE DocRelacionado = ")
                                        .arg(c.llave, c.tabla) +
                                    ado::sqlLiteral(w->Botones()->Llave().toText())),
                  c.descuento ? "GEN001:0.05,GEN002:0.1,GEN003:0.1|3" : "GEN001:0,GEN002:0,GEN003:0|3");
    }
}

// A code typed in the code box while browsing begins the new line: the first code is not lost.
TEST_F(FrmItemsTest, TheFirstCodeTypedWhileBrowsingStartsTheLine) {
    frmDocumentosES* w = Documento("C0308", "03.1.08");
    auto d = Dialogo<FrmItemsFV>(w, "TV");
    ASSERT_FALSE(d->Agregando);
    QTest::keyClicks(d->txtCodigo(), "gen001");
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    QTest::keyClick(d->txtCodigo(), Qt::Key_Return);
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
}

// The sales invoice's and the quotation's saves and deletes read their line alone into the
// window, as reading every line shows them (totals included); an edited line stays current.
TEST_F(FrmItemsTest, SavedAndDeletedLinesAreReadAloneAsAFullReadShowsThem) {
    // One action on the dialog, then whether the window read the line alone.
    const auto paso = [&](frmDocumentosES* w, DialogoItems& d, const std::function<void()>& accion) {
        const auto antes = w->Botones()->cr2();
        accion();
        const bool sola = ComoRecargadas(w, antes);
        d.RsPrimary = w->Botones()->cr2();
        return sola;
    };
    {
        SCOPED_TRACE("FrmItemsFV");
        frmDocumentosES* w = Documento("C0308", "03.1.08");
        auto d = Dialogo<FrmItemsFV>(w, "TV");
        for (const char* cant : {"2", "3"})
            EXPECT_TRUE(paso(w, *d, [&] {
                Pulsar(*d, 4);
                EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
                test::TeclearCampo(*d->txtCampo(1), QString::fromLatin1(cant));
                test::TeclearCampo(*d->txtCampo(2), "3500");
                Pulsar(*d, 7);
                EXPECT_FALSE(d->Agregando);
            }));
        EXPECT_TRUE(paso(w, *d, [&] {
            Pulsar(*d, 0);
            Pulsar(*d, 5);
            test::TeclearCampo(*d->txtCampo(1), "4");
            Pulsar(*d, 7);
            EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 2");
            EXPECT_EQ(d->txtCampo(1)->text(), "4");
        }));
        EXPECT_EQ(d->txtST()->text(), Cur(24500));
        EXPECT_TRUE(paso(w, *d, [&] {
            Pulsar(*d, 0);
            answers().answerMessage(vbYes).title("ADVERTENCIA....");
            Pulsar(*d, 9);
            EXPECT_ALL_ANSWERED();
        }));
        EXPECT_EQ(Lineas(), "GEN001:3x3500");
    }
    db().raw().exec("DELETE FROM itemssalidas");
    {
        SCOPED_TRACE("FrmItemsCT");
        frmDocumentosES* w = Documento("C0306", "03.1.06");
        auto d = Dialogo<FrmItemsCT>(w, "CT");
        for (int cant : {2, 3})
            EXPECT_TRUE(paso(w, *d, [&] {
                Pulsar(*d, 4);
                EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
                test::TeclearCampo(*d->Campos()[2]->txtCampo(), QString::number(cant));
                test::TeclearCampo(*d->Campos()[3]->txtCampo(), QStringLiteral("3500"));
                Pulsar(*d, 7);
                EXPECT_FALSE(d->Agregando);
            }));
        EXPECT_TRUE(paso(w, *d, [&] {
            Pulsar(*d, 0);
            Pulsar(*d, 5);
            test::TeclearCampo(*d->Campos()[2]->txtCampo(), QStringLiteral("4"));
            Pulsar(*d, 7);
            EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 2");
        }));
        EXPECT_TRUE(paso(w, *d, [&] {
            Pulsar(*d, 0);
            answers().answerMessage(vbYes).title("ADVERTENCIA....");
            Pulsar(*d, 9);
            EXPECT_ALL_ANSWERED();
        }));
        EXPECT_EQ(Lineas(), "GEN001:3x3500");
    }
}

TEST_F(FrmItemsTest, QuotationDialogKeepsTheShortageOfALineBeyondTheStock) {
    frmDocumentosES* w = Documento("C0306", "03.1.06");
    auto d = Dialogo<FrmItemsCT>(w, "CT");
    // The first two definitions are hidden; the visible fields stop at the first of width 0.
    ASSERT_EQ(d->Campos().size(), 5);
    EXPECT_TRUE(d->Campos()[0]->isHidden());
    EXPECT_EQ(d->Campos()[2]->NombreCampo, "Cant");
    EXPECT_EQ(d->Campos()[3]->NombreCampo, "ValorUnit");
    EXPECT_TRUE(d->PermiteExisNeg);  // quotations may pass the stock

    Pulsar(*d, 4);
    ASSERT_TRUE(d->Agregando);
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(4), "Exis. Local: " + VbFormat::format(Variant(10), "Standard"));
    test::TeclearCampo(*d->Campos()[2]->txtCampo(), QStringLiteral("20"));
    // The price box clicked: it offers the list price to a new line.
    QTest::mouseClick(d->Campos()[3]->txtCampo(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(d->Campos()[3]->Texto().cCur(), Currency::fromInt(3500));
    answers().answerMessage(vbYes).text("No hay existencia suficiente de este articulo, ¿Desea cotizarlo de todas maneras?");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(CodProducto, '|', Cant * 1e0, '|', Faltante * 1e0) FROM itemssalidas"), "GEN001|20|10");

    // The item list closed under the dialog: the bar's first two failures reopen it unasked,
    // from the third on the error is shown.
    const auto preguntas = answers().asked().size();
    for (int i = 0; i < 2; ++i) {
        d->RsPrimary->Close();
        Pulsar(*d, 0);
        ASSERT_EQ(d->RsPrimary->State(), ado::adStateOpen);
        EXPECT_EQ(d->RsPrimary->RecordCount(), 1);
        EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");
    }
    EXPECT_EQ(answers().asked().size(), preguntas);
    d->RsPrimary->Close();
    answers().answerMessage(vbIgnore).textContains("3704");
    Pulsar(*d, 0);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(d->ErroresBarra, 3);
}

TEST_F(FrmItemsTest, ConfigurableDialogTakesScannedCodesAndScaleWeights) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    frmDocumentosES* w = Documento("C0307", "03.1.07");
    auto d = Dialogo<FrmItemsDS>(w, "RM");
    SerialComm puerto;
    SerialComm::setDevice(1, pty.slaveName());
    d->setPuerto(&puerto);
    telvar::DatosRs232& conf = telvar::ConfRs232();
    conf = telvar::DatosRs232{};
    conf.UsarScannerSerrial = true;
    conf.PrefijoScanner = QStringLiteral("]E");

    d->IniciarEscaner();
    ASSERT_TRUE(puerto.portOpen());
    EXPECT_TRUE(d->TMP().isActive());
    // A frame without the prefix is dropped; a frame of the prefix and its end alone too.
    for (const char* trama : {"GEN001\r", "]E\r"}) {
        pty.send(trama);
        puerto.waitForInput(1000);
        d->TMP_Timer();
        EXPECT_FALSE(d->Agregando) << trama;
    }
    // A frame while browsing starts a new line with the code and quantity 1.
    pty.send("]EGEN001\r");
    puerto.waitForInput(1000);
    d->TMP_Timer();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    EXPECT_EQ(d->Campos()[2]->Texto().cLng(), 1);
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
    d->TMP().stop();
    telvar::CerrarPuerto(puerto);

    // A scale that answers a request: the weight in grams over the grams per unit.
    conf.UsarBasculaSerrial = true;
    conf.PedirPeso = QStringLiteral("P");
    d->Campos()[2]->FormaGenerar = QStringLiteral("BASCULA");
    d->GramosUnd = 250;
    d->IniciarPeso(2);
    ASSERT_TRUE(puerto.portOpen());
    EXPECT_EQ(pty.receive(1), "P");
    pty.send("P1250");
    puerto.waitForInput(1000);
    QThread::msleep(50);
    d->TMP_Timer();
    EXPECT_DOUBLE_EQ(d->Campos()[2]->Texto().cDbl(), 5);
    EXPECT_FALSE(puerto.portOpen());
    EXPECT_FALSE(d->TMP().isActive());

    // The line saves through the section's statement.
    test::TeclearCampo(*d->Campos()[3]->txtCampo(), QStringLiteral("3500"));
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), "GEN001:5x3500");
    SerialComm::setDevice(1, QString());
    conf = telvar::DatosRs232{};
}

// The configurable dialog reads a typed quantity or price by the regional pattern: what does not
// fit is told and refused, the line stays in editing; what fits is saved as read.
TEST_F(FrmItemsTest, ConfigurableDialogReadsTypedNumbersByTheRegionalPattern) {
    frmDocumentosES* w = Documento("C0307", "03.1.07");
    auto d = Dialogo<FrmItemsDS>(w, "RM");
    Pulsar(*d, 4);
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    test::TeclearCampo(*d->Campos()[2]->txtCampo(), "2");
    NumerosRechazados(*d, d->Campos()[3]->txtCampo(), "Valor unitario", [&] { Pulsar(*d, 7); }, [&] { return Lineas(); });
    test::TeclearCampo(*d->Campos()[3]->txtCampo(), "3.456,78");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), "GEN001:2x3456.78");
}

TEST_F(FrmItemsTest, SearchListOffersTheMatchingProductsAndTakesTheChosenPrice) {
    frmDocumentosES* w = Documento("C0308", "03.1.08");
    auto d = Dialogo<FrmItemsFV>(w, "TV");
    long long ofrecidas = -1;
    GeneralBD::InstalarVentanaLista([&](const GeneralBD::PeticionLista& p) {
        ofrecidas = p.rs->RecordCount();
        p.rs->MoveFirst();
        return GeneralBD::RespuestaLista{true, p.rs->Fields()[0].Value().toText(), QString()};
    });
    Pulsar(*d, 4);
    // Words of the name, anywhere, any case; F11 lists them.
    test::TeclearCampo(*d->txtCodigo(), QStringLiteral("jabon barra"));
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(ofrecidas, 1);
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(3500));
    // A quote in the words reaches the statement as text, and nothing matches.
    test::TeclearCampo(*d->txtCodigo(), QStringLiteral("D'LUXE"));
    answers().answerMessage(vbOK).title("Intente con otro codigo");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
    GeneralBD::InstalarVentanaLista({});
}
