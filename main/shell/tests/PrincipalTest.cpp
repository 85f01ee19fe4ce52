// The main window offscreen: start-up on a connection file, the menus before a login, the modes,
// the exit question and the placement, the window bar and the top-bar buttons.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "ConsultaPrecios.h"
#include "InstallationSettings.h"
#include "Soporte.h"
#include "cFormulario.h"
#include "dlgFiltro.h"
#include "FicherosINI.h"
#include "ProgramFolder.h"
#include "Principal.h"
#include "Recordset.h"
#include "RowSource.h"
#include "VbDate.h"
#include "ScriptedAnswers.h"
#include "SesionPrg.h"
#include "button/TsrButton.h"
#include "TsrGeneral.h"
#include "TsrLog.h"
#include "VentanasNombre.h"
#include "cAplicacion.h"
#include "cModulo.h"

using namespace telvar;
using namespace telvar::shell;
using telvar::test::answers;

namespace {

// The object name is what subventana searches for, and the title is what the window bar shows. The
// caller takes ownership of the widget.
QWidget* ventanaPrueba(const QString& nombre, const QString& titulo) {
    auto* w = new QWidget;
    w->setObjectName(nombre);
    w->setWindowTitle(titulo);
    return w;
}

// Runs the real main window on a temporary program folder. The session, the connection and the
// class factory are shared by the whole process, so SetUp puts them in a known state. A test must
// call iniciar before subventana, which reads principal_ without checking it.
class PrincipalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        ProgramFolder::setPath(carpeta_.path());
        ConexionPrg() = DatosConexion();
        Sesion().usuario.clear();
        Sesion().nivelUsuario = 0;
        Sesion().puesto = 0;
        Sesion().centroCostos = 0;
        const QString ini = QDir(carpeta_.path()).filePath(QStringLiteral("vbTelvarMnu.ini"));
        // A single section is written, so the start finds its connection without asking which one
        // to use.
        FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("Comentario"), QStringLiteral("Local"));
        FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("BaseDatos"), QStringLiteral("Telvar"));
        // A year in the valid range becomes part of the database name: "Telvar" with 2010 is shown
        // as telvar2010.
        FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), kClaveAnio, QStringLiteral("2010"));
        FicherosINI::EscribirINI(ini, QStringLiteral("CONEXION"), QStringLiteral("TipoBD"), QStringLiteral("MYSQL50"));
        // The main window opens its children by these names through the factory. Simple widgets
        // are enough here, because the tests look at names, titles and placement only.
        ClassFactory::registerClass<QWidget>(QStringLiteral("FrmMenu"), [] {
            return std::unique_ptr<QWidget>(ventanaPrueba(QStringLiteral("FrmMenu"), QStringLiteral("Menu Principal")));
        });
        ClassFactory::registerClass<QWidget>(QStringLiteral("frmContenedor"), [] {
            return std::unique_ptr<QWidget>(ventanaPrueba(QStringLiteral("frmContenedor"), QStringLiteral("Contenedores")));
        });
    }
    void TearDown() override {
        // The window goes first, while its folder and the registered classes still exist. The
        // QPointer is null if the window was already destroyed or never created, and deleting null
        // does nothing.
        delete principal_;
        ClassFactory::unregisterClass(QStringLiteral("FrmMenu"));
        ClassFactory::unregisterClass(QStringLiteral("frmContenedor"));
        ProgramFolder::setPath(QString());
    }
    Principal& iniciar() {
        principal_ = new Principal;
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and this function
        // must return a reference.
        EXPECT_TRUE(principal_->Load());
        principal_->show();
        QApplication::processEvents();
        return *principal_;
    }
    QString ini() const { return QDir(carpeta_.path()).filePath(QStringLiteral("vbTelvarMnu.ini")); }
    QMdiSubWindow* subventana(const QString& nombre) {
        // A frame can outlive the widget it held, so the widget is tested before its name is read.
        // The comparison minds upper and lower case, and the result is null when no window
        // matches.
        for (QMdiSubWindow* s : principal_->AreaMDI()->subWindowList())
            if (s->widget() && s->widget()->objectName() == nombre) return s;
        return nullptr;
    }

    QTemporaryDir carpeta_;
    QPointer<Principal> principal_;
};

} // namespace

