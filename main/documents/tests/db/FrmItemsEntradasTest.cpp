// The item dialogs of the "Insertar Items de Entradas" frame on the starter company's forms,
// loaded as the Items button loads them: purchase invoices ("C0201", FrmItemsDE), customer
// returns ("C0312", FrmItemsDC), entries against an order ("C0202", FrmItemsEB) and container
// sales ("C0314", FrmItemsFVC). Lines written, edited and deleted on the server; the questions,
// the authorisation and the pick list answered by script.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <tuple>
#include <gtest/gtest.h>
#include <QTest>

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "CellTyping.h"
#include "ClassFactory.h"
#include "DialogoItemsSuite.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "ModeloRecordset.h"
#include "OpenTsrADO.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "VentanasDatos.h"
#include "cAplicacion.h"
#include "cCampo.h"
#include "frmCalculadora.h"
#include "frmDocumentosES.h"
#include "incoming/FrmItemsDC.h"
#include "incoming/FrmItemsDE.h"
#include "incoming/FrmItemsEB.h"
#include "outgoing/FrmItemsFVC.h"

using namespace telvar;
using namespace telvar::documents;
using namespace telvar::documents::incoming;
using telvar::documents::outgoing::FrmItemsFVC;
using telvar::test::answers;

namespace {

QString Pesos(int v) { return VbFormat::format(Variant(Currency::fromInt(v)), QStringLiteral("Currency")); }

}  // namespace

class FrmItemsEntradasTest : public DialogoItemsSuite<FrmItemsEntradasTest> {
protected:
    void SetUp() override {
        DialogoItemsSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        SinDocumentos();
        auto& raw = db().raw();
        raw.exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemsentradas', 0)");
        raw.exec("UPDATE consecutivos SET Consecutivo = 4050 WHERE Tabla = 'itemsentradas'");
        GeneralPRG::RegistrarBarraEstado(&principal);
        // The sale-price authorisation: granted with the prices the test gives.
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int nivel, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros* p, ado::RecordsetPtr*) {
            pedidos << codigo + u':' + QString::number(nivel) + u':' + QString::number(p ? p->Count() : 0);
            if (p) {
                QStringList d;
                for (const auto& prm : *p) {
                    d << prm->ValorPred().cCur().toString();
                    if (prm->Locked()) bloqueados << prm->Nombre();
                    for (const auto& [nombre, valor] : precios)
                        if (nombre == prm->Nombre()) prm->setValor(Variant(valor));
                }
                ofrecidos = d.join(u'|');
            }
            return conceder;
        });
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        GeneralBD::InstalarVentanaLista({});
        GeneralPRG::RegistrarBarraEstado(nullptr);
        DialogoItemsSuite::TearDown();
    }

    // A value typed into a field of the item section.
    static void Teclear(DialogoEntradas& d, int campo, const Variant& v) { test::TeclearCampo(*d.Campos()[campo]->txtCampo(), v.toText()); }

    QString Lineas() {
        return db().raw().scalar(
            "SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', IdEntrada, Orden, CodProducto, Cant * 1e0, ValorUnit * 1e0, Recibido * 1e0, "
            "Iva * 1e0, IFNULL(IdSal, '-'), CantCajas * 1e0) ORDER BY Orden SEPARATOR ';'), '') FROM itemsentradas");
    }

    BarraEstado principal{4};  // the main window's status bar
    QStringList pedidos;
    QStringList bloqueados;  // prices the authorisation showed locked
    QString ofrecidos;       // the defaults of the last authorisation's parameters
    QList<std::pair<QString, QString>> precios;
    bool conceder = true;
};

TEST_F(FrmItemsEntradasTest, PurchaseDialogSavesEditsLocksAndDeletesLines) {
    db().raw().exec("UPDATE preciob SET PrecioVenta01 = 3500, PrecioVenta04 = 3000 WHERE CodProducto = 'GEN001'");
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Dialogo<FrmItemsDE>(w);
    EXPECT_EQ(d->windowTitle(), "Insertar Items de Entradas");
    // The entry fields stop at the first definition of width 0; each one below the last.
    ASSERT_EQ(d->Campos().size(), 6);
    EXPECT_TRUE(d->Campos()[0]->isHidden());
    EXPECT_EQ(d->Campos()[2]->NombreCampo, "Cant");
    EXPECT_EQ(d->Campos()[3]->NombreCampo, "Recibido");
    EXPECT_EQ(d->Campos()[4]->NombreCampo, "ValorUnit");
    EXPECT_EQ(d->Campos()[5]->NombreCampo, "DtoDir");
    EXPECT_EQ(d->Campos()[3]->LeftTw(), d->Campos()[2]->LeftTw());
    EXPECT_EQ(d->Campos()[3]->TopTw(), d->Campos()[2]->TopTw() + d->Campos()[3]->Height());
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
    // Browsing: moves, new and close; no cancel or save; the boxes locked.
    EXPECT_TRUE(d->BotonLinea(4)->isEnabled());
    EXPECT_TRUE(d->BotonLinea(8)->isEnabled());
    EXPECT_FALSE(d->BotonLinea(6)->isEnabled());
    EXPECT_FALSE(d->BotonLinea(7)->isEnabled());
    EXPECT_TRUE(d->txtCodigo()->isReadOnly());

    Pulsar(*d, 4);
    ASSERT_TRUE(d->Agregando);
    EXPECT_TRUE(d->BotonLinea(7)->isEnabled());
    EXPECT_FALSE(d->BotonLinea(8)->isEnabled());
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
    EXPECT_TRUE(d->BarraEstadoItems()->TextoPanel(2).startsWith("Costo: "));
    EXPECT_EQ(d->TarifaIVA, *Decimal::parse("0.19"));
    Teclear(*d, 2, Variant(10));
    Teclear(*d, 4, Variant(2000));
    // Prices confirmed for a purchase invoice: all five lists offered and written.
    precios = {{"PrecioVenta01", "4500"}, {"PrecioVenta04", "3900"}};
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), llave + "-4051|4051|GEN001|10|2000|10|0.19|-|0");
    EXPECT_EQ(db().raw().scalar("SELECT DocRelacionado FROM itemsentradas"), llave);
    EXPECT_EQ(pedidos, QStringList{"02_020:5:5"});
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', PrecioVenta01 * 1e0, PrecioVenta04 * 1e0) FROM preciob WHERE CodProducto = 'GEN001'"),
              "4500|3900");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");

    // Edited: the quantity and its formula field change, the key stays.
    Pulsar(*d, 5);
    ASSERT_TRUE(d->Editando);
    Teclear(*d, 2, Variant(12));
    conceder = false;
    Pulsar(*d, 7);
    EXPECT_FALSE(d->Editando);
    EXPECT_EQ(Lineas(), llave + "-4051|4051|GEN001|12|2000|12|0.19|-|0");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");

    // A line that affected costs is neither edited nor deleted.
    db().raw().exec("UPDATE itemsentradas SET AfectoCosto = -1");
    answers().answerMessage(vbOK).text("Este Item ya Afectó Costo. No se puede modificar en este momento");
    Pulsar(*d, 5);
    answers().answerMessage(vbOK).text("Este Item ya Afectó Costo. No se puede Eliminar en este momento");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Editando);
    db().raw().exec("UPDATE itemsentradas SET AfectoCosto = 0");
    answers().answerMessage(vbYes).title("ADVERTENCIA....");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(), "");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
}

