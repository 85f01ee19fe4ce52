// The document window built offscreen from a definition on a company database: the document
// type at load, the Items button's preconditions and dialog choice (fake dialogs registered by
// name), the error of a dialog this build lacks, and the refused credit document.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

#include "CellTyping.h"
#include "ClassFactory.h"
#include "DocumentoVentanaSuite.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "TsrFuente.h"
#include "cAplicacion.h"
#include "Campo.h"
#include "cCampo.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "SesionApp.h"
#include "Provisional.h"
#include "RawOdbc.h"
#include "Rejilla.h"
#include "RejillaEsp.h"
#include "TsrParametros.h"
#include "VbDate.h"
#include "VentanasDatos.h"
#include "frmDocumentosES.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;
using telvar::test::TeclearCampo;
using telvar::test::TeclearLinea;

namespace {

// An item dialog that records what the window handed it and asks to print.
class DialogoFalso : public QDialog, public FrmItems {
public:
    static inline QString vistoTipDoc;
    static inline QString vistoFP;
    static inline int vistoTC = 0;
    static inline bool conFuente = false;
    int exec() override {
        vistoTipDoc = TipDoc;
        vistoFP = VariableFP;
        vistoTC = TC;
        conFuente = FUENTE != nullptr && FrmPadre != nullptr && FrmPadre->Botones() != nullptr;
        return QDialog::Accepted;
    }
};

}  // namespace

// The two windows whose grid lines are typed below: a purchase, whose save offers the costing
// (declined here), and a sale.
struct VentanaLineas {
    const char* forma;
    const char* item;
    const char* tabla;
    const char* llave;
    bool costea;
};
constexpr VentanaLineas kVentanasLineas[] = {{"C0201", "02.1.01", "itemsentradas", "IdEntrada", true},
                                             {"C0302", "03.1.02", "itemssalidas", "IdSalida", false}};

class frmDocumentosESTest : public DocumentoVentanaSuite<frmDocumentosESTest> {
protected:
    // A line typed at the grid's entry row, saved as the row is left upwards.
    static bool TeclearYSubir(grid::Rejilla& rejilla, const char* codigo) {
        const bool ok = TeclearLinea(rejilla, rejilla.Rows() - 1, {{4, codigo}, {5, "1"}, {7, "100"}});
        QTest::keyClick(&rejilla, Qt::Key_Up);
        return ok;
    }
    // A new document with the three lines GEN003, GEN001, GEN002 typed into its grid, saved.
    void NuevoConTresLineas(frmDocumentosES& w, bool costea) {
        grid::Rejilla* rejilla = w.Rejilla()->Grid();
        ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
        test::clickCell(*rejilla, rejilla->model()->index(rejilla->Rows() - 2, 3));
        ASSERT_EQ(QApplication::focusWidget(), rejilla);
        for (const char* codigo : {"GEN003", "GEN001", "GEN002"}) ASSERT_TRUE(TeclearYSubir(*rejilla, codigo));
        GuardarSinCostear(w, costea);
    }
    // Saved with the window's button; a purchase's costing offered is declined.
    void GuardarSinCostear(frmDocumentosES& w, bool costea) {
        if (costea) {
            answers().answerInput("No").text("¿Desea ponderar costos ahora? Si / No ");
            answers().answerMessage(vbOK).text("Este documento no se puede contabilizar en este momento porque no ha ponderado costos");
        }
        ASSERT_TRUE(test::clickButton(w, "Guardar"));
        EXPECT_ALL_ANSWERED();
    }
};

TEST_F(frmDocumentosESTest, LoadsByItsRegisteredNameWithTheDocumentType) {
    auto w = ClassFactory::create<QWidget>("FRMDOCUMENTOES");
    auto* doc = dynamic_cast<frmDocumentosES*>(w.get());
    ASSERT_TRUE(doc);
    ASSERT_FALSE(doc->Cancelado());
    EXPECT_TRUE(w->property("EsFormDatos").toBool());
    ASSERT_TRUE(doc->FuenteDoc());
    EXPECT_EQ(doc->FuenteDoc()->ID(), "RM");
    EXPECT_EQ(doc->TablaItems, "itemssalidas");
}

TEST_F(frmDocumentosESTest, ItemsButtonChoosesTheDialogByNameAndTellsAMissingOne) {
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    // Outside adding or editing, nothing happens.
    w.CmdItems_Click();
    EXPECT_TRUE(answers().asked().isEmpty());
    // Editing: the header is saved, then the dialog this build lacks is told.
    w.Botones()->Editar();
    ASSERT_TRUE(w.Botones()->EsEditado());
    answers().answerMessage(vbOK).title("Error inesperado << Describir >>").textContains("429");
    w.CmdItems_Click();
    EXPECT_TRUE(answers().allConsumed());
    // A dialog registered under the chosen name gets the window's values.
    ClassFactory::registerClass<QWidget>("FrmItemsFV", []() -> std::unique_ptr<QWidget> {
        return std::make_unique<DialogoFalso>();
    });
    w.Botones()->Editar();
    w.CmdItems_Click();
    EXPECT_EQ(DialogoFalso::vistoTipDoc, "RM");
    EXPECT_GE(DialogoFalso::vistoTC, 1);
    EXPECT_TRUE(DialogoFalso::conFuente);
}

TEST_F(frmDocumentosESTest, ANewDocumentTakesItsNumberAndRegistryRowInTheSave) {
    db().raw().exec("UPDATE comprobantes_consec SET ValorActual = 0 WHERE Comprobante = 'RM'");
    db().raw().exec("DELETE FROM documentos");
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    Mostrar(w);
    ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
    ASSERT_TRUE(w.Botones()->EsNuevo());
    ASSERT_TRUE(TeclearCampo(w, "TipoDocumento", "RM"));
    ASSERT_TRUE(TeclearCampo(w, "FormaPago", "1"));
    ASSERT_TRUE(test::clickButton(w, "Guardar"));
    ASSERT_FALSE(w.Botones()->EsNuevo());
    const QString id = w.Botones()->ID;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(TipoDocumento, '|', NumeroDoc) FROM documentossalida WHERE IdDocSal = '" +
                                id + "'"),
              "RM|" + w.Guardado()->UltimoNumero());
    EXPECT_EQ(db().raw().scalar("SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'RM' AND Sucursal = 1"),
              "1");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentos WHERE IdDocumento = '" + id + "'"), "1");
}

