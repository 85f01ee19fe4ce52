// Every item of the starter company's menu opens as the administrator and the cashier see it:
// the program's windows registered as at start-up, the session loaded for the user as the
// sign-in loads it, and each item of each module clicked in turn. A message box (an error, "not
// available", a missing definition) fails the test through the scripted answerer; so does an
// item that opens nothing, and a window whose captions are cut. The main window's menus are
// clicked by a user who backs out of every question: each item must leave a word.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "AdminSessionSuite.h"
#include "OpenTsrADO.h"
#include "SharedAccounts.h"
#include "frmUsuarios.h"
#include "CellTyping.h"
#include "Campo.h"
#include "Cifrar.h"
#include "QuestionSeam.h"
#include "TextosCortados.h"
#include "Contabilizacion.h"
#include "DialogosEstandar.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "FrmRTF.h"
#include "InstalarPrograma.h"
#include "GeneralPRGPermisos.h"
#include "RejillaEsp.h"
#include "Seguridad.h"
#include "BotonesStandard.h"
#include "TsrVistas.h"
#include "VentanasDatos.h"
#include "SesionPrg.h"
#include "VentanasContabilidad.h"
#include "VersionApp.h"
#include "Workbook.h"
#include "button/TsrButton.h"
#include "cContenedor.h"
#include "frmContenedor.h"
#include "frmFacturacionEsp.h"
#include "frmDocEnt.h"

using namespace telvar;
using telvar::test::answers;

namespace {

// Answers every question as a user backing out: No, Cancel, the cancel button, nothing typed,
// chosen or picked; keeps what was asked.
class UsuarioQueDesiste : public QuestionSeam {
public:
    QStringList preguntas;
    bool cerrando = false;  // while the windows are closed after an item: Yes to "close it?"
    Answer ask(const Question& q) override {
        preguntas << q.title + QStringLiteral(": ") + q.text;
        Answer a;
        if (cerrando && q.kind == Question::Kind::Message && (q.style & 7) == vbYesNo) {
            a.code = vbYes;
            return a;
        }
        switch (q.kind) {
        case Question::Kind::Message:
            switch (q.style & 7) {
            case vbOKCancel:
            case vbYesNoCancel:
            case vbRetryCancel: a.code = vbCancel; break;
            case vbAbortRetryIgnore: a.code = vbAbort; break;
            case vbYesNo: a.code = vbNo; break;
            default: a.code = vbOK; break;
            }
            break;
        case Question::Kind::Buttons: a.code = q.cancelIndex; break;
        case Question::Kind::Pick:
        case Question::Kind::Colour:
            a.code = -1;
            a.cancelled = true;
            break;
        default: a.cancelled = true; break;
        }
        return a;
    }
};

template <class Derived>
class Barrido : public telvar::test::AdminSessionSuite<Derived> {
protected:
    using Base = telvar::test::AdminSessionSuite<Derived>;
    using Base::closeWindows;
    using Base::menu;
    using Base::principal;
    using Base::windows;

    // What the open windows show cut: one-line labels, buttons and check boxes whose text is
    // wider than they are, and list headers narrower than their titles.
    QStringList clippedCaptions() {
        principal->show();
        QApplication::processEvents();
        QStringList l;
        for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList()) {
            if (sub->widget() == menu) continue;
            for (const QString& c : telvar::test::textosCortados(sub->widget())) l << sub->widget()->windowTitle() + QStringLiteral(": ") + c;
        }
        return l;
    }