TEST_F(PrincipalTest, ArranqueMuestraElMenuYEsconveSistemaYPOS) {
    // Each temporary QFile creates an empty file and closes it at the end of the statement. The
    // start must remove the .tmp file and leave the .txt file.
    QFile(QDir(carpeta_.path()).filePath(QStringLiteral("viejo.tmp"))).open(QIODevice::WriteOnly);
    QFile(QDir(carpeta_.path()).filePath(QStringLiteral("queda.txt"))).open(QIODevice::WriteOnly);
    Principal& p = iniciar();
    EXPECT_TRUE(p.windowTitle().startsWith(QStringLiteral("TelvarSQL")));
    EXPECT_FALSE(QFile::exists(QDir(carpeta_.path()).filePath(QStringLiteral("viejo.tmp"))));
    EXPECT_TRUE(QFile::exists(QDir(carpeta_.path()).filePath(QStringLiteral("queda.txt"))));
    EXPECT_EQ(p.Barra()->TextoPanel(1), QStringLiteral("//Preparado para conectarse a: 127.0.0.1  //  Base de Datos: telvar2010"));
    EXPECT_EQ(Sesion().objAplicacion, p.AppTsrWE());
    EXPECT_EQ(p.AppTsrWE()->VersionPrg(), QStringLiteral("3.5.5"));
    EXPECT_EQ(Sesion().tablaVistas, QStringLiteral("vistas350"));

    QMdiSubWindow* menu = subventana(QStringLiteral("FrmMenu"));
    ASSERT_NE(menu, nullptr);
    // The menu window fills the area, and it is the only child open after the start.
    EXPECT_TRUE(menu->isMaximized());
    EXPECT_EQ(p.BarraM()->Count(), 0);  // the menu window has no option on the window bar

    // The menu bar before a login.
    QStringList visibles;
    // Only the top-level entries are collected, in bar order, so this checks their order as well
    // as which ones are hidden.
    for (QAction* a : p.menuBar()->actions())
        if (a->isVisible()) visibles << a->objectName();
    EXPECT_EQ(visibles, (QStringList{QStringLiteral("mnuWeb"), QStringLiteral("MnuSoporte"), QStringLiteral("MnuHerramientas"),
                                     QStringLiteral("mnuVentana"), QStringLiteral("mnuAyuda")}));

    // A later activation leaves the menus as the login left them.
    p.Menu(QStringLiteral("mnuSistema"))->setVisible(true);
    QEvent activacion(QEvent::ActivationChange);
    QApplication::sendEvent(&p, &activacion);
    EXPECT_TRUE(p.Menu(QStringLiteral("mnuSistema"))->isVisible());
}

TEST_F(PrincipalTest, CaptionsAtajosYVisibilidadDeLosMenus) {
    Principal& p = iniciar();
    struct Item {
        const char* nombre;
        const char* caption;
        const char* atajo;
        bool visible;
    };
    // An entry of a group is named with its index in parentheses, as in mnuAct(0). The ampersand
    // stays in the caption because it marks the access key, and an empty shortcut means that the
    // entry has none.
    const Item items[] = {
        {"mnuDepurar", "Depurar", "Alt+Backspace", true},
        {"mnuModoConfig", "Modo Configuracion", "Ctrl+Shift+F7", true},
        {"mnuPrecios", "Ver Pre&cios", "Ctrl+F1", true},
        {"mnuCambiarPassword", "Cambiar Pass&word", "", true},
        {"mnuUsuarios", "&Cambiar Password", "", false},
        {"MnuSkin", "Skin", "", false},
        {"mnuPruebas", "Pruebas", "", false},
        {"mnuUnificar", "Unificar Codigos", "", false},
        {"cmdSincro", "&Sincronizar", "", false},
        {"mnuEstructura", "Cerrar Año", "", true},
        {"mnuAct(0)", "SoporteTecnico", "", true},
        {"mnuDescargas(3)", "Ultimo TelvarUpdate..", "", true},
        {"MnuCfgRS232", "Protocolo RS232", "", true},
        {"mnuAcercaDe", "Acerca de TelvarSQL", "", true},
        {"MnuTest", "Test", "", false},
        // Items that have no action are not offered.
        {"MnuSalSeriales", "Salidas", "", false},
        {"mnuExportarTerc", "Terceros", "", false},
        {"mnuExpContabPUC", "PUC", "", false},
        {"mnuImportarTerc", "Terceros", "", false},
        {"mnuImportarInven", "Inventario", "", false},
        {"MnuVerFotos", "Ver Fotos", "", false},
        {"mnuTestGrid", "Test Grid", "", false},
        {"MnuEntSeriales", "Entradas", "", true},
    };
    for (const Item& it : items) {
        QAction* a = p.Menu(QString::fromUtf8(it.nombre));
        // Stops the test at an unknown name, since the next checks would read through a null
        // pointer.
        ASSERT_NE(a, nullptr) << it.nombre;
        EXPECT_EQ(a->text(), QString::fromUtf8(it.caption)) << it.nombre;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(it.atajo))) << it.nombre;
        EXPECT_EQ(a->isVisible(), it.visible) << it.nombre;
    }
    // Items of a submenu sit in it, in the designed order.
    QStringList empresas;
    // Reads every action of the submenu, so an extra or hidden entry would also break the
    // comparison.
    for (QAction* a : p.Submenu(QStringLiteral("mnuEmpresas"))->actions()) empresas << a->text();
    EXPECT_EQ(empresas, (QStringList{QStringLiteral("Puestos"), QStringLiteral("Importar Datos"), QStringLiteral("Cerrar Año")}));
}