// Without the sales procedures a credit document is refused at its save. The payment form weighed
// is the one typed in the new header, whatever the document shown before New was paid by.
TEST_F(frmDocumentosESTest, TheTypedPaymentFormDecidesWhetherACreditDocumentIsRefused) {
    struct Caso {
        const char* mostrada;  // the payment form of the document shown
        const char* tecleada;
        bool guardada;
    };
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    auto& raw = db().raw();
    for (const Caso& c : {Caso{"2", "1", true}, Caso{"1", "2", false}}) {
        SCOPED_TRACE(std::string(c.mostrada) + " shown, " + c.tecleada + " typed");
        raw.exec("DELETE FROM documentossalida WHERE IdDocSal <> 'S1'");
        raw.exec(QStringLiteral("UPDATE documentossalida SET FormaPago = %1 WHERE IdDocSal = 'S1'").arg(QLatin1String(c.mostrada)));
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        Mostrar(w);
        ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
        ASSERT_TRUE(TeclearCampo(w, "FormaPago", QString::fromLatin1(c.tecleada)));
        if (!c.guardada)
            answers().answerMessage(vbOK).textContains("Los documentos a CREDITO no se pueden guardar");
        ASSERT_TRUE(test::clickButton(w, "Guardar"));
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM documentossalida WHERE IdDocSal <> 'S1' AND FormaPago = %1")
                                 .arg(QLatin1String(c.tecleada))),
                  c.guardada ? "1" : "0");
        EXPECT_EQ(w.Botones()->EsNuevo(), !c.guardada);
    }
}

// The Items button numbers a new header; closed with no line, the header goes again.
TEST_F(frmDocumentosESTest, ANewHeaderLeftWithoutLinesByTheItemsDialogIsNotKept) {
    db().raw().exec("DELETE FROM documentos");
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    ClassFactory::registerClass<QWidget>("FrmItemsFV", []() -> std::unique_ptr<QWidget> {
        return std::make_unique<DialogoFalso>();
    });
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    const QString antes = db().raw().scalar("SELECT COUNT(*) FROM documentossalida");
    Mostrar(w);
    ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
    ASSERT_TRUE(w.Botones()->EsNuevo());
    ASSERT_TRUE(TeclearCampo(w, "TipoDocumento", "RM"));
    ASSERT_TRUE(TeclearCampo(w, "FormaPago", "1"));
    ASSERT_TRUE(test::clickButton(w, "Items"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(DialogoFalso::vistoTipDoc, "RM");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentossalida"), antes);
    EXPECT_FALSE(w.Botones()->EsNuevo());
    EXPECT_FALSE(w.Botones()->EsEditado());
    ClassFactory::unregisterClass("FrmItemsFV");
}

TEST_F(frmDocumentosESTest, TheStarterDocumentFormsOpenTheirTypeAndNumberTheirHeaders) {
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*ed);
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    struct Caso {
        const char* codigo;
        const char* item;
        const char* tabla;
        const char* tipo;
        int panel;  // the option panel shown, -1 none
    };
    const Caso casos[] = {
        {"C0302", "03.1.02", "documentossalida", "FV", -1}, {"C0201", "02.1.01", "documentosentrada", "FC", 4},
        {"C0303", "03.1.03", "documentossalida", "CT", -1}, {"C0304", "03.1.04", "documentossalida", "TV", 6},
        {"C0305", "03.1.05", "documentossalida", "OS", 5},  {"C0110", "01.1.04", "documentossalida", "TS", 3},
        {"C0111", "01.1.05", "documentosentrada", "EM", -1}, {"C0204", "02.1.06", "documentossalida", "DP", -1},
    };
    db().raw().exec("DELETE FROM documentosentrada");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        test::FormRow fila = test::formRow(c.codigo, c.item, c.codigo);
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        f->CN = ed->CN();
        ASSERT_TRUE(f->CargarConf(c.codigo, QString()));
        EXPECT_EQ(f->FormPrg, "FRMDOCUMENTOES");
        app.FormLoad = f;
        db().raw().exec(QString("INSERT INTO %1 (%2, TipoDocumento, NumeroDoc) VALUES ('OTRO', 'XX', '1')")
                            .arg(c.tabla, QString(c.tabla) == "documentossalida" ? "IdDocSal" : "IdDocEnt"));
        auto w = ClassFactory::create<QWidget>(f->FormPrg);
        auto* doc = dynamic_cast<frmDocumentosES*>(w.get());
        ASSERT_TRUE(doc);
        ASSERT_FALSE(doc->Cancelado());
        ASSERT_TRUE(doc->FuenteDoc());
        EXPECT_EQ(doc->FuenteDoc()->ID(), c.tipo);
        for (int i = 0; i < doc->NumOpciones(); ++i) EXPECT_EQ(doc->Opciones(i)->isHidden(), i != c.panel) << i;
        // The window lists only documents of its own type.
        EXPECT_EQ(QString::number(doc->RsPrimary()->RecordCount()),
                  db().raw().scalar(QString("SELECT COUNT(*) FROM %1 WHERE TipoDocumento = '%2'").arg(c.tabla, c.tipo)));
        doc->Botones()->cmdBD_Click(4);
        ASSERT_TRUE(doc->Botones()->EsNuevo());
        for (dataforms::Campo* campo : doc->Campos())
            if (campo->NombreCampo == "Destino") campo->setTexto(Variant(QString("BODEGA")));
        ASSERT_TRUE(doc->Botones()->Guardar());
        if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) {
            w->resize(1200, 760);
            w->show();
            w->grab().save(ruta + "/" + c.codigo + ".png");
        }
        const QString id = doc->Botones()->ID;
        EXPECT_FALSE(doc->Guardado()->UltimoNumero().isEmpty());
        EXPECT_EQ(db().raw().scalar(QString("SELECT NumeroDoc FROM %1 WHERE TipoDocumento = '%2'").arg(c.tabla, c.tipo)),
                  doc->Guardado()->UltimoNumero());
        db().raw().exec(QString("DELETE FROM %1 WHERE TipoDocumento = 'XX'").arg(c.tabla));
    }
    appdef::Sesion().EntornoDatos = nullptr;
    appdef::Sesion().FormsRS = nullptr;
}