    // Runs a menu item whose window is modal and closes it by its button as the user would;
    // answers the title of the window closed (empty when none opened). An empty title matches any.
    QString AbrirModalYCerrar(const char* item, const QString& boton, const QString& titulo = QString()) {
        QString visto;
        QTimer buscar;
        buscar.setInterval(10);
        QObject::connect(&buscar, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* cerrar = w->isVisible() ? w->findChild<QPushButton*>(boton) : nullptr;
                if (!cerrar || (!titulo.isEmpty() && w->windowTitle() != titulo)) continue;
                visto = w->windowTitle();
                cerrar->click();
                buscar.stop();
                return;
            }
        });
        buscar.start();
        principal->EjecutarMenu(QString::fromLatin1(item));
        QApplication::processEvents();
        buscar.stop();
        return visto;
    }

    // Each item of each module of the menu window clicked in turn: a window item opens one
    // window, with no caption cut; the captions of the windows opened.
    QStringList AbrirCadaOpcion() {
        QStringList abiertos;
        for (int k = 1; k <= menu->CountM; ++k) {
            shell::cModulo* panel = menu->ModuloN(k);
            for (int i = 1; i <= panel->Count(); ++i) {
                const shell::cOpcion o = panel->Opcion(i);
                SCOPED_TRACE((o.ID + QStringLiteral(" ") + o.Caption).toStdString());
                principal->Barra()->TextoPanel(1, QString());
                if (o.Tipo == shell::TsrReporte) {
                    // The print dialog of a report item: the preview of the menu's data.
                    answers().answerButton(4).title(QStringLiteral("Opciones de Impresora"));
                }
                if (o.Caption == QStringLiteral("Venta de mostrador") || o.Caption == QStringLiteral("Venta en linea")) {
                    // The counter screens ask the document type, then the user's salesperson.
                    answers().answerPick(0);
                    answers().answerPick(0);
                }
                // The container closing asks the voucher type it works under.
                if (o.Caption == QStringLiteral("Cerrar Contenedores")) answers().answerPick(0);
                EXPECT_NO_THROW(panel->EnviarClick(i));
                QApplication::processEvents();
                EXPECT_FALSE(principal->Barra()->TextoPanel(1).contains(QStringLiteral("No se cargo")))
                    << principal->Barra()->TextoPanel(1).toStdString();
                if (o.Tipo == shell::TsrFormulario) {
                    EXPECT_EQ(windows().size(), 1) << windows().join(u',').toStdString();
                    for (const QString& c : clippedCaptions()) ADD_FAILURE() << "clipped caption " << c.toStdString();
                    abiertos << o.Caption;
                }
                EXPECT_ALL_ANSWERED();
                closeWindows();
            }
        }
        return abiertos;
    }

    // Every item of the main window's menu bar the user reaches (the test menu only in
    // development), clicked by a user who backs out of whatever is asked. The items that left
    // no word: no question, no window (modal or not), no status text and no address opened.
    QStringList ItemsSinRespuesta() {
        auto usuario = std::make_shared<UsuarioQueDesiste>();
        const std::shared_ptr<QuestionSeam> guion = QuestionSeam::current();
        QuestionSeam::install(usuario);
        QStringList direcciones;
        Cifrar::InstalarAbridorArchivos([&](const QString& r) { direcciones << r; });
        // A workbook left open for the user is shown by the program's opener: recorded, not run.
        xl::Application::setOpener([&](const QString& r) {
            direcciones << r;
            return true;
        });
        QStringList modales;
        QTimer cerrar;
        cerrar.setInterval(10);
        QObject::connect(&cerrar, &QTimer::timeout, [&] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modales << m->windowTitle();
                // Some windows leave only by their own button: the dialog ends as it would.
                if (auto* d = qobject_cast<QDialog*>(m)) d->done(QDialog::Rejected);
                else m->close();
            }
        });
        cerrar.start();
        principal->show();
        QApplication::processEvents();
        principal->Menu(QStringLiteral("MnuTest"))->setVisible(Sesion().desarrollo);
        const QString mes = Sesion().mesACT;
        const double fecha = Sesion().fechaProg;
        auto visibles = [] {
            QList<QWidget*> l;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) l << w;
            return l;
        };
        QStringList mudos;
        std::function<void(QMenu*)> recorrer = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || !a->isVisible()) continue;
                if (a->menu()) {
                    recorrer(a->menu());
                    continue;
                }
                const qsizetype preguntas = usuario->preguntas.size(), vistas = modales.size(), abiertas = direcciones.size();
                const QStringList hijas = windows();
                const QList<QWidget*> antes = visibles();
                principal->Barra()->TextoPanel(1, QStringLiteral("-"));
                a->trigger();
                QApplication::processEvents();
                bool nuevaVentana = false;
                for (QWidget* w : visibles())
                    if (!antes.contains(w)) {
                        nuevaVentana = true;
                        w->close();
                    }
                const bool dijo = usuario->preguntas.size() > preguntas || modales.size() > vistas ||
                                  direcciones.size() > abiertas || windows() != hijas || nuevaVentana ||
                                  principal->Barra()->TextoPanel(1) != QStringLiteral("-");
                if (!dijo) mudos << a->objectName() + QStringLiteral(" \"") + a->text() + u'"';
                // "Not available in this version" opens nothing either.
                for (qsizetype k = preguntas; k < usuario->preguntas.size(); ++k)
                    if (usuario->preguntas[k].contains(QStringLiteral("no está disponible en esta versión")))
                        mudos << a->objectName() + QStringLiteral(": ") + usuario->preguntas[k];
                // Switches go back; the session's month and date stay the fixture's.
                if (a->isCheckable() && a->isChecked()) a->trigger();
                usuario->cerrando = true;
                closeWindows();
                usuario->cerrando = false;
                Sesion().modoDepuracion = false;
                if (Sesion().mesACT != mes || Sesion().fechaProg != fecha) {
                    menu->FS().FechaSesion(QString(), fecha);
                    Sesion().mesACT = mes;
                }
            }
        };
        for (QAction* a : principal->menuBar()->actions())
            if (a->menu() && a->isVisible()) recorrer(a->menu());
        cerrar.stop();
        Cifrar::InstalarAbridorArchivos({});
        xl::Application::setOpener({});
        QuestionSeam::install(guion);
        return mudos;
    }
};

class BarridoMenu : public Barrido<BarridoMenu> {};

// First of the suite: a closed menu window ends the application's event loops, and these
// windows are modal.
TEST_F(BarridoMenu, SynchronisationWindowsOpenFromTheSistemaMenu) {
    // The supervisor grants the exchange's special permission.
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString& usuario, TsrParametros*, ado::RecordsetPtr*) {
        usuario = QStringLiteral("Admin");
        return true;
    });
    const struct {
        const char* item;
        const char* titulo;
    } casos[] = {{"msnEnvRecCam", "Sincronizar Datos"}, {"mnuSincro", "Actualizaciones..."},
                 {"msnuActAuto", "Actualizaciones..."}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(AbrirModalYCerrar(c.item, QStringLiteral("cmdCerrar"), QString::fromLatin1(c.titulo)),
                  QString::fromLatin1(c.titulo));
        EXPECT_ALL_ANSWERED();
    }
    security::InstalarSeguridad();
}

