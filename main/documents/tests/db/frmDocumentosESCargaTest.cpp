// The document window's load, activation and record events, offscreen on a company database:
// the sales settings and the document type it loads with, the buttons of the user's level, the
// checks of a new document, a converted quotation, what a move keeps, the total, the payment
// term from the customer and Enter in the header.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QDialog>
#include <QFrame>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "Campo.h"
#include "ClassFactory.h"
#include "DocumentoVentanaSuite.h"
#include "FrmItems.h"
#include "GeneralPRG.h"
#include "ModulosCfg.h"
#include "ScriptedAnswers.h"
#include "TsrFuente.h"
#include "TsrTwips.h"
#include "VbError.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;

namespace {

dataforms::Campo* CampoDe(frmDocumentosES& w, const QString& nombre) {
    for (dataforms::Campo* c : w.Campos())
        if (c->NombreCampo.compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

// An item dialog that only counts its openings.
class DialogoContado : public QDialog, public FrmItems {
public:
    static inline int abiertos = 0;
    int exec() override {
        ++abiertos;
        return QDialog::Accepted;
    }
};

}  // namespace

class frmDocumentosESCarga : public DocumentoVentanaSuite<frmDocumentosESCarga> {
protected:
    void SetUp() override {
        DocumentoVentanaSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        antes_ = Sesion();
        Ventas({});
    }
    void TearDown() override {
        Sesion().usuario = antes_.usuario;
        Sesion().nivelUsuario = antes_.nivelUsuario;
        Sesion().caja = antes_.caja;
        Sesion().puesto = antes_.puesto;
        ModulosCfgGlobal() = ModulosCfg();
        if (!IsSkipped()) db().raw().exec("DELETE FROM configuracion WHERE Opcion = '03VENTAS'");
        DocumentoVentanaSuite::TearDown();
    }
    // The sales-module option with these lines (key, value).
    void Ventas(std::initializer_list<std::pair<const char*, const char*>> lineas) {
        QString datos = "[CONFIG]\r\nDefCmp = Desc" + QString(QChar(0xAC)) + "Valor\r\n";
        for (const auto& [clave, valor] : lineas)
            datos += QString::fromUtf8(clave) + " = d" + QChar(0xAC) + QString::fromUtf8(valor) + "\r\n";
        datos += "[FINSECCION]";
        db().raw().exec("DELETE FROM configuracion WHERE Opcion = '03VENTAS'");
        db().raw().exec("INSERT INTO configuracion (Opcion, datos) VALUES ('03VENTAS', '" + datos + "')");
        ModulosCfgGlobal() = ModulosCfg();
    }
    // The test definition over more columns of the header, with these fields after the four.
    appdef::cFormularioPtr Ampliada(const QString& columnas, std::initializer_list<test::CampoPrueba> campos) {
        auto f = Definicion();
        appdef::cSeccion& m = f->SeccionM();
        m.SQL = m.SqlForm = "SELECT IdDocSal, TipoDocumento, NumeroDoc, FormaPago, " + columnas +
                            " FROM documentossalida ORDER BY IdDocSal";
        AgregarCampos(m, campos, 1200);
        int i = 4;
        for (const test::CampoPrueba& c : campos) m.Campos().Item("TSTD-" + QString::fromUtf8(c.nombre))->Index = std::int16_t(i++);
        return f;
    }
    // The starter sales invoice form over one cash invoice of March.
    bool FacturaInicial() {
        db().raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, FormaPago, CodTercero) "
                        "VALUES ('F1', 'FV', '1', '2026-03-10', '2603', 1, '222222222222')");
        return CargarFormulario("C0302", "03.1.02");
    }
    SesionPrg antes_;
};