TEST_F(frmDocumentosESTest, AMultiplePaymentAsksItsMeansAfterTheSaveAndOnTheButton) {
    appdef::Sesion().EntornoDatos = std::make_shared<appdef::EntornoTsrADO>(*ed);
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    // The amounts asked one by one, as input boxes.
    struct Limpiar {
        decltype(Sesion().dialogoParametros) dialogo = Sesion().dialogoParametros;
        ~Limpiar() {
            Sesion().dialogoParametros = dialogo;
            appdef::Sesion().EntornoDatos = nullptr;
            appdef::Sesion().FormsRS = nullptr;
        }
    } limpiar;
    ASSERT_TRUE(CargarFormulario("C0304", "03.1.04"));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    Sesion().dialogoParametros = nullptr;
    QAbstractButton* boton = w.BotonOpcion("cmdMedioPago");
    ASSERT_TRUE(boton);
    Mostrar(w);
    ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
    dataforms::Campo* forma = nullptr;
    for (dataforms::Campo* c : w.Campos())
        if (c->NombreCampo == "FormaPago") forma = c;
    ASSERT_TRUE(forma);
    // The payment form as its lookup shows it, in any letter case.
    forma->setTexto(Variant(5));
    forma->setDescripcion("Multiple");
    // After the save: the user leaves the amounts; the document stays saved and is told so.
    answers().cancel(Question::Kind::Input).text("EFECTIVO");
    answers().answerMessage(vbOK).text("No se establecieron valores en Medios de Pago");
    ASSERT_TRUE(test::clickButton(w, "Guardar"));
    ASSERT_FALSE(w.Botones()->EsNuevo());
    EXPECT_ALL_ANSWERED();
    const QString id = w.Botones()->IdRS.toText();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentossalida WHERE IdDocSal = '" + id + "'"), "1");
    // The button asks again, for the window's total: the cash part given whole.
    forma->setTexto(Variant(5));
    forma->setDescripcion("MULTIPLE");
    answers().answerInput("0").text("EFECTIVO");
    for (const char* otra : {"CREDITO", "TARJETA DEBITO O CREDITO", "TRANSFERENCIA"}) answers().answerInput("0").text(otra);
    boton->click();
    EXPECT_ALL_ANSWERED();
    // Another payment form: the button asks nothing (an unscripted question fails the test).
    forma->setTexto(Variant(1));
    forma->setDescripcion("EFECTIVO");
    boton->click();
}

TEST_F(frmDocumentosESTest, PurchaseCostPanelRevertsTheMarksUnderItsPermission) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM documentosentrada");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes) "
             "VALUES ('E1', 'FC', '5', '2026-03-10', '2603')");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, AfectoCosto) "
             "VALUES ('L1', 'E1', 1, 'GEN001', 2, 100, -1), ('L2', 'E1', 2, 'GEN002', 1, 50, -1)");
    ASSERT_TRUE(CargarFormulario("C0201", "02.1.01"));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    ASSERT_EQ(w.Botones()->IdRS.toText(), "E1");
    // The purchase's panel is the cost panel; its buttons are served, another panel's are not.
    EXPECT_EQ(w.NumOpciones(), 11);
    EXPECT_FALSE(w.Opciones(4)->isHidden());
    EXPECT_TRUE(w.Opciones(6)->isHidden());
    for (const char* b : {"cmdRevCosteo", "CmdEstablecerCosto", "CmdLiquidarPV"}) EXPECT_TRUE(w.BotonOpcion(b)->isEnabled()) << b;
    EXPECT_FALSE(w.BotonOpcion("cmdNomF")->isEnabled());
    EXPECT_FALSE(w.BotonOpcion("cmdAutoLlenar"));
    auto marcas = [&] { return raw.scalar("SELECT GROUP_CONCAT(AfectoCosto ORDER BY Orden) FROM itemsentradas"); };

    // Without the permission nothing changes.
    answers().answerMessage(vbOK).text("No tiene privilegios suficientes para este procedimiento");
    w.BotonOpcion("cmdRevCosteo")->click();
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(marcas(), "-1,-1");
    QStringList pedidos;
    GeneralPRG::InstalarAutorizar([&pedidos](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
        pedidos << codigo;
        return true;
    });
    answers().answerMessage(vbOK).text("Proceso terminado");
    w.BotonOpcion("cmdRevCosteo")->click();
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(marcas(), "0,0");
    // The sale-price form is not in this company: told, no window.
    answers().answerMessage(vbOK).text("No tiene permisos para usar este Formulario");
    answers().answerMessage(vbOK).text("No se cargo el Formulario");
    w.BotonOpcion("CmdLiquidarPV")->click();
    EXPECT_TRUE(answers().allConsumed());
    EXPECT_EQ(pedidos, QStringList({"02_030", "03_200"}));
    GeneralPRG::InstalarAutorizar({});
    appdef::Sesion().EntornoDatos = nullptr;
    appdef::Sesion().FormsRS = nullptr;
}