// A price typed in the purchase dialog is read by the regional pattern: what does not fit is told
// naming the field and the line stays in editing; what fits is written as read.
TEST_F(FrmItemsEntradasTest, PurchaseDialogReadsTypedPricesByTheRegionalPattern) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    test::TeclearCampo(*d->Campos()[2]->txtCampo(), "10");
    NumerosRechazados(*d, d->Campos()[4]->txtCampo(), "Costo unitario", [&] { Pulsar(*d, 7); }, [&] { return Lineas(); });
    test::TeclearCampo(*d->Campos()[4]->txtCampo(), "3.456,78");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_TRUE(Lineas().contains("|GEN001|10|3456.78|")) << Lineas().toStdString();
}

// The supplier's discount of each purchase line is typed in per cent ("0,05" is 5 %, "12,5" is
// 12,5 %), refused from 100 %, and costed: 10 x 1.000 less 5 % is 9.500 (950 a unit) and 4 x
// 2.500 less 12,5 % is 8.750 (2.187,50 a unit), a subtotal of 18.250 and VAT 19 % of 3.467,50.
TEST_F(FrmItemsEntradasTest, APurchaseLineTakesTheSuppliersDiscountAndIsCostedWithIt) {
    FrmItemsDE::Registrar();
    const auto olvidar = qScopeGuard([] {
        Sesion().regimen.clear();
        ClassFactory::unregisterClass("FRMITEMSDE");
    });
    Sesion().regimen = QStringLiteral("COMUN");
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    const QString llave = w->Botones()->Llave().toText();
    w->show();
    QApplication::setActiveWindow(w);
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<DialogoEntradas*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no item dialog";
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
            return;
        }
        for (const auto& [codigo, cant, valor, dto] : {std::tuple{"GEN001", "10", "1.000", "100"}, std::tuple{"GEN001", "10", "1.000", "0,05"},
                                                       std::tuple{"GEN002", "4", "2.500", "12,5"}}) {
            SCOPED_TRACE(dto);
            if (!d->Agregando) Pulsar(*d, 4);
            EXPECT_TRUE(TeclearCodigo(*d, QString::fromLatin1(codigo)));
            Teclear(*d, 2, Variant(QString::fromLatin1(cant)));
            Teclear(*d, 4, Variant(QString::fromLatin1(valor)));
            Teclear(*d, 5, Variant(QString::fromLatin1(dto)));
            if (QByteArray(dto) == "100")
                answers().answerMessage(vbOK).text("El valor << 100% >> del campo Descuento % no es un descuento valido: escriba un "
                                                   "porcentaje desde 0 y menor que 100 (10 es 10 %)");
            QTest::keyClick(d->Campos()[5]->txtCampo(), Qt::Key_Return);
            EXPECT_ALL_ANSWERED();
        }
        EXPECT_FALSE(d->Agregando);
        Pulsar(*d, 8);
    });
    ASSERT_TRUE(test::clickButton(*w, "Items"));
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(CONCAT_WS(':', CodProducto, DtoDir * 1e0) ORDER BY Orden) FROM itemsentradas"),
              "GEN001:0.05,GEN002:0.125");
    if (!w->Botones()->EsEditado()) {
        ASSERT_TRUE(test::clickButton(*w, "Editar registro"));
    }
    answers().answerInput("Si").title("Advertencia").textContains("ponderar costos");
    ASSERT_TRUE(test::clickButton(*w, "Guardar"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT GROUP_CONCAT(CONCAT_WS('|', CodProducto, CostoIN * 1e0, CostoIM * 1e0, AfectoCosto) ORDER BY Orden "
                                "SEPARATOR ';') FROM itemsentradas"),
              "GEN001|950|180.5|-1;GEN002|2187.5|415.625|-1");
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', SubTotal * 1e0, IVA * 1e0) FROM documentosentrada WHERE IdDocEnt = " +
                                ado::sqlLiteral(llave)),
              "18250|3467.5");
}

// The purchase's saves and deletes read their line alone, as reading every line shows them
// (the quantity's formula field and the totals included).
TEST_F(FrmItemsEntradasTest, PurchaseLinesAreReadAloneAfterASaveOrDelete) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    const auto paso = [&](const std::function<void()>& accion) {
        const auto antes = w->Botones()->cr2();
        accion();
        const bool sola = ComoRecargadas(w, antes);
        d->RsPrimary = w->Botones()->cr2();
        return sola;
    };
    for (const char* codigo : {"GEN001", "PAP002"})
        EXPECT_TRUE(paso([&] {
            Pulsar(*d, 4);
            EXPECT_TRUE(TeclearCodigo(*d, QString::fromLatin1(codigo)));
            Teclear(*d, 2, Variant(3));
            Teclear(*d, 4, Variant(1250));
            Pulsar(*d, 7);
        })) << codigo;
    EXPECT_TRUE(paso([&] {
        Pulsar(*d, 0);
        Pulsar(*d, 5);
        Teclear(*d, 2, Variant(7));
        Pulsar(*d, 7);
    }));
    EXPECT_EQ(w->Botones()->cr2()->RecordCount(), 2);
    EXPECT_TRUE(paso([&] {
        Pulsar(*d, 0);
        answers().answerMessage(vbYes).title("ADVERTENCIA....");
        Pulsar(*d, 9);
        EXPECT_ALL_ANSWERED();
    }));
    EXPECT_EQ(Lineas(), w->Botones()->Llave().toText() + "-4052|4052|PAP002|3|1250|3|0.19|-|0");
    // A button's failing step is asked in the dialogs' own words.
    auto cerrado = ed->OpenRS(QStringLiteral("SELECT 1 AS x"));
    ASSERT_TRUE(cerrado);
    cerrado->Close();
    d->RsPrimary = cerrado;
    answers().answerMessage(vbAbort).title("Error inesperado").textContains("Ocurrio el error N. ");
    Pulsar(*d, 2);
    EXPECT_ALL_ANSWERED();
}

