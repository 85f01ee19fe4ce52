// The main window's menus: every item with its caption, shortcut and designed visibility, and
// the handlers that open the tools and windows of other parts of the program.
#include "Principal.h"

#include "Ask.h"
#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "ConfRs232.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "Recordset.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrGeneral.h"
#include "TsrSistemaArchivos.h"
#include "UserSettings.h"
#include "VbError.h"
#include "VentanasNombre.h"
#include "AppEnums.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace telvar::shell {

namespace {

// One row becomes one menu entry in crearMenus, which walks the table once from top to bottom. The
// row of a submenu must therefore stand above the rows that name it as padre, or Submenu(padre)
// would find nothing to add them to. Rows with an empty padre go on the menu bar and are all
// submenus.
struct ItemMenu {
    const char* padre;     // "" for the menu bar
    // The key that ties the parts together: the same text is the key in menus_ and manejadores_
    // and the object name of the action. An index such as the (2) of "mnuDescargas(2)" is plain
    // text inside the key, so a handler must be registered with exactly the same spelling.
    const char* nombre;
    const char* caption;   // "-" a separator
    // Key sequence text as QKeySequence reads it, "" for none. It is read for plain items and
    // ignored for submenus and separators.
    const char* atajo;
    // Starts the item invisible. On a submenu it hides the whole branch: the ten skins under
    // "MnuSkin" are not marked themselves, yet cannot be reached while their parent is hidden.
    bool oculto;
    // Tested before the caption, so a row with this flag becomes a menu whatever its caption says.
    bool submenu;
};

// In menu order. Items of a submenu follow their submenu.
const ItemMenu kMenus[] = {
    {"", "mnuSistema", "&Sistema", "", false, true},
    {"mnuSistema", "mnuSugerencias", "Sugerencia del dia", "", false, false},
    {"mnuSistema", "MnuSkin", "Skin", "", true, true},
    {"MnuSkin", "MNUCambiarSkin(0)", "B-Studio", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(1)", "Galaxy", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(2)", "Green", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(3)", "Mac", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(4)", "Media", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(5)", "Metalic", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(6)", "Paper", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(7)", "TopSecret", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(8)", "Web-II", "", false, false},
    {"MnuSkin", "MNUCambiarSkin(9)", "Zhelezo", "", false, false},
    {"mnuSistema", "mnuConte", "Contenedores", "", false, false},
    {"mnuSistema", "SistemaLinea1", "-", "", false, false},
    {"mnuSistema", "Usuarios", "Usuarios", "", false, false},
    {"mnuSistema", "mnuCambiarPassword", "Cambiar Pass&word", "", false, false},
    {"mnuSistema", "SistemaLinea2", "-", "", false, false},
    {"mnuSistema", "mnuRTF", "Variables de Entorno", "", false, false},
    {"mnuSistema", "msnEnvRecCam", "Enviar y Recibir Cambios", "", false, false},
    {"mnuSistema", "nmuMail", "Enviar Mail...", "", false, false},
    {"mnuSistema", "SistemaLinea3", "-", "", false, false},
    {"mnuSistema", "mnuBackUp", "Copia de Seguridad...", "", false, false},
    {"mnuSistema", "mnuRestore", "Restore...", "", false, false},
    {"mnuSistema", "SistemaLinea4", "-", "", false, false},
    {"mnuSistema", "mnuCalc", "Calculadora", "", false, false},
    {"mnuSistema", "mnuEmpresas", "Empresas", "", false, true},
    {"mnuEmpresas", "mnuPuestos", "Puestos", "", false, false},
    {"mnuEmpresas", "mnuSincro", "Importar Datos", "", false, false},
    {"mnuEmpresas", "mnuEstructura", "Cerrar Año", "", false, false},
    {"mnuSistema", "mnuUsuarios", "&Cambiar Password", "", true, false},
    {"mnuSistema", "mnuCambiarFecha", "Cambiar &Fecha", "", false, false},
    {"mnuSistema", "mnuCambiarFechaTmp", "Cambiar Fecha &Temporal", "", false, false},
    {"mnuSistema", "mnuMeses", "Cambiar Mes", "", false, true},
    {"mnuMeses", "mnuMesINI", "Ir a Mes Inicial", "", false, false},
    {"mnuMeses", "mnuMesCIERRE", "Ir a Mes de Cierre", "", false, false},
    {"mnuSistema", "mnuOpcion", "Opcion", "", false, false},
    {"mnuSistema", "mnuEditorSQL", "Editor S&QL", "", false, false},
    {"mnuSistema", "mnuExecuteScript", "Ejecutar Script", "", false, false},
    {"mnuSistema", "mnuDepurar", "Depurar", "Alt+Backspace", false, false},
    {"mnuSistema", "mnuModoConfig", "Modo Configuracion", "Ctrl+Shift+F7", false, false},
    {"mnuSistema", "mnuSalir", "&Salir", "", false, false},

    {"", "mnuWeb", "Internet", "", false, true},
    {"mnuWeb", "mnuInternet(0)", "Correo Electronico", "", false, false},
    {"mnuWeb", "mnuInternet(1)", "Sitio WEB", "", false, false},
    {"mnuWeb", "mnuDownLoads", "DownLoads", "", false, true},
    {"mnuDownLoads", "mnuDescargas(0)", "Adobe Reader", "", false, false},
    {"mnuDownLoads", "mnuDescargas(1)", "PDFCreator", "", false, false},
    {"mnuDownLoads", "mnuDescargas(2)", "Reportes", "", false, false},
    {"mnuDownLoads", "mnuDescargas(3)", "Ultimo TelvarUpdate..", "", false, false},
    {"mnuWeb", "mnuActualizaciones", "Actualizaciones", "", false, true},
    {"mnuActualizaciones", "mnuAct(0)", "SoporteTecnico", "", false, false},
    {"mnuActualizaciones", "msnuActAuto", "Actualizaciones Automaticas", "", false, false},

    {"", "MnuSoporte", "Soporte Tecnico", "", false, true},
    {"MnuSoporte", "MnuVistas", "Vistas", "", false, false},
    {"MnuSoporte", "MnuForms", "Formularios", "", false, false},
    {"MnuSoporte", "MnuRpts", "Reportes", "", false, false},

    {"", "mnuPOS", "P&OS", "", false, true},
    {"mnuPOS", "mnuPrecios", "Ver Pre&cios", "Ctrl+F1", false, false},
    {"mnuPOS", "mnuVisor", "Visor de Precios", "", false, false},
    {"mnuPOS", "mnuFacturacionEsp", "Facturacion", "", false, false},

    {"", "mnuPruebas", "Pruebas", "", true, true},
    {"mnuPruebas", "mnuFrmDatos", "FrmDatos", "", false, false},
    {"mnuPruebas", "mnuFrmPrueba", "frmPrueba", "", false, false},
    {"mnuPruebas", "mnuClientes", "Clientes", "", false, false},

    {"", "MnuTest", "Test", "", false, true},
    {"MnuTest", "mnuPruebaForm", "Prueba datos", "", false, false},
    {"MnuTest", "MnuVerFotos", "Ver Fotos", "", true, false},
    {"MnuTest", "MnuReportes", "Reportes", "", false, false},
    {"MnuTest", "mnuImpresoras", "TelvarReport", "", false, false},
    {"MnuTest", "mnuUnificar", "Unificar Codigos", "", true, false},
    {"MnuTest", "cmdSincro", "&Sincronizar", "", true, false},
    {"MnuTest", "mnuEventos", "E&ventos", "", false, false},
    {"MnuTest", "mnuTestGrid", "Test Grid", "", true, false},
    {"MnuTest", "MnuTestRtf", "Test RTF", "", false, false},
    {"MnuTest", "mnuVNC", "VNC_Viewer", "", false, false},
    {"MnuTest", "mnuRevFechas", "Revisar Fechas", "", false, false},
    {"MnuTest", "mnuControlConsec", "Control de Consecutivos", "", false, false},
    {"MnuTest", "mnuExportarRecurso", "Exportar Recurso", "", false, false},
    {"MnuTest", "mnuDocumentador", "Documentador", "", false, false},
    {"MnuTest", "mnuReenumerarConsec", "Reenumerar Consecutivos", "", false, false},

    {"", "MnuHerramientas", "&Herramientas", "", false, true},
    {"MnuHerramientas", "mnuExportar", "Exportar", "", false, true},
    {"mnuExportar", "mnuExportarTerc", "Terceros", "", true, false},
    {"mnuExportar", "mnuExportarInven", "Inventario", "", false, true},
    {"mnuExportarInven", "MnuExportarPedidoConso", "Pedido consolidado", "", false, false},
    {"mnuExportar", "mnuExportarContab", "Contabilidad", "", false, true},
    {"mnuExportarContab", "mnuExpContabDocum", "Documentos", "", false, false},
    {"mnuExportarContab", "mnuExpContabPUC", "PUC", "", true, false},
    {"MnuHerramientas", "mnuImportar", "Importar", "", false, true},
    {"mnuImportar", "mnuImportarTerc", "Terceros", "", true, false},
    {"mnuImportar", "mnuImportarInven", "Inventario", "", true, false},
    {"mnuImportar", "mnuImportarContab", "Contabilidad", "", false, true},
    {"mnuImportarContab", "mnuImpContabDoc", "Documentos", "", false, false},
    {"MnuHerramientas", "mnuMantenimiento", "Mantenimiento", "", false, true},
    {"mnuMantenimiento", "mnuSeriales", "Seriales", "", false, true},
    {"mnuSeriales", "MnuEntSeriales", "Entradas", "", false, false},
    {"mnuSeriales", "MnuSalSeriales", "Salidas", "", true, false},
    {"mnuMantenimiento", "MnuInven", "Inventario", "", false, true},
    {"MnuInven", "MnuInvenActProd", "Activar Productos", "", false, false},
    {"MnuInven", "mnuCambiarDocs", "Cambiar documentos >", "", false, true},
    {"mnuCambiarDocs", "mnuCambiarDocMes", "De un mes a otro...", "", false, false},
    {"mnuCambiarDocs", "mnuCambiarDocPto", "De una Bodega a otra...", "", false, false},
    {"mnuMantenimiento", "mnuCompras", "Compras", "", false, true},
    {"mnuCompras", "mnuActFechaUC", "Actualizar FechaUC", "", false, false},
    {"mnuMantenimiento", "mnuContabDSC", "Documentos Sin Contabilizar", "", false, false},
    {"mnuMantenimiento", "mnuBackUpConfig", "BackUP Cofiguracion", "", false, false},
    {"MnuHerramientas", "MnuProcedimientos", "Procedi&mientos Especiales", "", false, false},
    {"MnuHerramientas", "MnuConfig", "Configuracion", "", false, true},
    {"MnuConfig", "MnuCfgRS232", "Protocolo RS232", "", false, false},

    {"", "mnuVentana", "&Ventana", "", false, true},

    {"", "mnuAyuda", "Ayuda", "", false, true},
    {"mnuAyuda", "mnuAcercaDe", "Acerca de TelvarSQL", "", false, false},
    {"mnuAyuda", "mnuSolitarAyuda", "Enviar Solicitud", "", false, false},
};

// Compared in lower case, so "Root" and "ROOT" count as root too.
bool esRoot() { return Sesion().usuario.toLower() == QLatin1String("root"); }
// The handlers ask for the level at the moment of the click, so a change of session user needs no
// rebuilding of the menus.
int nivel() { return Sesion().nivelUsuario; }

} // namespace