// The mail window and the serial settings are modal dialogs of the Sistema and Herramientas
// menus; the serial settings only for level 5.
TEST_F(BarridoMenu, MailAndSerialSettingsOpenFromTheirMenus) {
    const struct {
        const char* item;
        const char* titulo;
        const char* cerrar;
        int nivel;
    } casos[] = {{"nmuMail", "TelvarSQL Email", "cmdCerrar", 5},
                 {"MnuCfgRS232", "Configuracion RS232", "Cancelar", 5},
                 {"MnuCfgRS232", "", "Cancelar", 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        Sesion().nivelUsuario = c.nivel;
        // Below its level the item says why it does not open.
        if (c.nivel < 5)
            answers().answerMessage(vbOK).text(QStringLiteral("Usted no posee privilegios suficientes para realizar este procedimiento"));
        EXPECT_EQ(AbrirModalYCerrar(c.item, QString::fromLatin1(c.cerrar)), QString::fromLatin1(c.titulo));
        EXPECT_ALL_ANSWERED();
    }
    Sesion().nivelUsuario = 5;
}

TEST_F(BarridoMenu, EveryItemOfTheStarterMenuOpensItsWindow) {
    const QStringList abiertos = AbrirCadaOpcion();
    for (const char* c : {"Clientes", "Usuarios", "Traslados de salida", "Traslados de entrada"})
        EXPECT_TRUE(abiertos.contains(QString::fromLatin1(c))) << c;
}

// The main window's menus: every item opens what it names or says why it cannot.
TEST_F(BarridoMenu, EveryItemOfTheMainMenusSaysWhatItDid) {
    EXPECT_EQ(ItemsSinRespuesta(), QStringList()) << "items that did nothing";
}

// Root's menus: the items only root is given open what they name too.
TEST_F(BarridoMenu, EveryItemOfRootsMenusSaysWhatItDid) {
    Sesion().usuario = QStringLiteral("root");
    for (const char* menu : {"MnuSoporte", "mnuAct(0)"})
        if (QAction* a = principal->Menu(QString::fromLatin1(menu))) a->setVisible(true);
    EXPECT_EQ(ItemsSinRespuesta(), QStringList()) << "items that did nothing";
}

// The cashier's session: the menu window's items and the main window's menus as Caja sees them.
class BarridoMenuCaja : public Barrido<BarridoMenuCaja> {
public:
    BarridoMenuCaja() {
        usuarioSesion = QStringLiteral("Caja");
        nivelSesion = 2;
    }
};

TEST_F(BarridoMenuCaja, EveryItemOfTheCashiersMenusOpensOrSaysWhy) {
    // README's cashier sells at the counter and invoices the approved quotations.
    const QStringList abiertos = AbrirCadaOpcion();
    for (const char* c : {"Venta de mostrador", "Generar ventas de cotizaciones"})
        EXPECT_TRUE(abiertos.contains(QString::fromLatin1(c))) << c;
    EXPECT_EQ(ItemsSinRespuesta(), QStringList()) << "items that did nothing";
}

// What the cashier's level may not do is not offered: Sistema > Usuarios has no "Nuevo Usuario"
// nor "Eliminar Usuario", and on the cashier's shared server account Sistema offers no copy nor
// restore, which an account with every right of the database is offered.
TEST_F(BarridoMenuCaja, TheCashierIsNotOfferedWhatTheLevelRefuses) {
    principal->show();
    principal->EjecutarMenu(QStringLiteral("Usuarios"));
    QApplication::processEvents();
    security::frmUsuarios* usuarios = nullptr;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
        if (auto* u = qobject_cast<security::frmUsuarios*>(sub->widget())) usuarios = u;
    ASSERT_TRUE(usuarios);
    EXPECT_FALSE(usuarios->CmdUser(1)->isVisible());
    EXPECT_FALSE(usuarios->CmdUser(4)->isVisible());
    closeWindows();

    test::SharedAccounts cuentas(db().name());
    auto caja = test::openTsrADO(db().name(), QStringLiteral("Nivel2"), test::SharedAccounts::password(QStringLiteral("Nivel2")));
    ASSERT_TRUE(caja);
    EXPECT_FALSE(shell::SesionHaceCopias(caja.get()));
    EXPECT_TRUE(shell::SesionHaceCopias(&menu->fmED()));
    Sesion().fmED = caja.get();
    emit principal->Submenu(QStringLiteral("mnuSistema"))->aboutToShow();
    EXPECT_FALSE(principal->Menu(QStringLiteral("mnuBackUp"))->isEnabled());
    EXPECT_FALSE(principal->Menu(QStringLiteral("mnuRestore"))->isEnabled());
    Sesion().fmED = &menu->fmED();
    emit principal->Submenu(QStringLiteral("mnuSistema"))->aboutToShow();
    EXPECT_TRUE(principal->Menu(QStringLiteral("mnuBackUp"))->isEnabled());
}

// A warehouse of a branch that does not exist: "Bodegas" refuses it naming the branch; once the
// branch is added as README says, the same warehouse is saved.
TEST_F(BarridoMenu, AWarehouseOfAMissingBranchIsRefusedNamingTheBranch) {
    principal->show();
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Bodegas")));
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w->window());
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Nuevo registro")));
    for (const auto& [campo, texto] : {std::pair{"IdPuesto", "9"}, std::pair{"Nombre", "BODEGA NORTE"}, std::pair{"Sucursal", "3"},
                                         std::pair{"CentroCostos", "10"}})
        ASSERT_TRUE(test::TeclearCampo(*w, QString::fromLatin1(campo), QString::fromLatin1(texto))) << campo;
    answers().answerButton(0).title(QStringLiteral("Error Guardando Regsitro"))
        .textContains(QStringLiteral("Se necesita un registro relacionado en la tabla (`sucursales`): no existe en ella el valor << 3 >> "
                                     "del campo << Sucursal >>"));
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM puestos WHERE IdPuesto = 9"), "0");
    // The branch as README adds it.
    db().raw().exec("INSERT INTO sucursales (IdSucursal, Nombre, Prefijo, Formato, Empresa) VALUES (3, 'SUCURSAL NORTE', '3', '000000', '01')");
    db().raw().exec("INSERT INTO centroscostos (IdCenCos, Nombre, Sucursal) VALUES (30, 'Norte', 3)");
    db().raw().exec("INSERT INTO comprobantes_consec (Comprobante, Sucursal, ValorInicial, ValorActual) "
                    "SELECT Comprobante, 3, 0, 0 FROM comprobantes_consec WHERE Sucursal = 1");
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', Nombre, Sucursal) FROM puestos WHERE IdPuesto = 9"), "BODEGA NORTE|3");
    closeWindows();
    db().raw().exec("DELETE FROM puestos WHERE IdPuesto = 9");
    db().raw().exec("DELETE FROM centroscostos WHERE IdCenCos = 30");
    db().raw().exec("DELETE FROM sucursales WHERE IdSucursal = 3");
}