// After a purchase line the sale prices are offered by the type code as written ("co" is no
// purchase order), each list at the product's price, or 0 without a price row; those given are
// written, a refusal writes nothing, and a price row the server refuses leaves the line saved.
TEST_F(FrmItemsEntradasTest, SalePricesOfferedAfterAPurchaseLineCaseByCase) {
    struct Caso {
        const char* nombre;
        const char* tipo;
        bool fila;              // the product has a price row
        bool concede;
        bool rechazaFila;       // the server refuses the price row's write
        const char* ofrecidos;  // the lists' defaults, "" when nothing was asked
        const char* quedan;     // the price row after the save, "" without one
    };
    const Caso casos[] = {
        {"purchase invoice, granted", "FC", true, true, false, "3500|0|0|3000|0", "4500|0|0|3900|0"},
        {"purchase order without a price row: one of the given prices", "CO", false, true, false, "0|0|0|0|0", "4500|0|0|3900|0"},
        {"refused: prices untouched", "FC", true, false, false, "3500|0|0|3000|0", "3500|0|0|3000|0"},
        {"refused without a price row: none made", "CO", false, false, false, "0|0|0|0|0", ""},
        {"a type code in lower case", "co", true, true, false, "", "3500|0|0|3000|0"},
        {"a count", "CF", true, true, false, "", "3500|0|0|3000|0"},
        {"the price row refused: the line stays saved", "FC", true, true, true, "3500|0|0|3000|0", "3500|0|0|3000|0"},
    };
    auto& raw = db().raw();
    precios = {{"PrecioVenta01", "4500"}, {"PrecioVenta04", "3900"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        raw.exec("DELETE FROM itemsentradas");
        raw.exec("DELETE FROM preciob WHERE CodProducto = 'GEN001'");
        if (c.fila)
            raw.exec("INSERT INTO preciob (CodProducto, PrecioVenta01, PrecioVenta02, PrecioVenta03, PrecioVenta04, PrecioVenta05) "
                     "VALUES ('GEN001', 3500, 0, 0, 3000, 0)");
        if (c.rechazaFila)
            raw.exec("CREATE TRIGGER preciob_rechazada BEFORE UPDATE ON preciob FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazada'");
        pedidos.clear();
        ofrecidos.clear();
        conceder = c.concede;
        frmDocumentosES* w = Documento("C0201", "02.1.01");
        auto d = Dialogo<FrmItemsDE>(w, c.tipo);
        Pulsar(*d, 4);
        EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
        Teclear(*d, 2, Variant(2));
        Teclear(*d, 4, Variant(2000));
        if (c.rechazaFila)
            answers().answerMessage(vbOK).text("El item se guardó, pero no se actualizaron los precios de venta");
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        raw.exec("DROP TRIGGER IF EXISTS preciob_rechazada");
        EXPECT_FALSE(d->Agregando);
        EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CodProducto, Cant * 1e0, ValorUnit * 1e0) FROM itemsentradas"), "GEN001|2|2000");
        EXPECT_EQ(pedidos, *c.ofrecidos ? QStringList{"02_020:5:5"} : QStringList{});
        EXPECT_EQ(ofrecidos, QString::fromLatin1(c.ofrecidos));
        EXPECT_EQ(raw.scalar("SELECT IFNULL(CONCAT_WS('|', PrecioVenta01 * 1e0, PrecioVenta02 * 1e0, PrecioVenta03 * 1e0, "
                             "PrecioVenta04 * 1e0, PrecioVenta05 * 1e0), '') FROM (SELECT 1) x LEFT JOIN preciob ON CodProducto = 'GEN001'"),
                  QString::fromLatin1(c.quedan));
    }
}

// Formula fields are computed at the save in the section's order, "{TasaCambio}" as the
// document's rate when it is an import ("IMP") and 1 otherwise: a later field sees the value just
// computed, an earlier one the value as it stood; a formula without "=" gives 0; one without a
// value (a division by zero) saves nothing and keeps the line in entry, without a message.
TEST_F(FrmItemsEntradasTest, FormulaFieldsChainInOrderWithTheExchangeRate) {
    struct Caso {
        const char* nombre;
        const char* origen;
        const char* recibido;  // the formulas of the fourth and fifth fields
        const char* valor;
        const char* linea;     // Cant, Recibido and ValorUnit written
    };
    const Caso casos[] = {
        {"national: the rate is 1", "NAL", "={Cant}*{TasaCambio}", "={Recibido}*2", "3|3|6"},
        {"imported: the document's rate, the next field sees it", "IMP", "={Cant}*{TasaCambio}", "={Recibido}*2", "3|12001.5|24003"},
        {"an earlier field sees the typed value", "IMP", "={ValorUnit}+1", "={Cant}*{TasaCambio}", "3|6|12001.5"},
        {"no leading =", "IMP", "{Cant}*2", "={Cant}", "3|0|3"},
        {"a NULL result", "NAL", "={Cant}/0", "={Cant}", ""},
    };
    conceder = false;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        SinDocumentos();
        frmDocumentosES* w = Documento("C0201", "02.1.01");
        db().raw().exec(QStringLiteral("UPDATE documentosentrada SET OrigenCompra = '%1', TasaCambio = 4000.5").arg(QString::fromLatin1(c.origen)));
        w->Botones()->Refrescar();
        auto d = Dialogo<FrmItemsDE>(w);
        EXPECT_EQ(d->TasaDoc, *Decimal::parse(QString::fromLatin1(*c.origen == 'I' ? "4000.5" : "1")));
        appdef::cCampoPtr recibido, valor;
        ASSERT_TRUE(d->SecCfg->Campos().ExisteCmp(QStringLiteral("Recibido"), &recibido));
        ASSERT_TRUE(d->SecCfg->Campos().ExisteCmp(QStringLiteral("ValorUnit"), &valor));
        recibido->Formula = QString::fromLatin1(c.recibido);
        valor->FormaGenerar = QStringLiteral("FORMULA");
        valor->Formula = QString::fromLatin1(c.valor);
        Pulsar(*d, 4);
        EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
        Teclear(*d, 2, Variant(3));
        Teclear(*d, 4, Variant(5));
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(d->Agregando, !*c.linea);
        EXPECT_EQ(db().raw().scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', Cant * 1e0, Recibido * 1e0, ValorUnit * 1e0)), '') "
                                    "FROM itemsentradas"),
                  QString::fromLatin1(c.linea));
    }
}

// New, Edit and Delete follow the user's rights on the lines, and only while browsing.
TEST_F(FrmItemsEntradasTest, LineButtonsFollowTheRights) {
    BotonesPorDerechos("C0201", "02.1.01", [&](frmDocumentosES* w) { return Dialogo<FrmItemsDE>(w); });
}

// Keys of the purchase dialog: F3 starts a line while browsing, a negative number is refused on
// leaving its field, Enter in the field whose Enter action is "GUARDAR" saves, F2 edits.
TEST_F(FrmItemsEntradasTest, KeysStartRefuseNegativesSaveAndEdit) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    QTest::keyClick(d->txtCodigo(), Qt::Key_F3);
    ASSERT_TRUE(d->Agregando);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    // The quantity's box left with Tab: a negative number keeps the focus there.
    QLineEdit* cantidad = d->Campos()[2]->txtCampo();
    Teclear(*d, 2, Variant(-1));
    answers().answerMessage(vbOK).text("No se permiten valores negativos para este campo");
    test::TeclaEnFoco(*d, Qt::Key_Tab);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(QApplication::focusWidget(), cantidad);
    Teclear(*d, 2, Variant(2));
    test::TeclaEnFoco(*d, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), cantidad);
    Teclear(*d, 4, Variant(1500));
    QTest::keyClick(d->Campos()[4]->txtCampo(), Qt::Key_Return);
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), w->Botones()->Llave().toText() + "-4051|4051|GEN001|2|1500|2|0.19|-|0");
    test::TeclaEnFoco(*d, Qt::Key_F2);
    EXPECT_TRUE(d->Editando);
    Pulsar(*d, 6);
    EXPECT_FALSE(d->Editando);
}

// A field left for Cancel by a key is checked: a keyboard user goes on past Cancel. Only a click
// on Cancel drops the line unchecked.
TEST_F(FrmItemsEntradasTest, AFieldLeftForCancelIsCheckedUnlessCancelIsClicked) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    QLineEdit* cantidad = d->Campos()[2]->txtCampo();
    Pulsar(*d, 4);
    ASSERT_TRUE(TeclearCodigo(*d, "GEN001"));
    Teclear(*d, 2, Variant(-1));
    // No field of this dialog comes right before Cancel in the Tab order: the Tab lands there.
    answers().answerMessage(vbOK).text("No se permiten valores negativos para este campo");
    d->BotonLinea(6)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(QApplication::focusWidget(), cantidad);
    // Clicked, with nothing asked.
    Pulsar(*d, 6);
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), "");
}

