// The document window's own reactions, offscreen on a company database: its keys by mode, the
// reader mode setting, the seller a sales document takes from its customer, what editing keeps,
// and the lookups of the document type and of stock.
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "Campo.h"
#include "ClassFactory.h"
#include "DocumentoVentanaSuite.h"
#include "EntornoTsrADO.h"
#include "FormsList.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "TsrFuente.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "cAplicacion.h"
#include "VbDate.h"
#include "dlgFiltro.h"

using namespace telvar;
using namespace telvar::documents;
using telvar::test::answers;

namespace {

// Records the key of the document it was opened on.
class AprobacionFalsa : public QDialog {
public:
    static inline QString visto;
    static inline int abiertas = 0;
    int exec() override {
        ++abiertas;
        visto = property("VrCampoLlave").toString();
        return QDialog::Accepted;
    }
};

void Tecla(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
    QKeyEvent suelta(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &suelta);
}

// Shows the modal window to `ver` as soon as it is shown, then closes it: rejected again until
// it is gone, as a rejection that comes before its event loop runs is lost.
void VerYCerrarModal(std::function<void(QWidget*)> ver) {
    auto* t = new QTimer;
    auto dialogo = std::make_shared<QPointer<QDialog>>();
    auto visto = std::make_shared<bool>(false);
    QObject::connect(t, &QTimer::timeout, [t, ver, dialogo, visto] {
        if (!*visto) {
            if (QWidget* w = QApplication::activeModalWidget()) {
                *visto = true;
                ver(w);
                *dialogo = qobject_cast<QDialog*>(w);
            }
            return;
        }
        if (*dialogo) {
            (*dialogo)->reject();
            return;
        }
        t->stop();
        t->deleteLater();
    });
    t->start(5);
}

dataforms::Campo* CampoDe(frmDocumentosES& w, const QString& nombre) {
    for (dataforms::Campo* c : w.Campos())
        if (c->NombreCampo.compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

}  // namespace

class frmDocumentosESEventos : public DocumentoVentanaSuite<frmDocumentosESEventos> {
protected:
    void SetUp() override {
        DocumentoVentanaSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().raw().exec("INSERT INTO documentossalida (IdDocSal, TipoDocumento, NumeroDoc, Fecha, Mes, FormaPago, CodTercero) "
                        "VALUES ('S2', 'RM', '8', '2026-03-11', '2603', 1, '222222222222'), "
                        "('S3', 'RM', '9', '2026-03-12', '2603', 1, '900000002')");
    }
};

TEST_F(frmDocumentosESEventos, CtrlKeysPressTheRecordButtonsOnlyWhileBrowsingAndNeverSaveOrCancel) {
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    engine::BotonesStandard* b = w.Botones();
    QWidget* campo = w.Campo(2);
    QLineEdit* editor = campo->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_EQ(b->IdRS.toText(), "S1");
    // A key the field leaves climbs through its parents, all watched: one Ctrl+S, one record.
    Tecla(campo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(b->IdRS.toText(), "S2");
    Tecla(campo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(b->IdRS.toText(), "S1");
    // A letter outside the table does nothing.
    Tecla(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b->IdRS.toText(), "S1");
    EXPECT_FALSE(b->EsNuevo() || b->EsEditado());

    // Ctrl+N while browsing adds; while adding, Ctrl+N, Ctrl+G and Ctrl+D do nothing.
    Tecla(editor, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(b->EsNuevo());
    for (int k : {Qt::Key_N, Qt::Key_G, Qt::Key_D, Qt::Key_U}) {
        Tecla(editor, k, Qt::ControlModifier);
        EXPECT_TRUE(b->EsNuevo()) << k;
    }
    // The window passes every key on: the field gets Ctrl+A and selects its text.
    editor->setText("123");
    editor->deselect();
    Tecla(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), "123");
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentossalida"), "3");
    // Escape cancels while adding, and asks how to leave while browsing.
    Tecla(editor, Qt::Key_Escape);
    EXPECT_FALSE(b->EsNuevo());
    answers().answerButton(2).title("Salir del Sistema").text("¿Que desea hacer?");
    Tecla(editor, Qt::Key_Escape);
    EXPECT_ALL_ANSWERED();
    // Function keys without Ctrl are the controls' own.
    for (int k : {Qt::Key_F3, Qt::Key_F5, Qt::Key_F8}) Tecla(editor, k);
    EXPECT_TRUE(answers().asked().size() == 1);
    answers().answerButton(0).title("Origen de Configuracion").text("Este formulario [TSTD] esta definido en la Base de Datos");
    Tecla(editor, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_ALL_ANSWERED();
}

TEST_F(frmDocumentosESEventos, CtrlF5OpensTheApprovalOfTheCurrentDocumentAndCtrlF3TheFilter) {
    ClassFactory::registerClass<QWidget>("dlgAP", []() -> std::unique_ptr<QWidget> {
        return std::make_unique<AprobacionFalsa>();
    });
    AprobacionFalsa::abiertas = 0;
    {
        frmDocumentosES w;
        ASSERT_FALSE(w.Cancelado());
        w.Botones()->cmdBD_Click(3);
        Tecla(w.Campo(0), Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(AprobacionFalsa::abiertas, 1);
        EXPECT_EQ(AprobacionFalsa::visto, "S3");

        bool filtro = false;
        VerYCerrarModal([&filtro](QWidget* m) {
            auto* d = qobject_cast<dataforms::dlgFiltro*>(m);
            filtro = d && d->frmOrigen;
        });
        Tecla(w.Campo(0), Qt::Key_F3, Qt::ControlModifier);
        EXPECT_TRUE(filtro);
    }
    // A data set without a current row opens nothing.
    db().raw().exec("DELETE FROM documentossalida");
    frmDocumentosES vacia;
    ASSERT_FALSE(vacia.Cancelado());
    Tecla(vacia.Campo(0), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(AprobacionFalsa::abiertas, 1);
}

TEST_F(frmDocumentosESEventos, CtrlF8StoresTheReaderModeOfTheFormForThisUser) {
    QTemporaryDir dir;
    UserSettings::setStoreFolder(dir.path());
    BarraEstado barra(2);
    GeneralPRG::RegistrarBarraEstado(&barra);
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_EQ(frmDocumentosES::UsarLector("TSTD"), 0);
    // Closing the box keeps the mode.
    answers().cancel(Question::Kind::Buttons).title("Configuracion del Lector de Codigo de Barras");
    Tecla(w.Campo(0), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(frmDocumentosES::UsarLector("TSTD"), 0);
    // Mode 2 is stored; the status line still shows the mode read before.
    answers()
        .answerButton(2)
        .title("Configuracion del Lector de Codigo de Barras")
        .text("Forma0: Digitar Codigo de Forma Manual\r\nForma1: Usar Lector y permitir Ediccion\r\n"
              "Forma2: Usar Lector y Guardar Automáticamente");
    Tecla(w.Campo(0), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(frmDocumentosES::UsarLector("TSTD"), 2);
    EXPECT_EQ(frmDocumentosES::UsarLector("OTRA"), 0);
    EXPECT_EQ(barra.TextoPanel(1), "Usar lector en Forma: 0");
    GeneralPRG::RegistrarBarraEstado(nullptr);
    UserSettings::setStoreFolder(QString());
}

// A new header that cannot be saved on the way into the lines is told in the status bar, with no
// box; the document stays new and its header fields keep the focus for the next try.
TEST_F(frmDocumentosESEventos, AHeaderNotSavedOnEnteringTheLinesIsToldInTheStatusBar) {
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    BarraEstado barra(2);
    GeneralPRG::RegistrarBarraEstado(&barra);
    const auto olvidar = qScopeGuard([] { GeneralPRG::RegistrarBarraEstado(nullptr); });
    engine::BotonesStandard* b = w.Botones();
    b->cmdBD_Click(4);
    ASSERT_TRUE(b->EsNuevo());
    QObject::connect(b, &engine::BotonesStandard::AntesDeInsertar, &w, [](bool& Ok) { Ok = false; });
    w.EnfoqueCampos = true;
    w.EntrarRejilla();
    EXPECT_EQ(barra.TextoPanel(1), "El registro no se pudo guardar");
    EXPECT_TRUE(b->EsNuevo());
    EXPECT_TRUE(w.EnfoqueCampos);
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM documentossalida"), "3");
    b->cmdBD_Click(6);
}

TEST_F(frmDocumentosESEventos, ASalesDocumentTakesTheSellerOfItsCustomer) {
    auto f = Definicion();
    appdef::cSeccion& m = f->SeccionM();
    m.SQL = m.SqlForm = "SELECT IdDocSal, TipoDocumento, NumeroDoc, FormaPago, CodTercero, Vendedor FROM documentossalida "
                        "ORDER BY IdDocSal";
    AgregarCampos(m, {{"CodTercero", "TEXTO"}, {"Vendedor", "TEXTO"}}, 1200);
    m.Campos().Item(QStringLiteral("TSTD-CodTercero"))->Index = 4;
    m.Campos().Item(QStringLiteral("TSTD-Vendedor"))->Index = 5;
    app.FormLoad = f;
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    w.ClientesVendedores = true;
    dataforms::Campo* cliente = CampoDe(w, "CodTercero");
    dataforms::Campo* vendedor = CampoDe(w, "Vendedor");
    ASSERT_TRUE(cliente && vendedor);
    struct Caso {
        const char* cliente;
        const char* antes;
        const char* despues;
        bool aviso;
    } casos[] = {
        {"900000002", "", "1000000005", false},            // the customer's seller fills the field
        {"900000002", "OTRO", "1000000005", false},        // and replaces another one
        {"900000002", "1000000005", "1000000005", false},  // the same: nothing
        {"222222222222", "", "", true},                    // no seller anywhere: told
        {"222222222222", "OTRO", "OTRO", true},            // the customer has none: told, kept
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cliente) + "/" + c.antes);
        cliente->setTexto(Variant(QString::fromUtf8(c.cliente)));
        vendedor->setTexto(Variant(QString::fromUtf8(c.antes)));
        if (c.aviso) answers().answerMessage(vbOK).textContains(" No tiene un vendedor Asociado");
        bool cancelar = false;
        emit w.Botones()->AntesDeGuardar(cancelar);
        EXPECT_ALL_ANSWERED();
        EXPECT_FALSE(cancelar);
        EXPECT_EQ(vendedor->Texto().toText(), QString::fromUtf8(c.despues));
    }
    // Without the setting nothing is read.
    w.ClientesVendedores = false;
    cliente->setTexto(Variant(QString("222222222222")));
    const auto preguntas = answers().asked().size();
    bool cancelar = false;
    emit w.Botones()->AntesDeGuardar(cancelar);
    EXPECT_EQ(answers().asked().size(), preguntas);
}

TEST_F(frmDocumentosESEventos, EditingKeepsTheDocumentAndMakesItsTypeWhenTheWindowHasNone) {
    // A definition that names no document type: the window opens without one.
    auto f = Definicion();
    f->CampoWhere.clear();
    f->ValorWhere.clear();
    f->SeccionM().Campos().Item(QStringLiteral("TSTD-TipoDocumento"))->ValorPred.clear();
    app.FormLoad = f;
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    ASSERT_FALSE(w.FuenteDoc());
    w.Botones()->cmdBD_Click(5);
    ASSERT_TRUE(w.Botones()->EsEditado());
    EXPECT_EQ(w.NumeroDocActual, "7");
    EXPECT_EQ(w.TipoDocActual, "RM");
    ASSERT_TRUE(w.FuenteDoc());
    EXPECT_EQ(w.FuenteDoc()->ID(), "RM");
    w.Botones()->cmdBD_Click(6);

    // A document without type: the definition is at fault, told once; no type object.
    db().raw().exec("UPDATE documentossalida SET TipoDocumento = '' WHERE IdDocSal = 'S1'");
    app.FormLoad = f;
    frmDocumentosES sinTipo;
    ASSERT_FALSE(sinTipo.Cancelado());
    answers().answerMessage(vbOK).title("Error en definicion de Formulario").textContains(
        "Hay un error en la configuración de este formulario (TSTD), el campo TipoDocumento no tiene un valor Predeterminado");
    sinTipo.Botones()->cmdBD_Click(5);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(sinTipo.FuenteDoc());
}

TEST_F(frmDocumentosESEventos, TheDocumentTypeColumnsAreReadOnceAndNullsTakeTheAskedKind) {
    db().raw().exec("UPDATE comprobantes SET VistaContab = NULL, Modulo = NULL, AfectaCostos = NULL WHERE IdComprobante = 'RM'");
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_FALSE(w.fFuente("  "));
    EXPECT_EQ(w.CampoTD("VistaContab", "Texto").toText(), "");
    EXPECT_EQ(w.CampoTD("Modulo", "numero"), Variant(0));
    EXPECT_EQ(w.CampoTD("AfectaCostos", "LOGICO"), Variant(false));
    EXPECT_EQ(w.CampoTD("Descripcion", "Texto").toText(),
              db().raw().scalar("SELECT Descripcion FROM comprobantes WHERE IdComprobante = 'RM'"));
    EXPECT_TRUE(w.CampoTD("NoExiste", "Texto").isEmpty());
    // The row is kept: a change shows only after fFuente reads it again.
    db().raw().exec("UPDATE comprobantes SET VistaContab = 'V1' WHERE IdComprobante = 'RM'");
    EXPECT_EQ(w.CampoTD("VistaContab", "Texto").toText(), "");
    EXPECT_TRUE(w.fFuente("RM"));
    EXPECT_EQ(w.CampoTD("VistaContab", "Texto").toText(), "V1");

    // A type missing from the table is told at the first call.
    auto f = Definicion();
    f->ValorWhere = "ZZ";
    app.FormLoad = f;
    frmDocumentosES falta;
    answers().answerMessage(vbOK).text("El Comprobante << ZZ >> No está definido en la tabla Comprobantes");
    EXPECT_EQ(falta.CampoTD("VistaContab", "Texto"), Variant(QString()));
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(falta.CampoTD("VistaContab", "Texto").isEmpty());
}

TEST_F(frmDocumentosESEventos, StockOfAProductLocalOrGlobal) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM existencias");
    raw.exec("INSERT INTO existencias (Puesto, Mes, CodProducto, EntPAP, SalPAP) VALUES "
             "(1, '2602', 'GEN001', 30, 5), (2, '2603', 'GEN001', 12, 0)");
    const SesionPrg antes = Sesion();
    Sesion().puesto = 1;
    Sesion().fechaProg = VbDate::fromQDate(QDate(2026, 3, 15));
    dataforms::NuevaVistasAPP();
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    struct Caso {
        const char* codigo;
        const char* ambito;
        int pto;
        const char* existencia;
    } casos[] = {
        {"GEN001", "local", 1, "25"},   // the active workstation
        {"GEN001", "LOCAL", 2, "12"},   // another one
        {"GEN001", "Global", 2, "37"},  // every warehouse, the workstation ignored
        {"GEN002", "LOCAL", 1, "0"},    // no stock rows: 0, nothing told
        {"GEN'01", "LOCAL", 1, "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + c.ambito);
        EXPECT_EQ(Variant(w.fExist(c.codigo, c.ambito, c.pto)).cDbl(), QString::fromUtf8(c.existencia).toDouble());
    }
    EXPECT_TRUE(answers().asked().isEmpty());
    Sesion() = antes;
}

// A saved purchase invoice of the starter form, edited: the dependency rules decide, an edit
// takes no number, and the after-save work leaves its costed lines alone.
TEST_F(frmDocumentosESEventos, ASavedPurchaseInvoiceIsEditedUnderItsDependencyRules) {
    auto& raw = db().raw();
    raw.exec("DELETE FROM itemsentradas");
    raw.exec("DELETE FROM documentosentrada");
    raw.exec("DELETE FROM transacciones");
    raw.exec("INSERT INTO documentosentrada (IdDocEnt, TipoDocumento, NumeroDoc, Fecha, Mes, CodTercero, NumeroRef) "
             "VALUES ('E1', 'FC', '5', '2026-03-10', '2603', '900000003', 'A-1')");
    raw.exec("INSERT INTO itemsentradas (IdEntrada, DocRelacionado, Orden, CodProducto, Cant, ValorUnit, AfectoCosto, IVA) "
             "VALUES ('L1', 'E1', 1, 'GEN001', 2, 100, -1, 0.5)");
    const QString contador = "SELECT ValorActual FROM comprobantes_consec WHERE Comprobante = 'FC' AND Sucursal = 1";
    const QString antes = raw.scalar(contador);
    Sesion().caja = 1;
    Sesion().sucursal = 1;
    ASSERT_TRUE(CargarFormulario("C0201", "02.1.01"));
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    engine::BotonesStandard* b = w.Botones();
    ASSERT_EQ(b->IdRS.toText(), "E1");

    // Approved: refused by the rule, with its reason.
    raw.exec("UPDATE documentosentrada SET Aprobado = -1 WHERE IdDocEnt = 'E1'");
    answers().answerMessage(vbOK).textContains("ya fue APROBADO");
    b->cmdBD_Click(5);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(b->EsEditado());
    raw.exec("UPDATE documentosentrada SET Aprobado = 0 WHERE IdDocEnt = 'E1'");

    // Pre-approved: the permission "12_111" lets the edit revert the pre-approval first.
    raw.exec("UPDATE documentosentrada SET PreAprobado = -1 WHERE IdDocEnt = 'E1'");
    QStringList pedidos;
    GeneralPRG::InstalarAutorizar([&pedidos](const QString& codigo, const QString&, int, const QString&, QString&, QString&,
                                             const QString&, QString&, TsrParametros*, ado::RecordsetPtr*) {
        pedidos << codigo;
        return true;
    });
    answers().answerMessage(vbOK).textContains("Se ha Revertido PreAprobado");
    b->cmdBD_Click(5);
    EXPECT_ALL_ANSWERED();
    GeneralPRG::InstalarAutorizar({});
    EXPECT_EQ(pedidos, QStringList({"12_111"}));
    ASSERT_TRUE(b->EsEditado());
    EXPECT_EQ(raw.scalar("SELECT IFNULL(PreAprobado, 0) FROM documentosentrada"), "0");
    b->cmdBD_Click(6);

    // Posted: editing is allowed; the header is saved as it is, without a number.
    raw.exec("INSERT INTO transacciones (IdTransaccion, TipoComprobante, NumeroComp, Documento, Fecha, Mes, ANULADO) "
             "VALUES ('T1', 'CC', '1', 'E1', '2026-03-10', '2603', 0)");
    b->cmdBD_Click(5);
    ASSERT_TRUE(b->EsEditado());
    EXPECT_EQ(w.NumeroDocActual, "5");
    EXPECT_EQ(w.TerceroActual, "900000003");
    dataforms::Campo* ref = CampoDe(w, "NumeroRef");
    ASSERT_TRUE(ref);
    ref->setTexto(Variant(QString("A-2")));
    b->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(b->EsEditado());
    EXPECT_EQ(raw.scalar("SELECT CONCAT(NumeroDoc, '|', NumeroRef, '|', COUNT(*)) FROM documentosentrada"), "5|A-2|1");
    EXPECT_EQ(raw.scalar(contador), antes);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(AfectoCosto, '|', IVA) FROM itemsentradas"), "-1|0.5000");
}

TEST_F(frmDocumentosESEventos, ASheetImportedIntoTheLinesReadsTheCurrentHeader) {
    frmDocumentosES w;
    ASSERT_FALSE(w.Cancelado());
    ASSERT_TRUE(w.Rejilla());
    struct Caso {
        const char* campo;
        const char* valor;
    } casos[] = {{"NumeroDoc", "7"}, {"TipoDocumento", "RM"}, {"NoExiste", ""}};
    for (const Caso& c : casos) {
        Variant v;
        bool ok = true;
        emit w.Rejilla()->ObtenerCmpSM(QString::fromUtf8(c.campo), v, ok);
        EXPECT_EQ(v.toText(), QString::fromUtf8(c.valor)) << c.campo;
        EXPECT_TRUE(ok);
    }
}