// Root's Sistema > "Editor SQL" opens the console on the session; its "Abrir Script..." shows a
// file, which "Ejecutar todo" runs in the session: it sees the session's working month and date,
// and the temporary table it makes is there for the statement typed next.
TEST_F(BarridoMenu, RootsSqlConsoleRunsAScriptThatSeesTheSessionsMonthAndDate) {
    principal->show();
    Sesion().usuario = QStringLiteral("root");
    principal->EjecutarMenu(QStringLiteral("mnuEditorSQL"));
    QApplication::processEvents();
    ASSERT_EQ(windows(), QStringList{QStringLiteral("Editor SQL")});
    QWidget* consola = nullptr;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QStringLiteral("frmClienteSQL")) consola = sub->widget();
    ASSERT_TRUE(consola);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("mes.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("UPDATE tiposcliente SET TipoCliente = CONCAT(@MesACT, ' ', @FechaProg) WHERE IdTipoCliente = 1;\r\n"
            "CREATE TEMPORARY TABLE tmp_mes AS SELECT @MesACT AS m;\r\n");
    f.close();
    const QString antes = db().raw().scalar("SELECT TipoCliente FROM tiposcliente WHERE IdTipoCliente = 1");
    answers().answerOpenFile(f.fileName()).title(QStringLiteral("Abrir Script"));
    ASSERT_TRUE(test::clickButton(*consola, QStringLiteral("Abrir Script...")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT TipoCliente FROM tiposcliente WHERE IdTipoCliente = 1"), antes);
    answers().answerMessage(vbYes).text(QStringLiteral("Esta seguro de Ejecutar todo el Script\r\nSe ejecutaran 2 Sentencias"));
    answers().answerMessage(vbOK).title(QStringLiteral("Abrir Script")).text(QStringLiteral("Sentencias Ejecutadas: 2"));
    ASSERT_TRUE(test::clickButton(*consola, QStringLiteral("Ejecutar todo")));
    EXPECT_ALL_ANSWERED();
    auto* caja = consola->findChild<QPlainTextEdit*>(QStringLiteral("txtSentencia"));
    ASSERT_TRUE(caja);
    caja->setPlainText(QStringLiteral("UPDATE tmp_mes SET m = CONCAT(m, '!')"));
    answers().answerMessage(vbOK).text(QStringLiteral("Se afectaron 1 Registros"));
    ASSERT_TRUE(test::clickButton(*consola, QStringLiteral("Ejecutar Seleccion")));
    EXPECT_ALL_ANSWERED();
    const QString sesion = Sesion().fmED->OpenRS(QStringLiteral("SELECT CONCAT(@MesACT, ' ', @FechaProg)"))->Fields()[0].Value().toText();
    EXPECT_EQ(sesion, QStringLiteral("2603 2026/03/10"));
    EXPECT_EQ(db().raw().scalar("SELECT TipoCliente FROM tiposcliente WHERE IdTipoCliente = 1"), sesion);
    closeWindows();
}

// Inventario > Articulos names an article's VAT by its tariff: the code beside the tariff's name.
TEST_F(BarridoMenu, ArticulosNamesTheVatTariffOfTheArticleShown) {
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Articulos")));
    ASSERT_TRUE(w);
    QString codigo, tarifa;
    for (dataforms::Campo* c : w->Campos()) {
        if (c->NombreCampo == QStringLiteral("IdProd")) codigo = c->CajaTexto()->text();
        if (c->NombreCampo != QStringLiteral("IVA")) continue;
        EXPECT_EQ(c->Titulo(), QStringLiteral("Tarifa IVA"));
        tarifa = c->Descrip();
    }
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(tarifa, db().raw().scalar("SELECT t.Descripcion FROM productos p JOIN tarifas t ON t.IdTar = p.IVA WHERE p.IdProd = '" +
                                        codigo + "'"));
    EXPECT_TRUE(tarifa.contains(u'%')) << tarifa.toStdString();
}

// A new warehouse as the user makes it: its number box offers the next free number (never a
// silent 0); a word typed in a number box is refused naming the box as it shows, with nothing
// stored, and the window goes on to save the warehouse once the box holds a number.
TEST_F(BarridoMenu, ANewWarehouseTakesTheNextNumberAndAWordInANumberBoxIsRefused) {
    principal->show();
    QApplication::setActiveWindow(principal.get());
    QApplication::processEvents();
    // The day's tip that greets the user, accepted: the user's clicks reach the window.
    if (QWidget* tip = QApplication::activeModalWidget(); tip && tip->objectName() == QLatin1String("frmTip")) {
        ASSERT_TRUE(test::clickButton(*tip, QStringLiteral("Aceptar")));
    }
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Bodegas")));
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w->window());
    const QString siguiente = QString::number(db().raw().scalar("SELECT MAX(IdPuesto) + 1 FROM puestos").toInt());
    const QString antes = db().raw().scalar("SELECT COUNT(*) FROM puestos");
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Nuevo registro")));
    const auto caja = [&](const char* nombre) -> QLineEdit* {
        for (dataforms::Campo* c : w->Campos())
            if (c->NombreCampo == QLatin1String(nombre)) return c->CajaTexto();
        return nullptr;
    };
    ASSERT_TRUE(caja("IdPuesto") && caja("CentroCostos") && caja("Direccion"));
    EXPECT_EQ(caja("IdPuesto")->text(), siguiente);
    ASSERT_TRUE(test::TeclearCampo(*w, QStringLiteral("Nombre"), QStringLiteral("BODEGA SUR")));
    ASSERT_TRUE(test::TeclearCampo(*w, QStringLiteral("CentroCostos"), QStringLiteral("dos")));
    answers().answerMessage(vbOK).text(QStringLiteral("En este campo debe digitar un Número"));
    QTest::mouseClick(caja("Direccion"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(QApplication::focusWidget(), caja("CentroCostos"));
    // Guardar, a button that takes no focus: the box refuses once more as it is left, the save
    // refuses naming it, and the focus comes back to it.
    answers().answerMessage(vbOK).text(QStringLiteral("En este campo debe digitar un Número"));
    answers().answerMessage(vbOK).text(QStringLiteral("El valor << dos >> del campo Centro de costos no es un numero valido"));
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(QApplication::focusWidget(), caja("CentroCostos"));
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM puestos"), antes);
    ASSERT_TRUE(test::TeclearCampo(*w, QStringLiteral("CentroCostos"), QStringLiteral("10")));
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT_WS('|', Nombre, CentroCostos) FROM puestos WHERE IdPuesto = " + siguiente),
              "BODEGA SUR|10");
    closeWindows();
    db().raw().exec("DELETE FROM puestos WHERE IdPuesto = " + siguiente);
}

// Backing out of the document type the counter asks first opens nothing, and the status bar
// says so rather than reporting a failed load; the item then opens as before.
TEST_F(BarridoMenu, BackingOutOfTheCountersFirstPickSaysSoAndTheItemOpensAgain) {
    answers().cancel(Question::Kind::Pick);
    openMenuItem(QStringLiteral("Venta de mostrador"));
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(windows().isEmpty()) << windows().join(u',').toStdString();
    EXPECT_EQ(principal->Barra()->TextoPanel(1),
              QStringLiteral("No se abrió << Venta de mostrador >>: no se eligió ningún valor de la lista"));
    // Backing out of the salesperson opens the window to look prices up: its document buttons
    // ask for one again, and say why they do nothing without one.
    answers().answerPick(0);
    answers().cancel(Question::Kind::Pick);
    auto* w = qobject_cast<sales::frmDocEnt*>(openMenuItem(QStringLiteral("Venta de mostrador")));
    ASSERT_TRUE(w);
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(w->IdVendedor.isEmpty());
    const QString sinVendedor =
        QStringLiteral("No se eligió vendedor: la ventana solo consulta precios. Para crear, editar o imprimir documentos elija un vendedor.");
    answers().cancel(Question::Kind::Pick);
    answers().answerMessage(vbOK).text(sinVendedor);
    w->BarraH1_Click(QStringLiteral("BHNUEVO"));
    EXPECT_ALL_ANSWERED();
    answers().answerPick(0);
    answers().answerButton(4).title(QStringLiteral("Opciones de Impresora"));  // the print dialog's Cancelar
    w->BarraH1_Click(QStringLiteral("BHIMPRIMIR"));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Venta de mostrador Vendedor: VENDEDOR PRINCIPAL"));
}

// The month close's review rows link to voucher forms that have no menu item of their own.
TEST_F(BarridoMenu, MonthCloseReviewLinksOpenTheirVoucherForms) {
    const struct {
        const char* form;
        const char* titulo;
    } casos[] = {{"P0405", "Transacciones CxC"}, {"P0610", "Comprobantes de Contenedores"}, {"04_09", "Transacciones"}};
    grid::RejillaEsp rejilla;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.form);
        rejilla.FormLink = QString::fromLatin1(c.form);
        rejilla.AbrirFormLink(rejilla.FormLink, 1, QString(), QString(), QString());
        QApplication::processEvents();
        EXPECT_EQ(windows(), QStringList{QString::fromLatin1(c.titulo)});
        EXPECT_ALL_ANSWERED();
        closeWindows();
    }
}

