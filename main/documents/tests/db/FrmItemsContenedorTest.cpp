// The container-goods sale dialog (FrmItemsFVC) on the starter company's container sales form
// ("C0314"): lines bound to the staged rows of container CONT-0001, which a purchase received,
// written, edited and deleted on the server; the questions, the price review and the pick list
// answered by script.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "ClassFactory.h"
#include "DialogoItemsSuite.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "ScriptedAnswers.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "UserSettings.h"
#include "VbFormat.h"
#include "cFormulario.h"
#include "frmDocumentosES.h"
#include "outgoing/FrmItemsFVC.h"

using namespace telvar;
using namespace telvar::documents;
using namespace telvar::documents::outgoing;
using telvar::test::answers;

class FrmItemsContenedorTest : public DialogoItemsSuite<FrmItemsContenedorTest> {
protected:
    void SetUp() override {
        DialogoItemsSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        SinDocumentos();
        auto& raw = db().raw();
        raw.exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemssalidas', 0)");
        raw.exec("UPDATE consecutivos SET Consecutivo = 56 WHERE Tabla = 'itemssalidas'");
        // The purchase that received rows 2 and 3 of the container; row 4 was never received.
        raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, Contenedor) "
                 "VALUES ('E1', 'FC', '1', CURDATE(), '2601', '900000003', 'CONT-0001')");
        raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, IdItem) VALUES "
                 "('E1-1', 'E1', 1, 'PAP002', 120, 200, 'CONT-0001-2'), ('E1-2', 'E1', 2, 'GEN002', 500, 800, 'CONT-0001-3')");
        GeneralPRG::RegistrarBarraEstado(&principal);
        GeneralPRG::InstalarAutorizar([this](const QString& codigo, const QString&, int nivel, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros* p, ado::RecordsetPtr*) {
            QStringList bloqueadas;
            if (p)
                for (const auto& prm : *p)
                    if (prm->Locked()) bloqueadas << prm->Nombre();
            pedidos << codigo + u':' + QString::number(nivel) + u':' + QString::number(p ? p->Count() : 0) + u':' + bloqueadas.join(u',');
            if (p)
                for (const auto& [nombre, valor] : precios) p->Item(nombre).setValor(Variant(valor));
            return true;
        });
    }
    void TearDown() override {
        GeneralPRG::InstalarAutorizar({});
        GeneralBD::InstalarVentanaLista({});
        GeneralPRG::RegistrarBarraEstado(nullptr);
        DialogoItemsSuite::TearDown();
    }

    static void Teclear(FrmItemsFVC& d, int campo, const Variant& v) {
        d.Campos()[campo]->setTexto(v);
        d.Campos()[campo]->TsrCmp()->setValorActual(v);
    }
    // A new line on container row `id`, found as leaving the box finds it.
    static void NuevaLinea(FrmItemsFVC& d, const char* id) {
        d.cmdBD_Click(4);
        d.txtCodigo()->setText(QString::fromLatin1(id));
        EXPECT_FALSE(d.txtCodigo_Validate()) << id;
    }

    QString Lineas() {
        return db().raw().scalar(
            "SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', IdSalida, Orden, IdEnt, CodProducto, Cant * 1e0, ValorUnit * 1e0, Iva * 1e0) "
            "ORDER BY Orden SEPARATOR ';'), '') FROM itemssalidas");
    }

    BarraEstado principal{4};
    QStringList pedidos;
    QList<std::pair<QString, QString>> precios;
};