// A code typed in the code box while browsing begins the new line: the first code is not lost.
TEST_F(FrmItemsEntradasTest, TheFirstCodeTypedWhileBrowsingStartsTheLine) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    ASSERT_FALSE(d->Agregando);
    QTest::keyClicks(d->txtCodigo(), "gen001");
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    QTest::keyClick(d->txtCodigo(), Qt::Key_Return);
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
    EXPECT_TRUE(d->Agregando);
}

// A line the counter gives no number is refused; one whose statement fails keeps its entry, and
// the next Save draws a fresh number (the failed one is a gap).
TEST_F(FrmItemsEntradasTest, ARefusedLineKeepsItsEntryAndARetryDrawsAFreshNumber) {
    auto& raw = db().raw();
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    raw.exec("DELETE FROM consecutivos WHERE Tabla = 'itemsentradas'");
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    Teclear(*d, 2, Variant(1));
    answers().answerMessage(vbOK).text("No se pudo obtener el consecutivo de la linea. El registro no se guardó");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(Lineas(), "");

    raw.exec("INSERT INTO consecutivos (Tabla, Consecutivo) VALUES ('itemsentradas', 4050)");
    raw.exec("CREATE TRIGGER itemsentradas_rechazada BEFORE INSERT ON itemsentradas FOR EACH ROW "
             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'rechazada'");
    answers().answerMessage(vbOK).text("Ocurrio un error Guardando el Registro actual");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    raw.exec("DROP TRIGGER itemsentradas_rechazada");
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(d->Campos()[2]->Texto().cCur(), Currency::fromInt(1));
    EXPECT_EQ(Lineas(), "");
    Pulsar(*d, 7);
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Lineas(), w->Botones()->Llave().toText() + "-4052|4052|GEN001|1|0|1|0.19|-|0");
}

TEST_F(FrmItemsEntradasTest, ALineSavedBesideAnotherWorkstationTakesItsOwnKey) {
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Dialogo<FrmItemsDE>(w);
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    Teclear(*d, 2, Variant(1));
    Teclear(*d, 4, Variant(2000));
    conceder = false;
    const int otro = GuardarConOtroPuesto("itemsentradas", [&] { Pulsar(*d, 7); });
    EXPECT_FALSE(d->Agregando);
    const int propio = db().raw().scalar("SELECT Orden FROM itemsentradas").toInt();
    EXPECT_EQ(std::minmax({propio, otro}), std::pair(4051, 4052));
    EXPECT_EQ(db().raw().scalar("SELECT IdEntrada FROM itemsentradas"), llave + "-" + QString::number(propio));
}

TEST_F(FrmItemsEntradasTest, ReturnDialogKeepsToTheBalanceAndAsksAboutAChangedRate) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
             "VALUES ('V1', 'FV', '7', CURDATE(), '2601', '900000002')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
             "VALUES ('V1-1', 'V1', 1, 'GEN001', 5, 3500, 0.19)");
    frmDocumentosES* w = Documento("C0312", "03.1.09");
    auto d = Dialogo<FrmItemsDC>(w);
    EXPECT_EQ(d->windowTitle(), "Insertar Items de Entradas");
    // The box names what it takes: the sold item, which F11 lists.
    const QStringList rotulos = [&] {
        QStringList r;
        for (auto* l : d->findChildren<QLabel*>()) r << l->text();
        return r;
    }();
    EXPECT_TRUE(rotulos.contains(QStringLiteral("Item:")) && !rotulos.contains(QStringLiteral("ID:"))) << rotulos.join(u'|').toStdString();
    EXPECT_TRUE(d->findChild<QLineEdit*>(QStringLiteral("txtCodigo"))->toolTip().contains(QStringLiteral("F11")));
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "V1-1"));
    EXPECT_EQ(d->CodigoArt, "GEN001");
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(5));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(2), "Precio: " + Pesos(3500));
    // The price field takes the sold line's value while it reads as zero.
    QTest::mouseClick(d->Campos()[3]->txtCampo(), Qt::LeftButton);
    EXPECT_EQ(d->Campos()[3]->Texto().cCur(), Currency::fromInt(3500));
    Teclear(*d, 2, Variant(7));
    answers().answerMessage(vbYes).textContains("No puede devolver mas de << 5 >> Unidades");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    const QString llave = w->Botones()->Llave().toText();
    EXPECT_EQ(Lineas(), llave + "-4051|4051|GEN001|5|3500|0|0.19|V1-1|0");
    // The dialog keeps a copy of its own of the window's lines, as reading them gives them.
    EXPECT_NE(d->RsPrimary, w->Botones()->cr2());
    EXPECT_EQ(Filas(d->RsPrimary), Filas(w->Botones()->EntornoDatos()->OpenRS(d->RsPrimary->Source())));

    // Nothing left to return: No keeps the line unsaved.
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "V1-1"));
    EXPECT_EQ(d->ExisGlo, Currency());
    Teclear(*d, 2, Variant(1));
    answers().answerMessage(vbNo).textContains("<< 0 >>");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    Pulsar(*d, 6);

    // The sale's rate changed: the edited line asks; Yes takes the sale's.
    raw.exec("UPDATE itemssalidas SET Iva = 0.16");
    Pulsar(*d, 5);
    ASSERT_TRUE(d->Editando);
    EXPECT_TRUE(DejarCodigo(*d));
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(5));  // its own line is not counted against it
    answers().answerMessage(vbYes).text(
        "Este producto se vendió con IVA del 16% y se estádevolviendo con IVA del 19%\r\n¿Desea corregirlo?");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(principal.TextoPanel(1), "EL IVA DE ESTE PRODUCTO HA CAMBIADO");
    EXPECT_EQ(raw.scalar("SELECT Iva * 1e0 FROM itemsentradas"), "0.16");
    EXPECT_TRUE(pedidos.isEmpty());  // a return asks for no prices
}

// An edited return line whose sale's rate changed: No keeps the line's own rate and saves, Cancel
// saves nothing and leaves the line in editing.
TEST_F(FrmItemsEntradasTest, ReturnRateQuestionAnsweredNoOrCancel) {
    struct Caso {
        int boton;
        bool editando;
        const char* iva;  // the return line's rate afterwards
        const char* cant;
    };
    auto& raw = db().raw();
    for (const Caso& c : {Caso{vbNo, false, "0.19", "2"}, Caso{vbCancel, true, "0.19", "1"}}) {
        SCOPED_TRACE(c.boton);
        SinDocumentos();
        raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                 "VALUES ('V1', 'FV', '7', CURDATE(), '2601', '900000002')");
        raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
                 "VALUES ('V1-1', 'V1', 1, 'GEN001', 5, 3500, 0.19)");
        frmDocumentosES* w = Documento("C0312", "03.1.09");
        auto d = Dialogo<FrmItemsDC>(w);
        Pulsar(*d, 4);
        EXPECT_TRUE(TeclearCodigo(*d, "V1-1"));
        Teclear(*d, 2, Variant(1));
        Pulsar(*d, 7);
        ASSERT_FALSE(d->Agregando);
        raw.exec("UPDATE itemssalidas SET Iva = 0.16");
        Pulsar(*d, 5);
        ASSERT_TRUE(d->Editando);
        EXPECT_TRUE(DejarCodigo(*d));
        Teclear(*d, 2, Variant(2));
        answers().answerMessage(c.boton).title("Cambios en tarifa de IVA").textContains("se vendió con IVA del 16%");
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(d->Editando, c.editando);
        EXPECT_EQ(principal.TextoPanel(1), "EL IVA DE ESTE PRODUCTO HA CAMBIADO");
        EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', Iva * 1e0, Cant * 1e0) FROM itemsentradas"),
                  QString::fromLatin1(c.iva) + u'|' + QString::fromLatin1(c.cant));
    }
}