// Sistema > "Depurar" on, a master-detail window asks at its load whether to stay in debug mode:
// Yes keeps it, No turns it off for the whole program and says so; the window opens either way.
// (Debug mode tells more on the way; those messages are acknowledged.)
TEST_F(BarridoMenu, AWindowOpeningInDebugModeAsksWhetherToStayInIt) {
    struct Soporte : QuestionSeam {
        int respuesta = vbYes;
        QStringList depuracion;
        Answer ask(const Question& q) override {
            Answer a;
            a.code = (q.style & 7) == vbYesNo ? vbNo : vbOK;
            if (q.title == QStringLiteral("Modo Depuracion")) {
                depuracion << q.text;
                a.code = respuesta;
            } else if (q.text == QStringLiteral("Bienvenido Modo Normal")) {
                depuracion << q.text;
            }
            return a;
        }
    };
    auto soporte = std::make_shared<Soporte>();
    const std::shared_ptr<QuestionSeam> guion = QuestionSeam::current();
    QuestionSeam::install(soporte);
    const auto volver = qScopeGuard([&] { QuestionSeam::install(guion); });
    principal->show();
    QAction* depurar = principal->Menu(QStringLiteral("mnuDepurar"));
    ASSERT_TRUE(depurar);
    depurar->trigger();
    ASSERT_TRUE(Sesion().modoDepuracion);
    const QString pregunta = QStringLiteral(" >> Se esta abriendo en Modo Depuracion.\r\n¿Desea Continuar en << Modo Depuracion >>?");
    EXPECT_TRUE(openMenuItem(QStringLiteral("Facturas de venta")));
    EXPECT_EQ(soporte->depuracion, QStringList{QStringLiteral("Este Formulario << C0302") + pregunta});
    EXPECT_TRUE(Sesion().modoDepuracion);
    EXPECT_TRUE(depurar->isChecked());
    closeWindows();
    soporte->depuracion.clear();
    soporte->respuesta = vbNo;
    EXPECT_TRUE(openMenuItem(QStringLiteral("Facturas de compra")));
    EXPECT_EQ(soporte->depuracion,
              (QStringList{QStringLiteral("Este Formulario << C0201") + pregunta, QStringLiteral("Bienvenido Modo Normal")}));
    EXPECT_FALSE(Sesion().modoDepuracion);
    EXPECT_FALSE(depurar->isChecked());
    EXPECT_EQ(windows().size(), 1);
}

// A customer's name typed longer than its column (35 characters) stops where the column does:
// nothing is cut unseen at the save.
TEST_F(BarridoMenu, ACustomersNameStopsAtWhatItsColumnHolds) {
    principal->show();
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Clientes")));
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w->window());
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Nuevo registro")));
    QLineEdit* nombre = nullptr;
    for (dataforms::Campo* c : w->Campos())
        if (c->NombreCampo == QStringLiteral("Nombre")) nombre = c->CajaTexto();
    ASSERT_TRUE(nombre);
    QTest::mouseClick(nombre, Qt::LeftButton);
    QTest::keyClicks(nombre, QStringLiteral("Distribuidora de Papeleria del Caribe Limitada"));
    EXPECT_EQ(nombre->text(), QStringLiteral("Distribuidora de Papeleria del Cari"));
    // A NIT typed with letters is refused before the save, naming the field as the window does.
    QLineEdit* nit = nullptr;
    for (dataforms::Campo* c : w->Campos())
        if (c->NombreCampo == QStringLiteral("IdTercero")) nit = c->CajaTexto();
    ASSERT_TRUE(nit);
    QTest::mouseClick(nit, Qt::LeftButton);
    QTest::keyClicks(nit, QStringLiteral("90A123B45"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("El campo << Nit o cedula >> solo admite dígitos"));
    ASSERT_TRUE(test::clickButton(*w, QStringLiteral("Guardar")));
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(db().raw().scalar("SELECT COUNT(*) FROM terceros WHERE IdTercero = '90A123B45'"), "0");
    int cancelar = 6;
    w->Botones->cmdBD_Click(cancelar);
    closeWindows();
    // The same in the quick window a document's customer box opens for a new customer.
    QString largo;
    QTimer::singleShot(0, [&largo] {
        auto* nr = qobject_cast<forms::VentanaDatos*>(QApplication::activeModalWidget());
        if (!nr) return void(ADD_FAILURE() << "no quick window");
        for (dataforms::Campo* c : nr->Campos())
            if (c->NombreCampo == QStringLiteral("Nombre")) {
                QTest::keyClicks(c->CajaTexto(), QStringLiteral("Distribuidora de Papeleria del Caribe Limitada"));
                largo = c->CajaTexto()->text();
            }
        int cancelar = 6;
        nr->Botones->cmdBD_Click(cancelar);
        nr->close();
    });
    QString ventana = QStringLiteral("FrmNR"), devuelto;
    GeneralPRG::OpenNR(QStringLiteral("C0301"), ventana, devuelto, appdef::AperturaADD, QString());
    EXPECT_EQ(largo, QStringLiteral("Distribuidora de Papeleria del Cari"));
}

// On a closed month (a session may stand there) the official books do not call it open.
TEST_F(BarridoMenu, TheOfficialBooksTellAClosedSessionMonth) {
    auto* libros = qobject_cast<accounting::frmLibros*>(openMenuItem(QStringLiteral("Libros Oficiales")));
    ASSERT_TRUE(libros);
    EXPECT_EQ(libros->lblInfo(0)->text(), QStringLiteral("Mes Abierto: 2603"));
    closeWindows();
    db().raw().exec("UPDATE meses SET Estado = 'C' WHERE IdMes = '2603'");
    libros = qobject_cast<accounting::frmLibros*>(openMenuItem(QStringLiteral("Libros Oficiales")));
    ASSERT_TRUE(libros);
    EXPECT_EQ(libros->lblInfo(0)->text(), QStringLiteral("Mes Abierto: 2603 (cerrado)"));
    db().raw().exec("UPDATE meses SET Estado = 'A' WHERE IdMes = '2603'");
}