TEST_F(frmDocumentosESCarga, TheSalesSettingsAreReadAtLoad) {
    Sesion().puesto = 4;
    struct Caso {
        const char* solicitar;
        const char* bodegas;
        bool solicita;
        QStringList lista;
    } casos[] = {
        {"sí", "01,03", true, {"01", "03"}},
        {"TRUE", "01, 03", false, {"01", " 03"}},  // the pieces keep their blanks
        {"1", "  ", false, {"4"}},                  // none: the active workstation alone
        {"S", "07", true, {"07"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bodegas);
        Ventas({{"SolicitarVendedor", c.solicitar}, {"BodegasFacturacion", c.bodegas}, {"GenerarEnBodegaActiva", "no"}});
        app.FormLoad = Definicion();
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        EXPECT_EQ(w.SolicitarVendedor, c.solicita);
        EXPECT_EQ(w.BodegasFacturacion, c.lista);
        EXPECT_EQ(w.UltimaBodega, c.lista.size() - 1);
        EXPECT_FALSE(w.GenerarEnBodegaActiva);
        EXPECT_FALSE(w.ClientesVendedores);
    }
}

TEST_F(frmDocumentosESCarga, TheDocumentTypeComesFromTheFilterOrTheTypeFieldsDefaults) {
    BarraEstado barra(2);
    GeneralPRG::RegistrarBarraEstado(&barra);
    struct Caso {
        const char* campoWhere;
        const char* predTipoDoc;  // nullptr: no "TipoDoc" field
        const char* tipo;
    } casos[] = {
        {"tipodocumento", "CT", "RM"},  // the filter wins over any default
        {"", "CT", "CT"},               // "TipoDoc" wins over "TipoDocumento" ("RM")
        {"", nullptr, "RM"},
        {"Otro", "", ""},               // an empty "TipoDoc" default still wins
    };
    // The grid's contra entry is the type's, as the window read it.
    const QString contrapartidas = db().raw().scalar(
        "SELECT GROUP_CONCAT(CONCAT(IdComprobante, '=', IFNULL(Contrapartida, '')) ORDER BY IdComprobante) FROM comprobantes "
        "WHERE IdComprobante IN ('CT', 'RM')");
    db().raw().exec("UPDATE comprobantes SET Contrapartida = IF(IdComprobante = 'CT', 'CREDITO', 'DEBITO') WHERE IdComprobante IN "
                    "('CT', 'RM')");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        auto f = Definicion();
        f->CampoWhere = QString::fromUtf8(c.campoWhere);
        if (c.predTipoDoc) {
            AgregarCampos(f->SeccionM(), {{"TipoDoc", "TEXTO"}}, 1200);
            auto campo = f->SeccionM().Campos().Item(QStringLiteral("TSTD-TipoDoc"));
            campo->Index = 4;
            campo->ValorPred = QString::fromUtf8(c.predTipoDoc);
            f->SeccionM().SQL = f->SeccionM().SqlForm =
                "SELECT IdDocSal, TipoDocumento, NumeroDoc, FormaPago, TipoDocumento TipoDoc FROM documentossalida";
        }
        app.FormLoad = f;
        barra.TextoPanel(1, QString());
        Sesion().usuario = "ana";
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        if (*c.tipo) {
            ASSERT_TRUE(w.FuenteDoc());
            EXPECT_EQ(w.FuenteDoc()->ID(), c.tipo);
            EXPECT_EQ(w.Botones()->TD, c.tipo);
            EXPECT_EQ(w.Rejilla()->NaturalezaTD, QString::fromUtf8(c.tipo) == "CT" ? "DEBITO" : "CREDITO");
        } else {
            // Told in the status line to a user; the window opens without a type.
            EXPECT_FALSE(w.FuenteDoc());
            EXPECT_EQ(barra.TextoPanel(1), "El campo TipoDocumento no tiene un valor predeterminado");
            // The administrator of the server is told in a box.
            Sesion().usuario = "root";
            app.FormLoad = f;
            answers().answerMessage(vbOK).text("El campo TipoDocumento no tiene un valor predeterminado");
            frmDocumentosES r;
            EXPECT_ALL_ANSWERED();
            EXPECT_FALSE(r.Cancelado());
        }
    }
    for (const QString& t : contrapartidas.split(u','))
        db().raw().exec("UPDATE comprobantes SET Contrapartida = NULLIF('" + t.section(u'=', 1) + "', '') WHERE IdComprobante = '" +
                        t.section(u'=', 0, 0) + "'");
    GeneralPRG::RegistrarBarraEstado(nullptr);
}