// Enter typed through a new return's header, key by key where the focus stands, goes on to its
// Items dialog and never saves the bare header: left without a line the return is dropped and
// its number goes back; the next one takes that number with the line typed in the dialog.
TEST_F(FrmItemsEntradasTest, EnterThroughANewHeaderGoesToTheLinesAndLeavesNoEmptyNumberedReturn) {
    FrmItemsDC::Registrar();
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
             "VALUES ('V1', 'FV', '7', CURDATE(), '2601', '900000002')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Iva) "
             "VALUES ('V1-1', 'V1', 1, 'GEN001', 5, 3500, 0.19)");
    const auto contador = [&raw] {
        return raw.scalar("SELECT IFNULL(MAX(ValorActual), 0) FROM comprobantes_consec WHERE Comprobante = 'DC' "
                          "AND Sucursal = 1");
    };
    const QString antes = contador();
    const QString siguiente = QStringLiteral("%1").arg(antes.toInt() + 1, 7, 10, QLatin1Char('0'));
    const auto devoluciones = [&raw] {
        return raw.scalar("SELECT IFNULL(GROUP_CONCAT(NumeroDoc ORDER BY NumeroDoc), '') FROM documentosentrada "
                          "WHERE TipoDocumento = 'DC'");
    };
    frmDocumentosES* w = Ventana("C0312", "03.1.09");
    w->show();
    // The keys a user gives the header from New until the item dialog is up; `enDialogo` runs in it.
    // Each window is handed the keys as the window manager activates it.
    const auto enterHastaLineas = [&](const std::function<void(FrmItemsDC&)>& enDialogo) {
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(test::clickButton(*w, "Nuevo registro"));
        EXPECT_TRUE(w->Botones()->EsNuevo());
        bool abierto = false;
        for (int i = 0; i < 8 && !abierto && w->Botones()->EsNuevo(); ++i) {
            QTimer::singleShot(0, [&] {
                auto* d = dynamic_cast<FrmItemsDC*>(QApplication::activeModalWidget());
                if (!d || abierto) return;
                abierto = true;
                QApplication::setActiveWindow(d);
                enDialogo(*d);
            });
            QWidget* foco = QApplication::focusWidget();
            ASSERT_TRUE(foco);
            QTest::keyClick(foco, Qt::Key_Return);
        }
        EXPECT_TRUE(abierto);
    };
    enterHastaLineas([&](FrmItemsDC& d) {
        EXPECT_EQ(devoluciones(), siguiente);  // numbered as its lines begin
        EXPECT_TRUE(test::clickButton(d, "Cerrar"));
    });
    EXPECT_EQ(devoluciones(), "");
    EXPECT_EQ(contador(), antes);
    EXPECT_FALSE(w->Botones()->EsNuevo() || w->Botones()->EsEditado());

    // The sold line's code, its quantity and Enter through the price, each where the focus went.
    enterHastaLineas([](FrmItemsDC& d) {
        ASSERT_TRUE(test::TeclearEnFoco(d, {"V1-1", "2", ""}));
        EXPECT_FALSE(d.Agregando);
        EXPECT_TRUE(test::clickButton(d, "Cerrar"));
    });
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(test::clickButton(*w, "Guardar"));
    EXPECT_EQ(devoluciones(), siguiente);
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', Cant * 1e0, ValorUnit * 1e0, Iva * 1e0, IdSal) FROM itemsentradas"),
              "2|3500|0.19|V1-1");
}

namespace {

// The product window a code box opens by F6, as the user leaves it: what it was opened with, and
// the code it hands back.
struct VentanaProducto : QDialog {
    static inline QString abierta;
    static inline QString devolver;
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        const appdef::cFormularioPtr f = AplicacionSesion().FormLoad;
        abierta = f ? f->ID() + u'|' + QString::number(int(f->ModoApertura)) + u'|' + f->ValorInicial : QString();
        QTimer::singleShot(0, this, [this] {
            setProperty("VrDevuelto", devolver);
            accept();
        });
    }
};

}  // namespace

// F6 in the code box: while browsing, the line is edited; in entry, the product window opens in
// edit mode on the typed code and the code it hands back fills the box. F9 in a field opens the
// calculator on the field's value and an accepted result replaces it; browsing, nothing opens.
TEST_F(FrmItemsEntradasTest, F6OpensTheProductWindowAndF9TheCalculator) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    Teclear(*d, 2, Variant(3));
    Pulsar(*d, 7);
    ASSERT_FALSE(d->Agregando);

    QTest::keyClick(d->txtCodigo(), Qt::Key_F6);
    EXPECT_TRUE(d->Editando);
    Pulsar(*d, 6);

    const bool real = ClassFactory::isRegistered(QStringLiteral("FrmNR"));
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmNR"), [] { return std::make_unique<VentanaProducto>(); });
    QTemporaryDir definiciones;
    QFile::copy(QStringLiteral(":/recursos/FORMS01/C0105.txt"), definiciones.filePath(QStringLiteral("C0105.txt")));
    const auto conexion = QObject::connect(&app, &appdef::cAplicacion::BuscarConf, [&](QString& cod, QString& archivo, bool&, QString&, bool&) {
        archivo = definiciones.filePath(cod + QStringLiteral(".txt"));
    });
    appdef::Sesion().FormsRS = test::formsList({test::formRow("C0201", "02.1.01", "C0201"), test::formRow("C0105", "01.2.01", "C0105")});
    VentanaProducto::devolver = QStringLiteral("PAP002");
    Pulsar(*d, 4);
    test::TeclearCampo(*d->txtCodigo(), "gen001");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F6);
    QObject::disconnect(conexion);
    ClassFactory::unregisterClass(QStringLiteral("FrmNR"));
    if (real) forms::VentanaDatos::Registrar();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(VentanaProducto::abierta, "C0105|2|GEN001");  // the box takes the typed letters in capitals
    EXPECT_EQ(d->txtCodigo()->text(), "PAP002");
    EXPECT_FALSE(d->PresionoF1);

    // The calculator on the quantity: 3 * 4.
    const auto calcular = [](const char* teclas) {
        QTimer::singleShot(0, [teclas] {
            auto* c = qobject_cast<frmCalculadora*>(QApplication::activeModalWidget());
            if (!c) {
                if (QWidget* m = QApplication::activeModalWidget()) m->close();
                return;
            }
            for (const char* p = teclas; *p; ++p) c->Tecla(QChar(*p));
            c->Aceptar();
            c->Aceptar();
        });
    };
    Teclear(*d, 2, Variant(3));
    calcular("*4");
    QTest::keyClick(d->Campos()[2]->txtCampo(), Qt::Key_F9);
    EXPECT_EQ(d->Campos()[2]->Texto().cCur(), Currency::fromInt(12));
    Pulsar(*d, 6);
    bool abierta = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            abierta = true;
            m->close();
        }
    });
    QTest::keyClick(d->Campos()[2]->txtCampo(), Qt::Key_F9);
    QApplication::processEvents();
    EXPECT_FALSE(abierta);
}

