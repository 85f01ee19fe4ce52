// The item dialogs of exit transfers (C0110, FrmItemsTS), merchandise and import entries (C0111,
// FrmItemsMI; C0114, FrmItemsIMP), customer orders (C0309, FrmItemsPC) and quotations paid from
// their items (C0313, FrmItemsCC) on the starter company's forms, loaded as the Items button
// loads them. Lines written, edited and deleted on the server; questions, the pick list and the
// authorisation answered by script.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "BotonesStandard.h"
#include "DialogoItemsSuite.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "InstalarDialogos.h"
#include "InstallationSettings.h"
#include "ModulosCfg.h"
#include "OpenTsrADO.h"
#include "OrigenFilas.h"
#include "QuestionSeam.h"
#include "RegistrarDocumentos.h"
#include "ScriptedAnswers.h"
#include "SeamWindows.h"
#include "SesionApp.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "cAplicacion.h"
#include "cCampo.h"
#include "frmDocumentosES.h"
#include "outgoing/FrmItemsCC.h"
#include "outgoing/FrmItemsMI.h"
#include "outgoing/FrmItemsPC.h"
#include "outgoing/FrmItemsTS.h"

using namespace telvar;
using namespace telvar::documents;
using namespace telvar::documents::outgoing;
using telvar::test::answers;

namespace {

QString StdTexto(const char* v) { return VbFormat::format(Variant(*Currency::parse(QString::fromLatin1(v))), "Standard"); }
QString PesosTexto(const char* v) { return VbFormat::format(Variant(*Currency::parse(QString::fromLatin1(v))), "Currency"); }

}  // namespace

class FrmItemsSalidasTest : public DialogoItemsSuite<FrmItemsSalidasTest> {
protected:
    void SetUp() override {
        DialogoItemsSuite::SetUp();
        if (IsSkipped() || HasFailure()) return;
        SinDocumentos();
        auto& raw = db().raw();
        raw.exec("DELETE FROM existencias");
        raw.exec("DELETE FROM configuracion WHERE Opcion = '01INVENTARIO'");
        raw.exec("INSERT IGNORE INTO consecutivos (Tabla, Consecutivo) VALUES ('itemsentradas', 0), ('itemssalidas', 0)");
        raw.exec("UPDATE consecutivos SET Consecutivo = 700 WHERE Tabla IN ('itemsentradas', 'itemssalidas')");
        Sesion().rutaFotos = ajustes_.path();
        ModulosCfgGlobal() = ModulosCfg();
        RegistrarVentanasDocumentos();
        qputenv("TELVAR_INSTALL_SETTINGS", (ajustes_.path() + "/instalacion.ini").toLocal8Bit());
        GeneralBD::InstalarVentanaLista([this](const GeneralBD::PeticionLista& p) {
            GeneralBD::RespuestaLista r;
            listas << p.anchos;
            for (p.rs->MoveFirst(); !elegir.isEmpty() && !p.rs->isEOF(); p.rs->MoveNext())
                if (p.rs->Fields()[0].Value().toText() == elegir) {
                    r.devolvioDato = true;
                    r.valorDev = elegir;
                    break;
                }
            return r;
        });
    }
    void TearDown() override {
        GeneralBD::InstalarVentanaLista({});
        GeneralPRG::InstalarAutorizar({});
        appdef::Sesion().ParametrosAPP = std::make_shared<TsrParametros>();
        qunsetenv("TELVAR_INSTALL_SETTINGS");
        Sesion().rutaFotos.clear();
        DialogoItemsSuite::TearDown();
    }

    // The dialog the window's definition names, loaded as the Items button loads it.
    template <class D>
    std::unique_ptr<D> Abrir(frmDocumentosES* w, const char* nombre) {
        const int metodo = w->Botones()->Field(QStringLiteral("Metodo"), Variant(0)).cLng();
        EXPECT_EQ(frmDocumentosES::DialogoItems(w->FrmCfg->InterfaceItems, w->FrmCfg->SeccionM().ObjetoSQL, metodo),
                  QString::fromLatin1(nombre));
        return Dialogo<D>(w);
    }

    QString Salidas() {
        return db().raw().scalar(
            "SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', IdSalida, Orden, CodProducto, Cant * 1e0, ValorUnit * 1e0, UndEmp, DesSinExis) "
            "ORDER BY Orden SEPARATOR ';'), '') FROM itemssalidas");
    }
    QString Entradas() {
        return db().raw().scalar(
            "SELECT IFNULL(GROUP_CONCAT(CONCAT_WS('|', IdEntrada, Orden, CodProducto, CantCajas * 1e0, CostoUS * 1e0, UndEmp, M1 * 1e0, "
            "M2 * 1e0, M3 * 1e0, PesoKg * 1e0, Cant * 1e0) ORDER BY Orden SEPARATOR ';'), '') FROM itemsentradas");
    }
    void Existencia(const char* producto, int puesto, int cantidad) {
        db().raw().exec(QStringLiteral("INSERT INTO existencias (CodProducto, Puesto, Mes, EntPAP, SalPAP) VALUES ('%1', %2, '%3', %4, 0)")
                            .arg(QString::fromLatin1(producto))
                            .arg(puesto)
                            .arg(Sesion().mesACT)
                            .arg(cantidad));
    }

    // The line buttons by rights of dialog D on form `forma`.
    template <class D>
    void BotonesPorDerechos(const char* forma, const char* item, const char* nombre) {
        SCOPED_TRACE(nombre);
        DialogoItemsSuite::BotonesPorDerechos(forma, item, [&](frmDocumentosES* w) { return Abrir<D>(w, nombre); });
    }

    QStringList listas;
    QString elegir;
};