// Leaving the official books closes their frame too: the title bar no longer names them.
TEST_F(BarridoMenu, LeavingTheOfficialBooksLeavesNoEmptyFrame) {
    principal->show();
    auto* libros = qobject_cast<accounting::frmLibros*>(openMenuItem(QStringLiteral("Libros Oficiales")));
    ASSERT_TRUE(libros);
    QApplication::processEvents();
    EXPECT_TRUE(principal->windowTitle().contains(QStringLiteral("Libros Oficiales"))) << principal->windowTitle().toStdString();
    answers().answerMessage(vbYes).text(QStringLiteral("¿Esta seguro que desea volver al Munu Principal?"));
    EXPECT_TRUE(libros->Salir());
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    EXPECT_TRUE(windows().isEmpty()) << windows().join(u',').toStdString();
    EXPECT_FALSE(principal->windowTitle().contains(QStringLiteral("Libros Oficiales"))) << principal->windowTitle().toStdString();
}

// The status line shows the record position of the data window in front: each window its own,
// none for the menu window, and none of a window closed by its own button or by its frame's.
TEST_F(BarridoMenu, TheStatusLineShowsThePositionOfTheWindowInFront) {
    principal->show();
    auto panel = [&] { return principal->Barra()->TextoPanel(1); };
    auto asentar = [] {
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    };
    const struct {
        const char* como;
        std::function<void(QWidget*)> cerrar;
    } casos[] = {
        {"own button",
         [](QWidget* w) {
             answers().answerButton(1).title(QStringLiteral("Salir del Sistema"));
             QTest::mouseClick(w->findChild<QToolButton*>(QStringLiteral("cmdBD_13")), Qt::LeftButton);
         }},
        {"frame", [&](QWidget*) { principal->CmdB(1)->Click(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como);
        QWidget* w = openMenuItem(QStringLiteral("Articulos"));
        ASSERT_NE(w, nullptr);
        asentar();
        EXPECT_TRUE(panel().startsWith(QStringLiteral("Registro: 1 de "))) << panel().toStdString();
        c.cerrar(w);
        asentar();
        EXPECT_ALL_ANSWERED();
        EXPECT_TRUE(windows().isEmpty()) << windows().join(u',').toStdString();
        EXPECT_FALSE(panel().startsWith(QStringLiteral("Registro"))) << panel().toStdString();
    }

    QWidget* articulos = openMenuItem(QStringLiteral("Articulos"));
    ASSERT_NE(articulos, nullptr);
    QTest::mouseClick(articulos->findChild<QToolButton*>(QStringLiteral("cmdBD_3")), Qt::LeftButton);
    const QString enArticulos = panel();
    ASSERT_NE(openMenuItem(QStringLiteral("Clientes")), nullptr);
    asentar();
    const QString enClientes = panel();
    ASSERT_TRUE(enArticulos.startsWith(QStringLiteral("Registro: "))) << enArticulos.toStdString();
    ASSERT_TRUE(enClientes.startsWith(QStringLiteral("Registro: 1 de "))) << enClientes.toStdString();
    ASSERT_NE(enArticulos, enClientes);
    principal->BarraM()->EnviarClick(1);
    EXPECT_EQ(panel(), enArticulos);
    principal->BarraM()->EnviarClick(2);
    EXPECT_EQ(panel(), enClientes);
    principal->CmdB(0)->Click();
    EXPECT_FALSE(panel().startsWith(QStringLiteral("Registro"))) << panel().toStdString();
    principal->BarraM()->EnviarClick(1);
    EXPECT_EQ(panel(), enArticulos);
    closeWindows();
}

TEST_F(BarridoMenu, WorkstationChooserOpensFromTheSistemaMenu) {
    principal->EjecutarMenu(QStringLiteral("mnuPuestos"));
    QApplication::processEvents();
    EXPECT_EQ(windows(), QStringList{QStringLiteral("Puestos")});
}

TEST_F(BarridoMenu, TheLongTextEditorOpensFromTheSistemaMenuOverTheConfiguration) {
    principal->show();
    principal->EjecutarMenu(QStringLiteral("mnuRTF"));
    QApplication::processEvents();
    schema::FrmRTF* w = nullptr;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
        if (auto* e = qobject_cast<schema::FrmRTF*>(sub->widget())) w = e;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->DataSet());
    EXPECT_EQ(w->NombreCampoRtf(), QStringLiteral("datos"));
    EXPECT_TRUE(w->boton(schema::FrmRTF::Nuevo)->isEnabled());
    // Its tab in the window bar carries the item's name, and the row shown once it moves.
    const auto pestanas = [&] {
        QStringList l;
        for (int i = 1; i <= principal->BarraM()->Count(); ++i) l << principal->BarraM()->Opcion(i).Caption;
        return l;
    };
    EXPECT_EQ(pestanas(), QStringList{QStringLiteral("Variables de Entorno")});
    w->cmdBD(schema::FrmRTF::Primero);
    ASSERT_EQ(pestanas().size(), 1);
    EXPECT_TRUE(pestanas()[0].startsWith(QStringLiteral("Variables de Entorno - "))) << pestanas()[0].toStdString();
    EXPECT_TRUE(principal->windowTitle().contains(QStringLiteral("Variables de Entorno"))) << principal->windowTitle().toStdString();
    // Its own "Cerrar" takes the frame too: no empty frame is left over the menu window, and
    // the title bar no longer names it.
    w->findChild<QPushButton*>(QStringLiteral("cmdCerrar"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(windows().isEmpty()) << windows().join(u',').toStdString();
    EXPECT_FALSE(principal->windowTitle().contains(QStringLiteral("Variables de Entorno"))) << principal->windowTitle().toStdString();
    EXPECT_TRUE(pestanas().isEmpty());
    int marcos = 0;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList()) marcos += sub->isHidden() ? 0 : 1;
    EXPECT_EQ(marcos, 1);  // the menu window's
}

TEST_F(BarridoMenu, ContainerExplorerOpensFromTheSistemaMenuWithTheStarterContainer) {
    principal->EjecutarMenu(QStringLiteral("mnuConte"));
    QApplication::processEvents();
    ASSERT_EQ(windows(), QStringList{QStringLiteral("Contenedor")});
    containers::frmContenedor* w = nullptr;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
        if (auto* c = qobject_cast<containers::frmContenedor*>(sub->widget())) w = c;
    ASSERT_NE(w, nullptr);
    // The window opens on the containers there are, their branch open.
    ASSERT_EQ(w->tv()->topLevelItemCount(), 1);
    EXPECT_EQ(w->tv()->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(w->tv()->topLevelItem(0)->isExpanded());
    w->Buscar();
    QTreeWidgetItem* raiz = w->tv()->topLevelItem(0);
    ASSERT_EQ(raiz->childCount(), 2);
    EXPECT_EQ(raiz->child(0)->text(0), QStringLiteral("CONT-0001"));
    w->NodoClick(raiz->child(0)->child(1));
    EXPECT_EQ(w->Contenedor().Tipo(), QStringLiteral("COMPLETO"));
    // The document window's after-save reads the costed flag through the container object.
    EXPECT_FALSE(documents::ContenedorAfectoCostos(menu->fmED(), QStringLiteral("CONT-0001")));
    db().raw().exec("UPDATE contenedores SET AfectoCosto = -1 WHERE Salida = 'CONT-0001'");
    EXPECT_TRUE(documents::ContenedorAfectoCostos(menu->fmED(), QStringLiteral("CONT-0001")));
    // A second request brings the same window forward.
    principal->EjecutarMenu(QStringLiteral("mnuConte"));
    EXPECT_EQ(windows().size(), 1);
}

TEST_F(BarridoMenu, ContainerInvoicingOpensFromTheMainMenuWithTheStarterContainersMarks) {
    principal->EjecutarMenu(QStringLiteral("mnuFacturacionEsp"));
    QApplication::processEvents();
    ASSERT_EQ(windows(), QStringList{QStringLiteral("Facturacion IMP")});
    containers::frmFacturacionEsp* w = nullptr;
    for (QMdiSubWindow* sub : principal->AreaMDI()->subWindowList())
        if (auto* f = qobject_cast<containers::frmFacturacionEsp*>(sub->widget())) w = f;
    ASSERT_NE(w, nullptr);
    // The container asked is the starter's complete one: its two client marks and staged rows.
    const auto dialogo = Sesion().dialogoParametros;
    Sesion().dialogoParametros = [](TsrParametros& p) {
        p.Item(QStringLiteral("SALIDA")).setValor(Variant(QStringLiteral("CONT-0001")));
        return true;
    };
    w->cmdVenta_Click();
    Sesion().dialogoParametros = dialogo;
    EXPECT_EQ(w->LstMarcas()->topLevelItemCount(), 2);
    ASSERT_TRUE(w->RsRejilla);
    EXPECT_EQ(w->RsRejilla->RecordCount(), 3);
    answers().answerMessage(vbYes).text(QStringLiteral("Esta seguro(a) que desea cerrar esta ventana?"));
    closeWindows();
    EXPECT_TRUE(windows().isEmpty());
}

TEST_F(BarridoMenu, ContainerWindowsOpenTheFormsOfTheContainerShown) {
    // The supervisor grants what is asked, leaving the preparation's options at "NO".
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString& usuario, TsrParametros*, ado::RecordsetPtr*) {
        usuario = QStringLiteral("Admin");
        return true;
    });
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Contenedores")));
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Opciones(1)->isHidden());
    for (const char* b : {"Bt5_1", "cmdVincular"}) EXPECT_TRUE(w->findChild<QPushButton*>(QString::fromLatin1(b))->isEnabled()) << b;
    // The first record is the starter's complete container, which is billed through accounting.
    answers().answerMessage(vbOK).text(QStringLiteral("Los Contenedores Completos se Facturan por Contabilidad"));
    w->findChild<QPushButton*>(QStringLiteral("cmdPreparar"))->click();
    EXPECT_ALL_ANSWERED();
    w->Botones->ConjuntoDatos()->MoveNext();
    w->Botones->setLlave(w->Botones->ConjuntoDatos()->Fields()[QStringLiteral("Salida")].Value());
    w->findChild<QPushButton*>(QStringLiteral("cmdPreparar"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(windows().contains(QStringLiteral("Cubicajes - Salida: CONT-0002"))) << windows().join(u',').toStdString();
    // Billing a container without collection accounts says so after its question; the shared view
    // service it moved to the window's connection comes back to the session's with the window.
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Facturar este Contenedor"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("no tiene Cuentas de Cobro << TR >>"));
    w->findChild<QPushButton*>(QStringLiteral("CmdFacturar"))->click();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(dataforms::VistasAPP().EntornoDatos(), w->Botones->EntornoDatos());
    closeWindows();
    EXPECT_EQ(dataforms::VistasAPP().EntornoDatos(), &menu->fmED());

    auto* c = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Contenedores Comerciales")));
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(c->Opciones(6)->isHidden());
    for (const char* b : {"Bt6_1", "Bt6_3", "CmdImportarDatos"})
        EXPECT_TRUE(c->findChild<QPushButton*>(QString::fromLatin1(b))->isEnabled()) << b;
    c->findChild<QPushButton*>(QStringLiteral("Bt6_4"))->click();
    QApplication::processEvents();
    EXPECT_TRUE(windows().contains(QStringLiteral("Liquidar Precio de Venta - Salida: CONT-0001")))
        << windows().join(u',').toStdString();
    security::InstalarSeguridad();
}

TEST_F(BarridoMenu, SerialInquiryOpensOnceFromTheToolsMenu) {
    for (int vez = 0; vez < 2; ++vez) principal->EjecutarMenu(QStringLiteral("MnuEntSeriales"));
    QApplication::processEvents();
    EXPECT_EQ(windows(), QStringList{QStringLiteral("Seriales")});
    EXPECT_ALL_ANSWERED();
}

TEST_F(BarridoMenu, RootsDefinitionWindowOpensFromTheInternetMenuEvenWithoutTheCentralServer) {
    const QString servidor = shell::VersionApp().RutaSoporte;
    shell::VersionApp().RutaSoporte = QStringLiteral("127.0.0.9");  // nothing listens there
    Sesion().usuario = QStringLiteral("root");
    Sesion().cuentaServidor = telvar::test::serverInfo().user;
    Sesion().claveServidor = telvar::test::serverInfo().password;
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se pudo establecer conexion con"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se ha establecido conexion com"));
    principal->show();  // the window loads when it first shows, as on the user's screen
    principal->EjecutarMenu(QStringLiteral("mnuAct(0)"));
    QApplication::processEvents();
    EXPECT_ALL_ANSWERED();
    EXPECT_EQ(windows(), QStringList{QStringLiteral("Forms")});
    Sesion().usuario = QStringLiteral("Admin");
    shell::VersionApp().RutaSoporte = servidor;
}