TEST_F(frmDocumentosESTest, TheSalePriceFormShowsThePurchasesProductsAndSavesTheirPrices) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM documentosentrada");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes) "
             "VALUES ('E1', 'FC', '5', '2026-03-10', '2603'), ('E2', 'FC', '6', '2026-03-10', '2603')");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, Costo) VALUES "
             "('L1', 'E1', 1, 'GEN001', 2, 100, 100), ('L2', 'E1', 2, 'GEN002', 1, 50, 50), "
             "('L3', 'E1', 3, 'GEN001', 1, 100, 100), ('L4', 'E2', 1, 'GEN003', 1, 10, 10)");
    forms::VentanaDatos::Registrar();
    // As the main window finds it: the program's resource, written to a file for the loader.
    QByteArray bytes;
    ASSERT_TRUE(Provisional::LeerRecursoBytes(bytes, "C0310", "FORMS03"));
    QTemporaryDir dir;
    QFile archivo(dir.filePath("def.txt"));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(bytes);
    archivo.close();
    test::FormRow fila = test::formRow("C0310", "03.1.10", "C0310");
    fila.editS = -1;
    appdef::Sesion().FormsRS = test::formsList({fila});
    auto f = std::make_shared<appdef::cFormulario>();
    ASSERT_TRUE(f->CargarConf("C0310", archivo.fileName()));
    EXPECT_EQ(f->StrParametros.trimmed(), "IdDoc TEXTO");
    // What the purchase's "Precios de Venta..." hands it: the purchase's key.
    f->prmts = std::make_shared<TsrParametros>();
    f->prmts->Add("IdDoc", "TEXTO");
    f->prmts->Buscar("IdDoc")->setValor(Variant(QString("E1")));
    app.FormLoad = f;
    auto w = ClassFactory::create<QWidget>(f->FormPrg);
    auto* v = qobject_cast<forms::VentanaDatos*>(w.get());
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->Cancelado());
    auto rs = v->RsPrimary();
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 2);  // one row per product of this purchase
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()["CodProducto"].Value().toText(), "GEN001");
    EXPECT_EQ(rs->Fields()["Cant"].Value().cDbl(), 3.0);
    v->Botones->Editar();
    for (dataforms::Campo* c : v->Campos())
        if (c->NombreCampo == "PrecioVenta01") c->setTexto(Variant(4100));
    ASSERT_TRUE(v->Botones->Guardar());
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) {
        w->resize(1000, 700);
        w->show();
        w->grab().save(ruta + "/C0310.png");
    }
    EXPECT_EQ(raw.scalar("SELECT PrecioVenta01 FROM preciob WHERE CodProducto = 'GEN001'"), "4100.0000");
    EXPECT_EQ(raw.scalar("SELECT PrecioVenta01 FROM preciob WHERE CodProducto = 'GEN002'"), "13000.0000");
    raw.exec("UPDATE preciob SET PrecioVenta01 = 3500 WHERE CodProducto = 'GEN001'");
    appdef::Sesion().FormsRS = nullptr;
}

TEST_F(frmDocumentosESTest, TheTransferWindowReviewsAndCarriesOutItsTransferFromThePanel) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM traslados");
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM documentosentrada");
    raw.exec("DELETE FROM puestos WHERE IdPuesto = 2");
    raw.exec("INSERT INTO puestos (IdPuesto, Nombre, Sucursal) VALUES (2, 'BODEGA', 1)");
    raw.exec("DELETE FROM terceros WHERE IdTercero = 'BODEGA'");
    raw.exec("INSERT INTO terceros (IdTercero, Nombre, Apellido, TipoTercero) VALUES ('BODEGA', 'BODEGA', '', '4')");
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, Puesto, Destino) "
             "VALUES ('T1', 'TS', '1', '2026-03-10', '2603', 1, 'BODEGA')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
             "('T1-1', 'T1', 1, 'GEN001', 3, 100)");
    struct Limpiar {
        test::RawOdbc& r;
        ~Limpiar() {
            r.exec("DELETE FROM traslados");
            r.exec("DELETE FROM puestos WHERE IdPuesto = 2");
        }
    } limpiar{raw};
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().puesto = 1;
    Sesion().nombrePuesto = "Puesto Principal";
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 10));
    ASSERT_TRUE(CargarFormulario("C0110", "01.1.04", true));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    ASSERT_EQ(w.Botones()->IdRS.toText(), "T1");
    QAbstractButton* et = w.BotonOpcion("CmdET");
    ASSERT_TRUE(et);
    EXPECT_TRUE(et->isEnabled());
    for (const char* b : {"cmdRevisarTR", "CmdAsociarTR"}) EXPECT_TRUE(w.BotonOpcion(b)->isEnabled()) << b;
    // Editing first: the button asks for a save.
    w.Botones()->Editar();
    answers().answerMessage(vbOK).text("Debe guardar primero el documento");
    et->click();
    EXPECT_TRUE(answers().allConsumed());
    w.Botones()->cmdBD_Click(6);  // cancel the edit
    ASSERT_FALSE(w.Botones()->EsEditado());
    et->click();
    EXPECT_EQ(et->text(), "Traslado Efectuado");
    EXPECT_EQ(w.findChild<QLabel*>("LblEstadoTR")->text(), "Traslado Ok");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM itemsentradas WHERE IdSal = 'T1-1' AND Cant = 3"), "1");
    EXPECT_EQ(w.findChild<QLineEdit*>("PtoEnt")->text(), "BODEGA");
    // Moving to the record again reviews it.
    w.Botones()->cmdBD_Click(0);
    EXPECT_EQ(w.findChild<QLabel*>("LblEstadoTR")->text(), "Traslado OK");
    EXPECT_EQ(w.findChild<QLineEdit*>("NumTE")->text(), "TE. " + raw.scalar("SELECT NumeroDoc FROM documentosentrada"));
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) {
        w.resize(1200, 760);
        w.show();
        w.grab().save(ruta + "/C0110-efectuado.png");
    }
}

