// The module bar and panels of the menu window on a company database, and the dispatch of their
// items.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <QApplication>

#include "BarraEstado.h"
#include "ClassFactory.h"
#include "CompanyDbSuite.h"
#include "FrmMenu.h"
#include "GeneralPRG.h"
#include "ProgramFolder.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "cAplicacion.h"
#include "cModulo.h"

using namespace telvar;
using telvar::shell::FrmMenu;
using telvar::test::answers;

namespace {

// Fixture that seeds one small menu for the whole suite, then gives each test its own window,
// status bar and icon folder. Users differ only by their rows in privilegios, so a test picks its
// menu by setting Sesion().usuario before it calls CrearMenu().
class MenuModulos : public telvar::test::CompanyDbSuite<MenuModulos> {
protected:
    static void SetUpTestSuite() {
        CompanyDbSuite::SetUpTestSuite();
        // The seeding below needs an open database, so it stops here when the base class has left
        // none.
        if (!db_) return;
        auto& raw = db().raw();
        raw.exec("DELETE FROM privilegios");
        raw.exec("DELETE FROM menu");
        raw.exec("DELETE FROM menup");
        raw.exec("INSERT INTO menup (CodForm, Titulo, NombreRpt, VerEnMenu, Usos, Informacion) VALUES "
                 "('F1', 'Productos', NULL, 2, '0,1', 'info'), ('F2', 'Oculto', NULL, 0, '0,1', NULL), "
                 "('F3', 'Bodegas', NULL, 1, '1', NULL), ('F5', 'Ventas', NULL, 2, '1', NULL), "
                 "('F6', 'Otro', NULL, 1, '1', NULL)");
        // Titles 'x' mark rows whose caption must come from menup. Rows with Replica -1 keep their
        // own title and gain " !", as in "Productos en ventas !".
        raw.exec("INSERT INTO menu (IdItem, CodForm, Titulo, NombreRpt, Tipo, Replica) VALUES "
                 "('01', NULL, 'Inventario', NULL, 'MOD', 0), ('03', NULL, 'Ventas', NULL, 'MOD', 0), "
                 "('05', NULL, 'Solo replicas', NULL, 'MOD', 0), "
                 "('01.1.01', 'F1', 'x', NULL, 'FRM', 0), ('01.2.02', 'F2', 'x', NULL, 'FRM', 0), "
                 "('01.2.03', 'F3', 'x', NULL, 'FRM', 0), ('03.1.01', 'F5', 'x', 'rpmenu', 'RPT', 0), "
                 "('03.2.01', 'F1', 'Productos en ventas', NULL, 'FRM', -1), "
                 "('05.1.01', 'F3', 'Bodegas otra vez', NULL, 'FRM', -1), ('01.1.05', 'F6', 'x', NULL, 'FRM', 0)");
        // For ana, F3 has Ver 0 but VerEnMenu 1 and still appears, while F2 has Ver -1 but
        // VerEnMenu 0 and stays out of the panels.
        raw.exec("INSERT INTO privilegios (CodUser, CodForm, Ver) VALUES "
                 "('ana', 'F1', -1), ('ana', 'F2', -1), ('ana', 'F3', 0), ('ana', 'F5', -1), ('beto', 'F6', 0)");
    }
    void SetUp() override {
        CompanyDbSuite::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked again here.
        if (IsSkipped() || HasFatalFailure()) return;
        ProgramFolder::setPath(carpeta.path());
        QDir(carpeta.path()).mkdir("Iconos");
        // The files stay empty because only their names are compared. F1 has two candidates and
        // the .ico is expected to win; f3.PNG checks that F3 is matched whatever the case.
        for (const char* f : {"Iconos/F1.ico", "Iconos/F1.png", "Iconos/f3.PNG"}) {
            QFile archivo(carpeta.filePath(f));
            ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        }
        Sesion().objAplicacion = &app;
        Sesion().numTipoEmpresa = 1;
        ado::ConnectionPtr cn;
        const auto s = telvar::test::serverInfo();
        ASSERT_TRUE(m.fmED().AbrirCN(cn, dbaccess::MYSQL50, s.host, db().name(), s.user, s.password, QString::number(s.port)));
        Sesion().fmED = &m.fmED();
        GeneralPRG::RegistrarBarraEstado(&barra);
    }
    // The session and GeneralPRG hold plain pointers to members of this fixture, which is
    // destroyed after each test. They are cleared here, while those members still exist.
    // GoogleTest also calls this after a failed SetUp.
    void TearDown() override {
        GeneralPRG::RegistrarBarraEstado(nullptr);
        Sesion().objAplicacion = nullptr;
        Sesion().fmED = nullptr;
        Sesion().usuario.clear();
    }
    // Flattens a panel into "ID|Caption|IdxTab|Tipo|image" strings so that one comparison covers
    // order and content. Options count from 1, and the image loses its folder because the
    // temporary path changes on each run.
    static QStringList items(const shell::cModulo* c) {
        QStringList l;
        for (int i = 1; i <= c->Count(); ++i) {
            const shell::cOpcion& o = c->Opcion(i);
            l << QStringLiteral("%1|%2|%3|%4|%5").arg(o.ID, o.Caption).arg(o.IdxTab).arg(int(o.Tipo)).arg(QFileInfo(o.FileNameImg).fileName());
        }
        return l;
    }