TEST_F(FrmItemsEntradasTest, PositionsAfterSavesAndDeletes) {
    conceder = false;
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    const QStringList vistas = PosicionesTrasGuardarYEliminar(
        *d,
        [&](const char* codigo) {
            EXPECT_TRUE(TeclearCodigo(*d, QString::fromLatin1(codigo)));
            Teclear(*d, 2, Variant(1));
        },
        [&] { Teclear(*d, 2, Variant(4)); });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(vistas, PosicionesEsperadas());
    EXPECT_EQ(Lineas(), w->Botones()->Llave().toText() + "-4051|4051|GEN001|1|0|1|0.19|-|0");
}

TEST_F(FrmItemsEntradasTest, OrderEntryDialogQuestionsBoxesAboveTheBalance) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
             "VALUES ('P1', 'P2', '3', CURDATE(), '2601', '900000003')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) "
             "VALUES ('P1-1', 'P1', 1, 'GEN001', 10, 1800)");
    frmDocumentosES* w = Documento("C0202", "02.1.02");
    EXPECT_EQ(frmDocumentosES::DialogoItems(w->FrmCfg->InterfaceItems, QString(),
                                            w->Botones()->Field(QStringLiteral("Metodo"), Variant(0)).cLng()),
              "FrmItemsEB");
    auto d = Dialogo<FrmItemsEB>(w);
    // A blank code is no line.
    QString blanco = QStringLiteral("  ");
    EXPECT_FALSE(d->EstaEnLista(blanco));
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "P1-1"));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(3), "Pedido: " + VbFormat::format(Variant(10), "Standard"));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(4), "Facturado: " + VbFormat::format(Variant(0), "Standard"));
    Teclear(*d, 2, Variant(12));
    answers().answerMessage(vbNo).text("No deberia ingresar mas de << 10 >> Cajas\r\n¿Desea ingresarlas de todas maneras?");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(d->Campos()[2]->Texto().cCur(), Currency::fromInt(10));
    EXPECT_EQ(raw.scalar("SELECT Consecutivo FROM consecutivos WHERE Tabla = 'itemsentradas'"), "4050");
    Pulsar(*d, 7);  // the balance itself passes
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    const QString llave = w->Botones()->Llave().toText();
    EXPECT_EQ(Lineas(), llave + "-4051|4051|GEN001|0|0|0|0|P1-1|10");
}

TEST_F(FrmItemsEntradasTest, StatisticsShowLastPurchasesOrOpenCounts) {
    auto& raw = db().raw();
    for (int i = 1; i <= 7; ++i)
        raw.exec(QStringLiteral("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) "
                                "VALUES ('C%1', 'FC', '%1', DATE_SUB(CURDATE(), INTERVAL %1 DAY), '2601', '900000003')")
                     .arg(i));
    for (int i = 1; i <= 7; ++i)
        raw.exec(QStringLiteral("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) "
                                "VALUES ('C%1-1', 'C%1', %1, 'GEN001', 1, %2)")
                     .arg(i)
                     .arg(1000 + i));
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Estado) VALUES "
             "('K1', 'CF', '1', CURDATE(), '2601', 1, 'PROCESO'), ('K2', 'CF', '2', CURDATE(), '2601', 2, 'PROCESO'), "
             "('K3', 'CF', '3', CURDATE(), '2601', 1, 'CERRADO')");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant) VALUES "
             "('K1-1', 'K1', 9, 'GEN001', 3), ('K1-2', 'K1', 8, 'GEN001', 4.5), ('K2-1', 'K2', 7, 'GEN001', 50), "
             "('K3-1', 'K3', 6, 'GEN001', 60)");
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    d->MostrarEstadisticas("GEN001");
    dataforms::ModeloRecordset* m = d->ModeloEstadisticas();
    ASSERT_EQ(m->rowCount(), 6);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Proveedor");
    EXPECT_EQ(m->valor(0, 1).cCur(), Currency::fromInt(1001));
    EXPECT_EQ(m->valor(5, 1).cCur(), Currency::fromInt(1006));
    EXPECT_TRUE(d->DGEstadisticas()->isColumnHidden(3));
    // A physical count (any case): this workstation's counts in process, in line order.
    d->TipDoc = QStringLiteral("cf");
    d->MostrarEstadisticas("gen001");
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Conteo");
    EXPECT_EQ(m->valor(0, 1).cCur(), *Currency::parse("4.5"));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(4), "Consolidado: " + VbFormat::format(Variant(*Currency::parse("7.5")), "Standard"));
}

TEST_F(FrmItemsEntradasTest, StatisticsOfTheSectionsViewTakeItsColumnLayout) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero) VALUES "
             "('C1', 'FC', '1', '2026-02-10', '2602', '900000003'), ('C2', 'CO', '2', '2026-03-02', '2603', '900000003'), "
             "('C3', 'FC', '3', '2026-03-05', '2603', '800000004'), ('K1', 'CF', '4', '2026-03-05', '2603', '900000003')");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
             "('C1-1', 'C1', 1, 'GEN001', 10, 1000), ('C2-1', 'C2', 1, 'GEN001', 1, 1000), ('C3-1', 'C3', 1, 'GEN001', 3, 2000), "
             "('K1-1', 'K1', 1, 'GEN001', 99, 1), ('C3-2', 'C3', 2, 'GEN002', 5, 5)");
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    // The section's view wins over the last purchases; the code reaches it without blanks.
    d->SecCfg->VistaEst = QStringLiteral("01EstadisticasCompras");
    const ado::RecordsetPtr antes = d->rsExis;
    d->MostrarEstadisticas(" GEN001 ");
    dataforms::ModeloRecordset* m = d->ModeloEstadisticas();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->valor(0, 0).toText(), "2603");
    EXPECT_EQ(m->valor(0, 1).cCur(), Currency::fromInt(4));
    EXPECT_EQ(m->valor(0, 2).cCur(), *Currency::parse("1750"));
    EXPECT_EQ(m->valor(1, 2).cCur(), Currency::fromInt(1000));
    // Widths from the definitions; only numbers take their format; a zero width and a column
    // without a definition are hidden.
    QTableView* g = d->DGEstadisticas();
    EXPECT_EQ(g->columnWidth(0), TsrTwips::toPixels(700));
    EXPECT_EQ(g->columnWidth(2), TsrTwips::toPixels(1300));
    EXPECT_EQ(m->formato(0), QString());
    EXPECT_EQ(m->formato(1), "##,##0.00");
    for (int c : {0, 1, 2}) EXPECT_FALSE(g->isColumnHidden(c)) << c;
    for (int c : {3, 4}) EXPECT_TRUE(g->isColumnHidden(c)) << c;
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "CostoProm");
    EXPECT_EQ(d->rsExis, antes);  // the grid shows the view's own rows

    // A view that cannot be found leaves the grid as it was and says so in the main status bar.
    d->SecCfg->VistaEst = QStringLiteral("99NoExiste");
    answers().answerMessage(vbOK).textContains("99NoExiste");
    d->MostrarEstadisticas("GEN002");
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(principal.TextoPanel(1), QStringLiteral("No se cargó la vista [99NoExiste]"));
}