// A window whose lines are typed in the grid: Enter through a new header (or a click in the grid)
// numbers it on the way into the lines; left from there without a line (Escape) it is dropped and
// its number goes back, and the next document takes that number with the line typed in the grid.
TEST_F(frmDocumentosESTest, EnterThroughAGridDocumentsHeaderLeavesNoEmptyNumberedDocument) {
    auto& raw = db().raw();
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    ASSERT_TRUE(CargarFormulario("C0204", "02.1.06", true));
    const auto contador = [&raw] {
        return raw.scalar("SELECT IFNULL(MAX(ValorActual), 0) FROM comprobantes_consec WHERE Comprobante = 'DP' AND Sucursal = 1");
    };
    const auto devoluciones = [&raw] {
        return raw.scalar("SELECT IFNULL(GROUP_CONCAT(NumeroDoc ORDER BY NumeroDoc), '') FROM documentossalida "
                          "WHERE TipoDocumento = 'DP'");
    };
    const QString antes = contador();
    const QString siguiente = QStringLiteral("%1").arg(antes.toInt() + 1, 7, 10, QLatin1Char('0'));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    Mostrar(w);
    grid::Rejilla* rejilla = w.Rejilla()->Grid();
    // New, then Enter where the focus stands until it is in the lines.
    const auto hastaLineas = [&] {
        ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
        ASSERT_TRUE(w.Botones()->EsNuevo());
        for (int i = 0; i < 10 && QApplication::focusWidget() != rejilla; ++i) {
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        ASSERT_EQ(QApplication::focusWidget(), rejilla);
    };
    hastaLineas();
    EXPECT_EQ(devoluciones(), siguiente);  // numbered as its lines begin
    QTest::keyClick(rejilla, Qt::Key_Escape);
    EXPECT_EQ(devoluciones(), "");
    EXPECT_EQ(contador(), antes);
    EXPECT_FALSE(w.Botones()->EsNuevo() || w.Botones()->EsEditado());

    ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
    const int entrada = rejilla->Rows() - 1;
    test::clickCell(*rejilla, rejilla->model()->index(entrada - 1, 3));
    ASSERT_EQ(QApplication::focusWidget(), rejilla);
    EXPECT_EQ(devoluciones(), siguiente);
    ASSERT_TRUE(TeclearLinea(*rejilla, entrada, {{4, "GEN001"}, {5, "2"}, {7, "3500"}}));
    QTest::keyClick(rejilla, Qt::Key_Up);  // the line is saved as it is left
    ASSERT_TRUE(test::clickButton(w, "Guardar"));
    EXPECT_FALSE(w.Botones()->EsEditado());
    EXPECT_EQ(devoluciones(), siguiente);
    EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CodProducto, Cant * 1e0, ValorUnit * 1e0) FROM itemssalidas"), "GEN001|2|3500");
}

// Tab from the last header field of a new document goes into its lines as Enter does: the header
// is numbered and kept on the way, the grid stands on its first line, never on the totals, and
// Shift+Tab from there comes back to that field.
TEST_F(frmDocumentosESTest, TabFromTheLastHeaderFieldEntersTheLinesAsEnterDoes) {
    auto& raw = db().raw();
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    for (const auto& [forma, item] : {std::pair{"C0204", "02.1.06"}, std::pair{"C0302", "03.1.02"}}) {
        SCOPED_TRACE(forma);
        ASSERT_TRUE(CargarFormulario(forma, item, true));
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        Mostrar(w);
        grid::Rejilla* rejilla = w.Rejilla()->Grid();
        ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
        dataforms::Campo* ultimo = w.Campos().value(w.Botones()->UltimoCampoVisible);
        ASSERT_TRUE(ultimo);
        QTest::mouseClick(ultimo->CajaTexto(), Qt::LeftButton);
        ASSERT_TRUE(ultimo->isAncestorOf(QApplication::focusWidget()));
        // Tab until the focus leaves the field (its search button is a stop of its own).
        for (int i = 0; i < 3 && ultimo->isAncestorOf(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), rejilla);
        EXPECT_EQ(rejilla->Row(), 1);
        EXPECT_TRUE(w.Botones()->EsEditado());
        EXPECT_FALSE(w.Botones()->EsNuevo());
        const QString id = w.Botones()->IdRS.toText();
        EXPECT_NE(raw.scalar("SELECT IFNULL(NumeroDoc, '') FROM documentossalida WHERE IdDocSal = '" + id + "'"), "");
        QTest::keyClick(rejilla, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(ultimo->isAncestorOf(QApplication::focusWidget()));
    }
}

// A line typed in the grid gets its VAT rate as the document is saved: the window then shows the
// saved document's totals and the line's rate, as stored. 2 x 3,500 = 7,000, VAT 19 % 1,330,
// total 8,330; the sale's 10 % discount leaves 6,300, VAT 1,197, total 7,497.
TEST_F(frmDocumentosESTest, AfterTheSaveAGridTypedDocumentShowsItsStoredVatAndTotal) {
    struct Caso {
        const char* forma;
        const char* item;
        const char* descuento;  // typed in the sales grid's discount column; none when empty
        const char* subtotal;
        const char* iva;
        const char* total;
    };
    auto& raw = db().raw();
    const auto olvidar = qScopeGuard([] { Sesion().regimen.clear(); });
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    Sesion().regimen = QStringLiteral("COMUN");
    for (const Caso& c : {Caso{"C0204", "02.1.06", "", "7000.00", "1330.00", "8330.00"},
                          Caso{"C0302", "03.1.02", "10", "6300.00", "1197.00", "7497.00"}}) {
        SCOPED_TRACE(c.forma);
        ASSERT_TRUE(CargarFormulario(c.forma, c.item, true));
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        Mostrar(w);
        grid::Rejilla* rejilla = w.Rejilla()->Grid();
        ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
        const int entrada = rejilla->Rows() - 1;
        test::clickCell(*rejilla, rejilla->model()->index(entrada - 1, 3));
        ASSERT_EQ(QApplication::focusWidget(), rejilla);
        ASSERT_TRUE(TeclearLinea(*rejilla, entrada, {{4, "GEN001"}, {5, "2"}, {7, "3500"}, {9, c.descuento}}));
        ASSERT_TRUE(test::clickButton(w, "Guardar"));
        ASSERT_FALSE(w.Botones()->EsNuevo() || w.Botones()->EsEditado());
        const QString id = w.Botones()->IdRS.toText();
        EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', Iva * 1e0, DtoDir * 1e0) FROM itemssalidas WHERE DocRelacionado = '" + id + "'"),
                  QString::fromLatin1(*c.descuento ? "0.19|0.1" : "0.19|0"));
        EXPECT_EQ(raw.scalar("SELECT CONCAT_WS('|', CAST(SubTotal AS DECIMAL(14,2)), CAST(IVA AS DECIMAL(14,2)), "
                             "CAST(TotalDoc AS DECIMAL(14,2))) FROM documentossalida WHERE IdDocSal = '" + id + "'"),
                  QStringLiteral("%1|%2|%3").arg(QLatin1String(c.subtotal), QLatin1String(c.iva), QLatin1String(c.total)));
        EXPECT_EQ(w.SubTotal("SubTotal"), Currency::fromDouble(QString::fromLatin1(c.subtotal).toDouble()));
        EXPECT_EQ(w.SubTotal("IVA"), Currency::fromDouble(QString::fromLatin1(c.iva).toDouble()));
        EXPECT_EQ(w.SubTotal("Total"), Currency::fromDouble(QString::fromLatin1(c.total).toDouble()));
        EXPECT_EQ(w.TotalDoc, Currency::fromDouble(QString::fromLatin1(c.total).toDouble()));
        // The line's rate in its own column, as the grid reads it back.
        EXPECT_EQ(rejilla->TextMatrix(1, 8), "0,19");
    }
}