TEST_F(FrmItemsSalidasTest, TransferDialogKeepsToTheLocalStockAndValuesAtCost) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO configuracion (Opcion, datos) VALUES ('01INVENTARIO', "
             "'[CONFIG]\r\nDefCmp = Desc\xC2\xACValor\r\nValorizarTraslados = Valorizar\xC2\xACs\xC3\xAD\r\n[FINSECCION]')");
    raw.exec("UPDATE puestos SET PerExNe = 0");
    Existencia("GEN001", 1, 5);
    Existencia("GEN001", 2, 7);
    frmDocumentosES* w = Documento("C0110", "01.1.04");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Abrir<FrmItemsTS>(w, "FrmItemsTS");
    EXPECT_FALSE(d->ErrorCarga);
    EXPECT_EQ(d->windowTitle(), "Insertar Items de Salidas");
    EXPECT_TRUE(d->ValorizarCosto);
    EXPECT_EQ(d->lblCampo(0)->text(), "Cant.");
    EXPECT_EQ(d->lblCampo(1)->text(), "Vr. Unit");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
    EXPECT_TRUE(d->txtCodigo()->isReadOnly());
    EXPECT_FALSE(d->cmdBD(7)->isEnabled());

    Pulsar(*d, 4);
    ASSERT_TRUE(d->Agregando);
    EXPECT_TRUE(d->cmdBD(7)->isDefault());  // Enter saves a transfer line
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA");
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(2380));  // the cost, not the sale price
    EXPECT_EQ(d->ExisLoc, Currency::fromInt(5));
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(4), "Exis. Local: " + StdTexto("5"));
    // The value left at 0 takes the cost on entering it.
    test::TeclearCampo(*d->txtCampo(1), "5");
    QTest::mouseClick(d->txtCampo(2), Qt::LeftButton);
    EXPECT_EQ(d->txtCampo(2)->text(), VbFormat::format(Variant(2380), "###,##0.00"));
    EXPECT_EQ(d->txtCampo(3)->text(), PesosTexto("11900"));
    Pulsar(*d, 7);
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Salidas(), llave + "-701|701|GEN001|5|2380|0|0");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "1 / 1");

    // An edited line counts its own quantity: 10 of stock 5 + 5, then 15 of 5 + 10; past it, no
    // negative stock.
    Pulsar(*d, 5);
    ASSERT_TRUE(d->Editando);
    test::TeclearCampo(*d->txtCampo(1), "10");
    Pulsar(*d, 7);
    EXPECT_EQ(Salidas(), llave + "-701|701|GEN001|10|2380|0|0");
    Pulsar(*d, 5);
    test::TeclearCampo(*d->txtCampo(1), "15,5");
    answers().answerMessage(vbOK).text("No hay existencia suficiente para este articulo").title("La existencia Local no alcanza");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Editando);
    // The workstation allows it: asked, and Yes writes the typed fraction.
    raw.exec("UPDATE puestos SET PerExNe = -1 WHERE IdPuesto = 1");
    answers().answerMessage(vbYes).textContains("trasladarlo de todas maneras");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Salidas(), llave + "-701|701|GEN001|15.5|2380|0|0");

    answers().answerMessage(vbYes).title("ADVERTENCIA....");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Salidas(), "");
    EXPECT_EQ(d->BarraEstadoItems()->TextoPanel(1), "0 / 0");
}

// A saved or deleted line alone is read again into the window's lines, at its place among them
// (a key that sorts before the others' keys goes by its place too); where that cannot give what
// reading them all gives (a line another workstation wrote), all are read again.
TEST_F(FrmItemsSalidasTest, ASavedOrDeletedLineIsReadAloneUnlessOtherLinesMoved) {
    auto& raw = db().raw();
    Existencia("GEN001", 1, 100);
    Existencia("PAP002", 1, 100);
    raw.exec("UPDATE consecutivos SET Consecutivo = 97 WHERE Tabla = 'itemssalidas'");
    frmDocumentosES* w = Documento("C0110", "01.1.04");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Abrir<FrmItemsTS>(w, "FrmItemsTS");
    // A new line, or the first line edited; whether the line alone was read.
    const auto guardar = [&](const char* codigo, const char* cant) {
        const auto antes = w->Botones()->cr2();
        if (codigo) {
            Pulsar(*d, 4);
            EXPECT_TRUE(TeclearCodigo(*d, QString::fromLatin1(codigo)));
        } else {
            Pulsar(*d, 0);
            Pulsar(*d, 5);
        }
        test::TeclearCampo(*d->txtCampo(1), QString::fromLatin1(cant));
        test::TeclearCampo(*d->txtCampo(2), "1500");
        Pulsar(*d, 7);
        EXPECT_FALSE(d->Agregando || d->Editando);
        const bool sola = ComoRecargadas(w, antes);
        d->RsPrimary = w->Botones()->cr2();
        return sola;
    };
    EXPECT_TRUE(guardar("GEN001", "2"));
    EXPECT_TRUE(guardar("PAP002", "3,5"));
    EXPECT_TRUE(guardar(nullptr, "4"));
    // "-100" sorts before "-98" but was entered after them: it goes after them.
    EXPECT_TRUE(guardar("GEN001", "1"));
    EXPECT_EQ(Salidas(), llave + "-98|98|GEN001|4|1500|0|0;" + llave + "-99|99|PAP002|3.5|1500|0|0;" + llave +
                             "-100|100|GEN001|1|1500|0|0");
    // Another workstation's line comes with the next save.
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES ('" + llave +
             "-150', '" + llave + "', 150, 'PAP002', 9, 100)");
    EXPECT_FALSE(guardar(nullptr, "5"));
    EXPECT_EQ(w->Botones()->cr2()->RecordCount(), 4);
    EXPECT_TRUE(guardar(nullptr, "6"));

    // A delete reads its line alone too, the last line as well.
    for (int quedan = 3; quedan >= 0; --quedan) {
        SCOPED_TRACE(quedan);
        const auto antes = w->Botones()->cr2();
        Pulsar(*d, 0);
        answers().answerMessage(vbYes).title("ADVERTENCIA....");
        Pulsar(*d, 9);
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(ComoRecargadas(w, antes));
        d->RsPrimary = w->Botones()->cr2();
        EXPECT_EQ(d->RsPrimary->RecordCount(), quedan);
    }
}

TEST_F(FrmItemsSalidasTest, TransferSearchListsThroughItsViewAndTakesTheCost) {
    db().raw().exec("INSERT INTO configuracion (Opcion, datos) VALUES ('01INVENTARIO', "
                    "'[CONFIG]\r\nDefCmp = Desc\xC2\xACValor\r\nValorizarTraslados = Valorizar\xC2\xAC" "1\r\n[FINSECCION]')");
    frmDocumentosES* w = Documento("C0110", "01.1.04");
    auto d = Abrir<FrmItemsTS>(w, "FrmItemsTS");
    EXPECT_FALSE(d->ValorizarCosto);  // "1" is no yes
    Pulsar(*d, 4);
    test::TeclearCampo(*d->txtCodigo(), "jabon");
    elegir = "GEN001";
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(listas, QStringList{"1400;4000;1200;1600"});
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    EXPECT_EQ(d->PrecioLis, Currency());  // valued at price: the list takes no cost
    // Nothing matches: told, nothing listed.
    test::TeclearCampo(*d->txtCodigo(), "NADA QUE SE LLAME ASI");
    answers().answerMessage(vbOK).text("No hay articulos que coincidan con el criterio de busqueda").title("Intente con otro codigo");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
}