TEST_F(PrincipalTest, ModoDepuracionIdaYVueltaSinTocarLaBibliotecaDeDatos) {
    Principal& p = iniciar();
    // The data library keeps a debug flag of its own. It is noted before the round trip and must
    // be the same afterwards.
    const bool bibliotecaAntes = dbaccess::TsrGeneral::ModoDepuracion();
    // The answer is queued before the trigger because the message appears while the command is
    // still running.
    answers().answerMessage(vbOK).title(QStringLiteral("Soporte Tecnico"))
        .text(QStringLiteral("Ha Entrado Modo Depuracion, \rEste modo está previsto para uso excluesivo de Soporte Tecnico\r\r"
                             "Puede volver a Modo Normal Desmarcando la Casilla Depuracion en el Menu Sistema"));
    p.Menu(QStringLiteral("mnuDepurar"))->trigger();
    EXPECT_TRUE(Sesion().modoDepuracion);
    EXPECT_TRUE(p.AppTsrWE()->ModoDepuracion());
    EXPECT_TRUE(p.Menu(QStringLiteral("mnuDepurar"))->isChecked());
    // In a message box style the icon sits in the second group of four bits. The mask drops the
    // button bits, leaving 16 for the critical icon.
    EXPECT_EQ(answers().asked().value(0).style & 0xF0, int(vbCritical));

    answers().answerMessage(vbOK).title(QStringLiteral("Soporte Tecnico")).text(QStringLiteral("Bienvenido Modo Normal"));
    // Called directly, with no click to change the check mark, so the handler has to clear the
    // mark along with both flags.
    p.mnuDepurar_Click();
    EXPECT_FALSE(Sesion().modoDepuracion);
    EXPECT_FALSE(p.AppTsrWE()->ModoDepuracion());
    EXPECT_FALSE(p.Menu(QStringLiteral("mnuDepurar"))->isChecked());
    EXPECT_EQ(dbaccess::TsrGeneral::ModoDepuracion(), bibliotecaAntes);
}

TEST_F(PrincipalTest, ModoConfiguracionSoloRootONivelCinco) {
    Principal& p = iniciar();
    struct Caso {
        const char* usuario;
        int nivel;
        bool cambia;
    };
    // Either condition is enough: the name root in any case, even at level 0, or level 5 under any
    // name. Admin at level 4 meets neither.
    const Caso casos[] = {{"Root", 0, true}, {"admin", 4, false}, {"cajero", 5, true}};
    for (const Caso& c : casos) {
        Sesion().usuario = QString::fromLatin1(c.usuario);
        Sesion().nivelUsuario = c.nivel;
        // The mark and the mode are both put back, so one case's result cannot pass for the next
        // one's.
        p.Menu(QStringLiteral("mnuModoConfig"))->setChecked(false);
        p.AppTsrWE()->setModoConfiguracion(false);
        if (c.cambia) answers().answerMessage(vbOK).title(QStringLiteral("Soporte Tecnico")).textContains(QStringLiteral("Modo Especial de Configuracion"));
        else answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
        p.Menu(QStringLiteral("mnuModoConfig"))->trigger();
        EXPECT_EQ(p.AppTsrWE()->ModoConfiguracion(), c.cambia) << c.usuario;
        // A click on the entry may already have set its mark, so a refusal must leave it cleared,
        // in step with the mode.
        EXPECT_EQ(p.Menu(QStringLiteral("mnuModoConfig"))->isChecked(), c.cambia) << c.usuario;
        EXPECT_ALL_ANSWERED();
    }
    // The last case, cajero at level 5, left the mode on, so this call is the way back and must
    // switch it off.
    answers().answerMessage(vbOK).text(QStringLiteral("Se ha Deshabilitado el Modo de Configuracion"));
    p.mnuModoConfig_Click();
    EXPECT_FALSE(p.AppTsrWE()->ModoConfiguracion());
}