TEST_F(FrmItemsEntradasTest, SearchWithoutCriterionWarnsUntilTheViewIsKept) {
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    int listas = 0;
    GeneralBD::InstalarVentanaLista([&](const GeneralBD::PeticionLista& p) {
        ++listas;
        p.rs->MoveFirst();
        return GeneralBD::RespuestaLista{true, p.rs->Fields()[0].Value().toText(), QString()};
    });
    Pulsar(*d, 4);
    // "No" ends the search; "Sí" searches without keeping the view; "Ignorar Siempre" keeps it.
    answers().answerButton(1).title("ADVERTENCIA...");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(listas, 0);
    answers().answerButton(0).title("ADVERTENCIA...");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(listas, 1);
    EXPECT_TRUE(Sesion().ultimaVistaItems.isEmpty());
    test::TeclearCampo(*d->txtCodigo(), {});
    QTest::keyClick(d->txtCodigo(), Qt::Key_Delete);
    answers().answerButton(2).title("ADVERTENCIA...");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Sesion().ultimaVistaItems, "03ExistenciasGlbVentasCD");
    test::TeclearCampo(*d->txtCodigo(), "*");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);  // no question now
    EXPECT_EQ(listas, 3);
    // Words of the name, quotes kept inside the literal.
    test::TeclearCampo(*d->txtCodigo(), "jabon barra");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    test::TeclearCampo(*d->txtCodigo(), "D'LUXE");
    answers().answerMessage(vbOK).title("Intente con otro codigo");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(listas, 4);
    // The kept view holds for the next opening of the dialog too: no question there.
    d.reset();
    auto otro = Dialogo<FrmItemsDE>(w);
    Pulsar(*otro, 4);
    test::TeclearCampo(*otro->txtCodigo(), QStringLiteral("%"));
    QTest::keyClick(otro->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(listas, 5);
}

TEST_F(FrmItemsEntradasTest, ReaderModeTakesTheProductOfABarcode) {
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    UserSettings::saveSetting(QCoreApplication::applicationName(), QStringLiteral("C0201"), QStringLiteral("UsarLector"),
                              QStringLiteral("1"));
    auto d = Dialogo<FrmItemsDE>(w);
    EXPECT_EQ(d->UsarLector, 1);
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "7700000000017"));
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
}

TEST_F(FrmItemsEntradasTest, ALineInEntryIsKeptOrDroppedWhenTheDialogCloses) {
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    auto d = Dialogo<FrmItemsDE>(w);
    d->show();
    Pulsar(*d, 4);
    answers().answerButton(1).title("Advertencia...").text(
        "Este documento esta en modo Edicion, si lo cierra perdera los cambios no guardados");
    EXPECT_FALSE(d->close());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->Agregando);
    answers().answerButton(0).title("Advertencia...");
    EXPECT_TRUE(d->close());
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
}

// A purchase with lines that is not approved yet: the status bar says its stock waits for the
// approval.
TEST_F(FrmItemsEntradasTest, AnUnapprovedPurchaseSaysItsStockWaitsForTheApproval) {
    FrmItemsDE::Registrar();
    frmDocumentosES* w = Documento("C0201", "02.1.01");
    const QString llave = w->Botones()->Llave().toText();
    db().raw().exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES ('" +
                    llave + "-1', '" + llave + "', 1, 'GEN001', 2, 1500)");
    w->show();
    QApplication::setActiveWindow(w);
    QTimer::singleShot(0, [] {
        if (auto* d = dynamic_cast<DialogoEntradas*>(QApplication::activeModalWidget())) EXPECT_TRUE(test::clickButton(*d, "Cerrar"));
        else if (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    ASSERT_TRUE(test::clickButton(*w, "Items"));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(principal.TextoPanel(1).contains("SIN APROBAR")) << principal.TextoPanel(1).toStdString();
    // Saving the header runs the costing over the lines; the hint stays where the user reads it.
    if (!w->Botones()->EsEditado()) {
        ASSERT_TRUE(test::clickButton(*w, "Editar registro"));
    }
    ASSERT_TRUE(w->Botones()->EsEditado());
    answers().answerInput("Si").title("Advertencia").textContains("ponderar costos");
    answers().answerMessage(vbNo).text("¿Desea revisar precios de venta ahora?");
    ASSERT_TRUE(test::clickButton(*w, "Guardar"));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(principal.TextoPanel(1).contains("SIN APROBAR")) << principal.TextoPanel(1).toStdString();
    ClassFactory::unregisterClass("FRMITEMSDE");
}

TEST_F(FrmItemsEntradasTest, EachDialogOpensFromTheItemsButtonOfItsStarterForm) {
    FrmItemsDE::Registrar();
    FrmItemsDC::Registrar();
    FrmItemsEB::Registrar();
    FrmItemsFVC::Registrar();
    struct Caso {
        const char* codigo;
        const char* item;
        const char* dialogo;
    };
    for (const Caso& c : {Caso{"C0201", "02.1.01", "FrmItemsDE"}, Caso{"C0312", "03.1.09", "FrmItemsDC"},
                          Caso{"C0202", "02.1.02", "FrmItemsEB"}, Caso{"C0113", "01.1.06", "FrmItemsDE"},
                          Caso{"C0314", "07.1.04", "FrmItemsFVC"}}) {
        frmDocumentosES* w = Documento(c.codigo, c.item);
        QString abierto;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<DialogoEntradas*>(QApplication::activeModalWidget());
            if (!d) {
                if (QWidget* m = QApplication::activeModalWidget()) m->close();
                return;
            }
            abierto = d->objectName() + u'|' + d->windowTitle() + u'|' + QString::number(d->Campos().size());
            Pulsar(*d, 8);
        });
        w->show();
        ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Items")));
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(abierto.startsWith(QString::fromLatin1(c.dialogo) + "|Insertar Items de Entradas|")) << c.codigo << abierto.toStdString();
    }
    for (const char* n : {"FRMITEMSDE", "FRMITEMSDC", "FRMITEMSEB", "FRMITEMSFVC"}) ClassFactory::unregisterClass(n);
}

namespace {


// Container CONT-0001 of the starter as a purchase received it: its rows 2 and 3 entered, row 4
// never; the sales line counter at 56.
void ContenedorRecibido(test::RawOdbc& raw) {
    raw.exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemssalidas', 0)");
    raw.exec("UPDATE consecutivos SET Consecutivo = 56 WHERE Tabla = 'itemssalidas'");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, Contenedor) "
             "VALUES ('E1', 'FC', '1', CURDATE(), '2601', '900000003', 'CONT-0001')");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, IdItem) VALUES "
             "('E1-1', 'E1', 1, 'PAP002', 120, 200, 'CONT-0001-2'), ('E1-2', 'E1', 2, 'GEN002', 500, 800, 'CONT-0001-3')");
}

// A new line on container row `id`, found as leaving the box finds it.
void NuevaLinea(FrmItemsFVC& d, const char* id) {
    ASSERT_TRUE(telvar::test::clickButton(d, QStringLiteral("Nuevo registro")));
    telvar::test::TeclearCampo(*d.txtCodigo(), QString::fromLatin1(id));
    QTest::keyClick(d.txtCodigo(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), d.txtCodigo()) << id;
}

QString FilasItemsSalidas(test::RawOdbc& raw) {
    return raw.scalar("SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', IdSalida, Orden, IdEnt, CodProducto, Cant * 1e0, ValorUnit * 1e0, "
                      "Iva * 1e0) ORDER BY Orden SEPARATOR ';'), '') FROM itemssalidas");
}

}  // namespace