TEST_F(frmDocumentosESCarga, ALostConnectionAtLoadIsOfferedToBeReopened) {
    const QString pregunta = "Ha perdido conexión con el Servidor ¿desea reestablecerla?";
    // Declined: the window gives up and the opener unloads it.
    db().raw().exec("KILL CONNECTION " + ed->ConectionID());
    answers().answerMessage(vbNo).text(pregunta).title("Error de Conección");
    {
        frmDocumentosES w;
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(w.Cancelado());
        EXPECT_FALSE(app.FormLoad);
    }
    // Accepted: the session's connection is opened again and the window loads on it.
    app.FormLoad = Definicion();
    answers().answerMessage(vbYes).text(pregunta);
    frmDocumentosES w;
    EXPECT_ALL_ANSWERED();
    ASSERT_FALSE(w.Cancelado());
    EXPECT_TRUE(ed->VariablesEntorno());
    EXPECT_EQ(w.Botones()->ConjuntoDatos()->RecordCount(), 1);
}

TEST_F(frmDocumentosESCarga, TheNumberAreaKeepsToTheRightAndTheThreeTotalsShowWhole) {
    // The starter sales invoice: three totals beside the option panel.
    ASSERT_TRUE(FacturaInicial());
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    QFrame* numero = w.FraNumero();
    ASSERT_TRUE(numero);
    dataforms::Campo* c0 = w.Campo(0);
    dataforms::Campo* c1 = w.Campo(1);
    ASSERT_TRUE(c0 && c1 && w.Campo(2));
    EXPECT_EQ(c0->parentWidget(), numero);
    EXPECT_EQ(c1->parentWidget(), numero);
    EXPECT_FALSE(c0->geometry().intersects(c1->geometry()));
    EXPECT_TRUE(numero->rect().contains(c1->geometry()));
    // The field below them in their column moved up to the first row.
    for (dataforms::Campo* c : w.Campos().mid(2)) EXPECT_LE(w.Campo(2)->Top(), c->Top()) << c->NombreCampo.toStdString();
    w.show();
    for (const QSize tam : {QSize(1000, 700), QSize(1400, 800)}) {
        SCOPED_TRACE(tam.width());
        w.resize(tam);
        QApplication::processEvents();
        EXPECT_EQ(numero->mapTo(&w, QPoint(numero->width(), 0)).x(), tam.width() - TsrTwips::toPixels(100));
        // Every total box lies whole inside the subtotal area, and that inside the bottom panel.
        QFrame* st = w.fraST();
        ASSERT_EQ(w.TxtST()->Count(), 3);
        for (dataforms::ControlCampo* t : w.TxtST()->Elementos()) {
            EXPECT_FALSE(t->isHidden());
            EXPECT_TRUE(st->rect().contains(t->geometry())) << t->Titulo().toStdString();
        }
        const QRect enVentana(st->mapTo(&w, QPoint(0, 0)), st->size());
        EXPECT_TRUE(w.rect().contains(enVentana));
        QWidget* derecha = st->parentWidget();
        EXPECT_EQ(derecha->mapTo(&w, QPoint(derecha->width(), 0)).x(), tam.width() - TsrTwips::toPixels(200));
    }
}

// A new invoice started while another is shown: its totals start at 0, not at the other's.
TEST_F(frmDocumentosESCarga, ANewDocumentShowsNoTotalsOfTheOneShownBefore) {
    ASSERT_TRUE(FacturaInicial());
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    Sesion().caja = 1;
    for (dataforms::ControlCampo* t : w.TxtST()->Elementos()) t->setTexto(Variant(QStringLiteral("16.660")));
    w.ActSubTot();
    ASSERT_NE(w.TotalDoc, Currency());
    w.Botones()->cmdBD_Click(4);
    ASSERT_TRUE(w.Botones()->EsNuevo());
    w.ActSubTot();
    EXPECT_EQ(w.TotalDoc, Currency());
    w.Botones()->cmdBD_Click(6);
}