TEST_F(FrmItemsSalidasTest, MeasuredEntryDialogsWriteRegionalNumbersAndShowWhatTheyWrite) {
    QImage foto(4, 4, QImage::Format_RGB32);
    foto.fill(Qt::blue);
    ASSERT_TRUE(foto.save(ajustes_.filePath("PAP002-1.jpg")));
    struct Caso {
        const char* forma;
        const char* item;
        const char* dialogo;
    };
    for (const Caso& c : {Caso{"C0111", "01.1.05", "FrmItemsMI"}, Caso{"C0114", "02.1.03", "FrmItemsIMP"}}) {
        SCOPED_TRACE(c.forma);
        db().raw().exec("DELETE FROM itemsentradas");
        db().raw().exec("UPDATE consecutivos SET Consecutivo = 700 WHERE Tabla = 'itemsentradas'");
        frmDocumentosES* w = Documento(c.forma, c.item);
        const QString llave = w->Botones()->Llave().toText();
        std::unique_ptr<FrmItemsMI> d = QString::fromLatin1(c.dialogo) == u"FrmItemsIMP"
                                            ? std::unique_ptr<FrmItemsMI>(Abrir<FrmItemsIMP>(w, c.dialogo))
                                            : Abrir<FrmItemsMI>(w, c.dialogo);
        EXPECT_EQ(d->windowTitle(), "Insertar Items de Entradas");
        EXPECT_TRUE(d->BarraEstadoItems()->isHidden());
        EXPECT_EQ(d->txtCampo(1)->text(), "0");
        Pulsar(*d, 4);
        ASSERT_TRUE(d->Agregando);
        EXPECT_TRUE(d->txtCampo(8)->isReadOnly());
        EXPECT_FALSE(d->txtCampo(7)->isReadOnly());
        EXPECT_TRUE(TeclearCodigo(*d, "PAP002"));
        EXPECT_EQ(d->lblProducto()->text(), "LAPICERO NEGRO GENERICA  CAJA X 12 [Cj]");
        // Boxes, value, units per pack, three measures and weight as typed here ("," decimal mark).
        const char* textos[] = {"2", "1.234,5", "12", "3", "4", "5", "7,25"};
        for (int i = 1; i <= 7; ++i) test::TeclearCampo(*d->txtCampo(i), QString::fromLatin1(textos[i - 1]));
        EXPECT_EQ(d->txtCampo(8)->text(), PesosTexto("120"));
        Pulsar(*d, 7);
        EXPECT_FALSE(d->Agregando);
        EXPECT_EQ(Entradas(), llave + "-701|701|PAP002|2|1234.5|12|3|4|5|7.25|0");
        // The line's product photos from the photo folder: the one there is, no second.
        EXPECT_EQ(d->ImgProd(0)->property("Tag").toString(), "IMG");
        EXPECT_EQ(d->ImgProd(1)->property("Tag").toString(), "NONE");
        // The line shown again: the boxes and the weight as written, never Cant.
        db().raw().exec("UPDATE itemsentradas SET Cant = 99");
        Pulsar(*d, 0);
        EXPECT_EQ(d->txtCampo(1)->text(), "2");
        EXPECT_EQ(d->txtCampo(7)->text(), StdTexto("7.25"));
        Pulsar(*d, 5);
        test::TeclearCampo(*d->txtCampo(1), "3");
        Pulsar(*d, 7);
        EXPECT_EQ(Entradas(), llave + "-701|701|PAP002|3|1234.5|12|3|4|5|7.25|99");
        // A box that is no number: told, the line stays in editing; one that does not fit the
        // regional pattern is told by its column.
        Pulsar(*d, 5);
        test::TeclearCampo(*d->txtCampo(2), {});
        QTest::keyClick(d->txtCampo(2), Qt::Key_Delete);
        answers().answerMessage(vbOK).text("Ocurrió un error el Registro no se guardo");
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(d->Editando);
        test::TeclearCampo(*d->txtCampo(2), "3456.78");
        answers().answerMessage(vbOK).text("El valor << 3456.78 >> del campo CostoUS no es un numero valido");
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(d->Editando);
        EXPECT_EQ(Entradas(), llave + "-701|701|PAP002|3|1234.5|12|3|4|5|7.25|99");
        Pulsar(*d, 6);
    }
}

// The measured dialog's value box typed key by key with the table's texts: each line stored with
// the value typed, or refused by its column with nothing stored.
TEST_F(FrmItemsSalidasTest, MeasuredDialogStoresTheValuesTypedInItsBoxes) {
    db().raw().exec("DELETE FROM itemsentradas");
    frmDocumentosES* w = Documento("C0111", "01.1.05");
    auto d = Abrir<FrmItemsMI>(w, "FrmItemsMI");
    const auto ultimo = [&] { return Entradas().section(';', -1).section('|', 4, 4); };
    int lineas = 0;
    for (const auto& k : test::kNumerosTecleados) {
        SCOPED_TRACE(k.texto);
        Pulsar(*d, 4);
        ASSERT_TRUE(d->Agregando);
        EXPECT_TRUE(TeclearCodigo(*d, "PAP002"));
        for (int i = 1; i <= 7; ++i) test::TeclearCampo(*d->txtCampo(i), QString::fromUtf8(i == 2 ? k.texto : "2"));
        if (!k.valor)
            answers().answerMessage(vbOK).text(
                QStringLiteral("El valor << %1 >> del campo CostoUS no es un numero valido").arg(QString::fromUtf8(k.texto)));
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        if (!k.valor) {
            EXPECT_TRUE(d->Agregando);
            EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM itemsentradas"), QString::number(lineas));
            Pulsar(*d, 6);
            continue;
        }
        ++lineas;
        EXPECT_FALSE(d->Agregando);
        EXPECT_EQ(ultimo(), k.valor);
    }
}

TEST_F(FrmItemsSalidasTest, ImportSearchOffersImportedProductsOnly) {
    const QString sql = FrmItemsMI::SentenciaBusqueda(QStringLiteral("o'brien negro"), false);
    EXPECT_TRUE(sql.contains("p.Origen = 'IMP'"));
    EXPECT_TRUE(sql.contains("'%o\\'brien%'") || sql.contains("'%o''brien%'"));
    frmDocumentosES* w = Documento("C0114", "02.1.03");
    auto d = Abrir<FrmItemsIMP>(w, "FrmItemsIMP");
    Pulsar(*d, 4);
    test::TeclearCampo(*d->txtCodigo(), "negro");
    elegir = "PAP002";
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_EQ(listas, QStringList{"1600;6000;1200"});
    EXPECT_EQ(d->txtCodigo()->text(), "PAP002");
    // A national product is not listed.
    test::TeclearCampo(*d->txtCodigo(), "jabon");
    answers().answerMessage(vbOK).text("No hay articulos que coincidan con el criterio de busqueda");
    QTest::keyClick(d->txtCodigo(), Qt::Key_F11);
    EXPECT_ALL_ANSWERED();
}