// Copies and restores read every object of the database, triggers and views included: a session
// whose server account may not (the shared level accounts) is offered neither window.
bool SesionHaceCopias(dbaccess::TsrADO* ed) {
    // No session or no connection means no copies, and the query below is not tried.
    if (!ed || !ed->CN()) return false;
    // information_schema writes GRANTEE as 'user'@'host' with the quotes included, so the same
    // text is built here from CURRENT_USER(). In SQL, '''' is a single quote character: for the
    // account caja@% the expression gives 'caja'@'%'. CURRENT_USER() is the account the server
    // matched, whose host part may be a pattern, and this is the form in which grants are listed.
    const QString cuenta = QStringLiteral("CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', "
                                          "SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')");
    // A privilege may be granted on the schema or on the whole server, so both lists are joined.
    // DISTINCT keeps one granted in both places from counting twice: SELECT on the server plus
    // SELECT, SHOW VIEW and TRIGGER on the schema still gives 3. DATABASE() stands on the left of
    // LIKE because TABLE_SCHEMA can hold a grant pattern with wildcards.
    auto rs = ed->OpenRS(QStringLiteral("SELECT COUNT(DISTINCT PRIVILEGE_TYPE) FROM (SELECT PRIVILEGE_TYPE FROM "
                                        "information_schema.SCHEMA_PRIVILEGES WHERE GRANTEE = ") +
                             cuenta +
                             QStringLiteral(" AND DATABASE() LIKE TABLE_SCHEMA UNION ALL SELECT PRIVILEGE_TYPE FROM "
                                            "information_schema.USER_PRIVILEGES WHERE GRANTEE = ") +
                             cuenta + QStringLiteral(") p WHERE PRIVILEGE_TYPE IN ('SELECT', 'SHOW VIEW', 'TRIGGER')"),
                         ado::adLockReadOnly, ado::adOpenStatic, false, true);
    // 3 is the number of privileges in the IN list, so each one must be present; with SELECT alone
    // the count is 1 and the answer is no. A null or empty recordset also counts as no. If a
    // privilege is added to the list, this number must grow with it.
    return rs && !rs->isEOF() && (*rs)[0].Value().cLng() == 3;
}