TEST_F(frmDocumentosESCarga, EachActivationShowsTheRecalculationButtonsFromLevelThree) {
    for (int nivel : {2, 3}) {
        SCOPED_TRACE(nivel);
        Sesion().nivelUsuario = nivel;
        app.FormLoad = Definicion();
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        w.show();
        EXPECT_TRUE(w.BotonOpcion("cmdROS(0)")->isHidden());
        for (const char* nombre : {"cmdROS(1)", "cmdROS(2)"}) {
            QAbstractButton* b = w.BotonOpcion(QString::fromUtf8(nombre));
            ASSERT_TRUE(b);
            EXPECT_EQ(!b->isHidden(), nivel > 2) << nombre;
        }
        EXPECT_FALSE(w.BotonOpcion("cmdSinccro")->isHidden());
        // A later activation applies the rule of the level then in force.
        Sesion().nivelUsuario = 5 - nivel;
        QEvent activar(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activar);
        EXPECT_EQ(!w.BotonOpcion("cmdROS(2)")->isHidden(), nivel == 2);
        w.hide();
    }
}

TEST_F(frmDocumentosESCarga, ANewDocumentNeedsACashRegisterForResolutionsAndTheAskedSeller) {
    auto& raw = db().raw();
    raw.exec("UPDATE comprobantes SET ManejaResoluciones = -1 WHERE IdComprobante = 'RM'");
    raw.exec("DELETE FROM vendedores");
    raw.exec("INSERT INTO vendedores (IdVendedor, Nombre, Puesto, Multipuesto, Activo) VALUES "
             "('V1', 'Ana', 1, -1, -1), ('V2', 'Beto', 1, -1, -1)");
    Sesion().puesto = 1;
    app.FormLoad = Ampliada("Vendedor", {{"Vendedor", "TEXTO"}});
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    engine::BotonesStandard* b = w.Botones();

    // Numbered by resolutions, at a workstation without a register: refused.
    Sesion().caja = -1;
    answers().answerMessage(vbOK).text("Usted no tiene una Caja Asignada en este Puesto, \r\n por lo cual no se le permite "
                                       "Elaborar Documentos que tengan Interface Contable ");
    b->cmdBD_Click(4);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(b->EsNuevo());

    // With a register; the seller list closed without a choice refuses the new record.
    Sesion().caja = 1;
    w.SolicitarVendedor = true;
    answers().cancel(Question::Kind::Pick);
    b->cmdBD_Click(4);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(b->EsNuevo());
    // A chosen seller goes into the header.
    answers().answerPick(1);
    b->cmdBD_Click(4);
    EXPECT_ALL_ANSWERED();
    ASSERT_TRUE(b->EsNuevo());
    b->cmdBD_Click(6);

    // Sellers tied to customers: nothing asked; a type without resolutions needs no register.
    w.ClientesVendedores = true;
    raw.exec("UPDATE comprobantes SET ManejaResoluciones = 0 WHERE IdComprobante = 'RM'");
    w.FuenteDoc()->setID("RM");
    Sesion().caja = -1;
    const auto preguntas = answers().asked().size();
    b->cmdBD_Click(4);
    EXPECT_TRUE(b->EsNuevo());
    EXPECT_EQ(answers().asked().size(), preguntas);
    b->cmdBD_Click(6);
}

TEST_F(frmDocumentosESCarga, AQuotationAlreadyGeneratedIsNotEditedAgain) {
    db().raw().exec("UPDATE documentossalida SET TipoDocumento = 'CT', Sincronizado = -1, IdDocOS = 'S9' WHERE IdDocSal = 'S1'");
    app.FormLoad = Ampliada("Sincronizado, IdDocOS", {});
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    engine::BotonesStandard* b = w.Botones();
    answers().answerMessage(vbOK).title("Advertencia").text("Este documentos ya fue generado. Es el Documento No.S9");
    b->cmdBD_Click(5);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(b->EsEditado());
    // Not generated yet: edited.
    db().raw().exec("UPDATE documentossalida SET Sincronizado = 0 WHERE IdDocSal = 'S1'");
    b->Refrescar();
    b->cmdBD_Click(5);
    EXPECT_TRUE(b->EsEditado());
    b->cmdBD_Click(6);
}