// The sales grid's discount is typed in per cent, as its title and its cells say, and kept as the
// fraction its column stores: "10" and "0,1" are 0,1. 100 or more, below 0, or "1.200,50" (a
// thousand per cent) are refused naming the column as it shows, and the line is not saved. Lines that leave a document
// below zero keep it from being saved, unless it is a return.
TEST_F(frmDocumentosESTest, TheDiscountIsTypedInPerCentAndKeptBelowAHundred) {
    auto& raw = db().raw();
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    ASSERT_TRUE(CargarFormulario("C0302", "03.1.02", true));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    Mostrar(w);
    grid::Rejilla* rejilla = w.Rejilla()->Grid();
    ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
    const int entrada = rejilla->Rows() - 1;
    test::clickCell(*rejilla, rejilla->model()->index(entrada - 1, 3));
    ASSERT_EQ(QApplication::focusWidget(), rejilla);
    EXPECT_EQ(rejilla->TextMatrix(0, 9), "Descuento %");
    const QString id = w.Botones()->IdRS.toText();
    const QString lineas = "SELECT COUNT(*) FROM itemssalidas WHERE DocRelacionado = " + ado::sqlLiteral(id);
    ASSERT_TRUE(TeclearLinea(*rejilla, entrada, {{4, "GEN001"}, {5, "2"}, {7, "3500"}}));
    for (const auto& [tecleado, leido] : {std::pair{"100", "100"}, std::pair{"-5", "-5"}, std::pair{"1.200,50", "1200,5"}}) {
        SCOPED_TRACE(tecleado);
        ASSERT_TRUE(TeclearLinea(*rejilla, entrada, {{9, tecleado}}));
        answers().answerMessage(vbOK).text(QStringLiteral("El valor << %1% >> del campo Descuento % no es un descuento valido: escriba "
                                                          "un porcentaje desde 0 y menor que 100 (10 es 10 %)")
                                               .arg(QLatin1String(leido)));
        EXPECT_FALSE(test::DejarFila(*rejilla));
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(raw.scalar(lineas), "0");
    }
    // A number of 1 or more is a percentage, below 1 the fraction itself: "0,1" and "10" are 10 %.
    for (const auto& [tecleado, guardado] : {std::pair{"0,1", "0.1"}, std::pair{"25", "0.25"}, std::pair{"10", "0.1"}}) {
        SCOPED_TRACE(tecleado);
        ASSERT_TRUE(TeclearLinea(*rejilla, entrada, {{9, tecleado}}));
        ASSERT_TRUE(test::DejarFila(*rejilla));
        EXPECT_EQ(raw.scalar("SELECT DtoDir * 1e0 FROM itemssalidas WHERE DocRelacionado = " + ado::sqlLiteral(id)),
                  QLatin1String(guardado));
    }
    EXPECT_EQ(rejilla->model()->index(entrada - 1, 8).data().toString(), "10,00%");

    // 2 x 3,500 less 10 % is 6,300; 10 returned at 1,000 would leave -3,700.
    ASSERT_TRUE(TeclearLinea(*rejilla, rejilla->Rows() - 1, {{4, "GEN002"}, {5, "-10"}, {7, "1000"}}));
    ASSERT_TRUE(test::DejarFila(*rejilla, Qt::Key_Up));
    answers().answerMessage(vbOK).title("Documento con total negativo").textContains("Este documento quedaría con subtotal -3.700,00");
    ASSERT_TRUE(test::clickButton(w, "Guardar"));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(w.Botones()->EsEditado());

    // A return may.
    ASSERT_TRUE(CargarFormulario("C0204", "02.1.06", true));
    frmDocumentosES dp;
    ASSERT_FALSE(dp.Cancelado());
    Mostrar(dp);
    grid::Rejilla* lineasDP = dp.Rejilla()->Grid();
    ASSERT_TRUE(test::clickButton(dp, "Nuevo registro"));
    test::clickCell(*lineasDP, lineasDP->model()->index(lineasDP->Rows() - 2, 3));
    ASSERT_TRUE(TeclearLinea(*lineasDP, lineasDP->Rows() - 1, {{4, "GEN001"}, {5, "-1"}, {7, "100"}}));
    ASSERT_TRUE(test::clickButton(dp, "Guardar"));
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(dp.Botones()->EsEditado());
}

// A sale paid "MULTIPLE" whose line was typed in the grid: the split asked after the save is of
// the total with the line's VAT. 2 x 3,500 less 10 % = 6,300, VAT 19 % 1,197, total 7,497,
// paid 5,000 in cash and 2,497 by card.
TEST_F(frmDocumentosESTest, AGridTypedSalePaidMultipleSplitsItsTotalWithVat) {
    auto& raw = db().raw();
    const auto dialogo = Sesion().dialogoParametros;
    const auto olvidar = qScopeGuard([dialogo] {
        Sesion().dialogoParametros = dialogo;
        Sesion().regimen.clear();
    });
    // The amounts asked one by one, as input boxes.
    Sesion().dialogoParametros = nullptr;
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    Sesion().regimen = QStringLiteral("COMUN");
    ASSERT_TRUE(CargarFormulario("C0302", "03.1.02", true));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    Mostrar(w);
    grid::Rejilla* rejilla = w.Rejilla()->Grid();
    ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
    ASSERT_TRUE(TeclearCampo(w, "FormaPago", "5"));
    const int entrada = rejilla->Rows() - 1;
    test::clickCell(*rejilla, rejilla->model()->index(entrada - 1, 3));
    ASSERT_EQ(QApplication::focusWidget(), rejilla);
    ASSERT_TRUE(TeclearLinea(*rejilla, entrada, {{4, "GEN001"}, {5, "2"}, {7, "3500"}, {9, "10"}}));
    // A split of another total would be refused with its difference, a question not scripted here.
    answers().answerInput("5000").text("EFECTIVO");
    answers().answerInput("0").text("CREDITO");
    answers().answerInput("2497").text("TARJETA DEBITO O CREDITO");
    answers().answerInput("0").text("TRANSFERENCIA");
    ASSERT_TRUE(test::clickButton(w, "Guardar"));
    EXPECT_ALL_ANSWERED();
    const QString id = w.Botones()->IdRS.toText();
    EXPECT_EQ(raw.scalar("SELECT CAST(TotalDoc AS DECIMAL(14,2)) FROM documentossalida WHERE IdDocSal = '" + id + "'"), "7497.00");
    EXPECT_EQ(raw.scalar("SELECT GROUP_CONCAT(CONCAT(FormaPago, '|', CAST(Valor AS DECIMAL(14,2))) ORDER BY FormaPago SEPARATOR ';') "
                         "FROM documentossal_fp WHERE IdDoc = '" + id + "'"),
              "1|5000.00;3|2497.00");
    EXPECT_EQ(w.TotalDoc, Currency::fromDouble(7497));
}