namespace {

// A tool of another part of the program that this build does not carry yet.
void procedimientoNoDisponible(const QString& nombre) {
    // Shared by the handlers of options that have no window to open. They check user or level
    // first where a restriction applies, so a user without rights gets the privileges notice
    // instead of this one.
    Ask::msgBox(QStringLiteral("La opción << %1 >> no está disponible en esta versión del programa.").arg(nombre),
                vbInformation, GeneralPRG::TituloPrograma());
}

} // namespace

// Builds the menus from kMenus and fills menus_, submenus_ and ordenMenus_. It must run before
// conectarMenus, which looks up the actions by name and skips a handler whose action does not
// exist.
void Principal::crearMenus() {
    QMenuBar* barra = menuBar();
    for (const ItemMenu& m : kMenus) {
        const QString nombre = QString::fromUtf8(m.nombre);
        const QString caption = QString::fromUtf8(m.caption);
        const QString padre = QString::fromUtf8(m.padre);
        QAction* accion = nullptr;
        if (m.submenu) {
            // The window is the parent because addMenu does not take ownership of a QMenu; without
            // a parent nobody would delete it.
            auto* sub = new QMenu(caption, this);
            sub->setObjectName(nombre);
            // addMenu returns the action that stands for the submenu in its parent. That action is
            // what gets named, hidden and stored below, so a submenu can be hidden just like a
            // plain item.
            accion = padre.isEmpty() ? barra->addMenu(sub) : Submenu(padre)->addMenu(sub);
            // Stored before the next row is read, since that row may already name this submenu as
            // its padre.
            submenus_.insert(nombre, sub);
        } else if (caption == QLatin1String("-")) {
            // Separators are registered under their own names as well, so "SistemaLinea1" can be
            // found and hidden like an item.
            accion = Submenu(padre)->addSeparator();
        } else {
            accion = Submenu(padre)->addAction(caption);
            const QString atajo = QString::fromUtf8(m.atajo);
            // Items without a shortcut are left alone rather than given an empty sequence.
            if (!atajo.isEmpty()) accion->setShortcut(QKeySequence(atajo));
        }
        // For a submenu both the QMenu and its action carry the name.
        accion->setObjectName(nombre);
        if (m.oculto) accion->setVisible(false);
        menus_.insert(nombre, accion);
        // Keeps the names in table order, next to the lookup by name in menus_.
        ordenMenus_ << nombre;
    }
    // Done after the loop, when both actions exist. Being checkable is also what makes the click
    // code in conectarMenus restore the mark before the handler runs.
    Menu(QStringLiteral("mnuDepurar"))->setCheckable(true);
    Menu(QStringLiteral("mnuModoConfig"))->setCheckable(true);

    // The privileges are asked again each time the menu opens, so the two items follow the
    // connection in use at that moment. The items are greyed and not hidden, and their handlers
    // repeat the test.
    connect(Submenu(QStringLiteral("mnuSistema")), &QMenu::aboutToShow, this, [this] {
        const bool copias = SesionHaceCopias(Sesion().fmED);
        for (const char* n : {"mnuBackUp", "mnuRestore"})
            if (QAction* a = Menu(QString::fromLatin1(n))) a->setEnabled(copias);
    });

    // The window list: the open child windows, the active one checked.
    QMenu* ventana = Submenu(QStringLiteral("mnuVentana"));
    // The list is rebuilt at each opening, so windows opened, closed or renamed since the last
    // time need no tracking.
    connect(ventana, &QMenu::aboutToShow, this, [this, ventana] {
        // clear() deletes the actions this menu owns, and their connections go with them. The
        // window pointers captured at the previous opening are dropped that way before new ones
        // are stored.
        ventana->clear();
        const QList<QMdiSubWindow*> hijas = mdi_->subWindowList();
        for (int i = 0; i < hijas.size(); ++i) {
            QMdiSubWindow* sub = hijas[i];
            // Numbers start at 1 and the & makes the digit the access key: the first window,
            // titled Clientes, shows as "&1 Clientes". The title is put in last, so a %1 inside a
            // title is not replaced.
            QAction* a = ventana->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
            a->setCheckable(true);
            // Checks the active window alone; with no active window the comparison fails for each
            // entry and none is checked.
            a->setChecked(sub == mdi_->activeSubWindow());
            connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        }
    });
}