TEST_F(PrincipalTest, SalirPreguntaYGuardaLaPosicion) {
    Principal& p = iniciar();
    // The window must be in its normal state for the saved Estado to be 0 and for the size to be
    // the one set here.
    p.showNormal();
    p.setGeometry(40, 50, 1200, 800);
    QApplication::processEvents();

    // Answering no must have no side effects: the window stays, the session log remains open and
    // no placement is written.
    answers().answerMessage(vbNo).title(QStringLiteral("Salir del Sitema")).text(QStringLiteral("¿Está seguro que desea Salir del Sistema?"));
    EXPECT_FALSE(p.close());
    EXPECT_TRUE(p.isVisible());
    EXPECT_TRUE(p.LogSesion().Abierto());
    EXPECT_EQ(FicherosINI::LeerINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Estado"), QStringLiteral("<no>")), QStringLiteral("<no>"));

    answers().answerMessage(vbYes);
    EXPECT_TRUE(p.close());
    EXPECT_TRUE(Sesion().permitirSalir);
    EXPECT_EQ(FicherosINI::LeerINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Estado"), QString()), QStringLiteral("0"));
    // The size is stored in twips, 15 to a pixel: 1200 pixels give 18000, and the height of 800
    // gives 12000.
    EXPECT_EQ(FicherosINI::LeerINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Ancho"), QString()), QStringLiteral("18000"));
    EXPECT_EQ(FicherosINI::LeerINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Alto"), QString()), QStringLiteral("12000"));
    QApplication::processEvents();
}

TEST_F(PrincipalTest, PosicionGuardadaSeRestaura) {
    struct Caso {
        const char* estado;
        const char* ancho;
        bool maximizada;
        int anchoPx;   // -1: the designed size
    };
    // Estado 2 maximizes, and so does a value that is not a number. In the normal state, 9000
    // twips give 600 pixels, while a width of 0 means nothing usable was saved and keeps the
    // designed size.
    const Caso casos[] = {{"2", "0", true, -1}, {"0", "9000", false, 600}, {"0", "0", false, -1}, {"x", "0", true, -1}};
    for (const Caso& c : casos) {
        FicherosINI::EscribirINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Estado"), QString::fromLatin1(c.estado));
        FicherosINI::EscribirINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Ancho"), QString::fromLatin1(c.ancho));
        FicherosINI::EscribirINI(ini(), QStringLiteral("VENTANA"), QStringLiteral("Alto"), QStringLiteral("6000"));
        Principal p;
        // Load is not run in this test, so the path of the file is set by hand before the
        // placement is read.
        ConexionPrg().RutaINI = ini();
        // Taken before the restore, as it is the value to compare with when the saved width is not
        // used.
        const int diseno = p.width();
        p.RestaurarVentana();
        EXPECT_EQ(p.windowState().testFlag(Qt::WindowMaximized), c.maximizada) << c.estado << " " << c.ancho;
        // The width of a maximized window depends on the screen, so only the state is checked
        // there.
        if (!c.maximizada) {
            EXPECT_EQ(p.width(), c.anchoPx < 0 ? diseno : c.anchoPx) << c.estado << " " << c.ancho;
        }
    }
}

TEST_F(PrincipalTest, BarraDeVentanasYBotonesSuperiores) {
    Principal& p = iniciar();
    // The container explorer needs at least level 4; the end of this test tries the same entry
    // with 3.
    Sesion().nivelUsuario = 4;
    p.Menu(QStringLiteral("mnuConte"))->trigger();
    QMdiSubWindow* cont = subventana(QStringLiteral("frmContenedor"));
    ASSERT_NE(cont, nullptr);
    ASSERT_EQ(p.BarraM()->Count(), 1);
    EXPECT_EQ(p.BarraM()->Opcion(1).Caption, QStringLiteral("Contenedores"));
    // The option carries the identifier of its window. That link lets a click on the bar find the
    // window again, whatever its caption.
    EXPECT_EQ(p.BarraM()->Opcion(1).ID, Principal::IdVentana(cont->widget()));

    // Button 1 never closes the menu window, and closes any other active one.
    p.AreaMDI()->setActiveSubWindow(subventana(QStringLiteral("FrmMenu")));
    p.CmdB(1)->Click();
    EXPECT_NE(subventana(QStringLiteral("FrmMenu")), nullptr);
    // The bar's click has to be what keeps the container window active, and button 1 then acts on
    // the active window.
    p.AreaMDI()->setActiveSubWindow(cont);
    p.BarraM()->EnviarClick(1);
    EXPECT_EQ(p.AreaMDI()->activeSubWindow(), cont);
    p.CmdB(1)->Click();
    QApplication::processEvents();
    // Outside a running event loop, processEvents leaves deferred deletions waiting. Sending them
    // here really destroys the window, so the two checks below can see it gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(subventana(QStringLiteral("frmContenedor")), nullptr);
    EXPECT_EQ(p.BarraM()->Count(), 0);

    // Below level 4 the container explorer does not open, and says why.
    Sesion().nivelUsuario = 3;
    answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
    p.Menu(QStringLiteral("mnuConte"))->trigger();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(subventana(QStringLiteral("frmContenedor")), nullptr);

    // Button 0 brings the menu window to the front.
    p.CmdB(0)->Click();
    // After the refusal only the menu window is left to activate.
    EXPECT_EQ(p.AreaMDI()->activeSubWindow(), subventana(QStringLiteral("FrmMenu")));
}

// The main window's title names the window in front; once the last other window closes, by the
// top bar's button or by a button of its own, the title names the menu window again.
TEST_F(PrincipalTest, TheTitleLeavesAClosedWindowsName) {
    Principal& p = iniciar();
    // Read while only the menu window is open, so this is the title that must come back after each
    // close.
    const QString delMenu = p.windowTitle();
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmPropia"), [] {
        auto w = std::unique_ptr<QWidget>(ventanaPrueba(QStringLiteral("frmPropia"), QStringLiteral("Productos")));
        auto* salir = new QPushButton(QStringLiteral("Salir"), w.get());
        salir->setObjectName(QStringLiteral("cmdSalir"));
        // The window closes itself here, without passing through any command of the main window,
        // which therefore has to notice the close by other means.
        QObject::connect(salir, &QPushButton::clicked, w.get(), &QWidget::close);
        return w;
    });
    // The first case opens the container explorer, so the session gets the level that window asks
    // for.
    Sesion().nivelUsuario = 4;
    // Each case pairs a window with its way of closing. The functions look the window up when they
    // run, since it does not exist yet when the table is built.
    const struct {
        QString ventana;
        std::function<void()> cerrar;
    } casos[] = {
        {QStringLiteral("frmContenedor"), [&] { p.CmdB(1)->Click(); }},
        {QStringLiteral("frmPropia"),
         [&] { QTest::mouseClick(subventana(QStringLiteral("frmPropia"))->widget()->findChild<QPushButton*>("cmdSalir"), Qt::LeftButton); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ventana.toStdString());
        AbrirVentana(c.ventana);
        QApplication::processEvents();
        EXPECT_NE(p.windowTitle(), delMenu);
        c.cerrar();
        // The window goes, then its frame.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Searching the child objects also finds a frame that has left the window list but was not
        // destroyed. Only the menu window's frame may remain.
        EXPECT_EQ(p.AreaMDI()->findChildren<QMdiSubWindow*>().size(), 1);
        EXPECT_EQ(p.AreaMDI()->activeSubWindow(), subventana(QStringLiteral("FrmMenu")));
        EXPECT_EQ(p.windowTitle().toStdString(), delMenu.toStdString());
    }
    // TearDown removes just the two classes that SetUp registers, so a class added by a test is
    // removed by that test.
    ClassFactory::unregisterClass(QStringLiteral("frmPropia"));
}

TEST_F(PrincipalTest, AWindowKeptInOneInstanceComesForwardInsteadOfASecond) {
    Principal& p = iniciar();
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmUnica"), [] {
        auto w = std::unique_ptr<QWidget>(ventanaPrueba(QStringLiteral("frmUnica"), QStringLiteral("Unica")));
        // This property is what asks for a single instance; the window is otherwise an ordinary
        // one.
        w->setProperty("UnaInstancia", true);
        return w;
    });
    QWidget* primera = AbrirVentana(QStringLiteral("frmUnica"));
    // Puts another window in front first. Without this the last check would hold even if the
    // second call activated nothing.
    p.AreaMDI()->setActiveSubWindow(subventana(QStringLiteral("FrmMenu")));
    // The name is written in another case and must still find the open window, returning the same
    // pointer.
    EXPECT_EQ(AbrirVentana(QStringLiteral("FRMUNICA")), primera);
    // Two windows: the menu and the single instance.
    EXPECT_EQ(p.AreaMDI()->subWindowList().size(), 2);
    EXPECT_EQ(p.AreaMDI()->activeSubWindow(), subventana(QStringLiteral("frmUnica")));
    ClassFactory::unregisterClass(QStringLiteral("frmUnica"));
}

// The SQL console and the scripts are root's: Admin clicking them is told whom to sign in as.
TEST_F(PrincipalTest, RootsItemsTellAnotherUserWhoMayUseThem) {
    Principal& p = iniciar();
    Sesion().usuario = QStringLiteral("Admin");
    // The highest level used in these tests does not help here. Unlike the configuration mode,
    // these entries go by the user name alone.
    Sesion().nivelUsuario = 5;
    for (const char* item : {"mnuEditorSQL", "mnuExecuteScript"}) {
        SCOPED_TRACE(item);
        answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento\r\n"
                                                          "Solo puede hacerlo el usuario root: ingrese con ese usuario."));
        p.Menu(QString::fromLatin1(item))->trigger();
        EXPECT_ALL_ANSWERED();
        EXPECT_EQ(p.AreaMDI()->subWindowList().size(), 1);
    }
}