// Lines typed in the grid keep the order they were typed in: 1, 2, 3 as stored, and a line typed
// into the saved document after the highest stored one (7 here, as another way of entering lines
// left it).
TEST_F(frmDocumentosESTest, GridTypedLinesKeepTheirOrderInTheDocument) {
    auto& raw = db().raw();
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    const QString mes = Sesion().mesACT;
    const auto olvidar = qScopeGuard([mes] { Sesion().mesACT = mes; });
    Sesion().mesACT = QDate::currentDate().toString("yyMM");  // the purchase's costing asks for its month
    for (const VentanaLineas& c : kVentanasLineas) {
        SCOPED_TRACE(c.forma);
        const QString tabla = QString::fromLatin1(c.tabla);
        ASSERT_TRUE(CargarFormulario(c.forma, c.item, true));
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        Mostrar(w);
        grid::Rejilla* rejilla = w.Rejilla()->Grid();
        const auto teclear = [&](const char* codigo) { ASSERT_TRUE(TeclearYSubir(*rejilla, codigo)); };
        const auto guardar = [&] { GuardarSinCostear(w, c.costea); };
        ASSERT_NO_FATAL_FAILURE(NuevoConTresLineas(w, c.costea));
        ASSERT_FALSE(w.Botones()->EsNuevo() || w.Botones()->EsEditado());
        const QString id = w.Botones()->IdRS.toText();
        const QString lineas = "SELECT GROUP_CONCAT(CONCAT(CodProducto, ':', Orden) ORDER BY Orden) FROM " + tabla +
                               " WHERE DocRelacionado = " + ado::sqlLiteral(id);
        EXPECT_EQ(raw.scalar(lineas), "GEN003:1,GEN001:2,GEN002:3");

        raw.exec("INSERT INTO " + tabla + " (" + c.llave + ", DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES (" +
                 ado::sqlLiteral(id + "-7") + ", " + ado::sqlLiteral(id) + ", 7, 'PAP001', 1, 100)");
        ASSERT_TRUE(test::clickButton(w, "Editar registro"));
        test::clickCell(*rejilla, rejilla->model()->index(rejilla->Rows() - 2, 3));
        teclear("PAP002");
        guardar();
        EXPECT_EQ(raw.scalar(lineas), "GEN003:1,GEN001:2,GEN002:3,PAP001:7,PAP002:8");
    }
}

// Each line typed is read back with the header's totals the server keeps: the window's total
// follows every line before the save, and a line another workstation added meanwhile shows with
// the next line typed, its amount in the total.
TEST_F(frmDocumentosESTest, ATypedLineShowsTheHeadersTotalAndTheLinesOfOtherWorkstations) {
    auto& raw = db().raw();
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    const QString mes = Sesion().mesACT;
    const auto olvidar = qScopeGuard([mes] { Sesion().mesACT = mes; });
    Sesion().mesACT = QDate::currentDate().toString("yyMM");
    for (const VentanaLineas& c : kVentanasLineas) {
        SCOPED_TRACE(c.forma);
        const QString tabla = QString::fromLatin1(c.tabla);
        const bool compra = tabla == u"itemsentradas";
        ASSERT_TRUE(CargarFormulario(c.forma, c.item, true));
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        Mostrar(w);
        grid::Rejilla* rejilla = w.Rejilla()->Grid();
        // A line typed at the entry row and left downwards, as the user goes on to the next one.
        const auto teclear = [&](const char* codigo) {
            ASSERT_TRUE(TeclearLinea(*rejilla, rejilla->Rows() - 1, {{4, codigo}, {5, "2"}, {7, "100"}}));
            ASSERT_TRUE(test::DejarFila(*rejilla));
        };
        ASSERT_TRUE(test::clickButton(w, "Nuevo registro"));
        test::clickCell(*rejilla, rejilla->model()->index(rejilla->Rows() - 2, 3));
        ASSERT_NO_FATAL_FAILURE(teclear("GEN001"));
        const QString id = w.Botones()->IdRS.toText();
        // The header's amounts as the server keeps them, and as the window's boxes show them.
        const auto servidor = [&] {
            QStringList v;
            for (const QString& x : raw.scalar(QStringLiteral("SELECT CONCAT_WS('|', TotalDoc, SubTotal, IVA) FROM %1 WHERE %2 = %3")
                                                   .arg(compra ? "documentosentrada" : "documentossalida",
                                                        compra ? "IdDocEnt" : "IdDocSal", ado::sqlLiteral(id)))
                                        .split(u'|'))
                v << Currency::fromDouble(x.toDouble()).toString();
            return v.join(u'|');
        };
        const auto ventana = [&] {
            QStringList v;
            for (const char* caja : {"Total", "SubTotal", "IVA"}) v << w.SubTotal(caja).toString();
            return v.join(u'|');
        };
        EXPECT_EQ(ventana(), servidor());
        raw.exec("INSERT INTO " + tabla + " (" + c.llave + ", DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES (" +
                 ado::sqlLiteral(id + "-otra") + ", " + ado::sqlLiteral(id) + ", 5, 'PAP001', 3, 70)");
        const QString antes = servidor();
        ASSERT_NO_FATAL_FAILURE(teclear("GEN002"));
        EXPECT_NE(servidor(), antes);
        EXPECT_EQ(ventana(), servidor());
        QStringList vistos;
        for (int r = 1; r < rejilla->Rows(); ++r)
            if (!rejilla->TextMatrix(r, 4).isEmpty()) vistos << rejilla->TextMatrix(r, 4);
        EXPECT_EQ(vistos, QStringList({"GEN001", "PAP001", "GEN002"}));
        GuardarSinCostear(w, c.costea);
    }
}