// Registers one function per item name in manejadores_ and then, in a single loop at the end,
// connects the actions to them. A new handler has to be registered above that loop to be reachable
// from the menu.
void Principal::conectarMenus() {
    auto en = [this](const char* nombre, std::function<void()> fn) { manejadores_.insert(QString::fromUtf8(nombre), std::move(fn)); };
    // Makes a handler that opens a window by class name. The lambda keeps the bare pointer, which
    // is valid because the callers pass string literals; a pointer into a temporary string would
    // be dead by the time of the click.
    auto ventana = [](const char* clase, bool modal = false) {
        return [clase, modal] { AbrirVentana(QString::fromUtf8(clase), modal); };
    };
    // Keeps a bare pointer too, so it must also be given a literal.
    auto noDisponible = [](const char* nombre) { return [nombre] { procedimientoNoDisponible(QString::fromUtf8(nombre)); }; };

    en("mnuSugerencias", [] {
        // The option is written before the window opens, so choosing this item turns the tips on
        // even if the window is closed at once.
        UserSettings::saveSetting(QCoreApplication::applicationName(), QStringLiteral("Opciones"),
                                  QStringLiteral("Mostrar sugerencias al iniciar"), QStringLiteral("1"));
        AbrirVentana(QStringLiteral("frmTip"));
    });
    en("mnuConte", [] {
        // Level 4 or higher opens the window; level 3 gets the privileges notice.
        if (nivel() >= 4) AbrirVentana(QStringLiteral("frmContenedor"));
        else GeneralPRG::AvisarSinPrivilegios();
    });
    en("Usuarios", ventana("frmUsuarios"));
    en("mnuCambiarPassword", ventana("DlgPassword", true));
    en("msnEnvRecCam", [this] {
        QString accion = QStringLiteral("ForzarAut"), mensaje, usuario;
        // The window opens only if Autorizar answers true; otherwise the handler ends here and
        // opens nothing.
        if (GeneralPRG::Autorizar(QStringLiteral("12_200"), windowTitle(), 5, QString(), accion, mensaje,
                                  QStringLiteral("BD"), usuario))
            AbrirVentana(QStringLiteral("FrmSincronizar"), true);
    });
    en("nmuMail", ventana("frmMail", true));
    // Internet > "Correo Electronico": the program's own mail window.
    en("mnuInternet(0)", ventana("frmMail", true));
    en("mnuBackUp", [] {
        // Tested again although the item is greyed without the privileges: the grey state dates
        // from the last opening of the menu, and the connection may have changed since.
        if (!SesionHaceCopias(Sesion().fmED)) return GeneralPRG::AvisarSinPrivilegios();
        // The program folder is set before the dialog is called, so it is already in place when
        // the dialog starts.
        dbaccess::TsrGeneral::setRutaAppAT(TsrSistemaArchivos::RutaApp());
        dbaccess::TsrGeneral::DialogoBackUP(SesionED(), ConexionPrg().BaseDatos);
    });
    en("mnuRestore", [] {
        // The same test as for the backup, made before the restore window is opened.
        if (!SesionHaceCopias(Sesion().fmED)) return GeneralPRG::AvisarSinPrivilegios();
        AbrirVentana(QStringLiteral("FrmBackUPRestaurar"), true);
    });
    en("mnuCalc", [] {
        QString inicial = QStringLiteral("0");
        Currency resultado;
        // When the calculator returns false, whatever it left in the variable is discarded and the
        // status bar shows zero.
        if (!GeneralPRG::Calculadora(inicial, resultado, -1)) resultado = Currency();
        GeneralPRG::MensajeEstado(QStringLiteral("Resultado: ") + resultado.toString(), 1);
    });
    en("mnuPuestos", [] {
        QString formPrg, devuelto;
        GeneralPRG::OpenNR(QStringLiteral("P1220"), formPrg, devuelto, appdef::AperturaNormal, QString());
    });
    en("mnuSincro", ventana("dlgSincro", true));
    en("mnuEstructura", noDisponible("Cerrar Año"));
    en("mnuUsuarios", [] {
        QString formPrg = QStringLiteral("FrmNR"), devuelto;
        // Opens the record of the session user for editing, with the user name as the key. The
        // menu item starts hidden in kMenus, but its handler is registered like the others.
        GeneralPRG::OpenNR(QStringLiteral("P1215"), formPrg, devuelto, appdef::AperturaEditar, Sesion().usuario);
    });
    en("mnuCambiarFecha", [this] { mnuCambiarFecha_Click(); });
    en("mnuCambiarFechaTmp", [this] { mnuCambiarFechaTmp_Click(); });
    en("mnuMesINI", [this] { mnuMesINI_Click(); });
    en("mnuMesCIERRE", [this] { mnuMesCIERRE_Click(); });
    en("mnuOpcion", [this] { mnuOpcion_Click(); });
    // The SQL console and the scripts are root's: another account is told.
    en("mnuEditorSQL", [] {
        if (esRoot()) AbrirVentana(QStringLiteral("frmClienteSQL"));
        else GeneralPRG::AvisarSinPrivilegios(QStringLiteral("el usuario root"));
    });
    en("mnuExecuteScript", [] {
        // The root test comes first, so the message about availability is shown to root alone.
        if (esRoot()) procedimientoNoDisponible(QStringLiteral("Ejecutar Script"));
        else GeneralPRG::AvisarSinPrivilegios(QStringLiteral("el usuario root"));
    });
    en("mnuDepurar", [this] { mnuDepurar_Click(); });
    en("mnuModoConfig", [this] { mnuModoConfig_Click(); });

    // The indexes 0 to 3 match the four "mnuDescargas" rows of kMenus. A row added there needs
    // this limit raised, or its click would do nothing.
    for (int i = 0; i < 4; ++i)
        manejadores_.insert(QStringLiteral("mnuDescargas(%1)").arg(i), noDisponible("DownLoads"));
    en("mnuAct(0)", [] {
        // Root passes whatever its level; other users need level 3 or higher.
        if (esRoot() || nivel() >= 3) procedimientoNoDisponible(QStringLiteral("Actualizaciones"));
        else GeneralPRG::AvisarSinPrivilegios();
    });
    en("msnuActAuto", ventana("dlgActualizar", true));

    en("mnuVisor", ventana("frmVisor"));
    en("mnuFacturacionEsp", ventana("frmFacturacionEsp"));
    en("MnuTestRtf", ventana("FrmRTF"));
    en("mnuEventos", noDisponible("Eventos"));
    en("mnuRevFechas", noDisponible("Revisar Fechas"));
    en("mnuControlConsec", noDisponible("Control de Consecutivos"));
    en("mnuReenumerarConsec", [] {
        if (esRoot()) procedimientoNoDisponible(QStringLiteral("Reenumerar Consecutivos"));
        else GeneralPRG::AvisarSinPrivilegios();
    });
    en("MnuExportarPedidoConso", noDisponible("Pedido consolidado"));
    en("mnuExpContabDocum", noDisponible("Exportar Documentos"));
    en("mnuImpContabDoc", noDisponible("Importar Documentos"));
    en("MnuEntSeriales", ventana("FrmSeriales"));
    // "Salidas" of Seriales, Exportar/Importar "Terceros", "Inventario" and "PUC", "Ver Fotos" and
    // "Test Grid" have no action: they stay hidden (kMenus) rather than offer nothing.
    en("MnuInvenActProd", noDisponible("Activar Productos"));
    en("mnuCambiarDocMes", noDisponible("De un mes a otro"));
    en("mnuCambiarDocPto", noDisponible("De una Bodega a otra"));
    en("mnuActFechaUC", noDisponible("Actualizar FechaUC"));
    en("mnuContabDSC", [] {
        if (nivel() >= 3) procedimientoNoDisponible(QStringLiteral("Documentos Sin Contabilizar"));
        else GeneralPRG::AvisarSinPrivilegios();
    });
    en("mnuBackUpConfig", noDisponible("BackUP Cofiguracion"));
    en("MnuProcedimientos", [] {
        if (nivel() >= 5) procedimientoNoDisponible(QStringLiteral("Procedimientos Especiales"));
        else GeneralPRG::AvisarSinPrivilegios();
    });
    en("MnuCfgRS232", [this] {
        // Level 5 is required, and the check comes before the window is looked up or created.
        if (nivel() < 5) {
            GeneralPRG::AvisarSinPrivilegios();
            return;
        }
        const QString clase = QStringLiteral("FrmConfigRS232");
        // This dialog is created here and not by AbrirVentana, because it needs the serial port
        // before it is shown. The registry is asked first so that create is not called for a class
        // it does not know.
        if (!ClassFactory::isRegistered(clase)) {
            AbrirVentana(clase, true);  // says it is not available
            return;
        }
        // The smart pointer holds the dialog for the length of the handler; exec() blocks until
        // the user closes it, and the dialog is destroyed afterwards.
        auto dlg = ClassFactory::create<QWidget>(clase);
        // Hands over the address of the window's own port object, so the dialog works on the same
        // port and not on a second one. This must come before exec(). A window that does not
        // implement UsaPuertoSerie is shown without it.
        if (auto* usa = dynamic_cast<UsaPuertoSerie*>(dlg.get())) usa->setMSCOM(&MSCOM());
        if (auto* d = qobject_cast<QDialog*>(dlg.get())) d->exec();
    });
    en("mnuAcercaDe", ventana("frmSplash", true));
    // "&Salir" leaves as closing the main window does, after its question.
    en("mnuSalir", [this] { close(); });
    // Adds the support handlers to the same map. It has to come before the loop below, which
    // connects just what is registered by then.
    conectarSoporte();

    // Walks the handlers and not the menu rows, so an item without a handler stays unconnected and
    // its click does nothing.
    for (auto it = manejadores_.cbegin(); it != manejadores_.cend(); ++it) {
        QAction* a = Menu(it.key());
        // A handler whose name has no menu item is skipped; it stays in the map without a click
        // that leads to it.
        if (!a) continue;
        const QString nombre = it.key();
        // Qt flips a checkable action before it sends triggered. If "mnuDepurar" was unchecked, it
        // arrives here checked, the first statement unchecks it again, and the handler sees the
        // state from before the click. setChecked does not send triggered, so this does not call
        // itself. The name is captured by value because the loop variable is gone by then.
        connect(a, &QAction::triggered, this, [this, a, nombre] {
            // The handler decides the check mark from the state before the click.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            // An error of a command is told; it never ends the program.
            try {
                // The click goes through the item's name and not through the stored function, so
                // the menu uses the same entry point as any caller of EjecutarMenu.
                EjecutarMenu(nombre);
            } catch (const VbError& e) {
                // Shows number and description together, as in "Ocurrio el error 13: ...", and
                // returns to the event loop with the window still usable.
                Ask::msgBox(QStringLiteral("Ocurrio el error ") + QString::number(e.number()) + QStringLiteral(": ") +
                                e.description(),
                            vbCritical, GeneralPRG::TituloPrograma());
            }
        });
    }
}

} // namespace telvar::shell