TEST_F(frmDocumentosESCarga, AMoveKeepsTheRateOfTheRecordAndTheTotalFollowsItsBox) {
    auto& raw = db().raw();
    raw.exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, FormaPago, CodTercero, TasaCambio) "
             "VALUES ('S2', 'RM', '8', '2026-03-11', '2603', 1, '900000002', 3900.25)");
    app.FormLoad = Ampliada("TasaCambio", {{"TasaCambio", "NUMERO"}});
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_EQ(w.TasaCambio, Currency::fromInt(1));
    w.Botones()->cmdBD_Click(2);
    EXPECT_EQ(w.TasaCambio, Currency::parse("3900.25"));
    // Columns the view lacks take their defaults.
    EXPECT_EQ(w.TipoES, "PORUND");
    EXPECT_EQ(w.Moneda, 1);

    // The total is the last box titled "Total" in any case; an empty box is 0.
    dataforms::ArregloCampos* st = w.TxtST();
    ASSERT_TRUE(st && st->Count() >= 1);
    while (st->Count() < 3) st->Load(st->Count());
    const auto fijar = [st](int i, const char* titulo, const char* texto) {
        st->Item(i)->setTitulo(QString::fromUtf8(titulo));
        st->Item(i)->setTexto(Variant(QString::fromUtf8(texto)));
    };
    fijar(0, "Total", "100");
    fijar(1, "SubTotal", "80");
    fijar(2, "TOTAL", "1.250,50");
    w.ActSubTot();
    EXPECT_EQ(w.TotalDoc, Currency::parse("1250.5"));
    EXPECT_EQ(w.SubTotal("total"), Currency::parse("1250.5"));
    EXPECT_EQ(w.SubTotal("Iva"), Currency());
    fijar(2, "Total", "");
    w.ActSubTot();
    EXPECT_EQ(w.TotalDoc, Currency());
    // A text that is no number fails, and the total keeps its value.
    fijar(2, "Total", "abc");
    try {
        w.ActSubTot();
        ADD_FAILURE() << "no error";
    } catch (const VbError& e) {
        EXPECT_EQ(e.description(), "El subtotal no es un valor numérico");
    }
    EXPECT_EQ(w.TotalDoc, Currency());
}

TEST_F(frmDocumentosESCarga, ThePaymentTermComesFromTheCustomerOfACreditDocument) {
    auto& raw = db().raw();
    raw.exec("UPDATE formaspago SET VariableFP = TipoFormaPago");
    raw.exec("UPDATE clientes SET Plazo = 30 WHERE IdCliente = '900000002'");
    raw.exec("UPDATE documentossalida SET FormaPago = 2, Plazo = 0 WHERE IdDocSal = 'S1'");
    ASSERT_EQ(raw.scalar("SELECT COUNT(*) FROM clientes WHERE IdCliente = '900000002'"), "1");
    app.FormLoad = Ampliada("CodTercero, Plazo", {{"CodTercero", "TEXTO"}, {"Plazo", "NUMERO"}});
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    dataforms::Campo* forma = CampoDe(w, "FormaPago");
    dataforms::Campo* cliente = CampoDe(w, "CodTercero");
    dataforms::Campo* plazo = CampoDe(w, "Plazo");
    ASSERT_TRUE(forma && cliente && plazo);
    w.Botones()->cmdBD_Click(5);
    ASSERT_TRUE(w.Botones()->EsEditado());

    // A credit document: entering a 0 term fills the customer's; a typed term stays.
    emit plazo->RecibioEnfoque();
    EXPECT_EQ(w.TipoFormaPago, "CREDITO");
    EXPECT_EQ(w.IdxFormaPago, 3);
    EXPECT_EQ(plazo->Texto().toText(), "30");
    plazo->setTexto(Variant(15));
    emit plazo->RecibioEnfoque();
    EXPECT_EQ(plazo->Texto().toText(), "15");
    // Cash: an empty term takes the term last computed here.
    forma->setTexto(Variant(1));
    plazo->setTexto(Variant(QString()));
    emit plazo->RecibioEnfoque();
    EXPECT_EQ(w.TipoFormaPago, "CONTADO");
    EXPECT_EQ(plazo->Texto().toText(), "30");
    // A customer without a row gives 0.
    cliente->setTexto(Variant(QString("NOEXISTE")));
    emit cliente->FueModificado();
    EXPECT_EQ(w.PlazoCliente, 0);
    w.Botones()->cmdBD_Click(6);
}

