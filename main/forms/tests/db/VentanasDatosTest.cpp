// The generic windows built offscreen from a definition on a company database: caption, load
// failures, the quick window's first action, size and return choice, the exit choices, keys and
// the refused close.
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QTimer>
#include <QGroupBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "FormsList.h"
#include "GeneralPRGPermisos.h"
#include "ScriptedAnswers.h"
#include "SesionApp.h"
#include "Provisional.h"
#include "VentanaDbSuite.h"
#include "RejillaEsp.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "SharedAccounts.h"
#include "TsrADO.h"
#include "TsrVistas.h"
#include "VentanasDatos.h"
#include "cAplicacion.h"
#include "cCampo.h"

using namespace telvar;
using namespace telvar::forms;
using telvar::test::answers;

// Fixture for windows that take their definition from app.FormLoad when they are constructed, so a
// test sets it first and builds the window afterwards. Toolbar buttons are pressed by index
// through cmdBD_Click: 1 and 2 move between the two records, 4 starts a new one, 5 edits and 7
// saves. Boxes are answered from a queue that must be filled before the action that raises them.
class VentanasDatosTest : public test::VentanaDbSuite<VentanasDatosTest> {
protected:
    // Creates the tables once for all the tests of the suite, while their rows are renewed by
    // SetUp. Without a database there is nothing to prepare, and it returns early.
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        if (!db_) return;
        db_->raw().exec("CREATE TABLE t_ventana (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40))");
        db_->raw().exec("CREATE TABLE t_lineas (IdLinea VARCHAR(20) NOT NULL PRIMARY KEY, Codigo INT, Cantidad DOUBLE)");
        // Saving goes by these rows: for each form code they give the table, the column and where
        // the value comes from. TSTV and TSTL are the codes the definitions below use, so a field
        // added to a definition needs its row here before it can be saved.
        db_->raw().exec("INSERT INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES "
                        "('TSTV', 0, 't_ventana', 'Codigo', 'Codigo', 'LLAVE', 'NUMERO'), "
                        "('TSTV', 1, 't_ventana', 'Nombre', 'Nombre', 'INDEX', 'TEXTO'), "
                        // The lines save as the documents' do: their key typed, their header's code by the relation.
                        "('TSTL', 0, 't_lineas', 'IdLinea', 'IdLinea', 'INDEX', 'TEXTO'), "
                        "('TSTL', 1, 't_lineas', 'Codigo', 'Codigo', 'RELACION', 'NUMERO'), "
                        "('TSTL', 2, 't_lineas', 'Cantidad', 'Cantidad', 'INDEX', 'NUMERO')");
    }
    // Tests write to both tables, so the rows are put back each time: header 1 with two lines and
    // header 2 with one. The different counts let a test tell which header's lines are on view.
    void SetUp() override {
        VentanaDbSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().raw().exec("DELETE FROM t_ventana");
        db().raw().exec("INSERT INTO t_ventana VALUES (1, 'Uno'), (2, 'Dos')");
        db().raw().exec("DELETE FROM t_lineas");
        db().raw().exec("INSERT INTO t_lineas VALUES ('1-1', 1, 2), ('1-2', 1, 3), ('2-1', 2, 4)");
        VentanaDatos::Registrar();
        app.FormLoad = Definicion();
    }
    // Hides the base method of the same name, hence the qualified call inside. The opening mode
    // and initial value are set on the definition itself, where the window finds them.
    appdef::cFormularioPtr Definicion(appdef::ModOpen modo = appdef::AperturaNormal, const QString& inicial = {}) {
        auto f = VentanaDbSuite::Definicion("TSTV", "Ventana de prueba", "SELECT Codigo, Nombre FROM t_ventana ORDER BY Codigo",
                                            "t_ventana", "Codigo", {{"Codigo", "NUMERO"}, {"Nombre", "TEXTO"}});
        f->ModoApertura = modo;
        f->ValorInicial = inicial;
        return f;
    }
    // The same header with its lines in t_lineas.
    appdef::cFormularioPtr DefinicionDetalles() {
        auto f = Definicion();
        appdef::cSeccion& m = f->SeccionM();
        m.TieneSub = true;
        m.ClavePadre = "Codigo";
        m.ClaveHija = "Codigo";
        appdef::cSeccion& d = f->SeccionD();
        d.CodForm = "TSTL";
        d.Titulo = "Lineas";
        d.TipoSQL = "TABLA";
        d.ObjetoSQL = "t_lineas";
        d.TablaPri = "t_lineas";
        d.LlaveUnica = "IdLinea";
        d.PermitirADD = d.PermitirEDIT = d.PermitirDELETE = true;
        AgregarCampos(d, {{"IdLinea", "TEXTO"}, {"Codigo", "NUMERO"}, {"Cantidad", "NUMERO"}}, 1000);
        return f;
    }
    // Delivers the key press straight to the widget and returns when it has been handled. It needs
    // neither focus nor an active window, and it sends no release.
    void Tecla(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(VentanasDatosTest, EachWindowLoadsItsDefinitionByItsRegisteredName) {
    for (const char* nombre : {"FRMMAESTRO", "frmMaestroDetalles", "FrmNR"}) {
        SCOPED_TRACE(nombre);
        app.FormLoad = Definicion();
        auto w = ClassFactory::create<QWidget>(QString::fromUtf8(nombre));
        auto* v = qobject_cast<VentanaDatos*>(w.get());
        ASSERT_TRUE(v);
        // Read as Qt properties because whoever creates a window by name holds a plain QWidget.
        EXPECT_TRUE(w->property("EsFormDatos").toBool());
        EXPECT_FALSE(w->property("Cancelado").toBool());
        EXPECT_EQ(w->windowTitle(), "Ventana de prueba");
        EXPECT_EQ(v->Formulario, "TSTV");
        ASSERT_TRUE(v->RsPrimary());
        EXPECT_EQ(v->RsPrimary()->RecordCount(), 2);
        // The quick and master-detail windows read on a connection of their own.
        EXPECT_EQ(v->CNf() == ed.get(), v->Tipo() == TipoVentana::Maestro);
    }
    // Without a definition to load the window cancels itself.
    app.FormLoad = nullptr;
    auto w = ClassFactory::create<QWidget>("FRMMAESTRO");
    // The object is still created and returned; only its Cancelado property tells that it must not
    // be shown, so callers have to look at it.
    EXPECT_TRUE(w->property("Cancelado").toBool());
}

// Takes the quick window through the three answers to a close in the middle of an edit: button 2
// goes back, button 0 saves and button 1 discards.
TEST_F(VentanasDatosTest, QuickWindowAddsARecordAndOffersItsKeyBack) {
    app.FormLoad = Definicion(appdef::AperturaADD);
    FrmNR w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_GT(w.height(), 0);
    w.show();  // first activation: New
    ASSERT_TRUE(w.Botones->EsNuevo());

    // Closing mid-edit asks what to do; going back keeps the window and the new record.
    answers().answerButton(2).title("¿Que desea hacer").text("Hay cambios sin guardar");
    // close() returns false when the window refuses, and neither the window nor the new record is
    // lost.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Botones->EsNuevo());

    w.Campo(0)->setTexto(Variant(QStringLiteral("7")));
    w.Campo(1)->setTexto(Variant(QStringLiteral("Siete")));
    // Saving from the question saves as the button does, then the window closes.
    answers().answerButton(0).title("¿Que desea hacer").text("Hay cambios sin guardar");
    // The second box of the same close: once the record is saved, the window offers to return its
    // key, here 7. Button 0 accepts, and VrDevuelto then holds "7" for the caller.
    answers().answerButton(0).title("Retornar").textContains("<<  7  >>");
    w.close();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT Nombre FROM t_ventana WHERE Codigo = 7"), "Siete");
    EXPECT_EQ(w.VrDevuelto(), "7");
    EXPECT_FALSE(w.isVisible());

    // Discarding drops what was typed and lets the window go.
    FrmNR otra;
    // app.FormLoad still holds the definition for adding, so this second window also starts on a
    // new record when it is first activated.
    otra.show();
    ASSERT_TRUE(otra.Botones->EsNuevo());
    otra.Campo(0)->setTexto(Variant(QStringLiteral("8")));
    otra.Campo(1)->setTexto(Variant(QStringLiteral("Ocho")));
    answers().answerButton(1).title("¿Que desea hacer").text("Hay cambios sin guardar");
    otra.close();
    EXPECT_ALL_ANSWERED();
    EXPECT_FALSE(otra.isVisible());
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM t_ventana WHERE Codigo = 8"), "0");
}

// Key 99 is not in t_ventana, so the query returns no rows and there is nothing to edit.
TEST_F(VentanasDatosTest, QuickWindowInEditModeWithoutARecordCancelsItself) {
    auto f = Definicion(appdef::AperturaEditar, "99");
    f->SeccionM().SQL = "SELECT Codigo, Nombre FROM t_ventana WHERE Codigo = 99";
    f->SeccionM().ObjetoSQL = f->SeccionM().SQL;
    app.FormLoad = f;
    FrmNR w;
    answers().answerMessage(vbOK).text("No existen Articulos que cumplan con el criterio de Busqueda");
    // The message is raised by showing the window, not by constructing it, so a caller has to
    // check Cancelado again after show().
    w.show();
    EXPECT_TRUE(w.Cancelado());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(VentanasDatosTest, KeysAndExitChoicesOfTheMasterWindow) {
    frmMaestro w;
    ASSERT_FALSE(w.Cancelado());
    w.show();
    // Ctrl+N: New; Escape while new cancels; Escape while browsing asks how to leave.
    Tecla(w.Campo(0), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(w.Botones->EsNuevo());
    Tecla(w.Campo(0), Qt::Key_Escape);
    EXPECT_FALSE(w.Botones->EsNuevo());
    answers().answerButton(2).title("Salir del Sistema").text("¿Que desea hacer?");
    // Button 2 of this question keeps the window open. At the end of the test the same key is
    // answered with button 1, which closes it.
    Tecla(w.Campo(0), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    answers().answerButton(0).title("Origen de Configuracion").text("Este formulario [TSTV] esta definido en la Base de Datos");
    Tecla(w.Campo(0), Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    answers().answerButton(1).title("Salir del Sistema");
    Tecla(w.Campo(0), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// Enter in a field with a lookup of its own goes on to the next field, not to the field's own
// button, where Enter would do nothing.
TEST_F(VentanasDatosTest, EnterGoesFromALookupFieldToTheNextField) {
    auto f = Definicion();
    // Fields are found in the section by form code and field name joined with a hyphen.
    appdef::cCampoPtr codigo = f->SeccionM().Campos().Item(QStringLiteral("TSTV-Codigo"));
    // This and the next three settings give the field a lookup fed by its own query; TieneBusqueda
    // is checked below, because without the lookup the test would pass for the wrong reason.
    codigo->FormaGenerar = "ESCOGER";
    codigo->TipoOri = "SQL";
    codigo->SqlEL = "SELECT Codigo, Nombre FROM t_ventana ORDER BY Codigo";
    codigo->SqlColRet = 0;
    codigo->Forzarlista = false;
    app.FormLoad = f;
    frmMaestro w;
    ASSERT_FALSE(w.Cancelado());
    w.resize(900, 600);
    w.show();
    // Focus is followed only in the active window, and QApplication::focusWidget() would otherwise
    // return null.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(w.Campo(0)->TieneBusqueda);
    Tecla(w.Campo(0), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(w.Botones->EsNuevo());
    QLineEdit* caja = w.Campo(0)->CajaTexto();
    // The clicks and keys go to the line edit inside the field, which is what really holds the
    // focus, unlike Tecla, which skips focus altogether.
    QTest::mouseClick(caja, Qt::LeftButton);
    QTest::keyClicks(caja, "7");
    QTest::keyClick(caja, Qt::Key_Return);
    // The focus lands on an editor inside the second field, not on the field itself, so the check
    // asks for an ancestor. The message prints the class that did get the focus.
    EXPECT_TRUE(w.Campo(1)->isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
}

// Handlers are kept in a registry shared by all windows. It is emptied at the start, so that no
// other handler counts, and again at the end, because the lambdas hold references to this test's
// counters.
TEST_F(VentanasDatosTest, RegisteredHandlersAttachByKeyAndServeTheirPanelButtons) {
    ManejadoresVentana::Limpiar();
    int adjuntos = 0, pulsados = 0, ajenos = 0;
    Manejador propio;
    propio.adjuntar = [&](VentanaDatos& v) {
        ++adjuntos;
        EXPECT_EQ(v.Formulario, "TSTV");
    };
    propio.botones.insert("cmdRevisar", [&](VentanaDatos&) { ++pulsados; });
    // Registered in lower case while the form code is TSTV: keys match without regard to case, as
    // T_VENTANA does further down for t_ventana.
    ManejadoresVentana::Registrar(ClaveManejador::CodForm, "tstv", propio);
    // Keyed by the engine's main table, only for the master-detail window.
    Manejador soloDetalles;
    soloDetalles.ventana = TipoVentana::MaestroDetalles;
    soloDetalles.adjuntar = [&](VentanaDatos&) { ++ajenos; };
    ManejadoresVentana::Registrar(ClaveManejador::TablaPri, "T_VENTANA", soloDetalles);
    // Keyed by an object that these definitions do not use, so it must not attach. The button it
    // names stays disabled for that reason, even though a registered handler mentions it.
    Manejador otro;
    otro.adjuntar = [&](VentanaDatos&) { ++ajenos; };
    otro.botones.insert("cmdRPV", [&](VentanaDatos&) { ++ajenos; });
    ManejadoresVentana::Registrar(ClaveManejador::ObjetoSQL, "06PUC", otro);

    auto f = Definicion();
    // Selects which option panel the window shows: panel 8 is visible, and panel 2, the sample of
    // the others, stays hidden.
    f->IdComplemento = 8;
    app.FormLoad = f;
    frmMaestro w;
    ASSERT_FALSE(w.Cancelado());
    // Handlers are attached while the window is being constructed, before any show().
    EXPECT_EQ(adjuntos, 1);
    EXPECT_EQ(ajenos, 0);
    ASSERT_EQ(w.NumOpciones(), 15);
    // Asked with isHidden, since isVisible would be false for any child of a window that has not
    // been shown yet.
    EXPECT_FALSE(w.Opciones(8)->isHidden());
    EXPECT_TRUE(w.Opciones(8)->title().isEmpty());
    EXPECT_TRUE(w.Opciones(2)->isHidden());
    auto* revisar = w.BotonOpcion("cmdRevisar");
    ASSERT_TRUE(revisar);
    EXPECT_TRUE(revisar->isEnabled());
    revisar->click();
    EXPECT_EQ(pulsados, 1);
    // A button no serving handler names is disabled.
    EXPECT_FALSE(w.BotonOpcion("cmdRPV")->isEnabled());

    app.FormLoad = Definicion();
    frmMaestroDetalles md;
    ASSERT_FALSE(md.Cancelado());
    // The master-detail window matches two keys at once: the handler by main table attaches for
    // the first time, and the one by form code for the second, which makes 1 and 2.
    EXPECT_EQ(ajenos, 1);
    EXPECT_EQ(adjuntos, 2);
    // Without a panel in the definition none shows; the container pair stays hidden without "CC".
    for (int i = 0; i < md.NumOpciones(); ++i) EXPECT_TRUE(md.Opciones(i)->isHidden());
    EXPECT_TRUE(md.BotonOpcion("cmdVerCC")->isHidden());
    EXPECT_FALSE(md.BotonOpcion("CalcPyG")->isEnabled());
    ManejadoresVentana::Limpiar();
}

TEST_F(VentanasDatosTest, MasterDetailShowsTheLinesAndSavesTheHeaderOnceOnEnteringThem) {
    app.FormLoad = DefinicionDetalles();
    frmMaestroDetalles w;
    ASSERT_FALSE(w.Cancelado());
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(w.Rejilla());
    ASSERT_TRUE(w.Rejilla()->RsRejilla());
    EXPECT_EQ(w.Rejilla()->RsRejilla()->RecordCount(), 2);  // the lines of header 1
    EXPECT_EQ(w.Rejilla()->Relacion().toText(), "1");
    // The lines start below the header fields.
    EXPECT_GT(w.Rejilla()->y(), w.Campo(1)->mapTo(&w, QPoint(0, w.Campo(1)->height())).y());
    w.Botones->cmdBD_Click(2);
    // Moving the header to record 2 reloads the grid with that header's single line.
    EXPECT_EQ(w.Rejilla()->RsRejilla()->RecordCount(), 1);

    // Entering the lines while browsing saves nothing.
    w.EnfoqueCampos = true;
    // EnfoqueCampos says that the user has been in the header fields. Even with it set, a header
    // that is neither new nor being edited is left alone.
    w.EntrarRejilla();
    EXPECT_FALSE(w.Botones->EsEditado());

    w.Botones->cmdBD_Click(4);
    ASSERT_TRUE(w.Botones->EsNuevo());
    w.Campo(0)->setTexto(Variant(QStringLiteral("9")));
    w.Campo(1)->setTexto(Variant(QStringLiteral("Nueve")));
    w.EnfoqueCampos = true;
    // With the flag set and a new header on screen, this saves the header first, because the lines
    // need a stored code to hang from. The window then passes from new to editing and the flag is
    // cleared.
    w.EntrarRejilla();
    EXPECT_EQ(db().raw().scalar("SELECT Nombre FROM t_ventana WHERE Codigo = 9"), "Nueve");
    EXPECT_TRUE(w.Botones->EsEditado());
    EXPECT_FALSE(w.EnfoqueCampos);
    // A second passage without going back to the header saves nothing more.
    db().raw().exec("UPDATE t_ventana SET Nombre = 'Otro' WHERE Codigo = 9");
    // The row was changed to 'Otro' behind the window, whose field still says 'Nueve'. A second
    // save would put 'Nueve' back, so finding 'Otro' shows that none was made.
    w.EntrarRejilla();
    EXPECT_EQ(db().raw().scalar("SELECT Nombre FROM t_ventana WHERE Codigo = 9"), "Otro");
    w.Botones->cmdBD_Click(6);
}

// The totals' query comes from the company's definition too: one that calls a routine which
// writes runs in the read-only mode, and the server refuses the write, the window still showing.
TEST_F(VentanasDatosTest, ATotalsQueryOfTheCompanysDefinitionRunsAsARead) {
    auto& r = db().raw();
    // The function deletes every line and returns 1, so even a plain SELECT that calls it would
    // empty the table if the server let it.
    r.exec("CREATE FUNCTION tvd_borra() RETURNS INT MODIFIES SQL DATA BEGIN DELETE FROM t_lineas; RETURN 1; END");
    // A guard and not a last statement, because a failed ASSERT leaves the test at once and the
    // function would stay in the database.
    const auto fin = qScopeGuard([&] { r.exec("DROP FUNCTION IF EXISTS tvd_borra"); });
    auto f = DefinicionDetalles();
    f->TieneST = true;
    f->QueryST = QStringLiteral("SELECT Codigo, tvd_borra() AS b FROM t_ventana WHERE Codigo = |'IDRS'|");
    app.FormLoad = f;
    // Told as any failing totals' read is, each time the record is shown.
    for (int i = 0; i < 2; ++i) telvar::test::answers().answerMessage(vbOK).textContains("READ ONLY");
    {
        frmMaestroDetalles w;
        ASSERT_FALSE(w.Cancelado());
        // Shows the record again and so runs the totals query a second time. The first run came
        // with the construction, which accounts for the two answers queued.
        w.Botones->cmdBD_Click(6);
    }
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(r.scalar("SELECT COUNT(*) FROM t_lineas"), "3");
}

// The server refuses a new header as its lines are entered (its code is taken): the window stays
// on it, and a line typed all the same is not kept under the header shown before.
TEST_F(VentanasDatosTest, ALineTypedUnderARefusedNewHeaderIsNotKeptUnderTheRecordShownBefore) {
    app.FormLoad = DefinicionDetalles();
    frmMaestroDetalles w;
    ASSERT_FALSE(w.Cancelado());
    w.resize(900, 600);
    w.show();
    // The grid starts tied to header 1. This is the tie that must not be used for the line typed
    // later under the refused header.
    ASSERT_EQ(w.Rejilla()->Relacion().toText(), "1");
    w.Botones->cmdBD_Click(4);
    // Code 1 already exists in t_ventana, so the primary key refuses the new header.
    w.Campo(0)->setTexto(Variant(QStringLiteral("1")));
    w.Campo(1)->setTexto(Variant(QStringLiteral("Otro")));
    // Two boxes in this order: the server's refusal of the statement, then the window's own notice
    // that the header was not saved.
    answers().answerButton(0).title("Error Guardando Regsitro");
    answers().answerMessage(vbOK).text("No se pudo guardar");
    w.EnfoqueCampos = true;
    w.EntrarRejilla();
    EXPECT_TRUE(w.Botones->EsNuevo());
    // The flag stays set, unlike after a successful save, so entering the lines again will try to
    // save the header again.
    EXPECT_TRUE(w.EnfoqueCampos);
    grid::RejillaEsp& r = *w.Rejilla();
    // Makes sure that the last row is not row 0, even when the grid came up empty.
    if (r.Grid()->Rows() < 2) r.Grid()->setRows(2);
    const int fila = r.Grid()->Rows() - 1;
    r.Grid()->setRow(fila);
    // Columns 1 and 3 are the line's key and quantity. Column 2, the header's code, is left alone
    // because it comes from the relation and is not typed.
    r.Grid()->setTextMatrix(fila, 1, QStringLiteral("L9"));
    r.Grid()->setTextMatrix(fila, 3, QStringLiteral("4"));
    // Writing the cells from code does not mark the row as typing would, so the three flags are
    // set by hand to make it a new line waiting to be saved.
    r.ModEdit = r.FilaModificada = r.FilaNueva = true;
    answers().answerMessage(vbOK).title(QString::fromUtf8("Línea sin guardar"));
    w.Botones->cmdBD_Click(7);
    EXPECT_ALL_ANSWERED();
    // The condition would find L9 under whatever code it had been stored, and also any other line
    // added to header 1. Only the two original lines may come back.
    EXPECT_EQ(db().raw().rows("SELECT IdLinea FROM t_lineas WHERE IdLinea = 'L9' OR Codigo = 1 ORDER BY IdLinea"),
              (QList<QStringList>{{"1-1"}, {"1-2"}}));
    EXPECT_TRUE(w.Botones->EsNuevo());
    w.Botones->cmdBD_Click(6);
}

namespace {
// Records what the master-detail window hands the approval dialog, by its Qt properties.
class AprobacionGrabadora : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TablaPrincipal MEMBER TablaPrincipal)
    Q_PROPERTY(QString CampoLlave MEMBER CampoLlave)
    Q_PROPERTY(QString VrCampoLlave MEMBER VrCampoLlave)
    Q_PROPERTY(QObject* ED MEMBER ED)
public:
    // The member names behind the Qt properties must match what the window sets by name;
    // setProperty on a misspelt one would create a dynamic property and leave the member empty.
    QString TablaPrincipal, CampoLlave, VrCampoLlave;
    QObject* ED = nullptr;
    // Static so that the test can read what was received without a pointer to the dialog, which
    // belongs to the window.
    static inline QStringList vistos;
    // Notes the values at the moment of opening and returns at once, so no modal loop waits for a
    // user. ED is reduced to a word, enough to tell a null pointer from a real one.
    int exec() override {
        vistos = {TablaPrincipal, CampoLlave, VrCampoLlave, ED ? "ED" : ""};
        return 1;
    }
};
}  // namespace

TEST_F(VentanasDatosTest, CtrlF5OpensTheApprovalDialogByNameOrSaysItIsNotAvailable) {
    // Makes sure that no dialog is registered under the name, so that the first Ctrl+F5 takes the
    // path of the message.
    ClassFactory::unregisterClass("dlgAP");
    frmMaestroDetalles w;
    ASSERT_FALSE(w.Cancelado());
    w.show();
    answers().answerMessage(vbOK).textContains("dlgAP >> no está disponible");
    Tecla(w.Campo(0), Qt::Key_F5, Qt::ControlModifier);

    int hechos = 0;
    // Registered in capitals while the window asks for dlgAP, so this also relies on names
    // matching without regard to case. The factory counts how many dialogs are made.
    ClassFactory::registerClass<QWidget>("DLGAP", [&hechos] {
        ++hechos;
        return std::make_unique<AprobacionGrabadora>();
    });
    w.Botones->cmdBD_Click(2);
    Tecla(w.Campo(0), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(AprobacionGrabadora::vistos, QStringList({"t_ventana", "Codigo", "2", "ED"}));
    // The window keeps its dialog and shows it again for the record then current.
    w.Botones->cmdBD_Click(1);
    Tecla(w.Campo(0), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(AprobacionGrabadora::vistos, QStringList({"t_ventana", "Codigo", "1", "ED"}));
    // Still one dialog after two openings, with the key changed from 2 to 1: the window reuses it
    // but fills in its properties again each time.
    EXPECT_EQ(hechos, 1);
    {
        frmMaestroDetalles otra;
        ASSERT_FALSE(otra.Cancelado());
        otra.show();
        Tecla(otra.Campo(0), Qt::Key_F5, Qt::ControlModifier);
        EXPECT_EQ(hechos, 2) << "a second window gets its own dialog";
    }
    // The registration outlives the test, and its factory holds a reference to the local counter,
    // so it has to go before the test returns.
    ClassFactory::unregisterClass("dlgAP");
}

// Covers two separate behaviours on one window: the button that toggles the timer, and the group
// typed in one field being handed to the next.
TEST_F(VentanasDatosTest, SalesConsoleTimerStopsAndResumesAndAGroupPassesToTheNextField) {
    auto f = Definicion();
    f->CodForm = "Q0305";
    f->IdComplemento = 1;
    // Item counts from 1 while the window's Campo counts from 0, so this is Codigo, the field used
    // below as Campo(0).
    f->SeccionM().Campos().Item(1)->setTipo("TEXTO");
    app.FormLoad = f;
    frmMaestro w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_TRUE(w.TMP->isActive());
    auto* detener = w.BotonOpcion("cmdOp1_Detener");
    ASSERT_TRUE(detener && detener->isEnabled());
    // One button does both jobs and its caption names the next action: it reads Continuar while
    // the timer is stopped and Detener while it runs.
    detener->click();
    EXPECT_FALSE(w.TMP->isActive());
    EXPECT_EQ(detener->text(), "Continuar");
    detener->click();
    EXPECT_TRUE(w.TMP->isActive());
    EXPECT_EQ(detener->text(), "Detener");

    w.Botones->cmdBD_Click(4);
    w.Campo(0)->setTexto(Variant(QStringLiteral("8471")));
    // Set to true beforehand so that finding it false afterwards shows that the change of group
    // reset it.
    w.Campo(1)->MascaraAct = true;
    emit w.Campo(0)->CambioGrupo();
    EXPECT_EQ(w.Campo(1)->GrupoArt(), "8471");
    EXPECT_FALSE(w.Campo(1)->MascaraAct);
    // An empty group changes nothing.
    w.Campo(0)->setTexto(Variant(QString()));
    emit w.Campo(0)->CambioGrupo();
    EXPECT_EQ(w.Campo(1)->GrupoArt(), "8471");
    w.Botones->cmdBD_Click(6);
}

#include "VentanasDatosTest.moc"

TEST_F(VentanasDatosTest, TheChartOfAccountsAndFormDefinitionsOpenFromTheirResources) {
    // The form-definitions window is root's: the check says yes here.
    GeneralPRG::InstalarAutorizar([](auto&&...) { return true; });
    // The permission check is installed for the whole process. The destructor removes it on every
    // way out, including a failed ASSERT.
    struct Quitar {
        ~Quitar() { GeneralPRG::InstalarAutorizar({}); }
    } quitar;
    // Gives the form-definitions window a record to show, as each of the three windows is asked
    // for more than zero.
    db().raw().exec("INSERT INTO formularios (IdForm, Titulo, ObjetoSQL) VALUES ('TSTV', 'Prueba', 't_ventana')");
    for (const auto& [codigo, carpeta] :
         {std::pair{"C0625", "FORMS06"}, std::pair{"C1215", "FORMS12"}, std::pair{"C0105", "FORMS01"}}) {
        SCOPED_TRACE(codigo);
        // As the main window finds it: the program's resource, written to a file for the loader.
        QByteArray bytes;
        // A missing resource stops here, with the form code in the trace, before an empty file
        // could reach the loader.
        ASSERT_TRUE(Provisional::LeerRecursoBytes(bytes, codigo, carpeta));
        QTemporaryDir dir;
        QFile archivo(dir.filePath("def.txt"));
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write(bytes);
        // Closed before loading, because written data may still be in the buffer and the loader
        // opens the file by its name.
        archivo.close();
        test::FormRow fila = test::formRow(codigo, "1", codigo);
        fila.addS = fila.editS = fila.delS = -1;
        appdef::Sesion().FormsRS = test::formsList({fila});
        auto f = std::make_shared<appdef::cFormulario>();
        ASSERT_TRUE(f->CargarConf(codigo, archivo.fileName()));
        f->Titulo = codigo;
        app.FormLoad = f;
        // The class of the window comes from the loaded definition, so the file itself decides
        // which kind is opened.
        auto w = ClassFactory::create<QWidget>(f->FormPrg);
        auto* v = qobject_cast<VentanaDatos*>(w.get());
        ASSERT_TRUE(v);
        ASSERT_FALSE(v->Cancelado());
        ASSERT_TRUE(v->RsPrimary());
        EXPECT_GT(v->RsPrimary()->RecordCount(), 0);
        w->resize(1000, 700);
        w->show();
        // Optional: with this variable set to an existing folder, each window is saved there as an
        // image named after its form code. Otherwise nothing is written, and the result of the
        // save is not checked.
        const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA");
        if (!ruta.isEmpty()) w->grab().save(ruta + "/" + codigo + ".png");
    }
}

TEST_F(VentanasDatosTest, ProductFormsShowThePhotosOfTheCurrentProduct) {
    QTemporaryDir dir;
    QImage foto(8, 8, QImage::Format_RGB32);
    foto.fill(Qt::red);
    // The file name is the product's code, a hyphen and the number of the photo. Only photo 2 of
    // product 2 exists.
    ASSERT_TRUE(foto.save(dir.filePath("2-2.jpg")));
    Sesion().rutaFotos = dir.path();
    auto f = Definicion();
    f->CodForm = "C0105";
    // The first field is renamed to match the alias in the query set next, so the window can find
    // the product's code under the name IdProd.
    f->SeccionM().Campos().Item(1)->Nombre = "IdProd";
    f->SeccionM().SQL = "SELECT Codigo AS IdProd, Nombre FROM t_ventana ORDER BY Codigo";
    f->SeccionM().ObjetoSQL = f->SeccionM().SQL;
    app.FormLoad = f;
    frmMaestro w;
    ASSERT_FALSE(w.Cancelado());
    EXPECT_FALSE(w.fraFotos->isHidden());
    w.Botones->cmdBD_Click(2);  // product 2: only its photo numbered 2
    // Slots count from 0 and photos from 1, so the missing photo 1 belongs to slot 0 and the
    // existing photo 2 to slot 1.
    EXPECT_EQ(w.ImgProd[0]->property("Tag").toString(), "NONE");
    EXPECT_EQ(w.ImgProd[1]->property("Tag").toString(), "IMG");
    Sesion().rutaFotos.clear();
}

TEST_F(VentanasDatosTest, TheGridsImportAsksTheHeaderAndRereadsTheData) {
    app.FormLoad = DefinicionDetalles();
    frmMaestroDetalles w;
    ASSERT_FALSE(w.Cancelado());
    ASSERT_TRUE(w.Rejilla());
    // The header's column of that name on the current record; empty where there is none.
    Variant valor;
    // Both arguments are passed by reference and filled in by the window while the signal is being
    // emitted, so they can be read on the next line.
    bool ok = true;
    emit w.Rejilla()->ObtenerCmpSM(QStringLiteral("Nombre"), valor, ok);
    EXPECT_EQ(valor.toText(), "Uno");
    EXPECT_TRUE(ok);
    // The same variable is used again and still holds "Uno". Its coming back empty shows that the
    // window clears the value when the header has no such column.
    emit w.Rejilla()->ObtenerCmpSM(QStringLiteral("NumeroDoc"), valor, ok);
    EXPECT_TRUE(valor.toText().isEmpty());

    // After an import into either grid the window reads its data again.
    db().raw().exec("UPDATE t_ventana SET Nombre = 'Otro' WHERE Codigo = 1");
    // The row was changed directly in the table, so the field can show the new name only if the
    // window has read its data again.
    emit w.Rejilla()->DespuesDeImportar();
    EXPECT_EQ(w.Campo(1)->Texto().toText(), "Otro");

    app.FormLoad = Definicion();
    frmMaestro m;
    ASSERT_FALSE(m.Cancelado());
    // The master window is asked for its grid by object name; a grid under another name would not
    // be found.
    auto* vista = m.findChild<grid::RejillaEsp*>(QStringLiteral("RejillaEsp1"));
    ASSERT_TRUE(vista);
    db().raw().exec("UPDATE t_ventana SET Nombre = 'Otra vez' WHERE Codigo = 1");
    emit vista->DespuesDeImportar();
    EXPECT_EQ(m.Campo(1)->Texto().toText(), "Otra vez");
}

TEST_F(VentanasDatosTest, TheStarterFormsOpenFromTheMenuWithTheAdministratorsRights) {
    GeneralPRG::InstalarAutorizar([](auto&&...) { return true; });
    struct Quitar {
        // Besides the permission check, the forms list is shared through the session and is
        // released here as well.
        ~Quitar() {
            GeneralPRG::InstalarAutorizar({});
            appdef::Sesion().FormsRS = nullptr;
        }
    } quitar;
    // Admin's forms list as the sign-in reads it, and each item opened as the menu opens it.
    dataforms::TsrVistas vistas;
    // The connection has to be given first, as the stored view is then looked up and its SQL
    // generated. Both parameters must be set before GenerarSQL, which leaves the finished text in
    // StrSQL.
    vistas.setEntornoDatos(ed.get());
    auto v = vistas.IdSql(QStringLiteral("12RsMenu"), QStringLiteral("VISTA"));
    ASSERT_TRUE(v);
    v->setParametro(QStringLiteral("Usuario = Admin"));
    v->setParametro(QStringLiteral("TipoEmpresa = 1"));
    ASSERT_TRUE(vistas.GenerarSQL(v));
    appdef::Sesion().FormsRS = ed->OpenRS(v->StrSQL, ado::adLockOptimistic, ado::adOpenDynamic, false, true);
    ASSERT_TRUE(appdef::Sesion().FormsRS);
    QTemporaryDir dir;
    // Stands in for the main window, which answers this signal with the file of a definition. The
    // arguments are references, and the call is direct within one thread, so they are filled in
    // when the emit returns.
    QObject::connect(&app, &appdef::cAplicacion::BuscarConf,
                     [&](QString& codigo, QString& archivo, bool&, QString&, bool& cancelar) {
                         QByteArray bytes;
                         // The resource folder comes from the second and third characters of the
                         // code: C0625 gives "06" and therefore FORMS06. When the resource cannot
                         // be read, cancelar becomes true and no file is written.
                         cancelar = !Provisional::LeerRecursoBytes(bytes, codigo, "FORMS" + codigo.mid(1, 2));
                         archivo = dir.filePath(codigo + ".txt");
                         QFile f(archivo);
                         if (!cancelar && f.open(QIODevice::WriteOnly)) f.write(bytes);
                     });
    // The form definitions (12.1.03) are root's alone: not in Admin's list.
    for (const char* item : {"06.1.03", "01.1.03"}) {
        SCOPED_TRACE(item);
        QString idItem = QString::fromUtf8(item), prg, codigo;
        // Goes from the menu item to the class name and the form code, and leaves the definition
        // ready for the window created next.
        ASSERT_TRUE(app.AddForm(idItem, prg, codigo));
        auto w = ClassFactory::create<QWidget>(prg);
        auto* ventana = qobject_cast<VentanaDatos*>(w.get());
        ASSERT_TRUE(ventana);
        ASSERT_FALSE(ventana->Cancelado());
        EXPECT_TRUE(ventana->PermitirADD);
        // Buttons 4 and 5 are New and Edit; they must be enabled by the rights in the list, not
        // merely present.
        EXPECT_TRUE(ventana->Botones->cmdBD(4)->isEnabled());
        EXPECT_TRUE(ventana->Botones->cmdBD(5)->isEnabled());
    }
}

// The session runs on a shared account that may not write to usuarios. The save has to obtain an
// administrator's connection, or else leave the table and the window as they were.
TEST_F(VentanasDatosTest, AUsersFormOnASharedLevelAccountSavesOnlyThroughAnAdministrator) {
    auto& raw = db().raw();
    raw.exec("INSERT IGNORE INTO dat_guardar (IdForm, IndexC, Tabla, Campo, NomCampo, Origen, Tipo) VALUES "
             "('TSTU', 0, 'usuarios', 'IdUsuario', 'IdUsuario', 'LLAVE', 'TEXTO'), "
             "('TSTU', 1, 'usuarios', 'Nombre', 'Nombre', 'INDEX', 'TEXTO'), "
             "('TSTU', 2, 'usuarios', 'Nivel', 'Nivel', 'INDEX', 'NUMERO'), "
             "('TSTU', 3, 'usuarios', 'Puesto', 'Puesto', 'INDEX', 'NUMERO')");
    test::SharedAccounts cuentas(db().name());
    auto nivel2 = test::openTsrADO(db().name(), QStringLiteral("Nivel2"), test::SharedAccounts::password(QStringLiteral("Nivel2")));
    ASSERT_TRUE(nivel2);
    // Clears the session user and deletes the row even if a check stops the test halfway; a
    // leftover 'eva' would spoil the count of 0 in a later run.
    struct Volver {
        ~Volver() {
            Sesion().usuario.clear();
            Sesion().nivelUsuario = 0;
            db().raw().exec("DELETE FROM usuarios WHERE IdUsuario = 'eva'");
        }
    } volver;
    // The windows of this test work on the restricted connection, while raw keeps its own for the
    // checks.
    Sesion().fmED = nivel2.get();
    Sesion().usuario = QStringLiteral("beto");
    Sesion().nivelUsuario = 2;
    // The administrator's sign-in opens a further connection, which has to reach the port of the
    // test server.
    shell::ConexionPrg().Puerto = QString::number(test::serverInfo().port);
    // Opens the users form on a new record and fills its four fields: "eva", "Eva", and 1 for both
    // level and workstation. It returns the window unsaved, so that each case can choose its own
    // answers.
    const auto abrir = [&] {
        auto f = VentanaDbSuite::Definicion("TSTU", "Usuarios", "SELECT IdUsuario, Nombre, Nivel, Puesto FROM usuarios ORDER BY IdUsuario",
                            "usuarios", "IdUsuario", {{"IdUsuario", "TEXTO"}, {"Nombre", "TEXTO"}, {"Nivel", "NUMERO"}, {"Puesto", "NUMERO"}});
        // The query is kept in SqlForm because the next line replaces ObjetoSQL with the name by
        // which the users form is known.
        f->SeccionM().SqlForm = f->SeccionM().SQL;
        f->SeccionM().ObjetoSQL = QStringLiteral("12_USUARIOS");
        // The key is text, so its value needs quotes when it is written into a condition.
        f->SeccionM().SepLlave = QStringLiteral("'");
        app.FormLoad = f;
        auto w = std::make_unique<frmMaestroDetalles>();
        EXPECT_FALSE(w->Cancelado());
        w->Botones->cmdBD_Click(4);
        EXPECT_TRUE(w->Botones->EsNuevo());
        for (int i = 0; i < 4; ++i)
            w->Campo(i)->setTexto(Variant(QString::fromUtf8(i == 0 ? "eva" : i == 1 ? "Eva" : "1")));
        return w;
    };
    const auto filas = [&] { return raw.scalar("SELECT COUNT(*) FROM usuarios WHERE IdUsuario = 'eva'"); };

    // No administrator: nothing is written and the record stays new.
    auto w = abrir();
    // The answers are used in order: user name, password, then the message that follows the failed
    // sign-in.
    answers().answerInput(QStringLiteral("nadie"));
    answers().answerInput(QStringLiteral("mala"));
    answers().answerMessage(vbOK).textContains("requieren una conexión de Administrador");
    w->Botones->cmdBD_Click(7);
    EXPECT_EQ(filas(), "0");
    EXPECT_TRUE(w->Botones->EsNuevo());
    w->Botones->cmdBD_Click(6);

    // An administrator signs once for the window: the new user and a later edit are saved.
    w = abrir();
    const auto s = test::serverInfo();
    // This time the two answers are the test server's own account, so the administrator's
    // connection opens.
    answers().answerInput(s.user);
    answers().answerInput(s.password);
    w->Botones->cmdBD_Click(7);
    EXPECT_EQ(raw.scalar("SELECT CONCAT(Nombre, '|', Nivel) FROM usuarios WHERE IdUsuario = 'eva'"), "Eva|1");
    EXPECT_FALSE(w->Botones->EsNuevo());
    w->Botones->cmdBD_Click(5);
    w->Campo(1)->setTexto(Variant(QStringLiteral("Eva María")));
    // No answers are queued for this second save: the window keeps the administrator's connection
    // it obtained for the first one.
    w->Botones->cmdBD_Click(7);
    // The change went through the administrator's connection, so the shared account gains no
    // rights from it; the refusal checked last confirms that.
    EXPECT_EQ(raw.scalar("SELECT Nombre FROM usuarios WHERE IdUsuario = 'eva'"), "Eva María");
    // The shared account itself still may not.
    EXPECT_FALSE(nivel2->ExecuteSQL("UPDATE usuarios SET Nombre = 'x' WHERE IdUsuario = 'eva'"));
}