TEST_F(PrincipalTest, VentanaNoDisponibleLoDice) {
    Principal& p = iniciar();
    // SetUp registers no class under this name. The entry must say so and open nothing, leaving
    // the menu window alone in the area.
    answers().answerMessage(vbOK).text(MensajeNoDisponible(QStringLiteral("frmUsuarios")));
    p.Menu(QStringLiteral("Usuarios"))->trigger();
    EXPECT_EQ(p.AreaMDI()->subWindowList().size(), 1);
}

TEST_F(PrincipalTest, DobleClicEnElPanelDosMuestraPuestoYBaseSinCambiarLaEmpresa) {
    Principal& p = iniciar();
    // Two companies are listed so that a change of the active one would be possible and would show
    // in the index.
    Sesion().empresas = QStringList{QStringLiteral("02"), QStringLiteral("01")};
    Sesion().empresaActiva = 0;
    Sesion().puesto = 3;
    Sesion().centroCostos = 7;
    // Panels 1 and 3 are clicked before an answer is queued, because only panel 2 may show the
    // message.
    QTest::mouseDClick(p.Barra()->Panel(1), Qt::LeftButton);
    QTest::mouseDClick(p.Barra()->Panel(3), Qt::LeftButton);
    answers().answerMessage(vbOK).text(QStringLiteral("Puesto Activo: 3\r\nCentro de Costos: 7\r\nBase de Datos: telvar2010"));
    QTest::mouseDClick(p.Barra()->Panel(2), Qt::LeftButton);
    EXPECT_EQ(Sesion().empresaActiva, 0);
    // The session outlives this test, so the list is emptied for those that follow.
    Sesion().empresas.clear();
}