TEST_F(FrmItemsSalidasTest, ACounterThatGivesNoNumberRefusesTheLine) {
    frmDocumentosES* w = Documento("C0111", "01.1.05");
    auto d = Abrir<FrmItemsMI>(w, "FrmItemsMI");
    db().raw().exec("DELETE FROM consecutivos WHERE Tabla = 'itemsentradas'");
    Pulsar(*d, 4);
    test::TeclearCampo(*d->txtCodigo(), "PAP002");
    test::TeclearCampo(*d->txtCampo(1), "1");
    answers().answerMessage(vbOK).text("Ocurrió un error el Registro no se guardo");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(Entradas(), "");
}

TEST_F(FrmItemsSalidasTest, CustomerOrderReadsBarcodesPacksAndPhotos) {
    QImage foto(4, 4, QImage::Format_RGB32);
    foto.fill(Qt::red);
    ASSERT_TRUE(foto.save(ajustes_.filePath("GEN001-1.jpg")));
    db().raw().exec("UPDATE productos SET UndEmpaque = 12, Med1 = 1.5 WHERE IdProd = 'GEN001'");
    frmDocumentosES* w = Documento("C0309", "03.1.21");
    UserSettings::saveSetting(QCoreApplication::applicationName(), w->FrmCfg->CodForm, QStringLiteral("UsarLector"), QStringLiteral("1"));
    const QString llave = w->Botones()->Llave().toText();
    auto d = Abrir<FrmItemsPC>(w, "FrmItemsPC");
    EXPECT_EQ(d->windowTitle(), "Insertar Items de Pedidos");
    EXPECT_EQ(d->UsarLector, 1);
    EXPECT_TRUE(d->txtCampo(4)->isHidden());
    Pulsar(*d, 4);
    // The scanned barcode becomes the product's code.
    EXPECT_TRUE(TeclearCodigo(*d, "7700000000017"));
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(3500));
    EXPECT_EQ(d->txtCampo(3)->text(), "12");
    EXPECT_EQ(d->txtCampo(4)->text(), StdTexto("1.5"));
    EXPECT_EQ(d->ImgProd(0)->property("Tag").toString(), "IMG");
    EXPECT_EQ(d->ImgProd(1)->property("Tag").toString(), "NONE");
    // A click enlarges the photo within its frame and a second one puts it back; a double click
    // fills the window.
    const auto raton = [&](QEvent::Type tipo) {
        QMouseEvent e(tipo, QPointF(1, 1), d->ImgProd(0)->mapToGlobal(QPointF(1, 1)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->ImgProd(0), &e);
    };
    const QRect reposo = d->ImgProd(0)->geometry();
    raton(QEvent::MouseButtonPress);
    EXPECT_EQ(d->ImgProd(0)->width(), TsrTwips::toPixels(5400));
    raton(QEvent::MouseButtonPress);
    EXPECT_EQ(d->ImgProd(0)->geometry(), reposo);
    raton(QEvent::MouseButtonDblClick);
    EXPECT_EQ(d->ImgProd(0)->size(), d->size());
    raton(QEvent::MouseButtonPress);
    EXPECT_EQ(d->ImgProd(0)->width(), TsrTwips::toPixels(5400));
    // Entering the quantity with a reader: one unit at the list price.
    QTest::mouseClick(d->txtCampo(1), Qt::LeftButton);
    EXPECT_EQ(d->txtCampo(1)->text(), "1");
    EXPECT_EQ(d->txtCampo(2)->text(), VbFormat::format(Variant(3500), "###,##0.00"));
    EXPECT_EQ(d->txtCampo(8)->text(), PesosTexto("42000"));
    // A typed fraction is no zero: the unit value keeps it when its box is left and entered again.
    test::TeclearCampo(*d->txtCampo(2), "0,50");
    QTest::mouseClick(d->txtCampo(1), Qt::LeftButton);
    QTest::mouseClick(d->txtCampo(2), Qt::LeftButton);
    EXPECT_EQ(d->txtCampo(2)->text(), VbFormat::format(Variant(*Decimal::parse("0.5")), "General Number"));
    test::TeclearCampo(*d->txtCampo(2), "3500");
    Pulsar(*d, 7);
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(Salidas(), llave + "-701|701|GEN001|1|3500|12|0");
    EXPECT_EQ(d->lblProducto()->text(), "JABON EN BARRA GENERICA 300G");
    EXPECT_EQ(d->txtCampo(8)->text(), StdTexto("42000"));

    answers().answerMessage(vbNo).title("ADVERTENCIA....");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(Salidas(), llave + "-701|701|GEN001|1|3500|12|0");
}