    QTemporaryDir carpeta;
    appdef::cAplicacion app;
    BarraEstado barra{4};
    // Declared last, so the window is destroyed before the status bar, the application object and
    // the folder.
    FrmMenu m;
};

TEST_F(MenuModulos, OnePanelPerModuleWithItsVisibleItems) {
    Sesion().usuario = "ana";
    m.resize(900, 600);
    m.CrearMenu();
    // Module 05 holds only a replica: no panel, no option.
    ASSERT_EQ(m.CountM, 2);
    ASSERT_EQ(m.Barra->Count(), 2);
    EXPECT_EQ(m.Barra->Opcion(1).Caption, "Inventario");
    EXPECT_EQ(m.Barra->Opcion(2).Caption, "Ventas");
    EXPECT_EQ(m.Barra->Opcion(2).ID, "3");
    // IdxTab follows the middle part of the ID: 01.2.03 gives 2. F2 is missing although ana has a
    // privilege row for it.
    EXPECT_EQ(items(m.ModuloN(1)), (QStringList{"01.1.01|Productos|1|0|F1.ico", "01.2.03|Bodegas|2|0|f3.PNG"}));
    EXPECT_EQ(items(m.ModuloN(2)), (QStringList{"03.1.01|Ventas|1|1|DEFAULT", "03.2.01|Productos en ventas !|2|0|F1.ico"}));
    EXPECT_EQ(m.ModuloN(1)->Titulo(), "Inventario");
    EXPECT_EQ(m.ModuloN(2)->Opcion(1).NombreRpt, "rpmenu");
    // The first module is shown, the window has its signed-in look and the forms list is the user's.
    EXPECT_TRUE(m.ModuloN(1)->isVisibleTo(&m));
    // The window itself is never shown here, so isVisible() would be false for both panels;
    // isVisibleTo() tells whether a panel would appear along with it.
    EXPECT_FALSE(m.ModuloN(2)->isVisibleTo(&m));
    EXPECT_TRUE(m.Fondo->isVisibleTo(&m));
    EXPECT_FALSE(m.ImgInicioSesion->isVisibleTo(&m));
    ASSERT_TRUE(app.FormsRS());
    // Six menu rows point to forms in ana's privileges: F1 and F3 twice each, F2 and F5 once. Only
    // F6 is left out.
    EXPECT_EQ(app.FormsRS()->RecordCount(), 6);  // hidden rows stay openable by code

    // The bar's second option shows its panel alone.
    m.Barra->EnviarClick(2);
    EXPECT_TRUE(m.ModuloN(2)->isVisibleTo(&m));
    EXPECT_FALSE(m.ModuloN(1)->isVisibleTo(&m));

    // The next user sees nothing of the first.
    Sesion().usuario = "beto";
    // Rebuilding on the same window has to replace the old panels: beto has only F6, so the count
    // falls from 2 to 1.
    m.CrearMenu();
    EXPECT_EQ(m.CountM, 1);
    EXPECT_EQ(m.NumModulos(), 1);
    EXPECT_EQ(items(m.ModuloN(1)), QStringList{"01.1.05|Otro|1|0|DEFAULT"});

    Sesion().usuario = "nadie";
    // The reply is queued before CrearMenu() because the message appears during that call.
    answers().answerMessage(vbOK).text("Este usuario no tiene ningún privilegio asignado");
    m.CrearMenu();
    EXPECT_EQ(m.Barra->Count(), 0);
}

// A window class of the tests: every creation is counted; `cancelar` makes its load give up.
class VentanaPrueba : public QWidget {
public:
    // Shared by the whole process and never reset, so the test compares running totals: 1 after
    // the first click, 3 after two more.
    inline static int creadas = 0;
    inline static bool cancelar = false;
    VentanaPrueba() {
        ++creadas;
        // The flag is copied at construction, so it must be set before the click that creates the
        // window.
        setProperty("Cancelado", cancelar);
    }
};

TEST_F(MenuModulos, DispatchOfWindowAndReportItems) {
    auto& raw = db().raw();
    // Leaves F1 without a definition and gives F3 one that names the class registered below.
    raw.exec("DELETE FROM formularios WHERE IdForm IN ('F1', 'F3')");
    raw.exec("INSERT INTO formularios (IdForm, FormPRG, Titulo, Tabla) VALUES ('F3', 'VentanaPrueba', 'Bodegas', 'bodegas')");
    ClassFactory::registerClass<QWidget>("VentanaPrueba", [] { return std::make_unique<VentanaPrueba>(); });
    Sesion().usuario = "ana";
    m.CrearMenu();

    // A definition without a window class says so and is dropped.
    answers().answerMessage(vbOK).title("Consulte a Soporte Tecnico...").text(
        "No se ha definido la variable FormPrg para este formulario [F1] (Definido en: BD)");
    m.ModuloN(1)->EnviarClick(1);
    EXPECT_ALL_ANSWERED();

    // A window whose load gives up is not shown; every other click opens a new one.
    VentanaPrueba::cancelar = true;
    m.ModuloN(1)->EnviarClick(2);
    EXPECT_EQ(VentanaPrueba::creadas, 1);
    VentanaPrueba::cancelar = false;
    m.ModuloN(1)->EnviarClick(2);
    m.ModuloN(1)->EnviarClick(2);
    EXPECT_EQ(VentanaPrueba::creadas, 3);
    int visibles = 0;
    // The test holds no pointer to the windows the clicks open, so it looks for them among Qt's
    // top-level widgets. Three were created and one gave up, which leaves two visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<VentanaPrueba*>(w) && w->isVisible()) ++visibles;
    EXPECT_EQ(visibles, 2);

    // A class nobody registered ends in the trap.
    raw.exec("INSERT INTO formularios (IdForm, FormPRG, Titulo, Tabla) VALUES ('F1', 'NoExiste', 'Productos', 'productos')");
    answers().answerMessage(vbAbort).textContains("Ocurrio el error 429");
    // The same item failed earlier for lack of a definition; reaching the new class name shows
    // that the earlier result was not kept.
    m.ModuloN(1)->EnviarClick(1);
    EXPECT_ALL_ANSWERED();

    // A report item without data of its own goes to the report hook, "not available" without one.
    answers().answerMessage(vbOK).textContains("rpmenu");
    m.ModuloN(2)->EnviarClick(1);
    // The "-" would remain if the hook were never called, and a "+" would reveal a recordset.
    // Exactly "rpmenu" therefore means it was called with a null one.
    QString pedido = "-";
    FrmMenu::InstalarReporteMenu([&](const QString& nombre, const ado::RecordsetPtr& rs) { pedido = nombre + (rs ? "+" : ""); });
    m.ModuloN(2)->EnviarClick(1);
    EXPECT_EQ(pedido, "rpmenu");
    // The hook is static and captures a local by reference, so it must be removed before this
    // function returns.
    FrmMenu::InstalarReporteMenu(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<VentanaPrueba*>(w)) w->close();
}

// Tries the same double click at level 4 and at level 5, with a real image file so that the stored
// length can be compared.
TEST_F(MenuModulos, TheLogoChangesOnlyForLevelFive) {
    const QString archivo = carpeta.filePath("logo.png");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(archivo));
    Sesion().usuario = "ana";
    Sesion().empresa = "01";
    // Starts with no logo at all, so the count of 0 below proves that level 4 wrote nothing.
    db().raw().exec("UPDATE empresas SET Logo = NULL");
    // sendEvent() delivers the event synchronously, so any dialog and database update started by
    // the handler are over when the lambda returns.
    auto dobleClic = [&] {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m.ImgLogo, &e);
    };
    Sesion().nivelUsuario = 4;
    dobleClic();  // nothing asked, nothing stored
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM empresas WHERE Logo IS NOT NULL"), "0");
    Sesion().nivelUsuario = 5;
    answers().answerOpenFile(archivo);
    dobleClic();
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The length in bytes must equal the size of the file, for the company set in the session.
    EXPECT_EQ(db().raw().scalar("SELECT LENGTH(Logo) FROM empresas WHERE Empresa = '01'").toLongLong(), f.size());
    // TearDown does not restore the level, and the session outlives the test.
    Sesion().nivelUsuario = 0;
}

}  // namespace