// A saved document opened again lists its lines in the order they were entered, whatever their
// keys: with the line counter at 8 the grid's lines take the keys "9", "10" and "11", a line
// entered as the item dialog writes it "<document>-12" (sorting before them all), and the grid's
// next line "13".
TEST_F(frmDocumentosESTest, AReopenedDocumentListsItsLinesInTheOrderTheyWereEntered) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM documentosentrada");
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    Sesion().fechaProg = VbDate::today();
    const QString mes = Sesion().mesACT;
    const auto olvidar = qScopeGuard([mes] { Sesion().mesACT = mes; });
    Sesion().mesACT = QDate::currentDate().toString("yyMM");
    for (const VentanaLineas& c : kVentanasLineas) {
        SCOPED_TRACE(c.forma);
        const QString tabla = QString::fromLatin1(c.tabla);
        raw.exec("UPDATE consecutivos SET Consecutivo = 8 WHERE Tabla = '" + tabla + "'");
        ASSERT_TRUE(CargarFormulario(c.forma, c.item, true));
        QString id;
        {
            frmDocumentosES w;
            ASSERT_FALSE(w.Cancelado());
            Mostrar(w);
            grid::Rejilla* rejilla = w.Rejilla()->Grid();
            const auto teclear = [&](const char* codigo) { ASSERT_TRUE(TeclearYSubir(*rejilla, codigo)); };
            const auto guardar = [&] { GuardarSinCostear(w, c.costea); };
            ASSERT_NO_FATAL_FAILURE(NuevoConTresLineas(w, c.costea));
            id = w.Botones()->IdRS.toText();
            raw.exec("UPDATE consecutivos SET Consecutivo = 12 WHERE Tabla = '" + tabla + "'");
            raw.exec("INSERT INTO " + tabla + " (" + c.llave + ", DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES (" +
                     ado::sqlLiteral(id + "-12") + ", " + ado::sqlLiteral(id) + ", 12, 'PAP001', 1, 100)");
            ASSERT_TRUE(test::clickButton(w, "Editar registro"));
            test::clickCell(*rejilla, rejilla->model()->index(rejilla->Rows() - 2, 3));
            teclear("PAP002");
            guardar();
        }
        ASSERT_EQ(raw.scalar("SELECT GROUP_CONCAT(" + QString::fromLatin1(c.llave) + " ORDER BY Orden) FROM " + tabla +
                             " WHERE DocRelacionado = " + ado::sqlLiteral(id)),
                  "9,10,11," + id + "-12,13");
        ASSERT_TRUE(CargarFormulario(c.forma, c.item, true));
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        Mostrar(w);
        ASSERT_EQ(w.Botones()->IdRS.toText(), id);
        grid::Rejilla* rejilla = w.Rejilla()->Grid();
        QStringList lineas;
        for (int f = 1; f < rejilla->Rows(); ++f)
            if (!rejilla->TextMatrix(f, 4).isEmpty()) lineas << rejilla->TextMatrix(f, 4);
        EXPECT_EQ(lineas, (QStringList{"GEN003", "GEN001", "GEN002", "PAP001", "PAP002"}));
    }
}

// A detail whose statement lacks the place its fields name still opens, its lines unordered.
TEST_F(frmDocumentosESTest, ADetailWithoutThePlaceItsFieldsNameStillOpens) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, FormaPago, CodTercero) "
             "VALUES ('F1', 'FV', '1', '2026-03-10', '2603', 1, '900000002')");
    raw.exec("INSERT INTO itemssalidas (IdSalida, DocRelacionado, Orden, CodProducto, Cant, ValorUnit) VALUES "
             "('F1-1', 'F1', 1, 'GEN001', 1, 100), ('F1-2', 'F1', 2, 'GEN002', 1, 100)");
    ASSERT_TRUE(CargarFormulario("C0302", "03.1.02"));
    appdef::cSeccion& d = app.FormLoad->SeccionD();
    d.TipoSQL = "SQL";
    d.SQL = "SELECT IdSalida, DocRelacionado, 0 AS Posicion, CodProducto, Cant, Entregado, ValorUnit FROM itemssalidas";
    // The mismatch is told as before, once.
    answers().answerMessage(vbOK).text("El campo << C0302D-Orden >> No concuerda con el Index del DataSet");
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_ALL_ANSWERED();
    ASSERT_EQ(w.Botones()->IdRS.toText(), "F1");
    ASSERT_TRUE(w.Botones()->cr2());
    EXPECT_EQ(w.Botones()->cr2()->RecordCount(), 2);
}

TEST(frmDocumentosESDialogo, TheDefinitionNamesTheItemDialog) {
    struct Caso {
        const char* interfaz;
        const char* objeto;
        int metodo;
        const char* dialogo;
    };
    const Caso casos[] = {
        {"frmitemsfv ", "", 0, "FrmItemsFV"},          {"FRMITEMSMI", "", 1, "FrmItemsEB"},
        {"FRMITEMSMI", "", 0, "FrmItemsMI"},           {"", "07EntradasMcia", 0, "FrmItemsMI"},
        {"", "02_FACTURASCOMPRA", 0, "FrmItemsDE"},    {"", "01_TrasladosSalida", 0, "FrmItemsTS"},
        {"FRMITEMSFVC", "", 0, "FrmItemsFVC"},         {"", "03PEDIDOSCLT", 0, "FrmItemsPC"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(frmDocumentosES::DialogoItems(c.interfaz, c.objeto, c.metodo), QString::fromLatin1(c.dialogo))
            << c.interfaz << "/" << c.objeto;
    QString mensaje;
    EXPECT_TRUE(frmDocumentosES::DialogoItems("", "otra", 0, &mensaje).isEmpty());
    EXPECT_EQ(mensaje, "No se ha definido un Interfaz personalizado para adicionar Items");
}