// With the reader on, a code that is one product's own and another's barcode is told and offered
// in the list of the two, typed into the code box and taken with Enter. The product picked in the
// list takes the line at once; no choice leaves the scanned text in the box, which then searches
// by name as any code not found does.
TEST_F(FrmItemsSalidasTest, AnOrderCodeOfSeveralProductsIsChosenFromAList) {
    db().raw().exec("UPDATE productos SET CodBarras = 'GEN001' WHERE IdProd = 'PAP002'");
    frmDocumentosES* w = Documento("C0309", "03.1.21");
    UserSettings::saveSetting(QCoreApplication::applicationName(), w->FrmCfg->CodForm, QStringLiteral("UsarLector"), QStringLiteral("1"));
    auto d = Abrir<FrmItemsPC>(w, "FrmItemsPC");
    // The program's list window, worked by keys: typed letters find the row, Enter takes it and
    // Esc closes it without a choice.
    std::function<void(dataforms::OrigenFilas&)> enLaLista;
    GeneralBD::InstalarVentanaLista([&](const GeneralBD::PeticionLista& p) {
        listas << p.anchos;
        if (!enLaLista) return GeneralBD::RespuestaLista{};
        QTimer::singleShot(0, [&, paso = std::exchange(enLaLista, {})] {
            auto* lista = qobject_cast<dataforms::OrigenFilas*>(QApplication::activeModalWidget());
            ASSERT_NE(lista, nullptr);
            paso(*lista);
        });
        const GeneralBD::RespuestaLista r = dataforms::MostrarOrigenFilas(p);
        // The list closed: the window manager activates the dialog again.
        QApplication::setActiveWindow(d.get());
        return r;
    });
    markSeamShowsWindows(QuestionSeam::current().get());
    const auto sinVentanas = qScopeGuard([] { markSeamShowsWindows(nullptr); });
    const QString llave = w->Botones()->Llave().toText();
    const auto conLector = [&](std::function<void(dataforms::OrigenFilas&)> paso, bool tomado) {
        listas.clear();
        enLaLista = std::move(paso);
        answers().answerMessage(vbOK).text("Hay mas de 1 Articulo con el Mismo Codigo del Fabricante");
        if (!tomado) answers().answerMessage(vbOK).text("No hay articulos que coincidan con el criterio de busqueda");
        EXPECT_EQ(TeclearCodigo(*d, "GEN001"), tomado);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(listas, QStringList{"1200, 40000, 1800"});
    };
    // Picked by its first letters and Enter: the product takes the line, with its price.
    Pulsar(*d, 4);
    conLector([](dataforms::OrigenFilas& lista) {
        QTest::keyClicks(lista.grdOrigen(), QStringLiteral("PAP"));
        QTest::keyClick(lista.grdOrigen(), Qt::Key_Return);
    }, true);
    EXPECT_EQ(d->txtCodigo()->text(), "PAP002");
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(15000));
    test::TeclearCampo(*d->txtCampo(1), "2");
    Pulsar(*d, 7);
    EXPECT_EQ(Salidas(), llave + "-701|701|PAP002|2|15000|0|0");
    // Closed with Esc: the scanned text stays and the box keeps the focus.
    Pulsar(*d, 4);
    conLector([](dataforms::OrigenFilas& lista) { QTest::keyClick(lista.grdOrigen(), Qt::Key_Escape); }, false);
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
    Pulsar(*d, 6);
    // In debug mode the reader says what it does, and the lookup shows its statement: a barcode of
    // one product.
    Sesion().modoDepuracion = true;
    const auto normal = qScopeGuard([] { Sesion().modoDepuracion = false; });
    Pulsar(*d, 4);
    answers().answerMessage(vbOK).text("Lector en Forma1");
    answers().answerMessage(vbOK).text("CodigoBarras7700000000017\r\nCodigoInterno: 7700000000017");
    answers().answerButton(0).textContains("VISTA: 03ListaPedCltCodigo");
    EXPECT_TRUE(TeclearCodigo(*d, "7700000000017"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(d->txtCodigo()->text(), "GEN001");
}

TEST_F(FrmItemsSalidasTest, AnOrderLineSavedBesideAnotherWorkstationTakesItsOwnKey) {
    frmDocumentosES* w = Documento("C0309", "03.1.21");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Abrir<FrmItemsPC>(w, "FrmItemsPC");
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    test::TeclearCampo(*d->txtCampo(1), "2");
    test::TeclearCampo(*d->txtCampo(2), "3500");
    test::TeclearCampo(*d->txtCampo(3), "1");
    const int otro = GuardarConOtroPuesto("itemssalidas", [&] { Pulsar(*d, 7); });
    EXPECT_FALSE(d->Agregando);
    const int propio = db().raw().scalar("SELECT Orden FROM itemssalidas").toInt();
    EXPECT_EQ(std::minmax({propio, otro}), std::pair(701, 702));
    EXPECT_EQ(db().raw().scalar("SELECT IdSalida FROM itemssalidas"), llave + "-" + QString::number(propio));
}

// The transfer, merchandise entry and quotation lines, each saved while another workstation
// takes the same counter: each gets a number of its own, and its key ends in it.
TEST_F(FrmItemsSalidasTest, LinesSavedBesideAnotherWorkstationTakeTheirOwnKeys) {
    Existencia("GEN001", 1, 100);
    struct Caso {
        const char* forma;
        const char* item;
        const char* tabla;
        const char* llave;
        std::function<std::unique_ptr<items::DialogoItems>(frmDocumentosES*)> linea;  // opened, a line typed
    };
    const Caso casos[] = {
        {"C0110", "01.1.04", "itemssalidas", "IdSalida",
         [&](frmDocumentosES* w) -> std::unique_ptr<items::DialogoItems> {
             auto d = Abrir<FrmItemsTS>(w, "FrmItemsTS");
             Pulsar(*d, 4);
             EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
             test::TeclearCampo(*d->txtCampo(1), "2");
             test::TeclearCampo(*d->txtCampo(2), "1500");
             return d;
         }},
        {"C0111", "01.1.05", "itemsentradas", "IdEntrada",
         [&](frmDocumentosES* w) -> std::unique_ptr<items::DialogoItems> {
             auto d = Abrir<FrmItemsMI>(w, "FrmItemsMI");
             Pulsar(*d, 4);
             EXPECT_TRUE(TeclearCodigo(*d, "PAP002"));
             for (int i = 1; i <= 7; ++i) test::TeclearCampo(*d->txtCampo(i), "1");
             return d;
         }},
        {"C0313", "03.1.22", "itemssalidas", "IdSalida",
         [&](frmDocumentosES* w) -> std::unique_ptr<items::DialogoItems> {
             auto d = Abrir<FrmItemsCC>(w, "FrmItemsCC");
             Pulsar(*d, 4);
             EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
             test::TeclearCampo(*d->Campos()[3]->txtCampo(), QStringLiteral("3500"));
             return d;
         }},
    };
    auto& raw = db().raw();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma);
        SinDocumentos();
        raw.exec("UPDATE consecutivos SET Consecutivo = 700 WHERE Tabla IN ('itemsentradas', 'itemssalidas')");
        frmDocumentosES* w = Documento(c.forma, c.item);
        const QString llave = w->Botones()->Llave().toText();
        auto d = c.linea(w);
        const int otro = GuardarConOtroPuesto(c.tabla, [&] { Pulsar(*d, 7); });
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(d->Agregando);
        const QString tabla = QString::fromLatin1(c.tabla);
        const int propio = raw.scalar("SELECT Orden FROM " + tabla).toInt();
        EXPECT_EQ(std::minmax({propio, otro}), std::pair(701, 702));
        EXPECT_EQ(raw.scalar("SELECT " + QString::fromLatin1(c.llave) + " FROM " + tabla), llave + "-" + QString::number(propio));
    }
}