namespace {

// A data window as the engine builds it: a widget that gives its form definition.
class VentanaDatos : public QWidget, public dataforms::HostFiltro {
public:
    appdef::cFormulario cfg;
    appdef::cFormulario* FrmCfg() override { return &cfg; }
    void setConjuntoDatos(const ado::RecordsetPtr&) override {}
    void Mostrar() override {}
};

QWidget* conNombre(const QString& nombre, const QVariant& esFormDatos) {
    auto* w = new QWidget;
    w->setObjectName(nombre);
    // An invalid value leaves the property unset, which is a different case from a window that has
    // it and answers false.
    if (esFormDatos.isValid()) w->setProperty("EsFormDatos", esFormDatos);
    return w;
}

} // namespace

TEST_F(PrincipalTest, ValidarFDSkipsTheThreeWindowsByName) {
    Principal& p = iniciar();
    // Skipped by name, whatever they answer.
    p.MostrarHija(conNombre(QStringLiteral("FRMPREVIEW"), true));
    p.MostrarHija(conNombre(QStringLiteral("principal"), true));
    p.MostrarHija(conNombre(QStringLiteral("frmSinPropiedad"), QVariant()));
    p.MostrarHija(conNombre(QStringLiteral("frmNoEsDatos"), false));
    // Four windows are open besides the menu, and none counts as a data window: two are skipped by
    // name, one lacks the property and one denies it.
    EXPECT_TRUE(p.ValidarFD());
    p.MostrarHija(conNombre(QStringLiteral("frmMaestro"), true));
    // The same kind of widget under an ordinary name does count, so the answer turns to false.
    EXPECT_FALSE(p.ValidarFD());
}

TEST_F(PrincipalTest, SkinMenuListsTheTenSkins) {
    Principal& p = iniciar();
    QStringList captions;
    for (QAction* a : p.Submenu(QStringLiteral("MnuSkin"))->actions()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("B-Studio"), QStringLiteral("Galaxy"), QStringLiteral("Green"), QStringLiteral("Mac"),
                                     QStringLiteral("Media"), QStringLiteral("Metalic"), QStringLiteral("Paper"),
                                     QStringLiteral("TopSecret"), QStringLiteral("Web-II"), QStringLiteral("Zhelezo")}));
    EXPECT_EQ(ArchivoPiel(0), QStringLiteral("B-Studio.skn"));
    // The file name is not derived from the caption: entry 5 reads "Metalic" while its file is
    // spelled metallic.skn. Indexes run from 0 to 9, and 10 gives an empty name.
    EXPECT_EQ(ArchivoPiel(5), QStringLiteral("metallic.skn"));
    EXPECT_EQ(ArchivoPiel(10), QString());
    p.EjecutarMenu(QStringLiteral("MNUCambiarSkin(9)"));  // asks for the file only: nothing shown
    EXPECT_ALL_ANSWERED();
}

TEST_F(PrincipalTest, PrintingWithoutTheReportControlSaysSo) {
    Principal& p = iniciar();
    // No report control is registered, so the start leaves the pointer null. ControlImpresion then
    // tells the user and also returns null, which its callers have to expect.
    EXPECT_EQ(p.TsrPrinterCOM1(), nullptr);
    answers().answerMessage(vbOK).text(Principal::MensajeImpresionNoDisponible());
    EXPECT_EQ(p.ControlImpresion(), nullptr);
    EXPECT_ALL_ANSWERED();
}