// Qt's own buttons and dialogs speak the program's language.
TEST(TraduccionesQt, QtsOwnTextsAreSpanish) {
    ASSERT_TRUE(app::CargarTraduccionesQt());
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "Cancel").contains(QStringLiteral("Cancelar")));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// The file dialog the program opens: headers, kinds of file, sizes and dates in Spanish, the
// dates and sizes by the program's regional settings whatever the system's.
TEST(TraduccionesQt, TheFileDialogSpeaksSpanish) {
    ASSERT_TRUE(app::CargarTraduccionesQt());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Copias")));
    QFile libro(dir.filePath(QStringLiteral("compras.xls")));
    ASSERT_TRUE(libro.open(QIODevice::WriteOnly));
    libro.write(QByteArray(3 * 1024 + 512, 'x'));
    libro.flush();
    const QDateTime cuando(QDate(2026, 3, 5), QTime(14, 30, 15));
    ASSERT_TRUE(libro.setFileTime(cuando, QFileDevice::FileModificationTime));
    libro.close();

    QStringList cabeceras;
    QList<QStringList> filas;
    std::function<void(int)> leer = [&](int intentos) {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* vista = d ? d->findChild<QTreeView*>() : nullptr;
        // The folder is read in the background: wait for both entries.
        if (!vista || vista->model()->rowCount(vista->rootIndex()) < 2) {
            if (intentos > 0) QTimer::singleShot(20, [&, intentos] { leer(intentos - 1); });
            else if (d) d->reject();
            return;
        }
        const QAbstractItemModel* m = vista->model();
        for (int c = 0; c < m->columnCount(vista->rootIndex()); ++c) cabeceras << m->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < 2; ++r) {
            QStringList fila;
            for (int c = 0; c < 4; ++c) fila << m->index(r, c, vista->rootIndex()).data().toString();
            filas << fila;
        }
        d->reject();
    };
    QTimer::singleShot(0, [&] { leer(250); });
    DialogosEstandar dialogos;   // the program's answerer shows its file dialogs
    Question q;
    q.kind = Question::Kind::OpenFile;
    q.title = QStringLiteral("Abrir libro");
    q.filter = QStringLiteral("Libros de Excel|*.xls|Todos|*.*");
    q.folder = dir.path();
    EXPECT_TRUE(dialogos.ask(q).cancelled);
    EXPECT_EQ(cabeceras, QStringList({"Nombre", "Tamaño", "Tipo", "Última modificación"}));
    ASSERT_EQ(filas.size(), 2);
    std::sort(filas.begin(), filas.end());
    EXPECT_EQ(filas[1], QStringList({"compras.xls", "3,50 KB", "Archivo XLS", VbConvert::dateToString(VbDate::fromQDateTime(cuando))}));
    EXPECT_EQ(filas[0].mid(0, 3), QStringList({"Copias", "", "Carpeta"}));
    EXPECT_TRUE(filas[1][3].startsWith(QStringLiteral("05/03/2026"))) << filas[1][3].toStdString();
}