// An edited quotation line counts its own stored quantity beside the stock (GEN001: 3 here, 7
// in all), on a type whose workstation sells no goods it lacks: past its own stock it is refused.
TEST_F(FrmItemsSalidasTest, AnEditedQuotationLineCountsItsOwnQuantityAgainstTheStock) {
    auto& raw = db().raw();
    raw.exec("UPDATE puestos SET PerExNe = 0");
    Existencia("GEN001", 1, 3);
    Existencia("GEN001", 2, 4);
    frmDocumentosES* w = Documento("C0313", "03.1.22");
    auto d = Abrir<FrmItemsCC>(w, "FrmItemsCC");
    d->TipDoc = QStringLiteral("FV");
    d->CargarExisNeg();
    const auto cantidad = [&](int v) {
        test::TeclearCampo(*d->Campos()[2]->txtCampo(), QString::number(v));
    };
    Pulsar(*d, 4);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    cantidad(3);
    test::TeclearCampo(*d->Campos()[3]->txtCampo(), QStringLiteral("3500"));
    Pulsar(*d, 7);
    ASSERT_FALSE(d->Agregando);
    struct Caso {
        int cant;
        const char* aviso;  // a part of the message told, "" for none
        const char* queda;  // the stored quantity afterwards
    };
    const Caso casos[] = {
        {6, "", "6"},                                                  // 6 <= 3 + 3
        {10, "Este puesto no admite salidas sin existencia", "6"},    // 10 > 3 + 6, 10 <= 7 + 6
        {14, "No hay existencia suficiente para este articulo", "6"},  // 14 > 7 + 6
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cant);
        Pulsar(*d, 5);
        ASSERT_TRUE(d->Editando);
        cantidad(c.cant);
        if (*c.aviso) answers().answerMessage(vbOK).textContains(QString::fromLatin1(c.aviso));
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(d->Editando, QString::fromLatin1(c.queda) != QString::number(c.cant));
        EXPECT_EQ(raw.scalar("SELECT Cant * 1e0 FROM itemssalidas"), c.queda);
        if (d->Editando) Pulsar(*d, 6);
    }
}

TEST_F(FrmItemsSalidasTest, TransferPositionsAfterSavesAndDeletes) {
    for (const char* p : {"GEN001", "PAP002", "GEN002"}) Existencia(p, 1, 100);
    frmDocumentosES* w = Documento("C0110", "01.1.04");
    auto d = Abrir<FrmItemsTS>(w, "FrmItemsTS");
    const QStringList vistas = PosicionesTrasGuardarYEliminar(
        *d,
        [&](const char* codigo) {
            EXPECT_TRUE(TeclearCodigo(*d, QString::fromLatin1(codigo)));
            test::TeclearCampo(*d->txtCampo(1), "1");
            test::TeclearCampo(*d->txtCampo(2), "1500");
        },
        [&] { test::TeclearCampo(*d->txtCampo(1), "4"); });
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(vistas, PosicionesEsperadas());
}