TEST_F(PrincipalTest, TheReportControlGetsTheWindowsSettings) {
    const QString clase = QStringLiteral("TsrReport356.TsrPrinterCOM");
    // Registered before the start because the main window creates the control while starting. The
    // registration can be dropped right afterwards, since the control already exists.
    ClassFactory::registerClass<QWidget>(clase, [] { return std::make_unique<QWidget>(); });
    Principal& p = iniciar();
    ClassFactory::unregisterClass(clase);
    QWidget* control = p.TsrPrinterCOM1();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isVisibleTo(&p));
    EXPECT_EQ(control->property("RutaProg").toString(), carpeta_.path());
    EXPECT_EQ(control->property("FolderRpt").toString(), carpeta_.path() + QStringLiteral("\\Reportes\\"));
    EXPECT_EQ(p.ControlImpresion(), control);

    // The session's working date and companies, as the sign-in and every date change hand them over.
    auto rs = ado::Recordset::create();
    // The recordset lives in memory: its fields are declared before Open, and no connection is
    // given. MoveFirst then leaves it on the added row.
    rs->Fields().Append(QStringLiteral("Empresa"), ado::adVarWChar, 100);
    rs->Open(QString(), nullptr, ado::adOpenDynamic, ado::adLockOptimistic);
    rs->AddNew();
    rs->Fields().Item(QStringLiteral("Empresa")).setValue(Variant(QStringLiteral("Telvar SAS")));
    rs->Update();
    rs->MoveFirst();
    // The working date belongs to the shared session, so it is kept here and put back after the
    // call.
    const double antes = Sesion().fechaProg;
    Sesion().rsDatosEmpresas = rs;
    Sesion().fechaProg = VbDate::dateSerial(2026, 3, 5);
    p.AjustarImpresoraSesion();
    // The session lets go of the companies before the control is examined. The rows must still be
    // readable through the source the control was given.
    Sesion().rsDatosEmpresas.reset();
    Sesion().fechaProg = antes;
    EXPECT_EQ(control->property("FechaSesion").toDateTime().date(), QDate(2026, 3, 5));
    const auto empresas = control->property("RsVariablesPrg").value<reportctl::RowSourcePtr>();
    ASSERT_TRUE(empresas);
    EXPECT_EQ(empresas->recordCount(), 1);
    // The field was declared as "Empresa" and is asked for in lower case, so the lookup must
    // ignore case.
    EXPECT_EQ(empresas->value(QStringLiteral("empresa")).cStr(), QStringLiteral("Telvar SAS"));

    control->setProperty("ModoDepuracion", true);
    // Sets the mark without running the command. The handler then takes the way back to normal
    // mode and has to pass that on to the control too.
    p.Menu(QStringLiteral("mnuDepurar"))->setChecked(true);
    answers().answerMessage(vbOK).text(QStringLiteral("Bienvenido Modo Normal"));
    p.mnuDepurar_Click();
    EXPECT_FALSE(control->property("ModoDepuracion").toBool());
}

TEST_F(PrincipalTest, SupportEditorsNeedTheEditorAndAnActiveDataWindow) {
    Principal& p = iniciar();
    // The form editor asks for the active window's definition first.
    answers().answerMessage(vbOK).text(QStringLiteral("No hay un formulario activo"));
    // With the menu as the only window there is no form definition to edit, so the command stops
    // at this message before it looks for the editor.
    p.EjecutarMenu(QStringLiteral("MnuForms"));
    // Without the editor in this build, each says so and runs no query (there is no session).
    for (const char* item : {"mnuRTF", "MnuVistas", "MnuRpts", "MnuReportes"}) {
        answers().answerMessage(vbOK).text(MensajeNoDisponible(QStringLiteral("FrmRTF")));
        p.EjecutarMenu(QString::fromLatin1(item));
    }
    EXPECT_ALL_ANSWERED();
}