// The company as an installation makes it, with the starter ledger's vouchers.
class BarridoMenuConLibro : public telvar::test::AdminSessionSuite<BarridoMenuConLibro> {
public:
    static schema::CompanyOptions companyOptions() {
        schema::CompanyOptions o = telvar::test::CompanyDb::defaultOptions();
        o.starterLedger = true;
        return o;
    }
};

TEST_F(BarridoMenuConLibro, ClosingWindowListsTheStarterContainersCostsAndMovesThemToPurchases) {
    GeneralPRG::InstalarAutorizar([](const QString&, const QString&, int, const QString&, QString&, QString&,
                                     const QString&, QString& usuario, TsrParametros*, ado::RecordsetPtr*) {
        usuario = QStringLiteral("Admin");
        return true;
    });
    // The picker offers the voucher types of Admin's right: the collection accounts alone.
    answers().answerPick(0);
    auto* w = qobject_cast<forms::VentanaDatos*>(openMenuItem(QStringLiteral("Cerrar Contenedores")));
    ASSERT_NE(w, nullptr);
    EXPECT_ALL_ANSWERED();
    QList<QStringList> ofrecidos;
    for (const Question& q : answers().asked())
        if (q.kind == Question::Kind::Pick) ofrecidos = q.rows;
    ASSERT_EQ(ofrecidos.size(), 1);
    EXPECT_EQ(ofrecidos[0].value(0), QStringLiteral("CC"));
    EXPECT_EQ(w->ValorWhere, QStringLiteral("CC"));
    for (const char* b : {"cmdVerCC", "cmdCompletarGC"})
        EXPECT_TRUE(w->findChild<QPushButton*>(QString::fromLatin1(b))->isVisibleTo(w)) << b;
    EXPECT_EQ(w->Botones->IdRS.toText(), QStringLiteral("CONT-0001"));
    if (const QString ruta = qEnvironmentVariable("TELVAR_CAPTURA"); !ruta.isEmpty()) {
        principal->show();
        QApplication::processEvents();
        principal->grab().save(ruta + "/C0703.png");
    }
    ASSERT_TRUE(w->Botones->cr2());
    EXPECT_EQ(w->Botones->cr2()->RecordCount(), 3);
    answers().answerMessage(vbYes).text(QStringLiteral("Desea Cerrar este Contenedor"));
    w->findChild<QPushButton*>(QStringLiteral("cmdCompletarGC"))->click();
    EXPECT_ALL_ANSWERED();
    // The three costs go to purchases and the transit account is left even.
    EXPECT_EQ(db().raw().scalar("SELECT CONCAT(COUNT(*), '/', SUM(l.Debito), '/', SUM(l.Credito)) FROM diario l JOIN transacciones t "
                                "ON t.IdTransaccion = l.CodTransaccion WHERE t.TipoComprobante = 'CN' AND l.Conte = 'CONT-0001'"),
              QStringLiteral("4/4430000.0000/4430000.0000"));
    EXPECT_EQ(db().raw().scalar("SELECT SUM(Debito - Credito) FROM diario WHERE Cuenta = '146501' AND Conte = 'CONT-0001'"),
              QStringLiteral("0.0000"));
    closeWindows();
    security::InstalarSeguridad();
}

}  // namespace