TEST_F(FrmItemsEntradasTest, SellsContainerRowsWithinTheirBalance) {
    ContenedorRecibido(db().raw());
    frmDocumentosES* w = Documento("C0314", "07.1.04");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Dialogo<FrmItemsFVC>(w);
    EXPECT_EQ(d->windowTitle(), "Insertar Items de Entradas");
    EXPECT_EQ(d->size(), QSize(TsrTwips::toPixels(8745), TsrTwips::toPixels(8025)));
    ASSERT_EQ(d->Campos().size(), 4);  // quantity and price shown; the rest stop at width 0
    EXPECT_EQ(d->Campos()[2]->NombreCampo, "Cant");
    EXPECT_EQ(d->Campos()[3]->NombreCampo, "ValorUnit");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
    EXPECT_FALSE(d->ChkSoloConteACT()->isChecked());
    EXPECT_TRUE(d->ChkSoloCltACT()->isChecked());
    EXPECT_TRUE(d->txtCodigo()->isReadOnly());
    EXPECT_FALSE(d->BotonLinea(7)->isEnabled());

    // The lookup: the goods, the product, the price, the balance; a new line offers the balance.
    NuevaLinea(*d, "CONT-0001-2");
    EXPECT_FALSE(d->txtCodigo()->isReadOnly());
    EXPECT_EQ(d->CodigoArt, "PAP002");
    EXPECT_EQ(d->lblProducto()->text(), "LAPICERO NEGRO GENERICA CAJA X 12");
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(120));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(2), "Precio: " + VbFormat::format(Variant(Currency::fromInt(900)), "Currency"));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(3), "Exis. Local: " + VbFormat::format(Variant(120), "Standard"));
    EXPECT_EQ(d->Campos()[2]->Texto().cCur(), Currency::fromInt(120));
    EXPECT_EQ(d->Campos()[2]->toolTip(), "Disponible: " + VbFormat::format(Variant(120), "Standard"));
    QTest::mouseClick(d->Campos()[3]->txtCampo(), Qt::LeftButton);
    EXPECT_EQ(d->Campos()[3]->Texto().cCur(), Currency::fromInt(900));

    // One unit more than the balance asks; No keeps the line unsaved, Yes sells the balance.
    Teclear(*d, 2, Variant(121));
    answers().answerMessage(vbNo).title("Límite máximo excedido").textContains("No puede vender mas de << 120 >> Unidades");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(FilasItemsSalidas(db().raw()), "");
    answers().answerMessage(vbYes).textContains("<< 120 >>");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    const QString iva = db().raw().scalar("SELECT t.PorIva / 100 * 1e0 FROM productos p JOIN tarifas t ON t.IdTar = p.Iva WHERE p.IdProd = 'PAP002'");
    EXPECT_EQ(FilasItemsSalidas(db().raw()), llave + "-57|57|CONT-0001-2|PAP002|120|900|" + iva);
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");
    EXPECT_TRUE(pedidos.isEmpty());  // a sale asks for no prices

    // Nothing left on that row now; a typed key that finds no row is never saved with the goods
    // of the last lookup.
    NuevaLinea(*d, "CONT-0001-2");
    EXPECT_EQ(d->ExisGlo, Currency());
    Teclear(*d, 2, Variant(1));
    test::TeclearCampo(*d->txtCodigo(), "CONT-0001-9");
    // Save clicked from the code box: leaving it searches the typed key once, in vain.
    answers().answerMessage(vbOK).title("Intente con otro codigo");
    answers().answerMessage(vbOK).title("Item no encontrado").textContains("CONT-0001-9");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    Pulsar(*d, 6);

    // The product's rate changed since the line was saved: Cancel saves nothing, Yes takes the
    // new rate.
    db().raw().exec("UPDATE productos SET Iva = 1 WHERE IdProd = 'PAP002'");
    Pulsar(*d, 5);
    ASSERT_TRUE(d->Editando);
    EXPECT_TRUE(DejarCodigo(*d));
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(120));  // its own line is not counted against it
    Teclear(*d, 2, Variant(100));
    answers().answerMessage(vbCancel).title("Cambios en tarifa de IVA").text(
        "Parece que la tarifa de IVA de este producto ha cambiado de 5% a 19%\r\n¿Desea actualizarla?");
    Pulsar(*d, 7);
    EXPECT_TRUE(d->Editando);
    EXPECT_EQ(principal.TextoPanel(1), "EL IVA DE ESTE PRODUCTO HA CAMBIADO");
    answers().answerMessage(vbYes).title("Cambios en tarifa de IVA");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Editando);
    EXPECT_EQ(FilasItemsSalidas(db().raw()), llave + "-57|57|CONT-0001-2|PAP002|100|900|0.05");

    // Deleting the only line leaves an empty list.
    answers().answerMessage(vbYes).title("ADVERTENCIA....");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(FilasItemsSalidas(db().raw()), "");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
}

TEST_F(FrmItemsEntradasTest, PickListKeepsToTheClientMarkAndTheContainer) {
    ContenedorRecibido(db().raw());
    frmDocumentosES* w = Documento("C0314", "07.1.04");
    auto d = Dialogo<FrmItemsFVC>(w);
    d->CodTercero = QStringLiteral("222222222222");
    d->Contenedor = QStringLiteral("CONT-0002");
    QStringList filas;
    GeneralBD::InstalarVentanaLista([&](const GeneralBD::PeticionLista& p) {
        filas.clear();
        for (p.rs->MoveFirst(); !p.rs->isEOF(); p.rs->MoveNext())
            filas << p.rs->Fields()[0].Value().toText() + u'=' + QString::number(p.rs->Fields()[2].Value().cDbl());
        p.rs->MoveFirst();
        return GeneralBD::RespuestaLista{true, p.rs->Fields()[0].Value().toText(), QString()};
    });
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);  // browsing: F11 does nothing
    EXPECT_TRUE(filas.isEmpty());
    Pulsar(*d, 4);
    // The client's mark only: its one row, never received.
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(filas, QStringList{"CONT-0001-4=0"});
    EXPECT_EQ(d->txtCodigo()->text(), "CONT-0001-4");
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(950));
    // Every mark, searched by name.
    d->ChkSoloCltACT()->click();
    test::TeclearCampo(*d->txtCodigo(), "lapicero");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(filas, (QStringList{"CONT-0001-2=120", "CONT-0001-4=0"}));
    // Another container has none of them.
    d->ChkSoloConteACT()->click();
    answers().answerMessage(vbOK).title("Intente con otro codigo");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
    // The boxes are remembered for the form.
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", w->FrmCfg->ID(), "SoloClienteActivo"), "0");
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", w->FrmCfg->ID(), "SoloContenedorActivo"), "1");
}

TEST_F(FrmItemsEntradasTest, PurchaseTypesReviewFivePricesAndWriteThree) {
    ContenedorRecibido(db().raw());
    db().raw().exec("DELETE FROM preciob WHERE CodProducto = 'GEN002'");
    frmDocumentosES* w = Documento("C0314", "07.1.04");
    auto d = Dialogo<FrmItemsFVC>(w, "CO");
    precios = {{"PrecioVenta01", "2600"}, {"PrecioVenta03", "2400"}, {"PrecioVenta05", "2000"}};
    NuevaLinea(*d, "CONT-0001-3");
    Teclear(*d, 2, Variant(10));
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(pedidos, QStringList{"02_020:5:5"});
    EXPECT_EQ(bloqueados, (QStringList{"PrecioVenta04", "PrecioVenta05"}));
    // A product without prices gets its row; the reference lists are not written.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', IFNULL(PrecioVenta01, 0) * 1e0, IFNULL(PrecioVenta02, 0) * 1e0, "
                                "IFNULL(PrecioVenta03, 0) * 1e0, IFNULL(PrecioVenta05, 0) * 1e0) FROM preciob WHERE CodProducto = 'GEN002'"),
              "2600|0|2400|0");
}