TEST_F(FrmItemsSalidasTest, FrameModesShortcutsPasswordAndUnloadGuard) {
    frmDocumentosES* w = Documento("C0111", "01.1.05");
    auto d = Abrir<FrmItemsMI>(w, "FrmItemsMI");
    // Modes in any letter case; other texts change nothing.
    d->FijarModo("edicion");
    EXPECT_FALSE(d->txtCodigo()->isReadOnly());
    EXPECT_TRUE(d->txtCampo(8)->isReadOnly());
    d->FijarModo("otra cosa");
    EXPECT_FALSE(d->txtCodigo()->isReadOnly());
    d->FijarModo("NAVEGACION");
    EXPECT_TRUE(d->txtCodigo()->isReadOnly());
    // Ctrl+N starts a line; Ctrl+P and Ctrl+N do nothing while it is pending; Ctrl+D cancels it.
    test::TeclaEnFoco(*d, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(d->Agregando);
    test::TeclaEnFoco(*d, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    test::TeclaEnFoco(*d, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(d->Agregando);
    // Leaving with the pending line: "Regresar al documento" keeps it, "Salir" drops it.
    answers().answerButton(1).textContains("modo Edicion");
    EXPECT_FALSE(d->PuedeDescargar());
    EXPECT_TRUE(d->Agregando);
    test::TeclaEnFoco(*d, Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(d->Agregando);
    EXPECT_TRUE(d->PuedeDescargar());
    EXPECT_ALL_ANSWERED();
    // Without the right to add, Ctrl+N does nothing.
    w->FrmCfg->SeccionD().PermitirADD = false;
    d->FijarModo("Navegacion");
    test::TeclaEnFoco(*d, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(d->Agregando);
    // The field password: the installation's setting, shipped "qarvol".
    EXPECT_EQ(FrmItemsMI::ClaveCampos(), "qarvol");
    answers().answerInput("qarvol");
    QTest::mouseDClick(d->txtCampo(3), Qt::LeftButton);
    EXPECT_FALSE(d->txtCampo(0)->isReadOnly());
    EXPECT_TRUE(d->txtCampo(0)->isHidden());
    ASSERT_TRUE(InstallationSettings::write("Items", "ClaveCampos", "otra"));
    d->txtCampo(0)->setReadOnly(true);
    answers().answerInput("qarvol");
    QTest::mouseDClick(d->txtCampo(3), Qt::LeftButton);
    EXPECT_TRUE(d->txtCampo(0)->isReadOnly());
    EXPECT_ALL_ANSWERED();
}

TEST_F(FrmItemsSalidasTest, QuotationFieldsRulesAndPayToPrint) {
    auto& raw = db().raw();
    auto prm = std::make_shared<TsrParametros>();
    prm->Add(QStringLiteral("MaxDesNal"), QStringLiteral("Numero"), QString(), Variant(0.1)).setValor(Variant(0.1));
    appdef::Sesion().ParametrosAPP = prm;
    Existencia("GEN001", 1, 3);
    Existencia("GEN001", 2, 4);
    frmDocumentosES* w = Documento("C0313", "03.1.22");
    const QString llave = w->Botones()->Llave().toText();
    auto d = Abrir<FrmItemsCC>(w, "FrmItemsCC");
    EXPECT_FALSE(d->ErrorCarga);
    ASSERT_EQ(d->Campos().size(), 7);
    EXPECT_EQ(d->Campos()[2]->NombreCampo, "Cant");
    EXPECT_EQ(d->Campos()[4]->TopTw(), d->Campos()[3]->TopTw() + 420);
    EXPECT_TRUE(d->PermiteExisNeg);  // a quotation always may

    Pulsar(*d, 4);
    ASSERT_TRUE(d->Agregando);
    EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
    // The lookup's price, cost, global stock and the line filled from it.
    EXPECT_EQ(d->PrecioLis, Currency::fromInt(3500));
    EXPECT_EQ(d->PrecioCos, Currency::fromInt(2380));
    EXPECT_EQ(d->ExisGlo, Currency::fromInt(7));
    EXPECT_EQ(d->Campos()[1]->Texto().toText(), "JABON EN BARRA");
    EXPECT_EQ(d->Campos()[2]->Texto().cCur(), Currency::fromInt(1));
    EXPECT_EQ(d->ExisLoc, Currency::fromInt(3));
    // Below the floor (3500 less 10 %): told, the price field gets the list price back.
    test::TeclearCampo(*d->Campos()[3]->txtCampo(), QStringLiteral("3000"));
    answers().answerMessage(vbOK).text("El precio mínimo es: " + PesosTexto("3150"));
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(d->Agregando);
    EXPECT_EQ(d->Campos()[3]->Texto().cCur(), Currency::fromInt(3500));
    // Five units: local short, the global stock covers them.
    test::TeclearCampo(*d->Campos()[2]->txtCampo(), QStringLiteral("5"));
    answers().answerMessage(vbOK).textContains("pero la Existencia Global es");
    Pulsar(*d, 7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(d->Agregando);
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', IdSalida, Orden, CodProducto, Cant * 1e0, ValorUnit * 1e0) FROM itemssalidas"),
              llave + "-701|701|GEN001|5|3500");
    // On a type that affects costs Delete's lock reads the entry line of the section's IdEntrada,
    // which a quotation's section lacks: the sold line's own flag does not stop it.
    raw.exec("UPDATE itemssalidas SET AfectoCosto = -1");
    const QString tipo = d->TipDoc;
    d->TipDoc = "FC";
    answers().answerMessage(vbNo).title("ADVERTENCIA....");
    Pulsar(*d, 9);
    EXPECT_ALL_ANSWERED();
    d->TipDoc = tipo;

    // Ctrl+P: the payment split gets the host's document total; then the window prints.
    EXPECT_EQ(d->TotalDocumento(), w->SubTotal(QStringLiteral("Total")));
    EXPECT_FALSE(d->TotalDocumento().isZero());
    QTest::keyClick(d->txtCodigo(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(d->Imprimir);
    EXPECT_TRUE(d->isHidden());
    appdef::Sesion().ParametrosAPP = std::make_shared<TsrParametros>();
}

TEST_F(FrmItemsSalidasTest, LineButtonsFollowTheRights) {
    BotonesPorDerechos<FrmItemsCC>("C0313", "03.1.22", "FrmItemsCC");
    BotonesPorDerechos<FrmItemsTS>("C0110", "01.1.04", "FrmItemsTS");
    BotonesPorDerechos<FrmItemsMI>("C0111", "01.1.05", "FrmItemsMI");
    BotonesPorDerechos<FrmItemsPC>("C0309", "03.1.21", "FrmItemsPC");
}

// A quotation line against the stock by the document type, the workstation, self-service and the
// product's category; its price against the limit, the customer type's discount and the limits
// an authorised user sets. GEN001: list price 3500, cost 2380, stock 3 here and 4 elsewhere.
TEST_F(FrmItemsSalidasTest, QuotationStockAndDiscountRulesCaseByCase) {
    auto& raw = db().raw();
    auto prm = std::make_shared<TsrParametros>();
    prm->Add(QStringLiteral("MaxDesNal"), QStringLiteral("Numero"), QString(), Variant(0.1)).setValor(Variant(0.1));
    TsrParametro& autoServicio = prm->Add(QStringLiteral("AutoServicio"), QStringLiteral("Logico"), QString(), Variant(0));
    appdef::Sesion().ParametrosAPP = prm;
    Existencia("GEN001", 1, 3);
    Existencia("GEN001", 2, 4);
    raw.exec("INSERT INTO tiposcliente (IdTipoCliente, TipoCliente, Descuento) VALUES (7, 'MAYORISTA', 0.2)");
    bool autorizado = false;
    QList<std::pair<QString, double>> limites;
    GeneralPRG::InstalarAutorizar([&](const QString& codigo, const QString& texto, int nivel, const QString&, QString&, QString&,
                                      const QString&, QString&, TsrParametros* p, ado::RecordsetPtr*) {
        EXPECT_EQ(codigo + u'|' + texto + u'|' + QString::number(nivel), "03_001|Cotizaciones|5");
        if (p)
            for (const auto& [nombre, valor] : limites) p->Item(nombre).setValor(Variant(valor));
        return autorizado;
    });
    frmDocumentosES* w = Documento("C0313", "03.1.22");
    auto d = Abrir<FrmItemsCC>(w, "FrmItemsCC");
    // One line of GEN001 typed and saved; whether it was written.
    const auto linea = [&](int cant, int valor) {
        const int antes = raw.scalar("SELECT COUNT(*) FROM itemssalidas").toInt();
        Pulsar(*d, 4);
        EXPECT_TRUE(TeclearCodigo(*d, "GEN001"));
        for (const auto& [i, v] : {std::pair{2, cant}, std::pair{3, valor}}) {
            test::TeclearCampo(*d->Campos()[i]->txtCampo(), QString::number(v));
        }
        Pulsar(*d, 7);
        EXPECT_ALL_ANSWERED();
        const bool escrita = raw.scalar("SELECT COUNT(*) FROM itemssalidas").toInt() > antes;
        if (d->Agregando) Pulsar(*d, 6);
        return escrita;
    };

    struct Caso {
        const char* nombre;
        const char* tipo;
        int perExNe;        // the workstation's own permission
        bool autoServicio;
        bool maneja;        // the category keeps stock
        int cant;
        const char* pregunta;  // a part of the message asked or told, "" for none
        int boton;
        bool escrita;
    };
    const Caso casos[] = {
        {"within the local stock", "CT", 0, false, true, 3, "", vbOK, true},
        {"the global stock covers it: told", "CT", 0, false, true, 7, "pero la Existencia Global es", vbOK, true},
        {"a quotation may always: Yes", "CT", 0, false, true, 10, "cotizarlo de todas maneras", vbYes, true},
        {"a quotation may always: No", "CT", -1, false, true, 10, "cotizarlo de todas maneras", vbNo, false},
        {"a transfer never, whatever the workstation", "TS", -1, false, true, 10, "No hay existencia suficiente para este articulo", vbOK, false},
        {"another type: the workstation refuses", "FV", 0, false, true, 10, "No hay existencia suficiente para este articulo", vbOK, false},
        {"another type: the workstation allows", "FV", -1, false, true, 10, "cotizarlo de todas maneras", vbYes, true},
        {"self-service passes unasked", "TS", 0, true, true, 10, "", vbOK, true},
        {"a category without stock passes unasked", "TS", 0, false, false, 10, "", vbOK, true},
        {"quantity 0 asked, Yes skips the stock", "TS", 0, false, true, 0, "La cantidad deberia ser mayor que", vbYes, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        raw.exec(QStringLiteral("UPDATE puestos SET PerExNe = %1 WHERE IdPuesto = 1").arg(c.perExNe));
        raw.exec(QStringLiteral("UPDATE categorias SET ManejaExistencias = %1 WHERE IdCategoria = (SELECT Categoria FROM productos "
                                "WHERE IdProd = 'GEN001')")
                     .arg(c.maneja ? -1 : 0));
        autoServicio.setValor(Variant(c.autoServicio ? -1 : 0));
        d->TipDoc = QString::fromLatin1(c.tipo);
        d->CargarExisNeg();
        if (*c.pregunta) answers().answerMessage(c.boton).textContains(QString::fromLatin1(c.pregunta));
        EXPECT_EQ(linea(c.cant, 3500), c.escrita);
    }
    raw.exec("UPDATE categorias SET ManejaExistencias = -1");
    d->TipDoc = QStringLiteral("CT");
    d->CargarExisNeg();

    // The national limit, 10 %: 3150.
    answers().answerMessage(vbOK).text("El precio mínimo es: " + PesosTexto("3150"));
    EXPECT_FALSE(linea(1, 3149));
    EXPECT_TRUE(linea(1, 3150));
    // The customer type's 20 % replaces it: 2800.
    d->TC = 7;
    d->CargarTipoCliente();
    EXPECT_TRUE(linea(1, 2800));
    answers().answerMessage(vbOK).text("El precio mínimo es: " + PesosTexto("2800"));
    EXPECT_FALSE(linea(1, 2799));

    // The limits by double click on the status bar: refused, the limits stay.
    answers().answerMessage(vbOK).text("No tiene privilegios suficientes");
    QTest::mouseDClick(d->BarraEstadoItems()->Panel(1), Qt::LeftButton);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(d->MaxDN, *Decimal::parse("0.1"));
    // Above 100 %: one value without the national/imported distinction is refused as both.
    autorizado = true;
    limites = {{"Max. Dto.", 1.5}};
    answers().answerMessage(vbOK).text("No se permite un descuento mayor al 100% en Mercancia Nacional.\r\nValor digitado << 150% >>");
    answers().answerMessage(vbOK).text("No se permite un descuento mayor al 100% en Mercancia Importada.\r\nValor digitado << 150% >>");
    QTest::mouseDClick(d->BarraEstadoItems()->Panel(1), Qt::LeftButton);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(d->MaxDN, *Decimal::parse("0.1"));
    EXPECT_EQ(d->MaxDI, *Decimal::parse("0.1"));
    // Changed without the distinction, the customer's discount still decides.
    limites = {{"Max. Dto.", 0.3}};
    QTest::mouseDClick(d->BarraEstadoItems()->Panel(1), Qt::LeftButton);
    EXPECT_EQ(d->MaxDN, *Decimal::parse("0.3"));
    EXPECT_EQ(d->MaxDI, *Decimal::parse("0.3"));
    answers().answerMessage(vbOK).text("El precio mínimo es: " + PesosTexto("2800"));
    EXPECT_FALSE(linea(1, 2450));
    // Changed with it, the limits replace the customer's discount: 30 % of 3500 is 2450, above the
    // cost; 40 % would be 2100, below the cost 2380, which is the floor then.
    d->DISTINGUIR_NAL_IMP = true;
    limites = {{"Max. Dto. Nal", 0.3}, {"Max. Dto. Imp", 0.4}};
    QTest::mouseDClick(d->BarraEstadoItems()->Panel(1), Qt::LeftButton);
    EXPECT_FALSE(d->TieneDescuentoTC);
    EXPECT_TRUE(linea(1, 2450));
    raw.exec("UPDATE productos SET Origen = 'IMP' WHERE IdProd = 'GEN001'");
    answers().answerMessage(vbOK).text("El precio mínimo es: " + PesosTexto("2380"));
    EXPECT_FALSE(linea(1, 2379));
    EXPECT_TRUE(linea(1, 2380));
}

// A dialog whose load fails (here no document window behind it) says so once it is up, in its
// own wording (quotation and transfer, which mark `ErrorCarga`) or through the error trap (the
// others), and goes back without a pending line.
TEST_F(FrmItemsSalidasTest, AFailedLoadIsToldAndTheDialogGoes) {
    struct Caso {
        std::function<std::unique_ptr<items::DialogoItems>()> crear;
        const char* mensaje;
        bool marcada;  // ErrorCarga set
    };
    const char* trampa = "Ocurrio el error 91: Object variable or With block variable not set";
    const Caso casos[] = {
        {[] { return std::make_unique<FrmItemsCC>(); }, "Ocurrio un error cargando el Formulario Items", true},
        {[] { return std::make_unique<FrmItemsTS>(); }, "Ocurrio un erro cargando el Formulario Items", true},
        {[] { return std::make_unique<FrmItemsMI>(); }, trampa, false},
        {[] { return std::make_unique<FrmItemsIMP>(); }, trampa, false},
        {[] { return std::make_unique<FrmItemsPC>(); }, trampa, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensaje);
        auto d = c.crear();
        answers().answerMessage(vbOK).text(QString::fromLatin1(c.mensaje));
        d->show();
        QApplication::processEvents();
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(d->ErrorCarga, c.marcada);
        EXPECT_TRUE(d->isHidden());
        EXPECT_FALSE(d->Agregando || d->Editando);
    }
}

TEST_F(FrmItemsSalidasTest, TheItemsButtonOfEachStarterFormOpensItsDialog) {
    struct Caso {
        const char* forma;
        const char* item;
        const char* clase;
        const char* titulo;
    };
    const Caso casos[] = {
        {"C0110", "01.1.04", "FrmItemsTS", "Insertar Items de Salidas"},
        {"C0111", "01.1.05", "FrmItemsMI", "Insertar Items de Entradas"},
        {"C0114", "02.1.03", "FrmItemsIMP", "Insertar Items de Entradas"},
        {"C0309", "03.1.21", "FrmItemsPC", "Insertar Items de Pedidos"},
        {"C0313", "03.1.22", "FrmItemsCC", "Insertar Items de Salidas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma);
        frmDocumentosES* w = Documento(c.forma, c.item);
        QString visto, titulo;
        // The modal dialog is looked at once it is up, then closed by its exit button.
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (!d) return;
            visto = d->objectName();
            titulo = d->windowTitle();
            if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty())
                d->grab().save(ruta + "/" + QString::fromLatin1(c.clase) + ".png");
            if (auto* cerrar = d->findChild<QPushButton*>(QStringLiteral("cmdBD8"))) cerrar->click();
        });
        w->show();
        ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Items")));
        EXPECT_EQ(visto, QString::fromLatin1(c.clase));
        EXPECT_EQ(titulo, QString::fromLatin1(c.titulo));
        EXPECT_ALL_ANSWERED();
    }
}