TEST_F(PrincipalTest, RemoteViewerGetsACheckedAddressAndThePasswordSetting) {
    struct Caso {
        const char* direccion;
        bool valida;
    };
    // An empty address is accepted. Names and both kinds of IP address pass, with a hyphen allowed
    // inside a name but not at the start, where it would look like an option. Spaces, slashes and
    // shell characters are refused.
    const Caso casos[] = {{"", true},
                          {"192.168.1.20", true},
                          {"fe80::1", true},
                          {"caja-2.tienda.local", true},
                          {"10.0.0.1 -viewonly", false},
                          {"1.2.3.4;reboot", false},
                          {"$(id)", false},
                          {"-config", false},
                          {"host/../../x", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(DireccionVisorValida(QString::fromUtf8(c.direccion)), c.valida) << c.direccion;

    const QString ajustes = QDir(carpeta_.path()).filePath(QStringLiteral("ajustes.ini"));
    // Points the installation settings at a file inside the temporary folder. The variable belongs
    // to the whole process, so it is unset when the checks are done.
    qputenv("TELVAR_INSTALL_SETTINGS", ajustes.toUtf8());
    EXPECT_EQ(ArgumentosVisor(QStringLiteral("10.0.0.5")),
              (QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("4K7B1N6C8M2V5X3Z9H0J"), QStringLiteral("10.0.0.5")}));
    ASSERT_TRUE(InstallationSettings::write(QStringLiteral("Soporte"), QStringLiteral("ClaveVisorRemoto"), QStringLiteral("otra")));
    // The written setting now fills the second argument. The address goes first and third, and its
    // places are kept even when it is empty, so the count stays at three.
    EXPECT_EQ(ArgumentosVisor(QString()), (QStringList{QString(), QStringLiteral("otra"), QString()}));
    qunsetenv("TELVAR_INSTALL_SETTINGS");

    // A refused address starts nothing; the command tells why and the program goes on.
    Principal& p = iniciar();
    // The two answers are queued in the order of the questions: first the address is typed, then
    // the refusal is acknowledged.
    answers().answerInput(QStringLiteral("1.2.3.4;reboot")).text(QStringLiteral("Digite Direccion IP"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("no es una dirección IP"));
    p.Menu(QStringLiteral("mnuVNC"))->trigger();
    EXPECT_ALL_ANSWERED();
}

TEST_F(PrincipalTest, SupportRequestOpensOnlyAConfiguredWebAddress) {
    const QString ajustes = QDir(carpeta_.path()).filePath(QStringLiteral("ajustes.ini"));
    qputenv("TELVAR_INSTALL_SETTINGS", ajustes.toUtf8());
    Principal& p = iniciar();
    // An empty setting and an address of another scheme are treated alike: neither is opened, and
    // both give the same message.
    for (const char* valor : {"", "file:///etc/passwd"}) {
        ASSERT_TRUE(InstallationSettings::write(QStringLiteral("Soporte"), QStringLiteral("DireccionSolicitud"), QString::fromUtf8(valor)));
        answers().answerMessage(vbOK).textContains(QStringLiteral("No se ha configurado"));
        p.EjecutarMenu(QStringLiteral("mnuSolitarAyuda"));
    }
    // Unset only after the loop, because each round writes a new value and runs the command
    // against it.
    qunsetenv("TELVAR_INSTALL_SETTINGS");
    EXPECT_ALL_ANSWERED();
}

TEST(ClausulasConsultaPreciosTest, KeywordBecomesAWholeQuotedCondition) {
    const ClausulasPrecios vacia = ClausulasConsultaPrecios(QStringLiteral("   "));
    // Spaces alone count as no keyword. ClausulaSW must still be usable as a condition, so it
    // becomes -1, which MySQL takes as true, while the other two can stay empty.
    EXPECT_EQ(vacia.ClausulaSW, QStringLiteral("-1"));
    EXPECT_TRUE(vacia.ClausulaCW.isEmpty());
    EXPECT_TRUE(vacia.ClausWHERE.isEmpty());

    const ClausulasPrecios dos = ClausulasConsultaPrecios(QStringLiteral(" TORNILLO ACERO "));
    // The outer spaces are dropped and each word gets its own LIKE. Joined with "and", they find
    // names holding both words in either order.
    EXPECT_EQ(dos.ClausulaCW, QStringLiteral("WHERE (NombreProd LIKE '%TORNILLO%') and (NombreProd LIKE '%ACERO%')"));
    EXPECT_EQ(dos.ClausWHERE, dos.ClausulaCW);
    EXPECT_EQ(dos.ClausulaSW, QStringLiteral(" (NombreProd LIKE '%TORNILLO%') and (NombreProd LIKE '%ACERO%')"));

    // In the resulting text a single backslash stands before the quote, which keeps the quote
    // inside the SQL string.
    EXPECT_EQ(ClausulasConsultaPrecios(QStringLiteral("D'LUXE")).ClausulaCW, QStringLiteral("WHERE (NombreProd LIKE '%D\\'LUXE%')"));

    // A long keyword keeps its whole condition everywhere: a cut one could end inside a word.
    const ClausulasPrecios larga = ClausulasConsultaPrecios(QString(230, u'A'));
    EXPECT_GT(larga.ClausulaSW.size(), 205);
    // Skipping five characters removes the word WHERE and leaves the space after it, the same
    // shape as in the two-word case.
    EXPECT_EQ(larga.ClausulaSW, larga.ClausulaCW.mid(5));
}