// Tabbing through the header as a user does: each field tells its help as it takes the focus, and
// the term of a credit document comes from its customer.
TEST_F(frmDocumentosESCarga, TheHelpAndTheTermComeAsTheFieldsTakeTheFocus) {
    auto& raw = db().raw();
    raw.exec("UPDATE formaspago SET VariableFP = TipoFormaPago");
    raw.exec("UPDATE clientes SET Plazo = 30 WHERE IdCliente = '900000002'");
    raw.exec("UPDATE documentossalida SET FormaPago = 2, Plazo = 0 WHERE IdDocSal = 'S1'");
    auto f = Ampliada("CodTercero, Plazo", {{"CodTercero", "TEXTO"}, {"Plazo", "NUMERO"}});
    f->SeccionM().Campos().Item("TSTD-CodTercero")->MensajeBE = "El cliente que recibe";
    app.FormLoad = f;
    BarraEstado barra(2);
    GeneralPRG::RegistrarBarraEstado(&barra);
    const auto olvidar = qScopeGuard([] { GeneralPRG::RegistrarBarraEstado(nullptr); });
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    w.show();
    QApplication::setActiveWindow(&w);
    dataforms::Campo* cliente = CampoDe(w, "CodTercero");
    dataforms::Campo* plazo = CampoDe(w, "Plazo");
    ASSERT_TRUE(cliente && plazo);
    w.Botones()->cmdBD_Click(5);
    ASSERT_TRUE(w.Botones()->EsEditado());
    const auto en = [](dataforms::Campo* c) { return c->isAncestorOf(QApplication::focusWidget()); };
    QString ayuda;
    for (int i = 0; i < 12 && !en(plazo); ++i) {
        ASSERT_TRUE(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (en(cliente)) ayuda = barra.TextoPanel(1);
    }
    ASSERT_TRUE(en(plazo));
    EXPECT_EQ(ayuda, "El cliente que recibe");
    EXPECT_EQ(plazo->Texto().toText(), "30");
    w.Botones()->cmdBD_Click(6);
}

TEST_F(frmDocumentosESCarga, EnterInTheHeaderFollowsTheFieldsAction) {
    ClassFactory::registerClass<QWidget>("FrmItemsFV", []() -> std::unique_ptr<QWidget> {
        return std::make_unique<DialogoContado>();
    });
    DialogoContado::abiertos = 0;
    Sesion().caja = 1;
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    engine::BotonesStandard* b = w.Botones();
    dataforms::Campo* numero = CampoDe(w, "NumeroDoc");
    ASSERT_TRUE(numero);
    const auto enter = [numero] {
        int tecla = 13;
        emit numero->KeyPress(tecla);
        return tecla;
    };
    // "items" in any case opens the item entry and leaves the key alone.
    numero->AccionENTER = "items";
    EXPECT_EQ(enter(), 13);
    EXPECT_EQ(DialogoContado::abiertos, 0);  // browsing: nothing to enter lines into
    b->cmdBD_Click(5);
    ASSERT_TRUE(b->EsEditado());
    EXPECT_EQ(enter(), 13);
    EXPECT_EQ(DialogoContado::abiertos, 1);
    // "GUARDAR" saves.
    numero->AccionENTER = "Guardar";
    ASSERT_TRUE(b->EsEditado());
    EXPECT_EQ(enter(), 0);
    EXPECT_FALSE(b->EsEditado());
    // Any other action at the last visible field while browsing swallows the key, saving nothing.
    numero->AccionENTER = "OTRA";
    b->UltimoCampoVisible = 0;
    EXPECT_EQ(enter(), 0);
    EXPECT_FALSE(b->EsEditado());
    ClassFactory::unregisterClass("FrmItemsFV");
}