TEST_F(FrmItemsContenedorTest, SellsContainerRowsWithinTheirBalance) {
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
    d->Campos_GotFocus(3);
    EXPECT_EQ(d->Campos()[3]->Texto().cCur(), Currency::fromInt(900));

    // One unit more than the balance asks; No keeps the line unsaved, Yes sells the balance.
    Teclear(*d, 2, Variant(121));
    answers().answerMessage(vbNo).title("Límite máximo excedido").textContains("No puede vender mas de << 120 >> Unidades");
    d->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(Lineas(), "");
    answers().answerMessage(vbYes).textContains("<< 120 >>");
    d->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    const QString iva = db().raw().scalar("SELECT t.PorIva / 100 * 1e0 FROM productos p JOIN tarifas t ON t.IdTar = p.Iva WHERE p.IdProd = 'PAP002'");
    EXPECT_EQ(Lineas(), llave + "-57|57|CONT-0001-2|PAP002|120|900|" + iva);
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");
    EXPECT_TRUE(pedidos.isEmpty());  // a sale asks for no prices

    // Nothing left on that row now; a typed key that finds no row is never saved with the goods
    // of the last lookup.
    NuevaLinea(*d, "CONT-0001-2");
    EXPECT_EQ(d->ExisGlo, Currency());
    d->txtCodigo()->setText("CONT-0001-9");
    Teclear(*d, 2, Variant(1));
    answers().answerMessage(vbOK).title("Item no encontrado").textContains("CONT-0001-9");
    d->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    d->cmdBD_Click(6);

    // The product's rate changed since the line was saved: Cancel saves nothing, Yes takes the
    // new rate.
    db().raw().exec("UPDATE productos SET Iva = 1 WHERE IdProd = 'PAP002'");
    d->cmdBD_Click(5);
    ASSERT_TRUE(d->Editando);
    EXPECT_FALSE(d->txtCodigo_Validate());
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(120));  // its own line is not counted against it
    Teclear(*d, 2, Variant(100));
    answers().answerMessage(vbCancel).title("Cambios en tarifa de IVA").text(
        "Parece que la tarifa de IVA de este producto ha cambiado de 5% a 19%\r\n¿Desea actualizarla?");
    d->cmdBD_Click(7);
    EXPECT_TRUE(d->Editando);
    EXPECT_EQ(principal.TextoPanel(1), "EL IVA DE ESTE PRODUCTO HA CAMBIADO");
    answers().answerMessage(vbYes).title("Cambios en tarifa de IVA");
    d->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Editando);
    EXPECT_EQ(Lineas(), llave + "-57|57|CONT-0001-2|PAP002|100|900|0.05");

    // Deleting the only line leaves an empty list.
    answers().answerMessage(vbYes).title("ADVERTENCIA....");
    d->cmdBD_Click(9);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Lineas(), "");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
}

TEST_F(FrmItemsContenedorTest, PickListKeepsToTheClientMarkAndTheContainer) {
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
    d->txtCodigo_KeyDown(122, 0);  // browsing: F11 does nothing
    EXPECT_TRUE(filas.isEmpty());
    d->cmdBD_Click(4);
    // The client's mark only: its one row, never received.
    d->txtCodigo_KeyDown(122, 0);
    EXPECT_EQ(filas, QStringList{"CONT-0001-4=0"});
    EXPECT_EQ(d->txtCodigo()->text(), "CONT-0001-4");
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(950));
    // Every mark, searched by name.
    d->ChkSoloCltACT()->click();
    d->txtCodigo()->setText("lapicero");
    d->txtCodigo_KeyDown(122, 0);
    EXPECT_EQ(filas, (QStringList{"CONT-0001-2=120", "CONT-0001-4=0"}));
    // Another container has none of them.
    d->ChkSoloConteACT()->click();
    answers().answerMessage(vbOK).title("Intente con otro codigo");
    d->txtCodigo_KeyDown(122, 0);
    EXPECT_ALL_ANSWERED();
    // The boxes are remembered for the form.
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", w->FrmCfg->ID(), "SoloClienteActivo"), "0");
    EXPECT_EQ(UserSettings::getSetting("TelvarSQL", w->FrmCfg->ID(), "SoloContenedorActivo"), "1");
}

TEST_F(FrmItemsContenedorTest, PurchaseTypesReviewFivePricesAndWriteThree) {
    db().raw().exec("DELETE FROM preciob WHERE CodProducto = 'GEN002'");
    frmDocumentosES* w = Documento("C0314", "07.1.04");
    auto d = Dialogo<FrmItemsFVC>(w, "CO");
    precios = {{"PrecioVenta01", "2600"}, {"PrecioVenta03", "2400"}, {"PrecioVenta05", "2000"}};
    NuevaLinea(*d, "CONT-0001-3");
    Teclear(*d, 2, Variant(10));
    d->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(pedidos, QStringList{"02_020:5:5:PrecioVenta04,PrecioVenta05"});
    // A product without prices gets its row; the reference lists are not written.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', IFNULL(PrecioVenta01, 0) * 1e0, IFNULL(PrecioVenta02, 0) * 1e0, "
                                "IFNULL(PrecioVenta03, 0) * 1e0, IFNULL(PrecioVenta05, 0) * 1e0) FROM preciob WHERE CodProducto = 'GEN002'"),
              "2600|0|2400|0");
}

TEST_F(FrmItemsContenedorTest, OpensFromTheItemsButtonOfItsStarterForm) {
    FrmItemsFVC::Registrar();
    frmDocumentosES* w = Documento("C0314", "07.1.04");
    QString abierto;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<FrmItemsFVC*>(QApplication::activeModalWidget());
        if (!d) {
            if (QWidget* m = QApplication::activeModalWidget()) m->close();
            return;
        }
        abierto = d->Contenedor + u'|' + d->CodTercero + u'|' + QString::number(d->Campos().size());
        d->cmdBD_Click(8);
    });
    w->CmdItems_Click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(abierto, "CONT-0001|900000002|4");
    ClassFactory::unregisterClass("FRMITEMSFVC");
}
