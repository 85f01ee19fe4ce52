/*
 * Runs the main window: it builds the button strip, tab bar, MDI area and status bar, starts the
 * session and hosts the other windows as children. Load comes after construction; it fills the
 * shared session values, chooses the connection, shows the window and opens FrmMenu, and a false
 * answer means the start stopped. Windows opened by code arrive at MostrarHija through the hook
 * set in the constructor and get a tab that lives as long as they do. Closing asks first, then
 * ends the log and may save the placement that RestaurarVentana reads at the next start.
 */
#include "Principal.h"

#include "Ask.h"
#include "BarraEstado.h"
#include "ClassFactory.h"
#include "ConfRs232.h"
#include "ConexionPrg.h"
#include "ExcelHelpers.h"
#include "FicherosINI.h"
#include "GeneralBD.h"
#include "GeneralPRG.h"
#include "ModulosCfg.h"
#include "ProgramFolder.h"
#include "RecordsetRows.h"
#include "SerialComm.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "button/TsrButton.h"
#include "TsrGeneral.h"
#include "TsrLog.h"
#include "TsrSistemaArchivos.h"
#include "TsrTwips.h"
#include "VbDate.h"
#include "UnansweredQuestion.h"
#include "VentanasNombre.h"
#include "VersionApp.h"
#include "cAplicacion.h"
#include "cModulo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace telvar::shell {

namespace {

// Set by the constructor and cleared by the destructor of the same window; Instancia hands it out,
// so callers get null before and after the window's life.
Principal* g_principal = nullptr;

// Sizes and positions in this code are written in twips, while Qt works in pixels; these two
// convert at the border. Mixing the units in one sum gives a wrong layout without any error.
int px(int twips) { return TsrTwips::toPixels(twips); }
int tw(int pixels) { return TsrTwips::toTwips(pixels); }

const QString kCR = QStringLiteral("\r");

// A window answers to its object name and to its class name without namespace.
bool tieneNombre(const QWidget* w, QLatin1String nombre) {
    // Null answers false, so callers may pass the widget of an empty MDI frame. The class name is
    // cut at its last "::", for example telvar::shell::FrmMenu gives FrmMenu, and both comparisons
    // ignore case.
    if (!w) return false;
    if (w->objectName().compare(nombre, Qt::CaseInsensitive) == 0) return true;
    const QString clase = QString::fromLatin1(w->metaObject()->className());
    return clase.section(QStringLiteral("::"), -1).compare(nombre, Qt::CaseInsensitive) == 0;
}

// The menu window is found by its name, whichever part builds it.
bool esMenuPrincipal(const QWidget* w) { return tieneNombre(w, QLatin1String("FrmMenu")); }

const QString kClaseImpresora = QStringLiteral("TsrReport356.TsrPrinterCOM");

} // namespace

// The instance pointer is set first so that code run during construction can already reach the
// window through Instancia.
Principal::Principal(QWidget* parent) : QMainWindow(parent) {
    g_principal = this;
    setObjectName(QStringLiteral("Principal"));
    setWindowTitle(QStringLiteral("TelvarSQL"));
    resize(px(13260), px(8895));

    // Initialize: the module-option cache first, then the server-account object, unconnected.
    ModulosCfgGlobal();
    edServidor_ = std::make_unique<dbaccess::TsrADO>();
    logSesion_ = std::make_unique<dbaccess::TsrLog>();
    mscom_ = std::make_unique<SerialComm>();

    crearControles();
    crearMenus();
    conectarMenus();
    // Windows opened by code become child windows with their window bar entry, as the menu's do.
    GeneralPRG::InstalarMostrarVentana([](QWidget* w) {
        // Dialogs keep a plain show() and stay outside the MDI area. The same path serves other
        // windows when no main window exists, so the hook never leaves a window unshown.
        if (Principal* p = Instancia(); p && !qobject_cast<QDialog*>(w)) p->MostrarHija(w);
        else w->show();
    });
}

// Each global is cleared only while it still points at this window's own object, so a replacement
// registered in the meantime survives. Without these steps the session would keep pointers to the
// application object and the log after their owners are destroyed.
Principal::~Principal() {
    if (GeneralPRG::BarraRegistrada() == barraEstado_) GeneralPRG::RegistrarBarraEstado(nullptr);
    if (Sesion().objAplicacion == appTsr_.get()) Sesion().objAplicacion = nullptr;
    if (Sesion().log == logSesion_.get()) Sesion().log = nullptr;
    if (g_principal == this) {
        g_principal = nullptr;
        GeneralPRG::InstalarMostrarVentana({});
    }
}

Principal* Principal::Instancia() { return g_principal; }

// Stacks the fixed-height strip above the MDI area, which takes the remaining height through its
// stretch of 1. The buttons, divider and tab bar inside the strip have no layout: Resize places
// them by hand.
void Principal::crearControles() {
    auto* centro = new QWidget(this);
    auto* caja = new QVBoxLayout(centro);
    caja->setContentsMargins(0, 0, 0, 0);
    caja->setSpacing(0);

    picture1_ = new QWidget(centro);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setFixedHeight(px(570));
    caja->addWidget(picture1_);

    // Button 0 is the wide menu button (2540 twips), 1 closes the active child and 2 exits (615
    // each). The index is captured by value because it is what alClicBoton switches on.
    for (int i = 0; i < 3; ++i) {
        auto* b = new TsrButton(picture1_);
        b->setObjectName(QStringLiteral("CmdB(%1)").arg(i));
        b->setButtonType(3);
        b->setColorScheme(1);
        b->setBackColor(0xD8E9EC);
        b->setBackOver(0xD8E9EC);
        b->setForeColor(0);
        b->setForeOver(0);
        b->resize(px(i == 0 ? 2540 : 615), px(510));
        connect(b, &TsrButton::Click, this, [this, i] { alClicBoton(i); });
        cmdB_[i] = b;
    }
    cmdB_[0]->setCaption(QStringLiteral("Menu"));
    cmdB_[1]->setToolTip(QStringLiteral("Cerrar la ventana activa"));
    cmdB_[1]->setPictureNormal(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(24, 24).toImage());
    cmdB_[2]->setToolTip(QStringLiteral("Salir"));
    cmdB_[2]->setPictureNormal(style()->standardIcon(QStyle::SP_BrowserStop).pixmap(24, 24).toImage());

    lineDiv1_ = new QFrame(picture1_);
    lineDiv1_->setObjectName(QStringLiteral("LineDiv1"));
    lineDiv1_->setFrameShape(QFrame::VLine);
    lineDiv1_->setFrameShadow(QFrame::Sunken);

    barraM_ = new cModulo(picture1_);
    barraM_->setObjectName(QStringLiteral("BarraM"));
    connect(barraM_, &cModulo::Click, this, &Principal::alClicBarra);

    mdi_ = new QMdiArea(centro);
    mdi_->setObjectName(QStringLiteral("AreaMDI"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    caja->addWidget(mdi_, 1);
    setCentralWidget(centro);

    // The report control lives hidden in its box; this build may not carry it.
    picture2_ = new QWidget(this);
    picture2_->setObjectName(QStringLiteral("Picture2"));
    picture2_->hide();
    // When the class is not registered printerCOM1_ stays null, and the code that uses it has to
    // allow for that. release() gives up the smart pointer's ownership because picture2_, as Qt
    // parent, deletes the control.
    if (ClassFactory::isRegistered(kClaseImpresora)) {
        printerCOM1_ = ClassFactory::create<QWidget>(kClaseImpresora).release();
        printerCOM1_->setParent(picture2_);
        printerCOM1_->setObjectName(QStringLiteral("TsrPrinterCOM1"));
    }

    barraEstado_ = new BarraEstado(4, this);
    setStatusBar(barraEstado_);
    connect(barraEstado_, &BarraEstado::PanelDblClick, this, &Principal::panelDobleClic);
    // Panel 1 shows the record position of the window in front, never that of one behind or gone.
    // The bar is the context: whichever of the two goes first takes the connection with it.
    connect(mdi_, &QMdiArea::subWindowActivated, barraEstado_, [barra = barraEstado_](QMdiSubWindow* sub) {
        if (sub) barra->AlFrente(sub->widget());
    });
}

// Replaces the application object. The version has to be loaded before, since it is copied in
// here.
void Principal::NuevaAplicacion() {
    auto app = std::make_unique<appdef::cAplicacion>();
    app->setAppPath(ProgramFolder::path());
    app->setVersionPrg(VersionApp().Version);
    // The session's pointer is dropped before the assignment below destroys the old object, so it
    // does not dangle in between; a pointer to some other object is left alone.
    if (Sesion().objAplicacion == appTsr_.get()) Sesion().objAplicacion = nullptr;
    appTsr_ = std::move(app);
    Sesion().objAplicacion = appTsr_.get();
    // Direct connections run the handlers inside the emit, so they have finished before the
    // application object continues.
    connect(appTsr_.get(), &appdef::cAplicacion::BuscarConf, this, &Principal::AppTsrWE_BuscarConf, Qt::DirectConnection);
    connect(appTsr_.get(), &appdef::cAplicacion::VerificarConexion, this, &Principal::AppTsrWE_VerificarConexion,
            Qt::DirectConnection);
    connect(appTsr_.get(), &appdef::cAplicacion::FormPrev, this, &Principal::AppTsrWE_FormPrev, Qt::DirectConnection);
}

// Start-up in a fixed order: local settings and log, version, application object, connection,
// window. Each false return comes before this method calls show().
bool Principal::Load() {
    SesionPrg& s = Sesion();
    const QString carpeta = ProgramFolder::path();

    s.ultimaVistaItems.clear();
    CargarConfRs232();
    s.operadoresFiltro = SesionPrg::operadoresIniciales();
    s.modoDepuracion = false;
    TsrSistemaArchivos::setRutaApp(carpeta);
    dbaccess::TsrGeneral::setRutaAppAT(carpeta);
    s.multiSucursal = false;
    s.sucursales = -1;

    // Keeps one character of each separator; an empty setting stays empty. The date pattern is
    // stored in capitals, so dd/MM/yyyy becomes DD/MM/YYYY.
    auto primero = [](const QString& t) { return t.left(1); };
    s.regional.SepDecimal = primero(GeneralBD::InfoRegional(14));
    s.regional.SepMiles = primero(GeneralBD::InfoRegional(15));
    s.regional.SepFecha = primero(GeneralBD::InfoRegional(29));
    s.regional.FormatoFecha = GeneralBD::InfoRegional(31).toUpper();

    // The bar is registered before the first MensajeEstado, so that the loading messages have a
    // place to appear.
    GeneralPRG::RegistrarBarraEstado(barraEstado_);
    GeneralPRG::MensajeEstado(QStringLiteral("iniciando carga..."), 1);

    logSesion_->IniciarLog(QString());
    logSesion_->RegistrarLog(QStringLiteral("... "));
    s.log = logSesion_.get();

    if (QAction* test = Menu(QStringLiteral("MnuTest"))) test->setVisible(s.desarrollo);

    // The table names below and the version given to the application object come from these
    // values, so a failed load stops the start here, after a message.
    if (!CargarVersionApp()) {
        Ask::msgBox(QStringLiteral("Hay un error en las variables relacionadas con la Version. Consulte a Soporte Tecnico"),
                    vbCritical, QStringLiteral("Error inesperado"));
        return false;
    }
    s.tablaForms = VersionApp().TablaForms;
    s.tablaReportes = VersionApp().TablaReportes;
    s.tablaVistas = VersionApp().TablaVistas;

    TsrSistemaArchivos::setRutaApp(carpeta);
    ajustarImpresora("FolderRpt", carpeta + QStringLiteral("\\Reportes\\"));
    ajustarImpresora("RutaProg", carpeta);

    // Deletes whatever ends in .tmp directly in the program folder at each start, so nothing that
    // must last may be kept there under that extension.
    TsrSistemaArchivos::BorrarArchivoGrupo(carpeta + QStringLiteral("\\*.tmp"));

    NuevaAplicacion();

    barraM_->setTipo(QStringLiteral("BARRAH"));
    barraM_->ActivarTAB(2);
    s.diferenciaMaxima = 1;

    // A connection has to be chosen before the next steps: the placement is read from
    // ConexionPrg().RutaINI, and the status text further down shows the host and database.
    if (!ElegirConexion(HayUserAnt)) return false;
    RestaurarVentana();
    if (!LeerConfiguracionConexion()) return false;
    s.rutaFotos = ConexionPrg().RutaFotos;

    // The database shown is base name plus year: "base" with "2024" reads base2024, and with an
    // empty year just base.
    GeneralPRG::MensajeEstado(QStringLiteral("//Preparado para conectarse a: ") + ConexionPrg().Host +
                                  QStringLiteral("  //  Base de Datos: ") +
                                  (ConexionPrg().BaseDatos + ConexionPrg().Anio).trimmed(),
                              1);
    TsrSistemaArchivos::setRutaApp(carpeta);

    // Has to be set before show(), because showEvent calls Activate, which uses the flag up. Set
    // later, the two menus would stay visible until a further activation.
    primeraActivacion_ = true;
    s.permitirSalir = false;
    s.sincroAbierta = false;

    // The menu window opens inside a visible main window (what it says is seen in place).
    show();
    AbrirVentana(QStringLiteral("FrmMenu"));
    return true;
}

// Reached from both showEvent and changeEvent; the flag makes the first call hide the two menus
// and later ones do nothing, so menus made visible after that are not hidden again when the user
// switches windows.
void Principal::Activate() {
    if (!primeraActivacion_) return;
    primeraActivacion_ = false;
    if (QAction* m = Menu(QStringLiteral("mnuSistema"))) m->setVisible(false);
    if (QAction* m = Menu(QStringLiteral("mnuPOS"))) m->setVisible(false);
}

void Principal::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // ActivationChange also arrives when the window loses the focus, hence the isActiveWindow
    // test.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Activate();
}

void Principal::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Showing the window activates it, also where the platform does not.
    Activate();
}

void Principal::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    Resize();
}

// Works in twips from the right edge. With a width of 13260 and buttons of 615, button 1 goes to
// 13260 - 1230 - 220 = 11810, button 2 to 11810 + 615 + 30 = 12455, and the tab bar gets 11810 -
// 2600 - 40 = 9170, give or take pixel rounding. Qt holds back the resize event until the window
// is shown, so the constructor's resize() does not reach this before the controls exist.
void Principal::Resize() {
    // Each step on its own: a window too narrow for one skips that step only.
    const int ancho = tw(width());
    const int x = 2600;
    lineDiv1_->setGeometry(px(x) - 1, px(20), 3, px(510));
    cmdB_[0]->setGeometry(TsrTwips::toPixels(20, 20, 2540, 510));
    const int ancho1 = tw(cmdB_[1]->width());
    const int izq1 = ancho - 2 * ancho1 - 220;
    if (izq1 >= 0) cmdB_[1]->move(px(izq1), px(20));
    // The position is read back from the button instead of taken from izq1: if the move above was
    // skipped, button 2 and the tab bar still line up with where button 1 really is.
    const int izq2 = tw(cmdB_[1]->x()) + ancho1 + 30;
    if (izq2 >= 0) cmdB_[2]->move(px(izq2), px(20));
    const int anchoBarra = tw(cmdB_[1]->x()) - x - 40;
    if (anchoBarra >= 0) barraM_->setGeometry(TsrTwips::toPixels(x + 20, 20, anchoBarra, 510));
}

// normalGeometry gives the placement the window has when not maximised, even while it is
// maximised, so these four keep describing the restored window.
int Principal::LeftTw() const { return tw(normalGeometry().x()); }
int Principal::TopTw() const { return tw(normalGeometry().y()); }
int Principal::WidthTw() const { return tw(normalGeometry().width()); }
int Principal::HeightTw() const { return tw(normalGeometry().height()); }

// Opens maximised when Estado is 2, which is also the default for a file without the key, and when
// a value cannot be used. Otherwise the saved rectangle is applied, after being fitted to the
// screen.
void Principal::RestaurarVentana() {
    const QString ruta = ConexionPrg().RutaINI;
    // Accepts whole numbers from -32768 to 32767; "abc" or 40000 clears ok. The flag is never set
    // back to true here, so one bad value among the five is enough to open maximised.
    auto entero = [&](const QString& clave, int porDefecto, bool& ok) {
        const QString t = FicherosINI::LeerINI(ruta, QStringLiteral("VENTANA"), clave, QString::number(porDefecto)).trimmed();
        bool bien = false;
        const int v = t.toInt(&bien);
        if (!bien || v < -32768 || v > 32767) ok = false;
        return v;
    };
    bool ok = true;
    const int estado = entero(QStringLiteral("Estado"), 2, ok);
    if (ok && estado == 2) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    int izq = entero(QStringLiteral("Izq"), 0, ok);
    int sup = entero(QStringLiteral("Sup"), 0, ok);
    int ancho = entero(QStringLiteral("Ancho"), 0, ok);
    int alto = entero(QStringLiteral("Alto"), 0, ok);
    if (!ok) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    // A placement saved on a larger screen is cut down to the size of the current one. Both sides
    // of the comparison are in twips.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
        ancho = std::min(ancho, tw(pantalla->size().width()));
        alto = std::min(alto, tw(pantalla->size().height()));
    }
    // Missing Ancho or Alto read as 0 and end here, leaving the size given in the constructor.
    if (ancho <= 0 || alto <= 0) return;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // A negative left or top becomes 0, so the window does not start beyond the left or upper
    // edge.
    setGeometry(px(std::max(izq, 0)), px(std::max(sup, 0)), px(ancho), px(alto));
}

// Maximised, only Estado is written: an older rectangle stays in the file, but RestaurarVentana
// does not read it while Estado is 2.
void Principal::GuardarVentana() {
    const QString ruta = ConexionPrg().RutaINI;
    if (isMaximized()) {
        FicherosINI::EscribirINI(ruta, QStringLiteral("VENTANA"), QStringLiteral("Estado"), 2);
        return;
    }
    FicherosINI::EscribirINI(ruta, QStringLiteral("VENTANA"), QStringLiteral("Estado"), 0);
    FicherosINI::EscribirINI(ruta, QStringLiteral("VENTANA"), QStringLiteral("Izq"), LeftTw());
    FicherosINI::EscribirINI(ruta, QStringLiteral("VENTANA"), QStringLiteral("Sup"), TopTw());
    FicherosINI::EscribirINI(ruta, QStringLiteral("VENTANA"), QStringLiteral("Ancho"), WidthTw());
    FicherosINI::EscribirINI(ruta, QStringLiteral("VENTANA"), QStringLiteral("Alto"), HeightTw());
}

void Principal::closeEvent(QCloseEvent* e) {
    // Starts as No, so an ordinary exception from the message box keeps the program open instead
    // of closing it without an answer.
    int r = vbNo;
    try {
        r = Ask::msgBox(QStringLiteral("¿Está seguro que desea Salir del Sistema?"), vbYesNo,
                        QStringLiteral("Salir del Sitema"));
    } catch (const UnansweredQuestion&) {
        // Passed on to the caller, so that an unanswered question is not taken for a No by the
        // handler below.
        throw;
    } catch (const std::exception&) {
    }
    if (r != vbYes) {
        e->ignore();
        return;
    }
    // Set only after a Yes; Load starts it as false.
    Sesion().permitirSalir = true;
    // A log that cannot be finished must not keep the user from leaving, so its exceptions end
    // here. The same holds for saving the placement below.
    try {
        logSesion_->FinalizarLog(false);
    } catch (const std::exception&) {
    }
    e->accept();
    // Windows besides this one and the menu window: they close with it, the placement stays.
    if (mdi_->subWindowList().size() > 1) return;
    try {
        GuardarVentana();
    } catch (const std::exception&) {
    }
}

// Wraps the window in an MDI frame that deletes itself, and the window with it, on closing. The
// menu window is shown maximised and gets no tab; the others get a tab that follows their title
// and goes when they are destroyed.
void Principal::MostrarHija(QWidget* ventana) {
    QMdiSubWindow* sub = mdi_->addSubWindow(ventana);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (esMenuPrincipal(ventana)) {
        sub->showMaximized();
        return;
    }
    // Taken now and captured by value, so the tab added here and the one deleted later carry the
    // same id.
    const QString id = IdVentana(ventana);
    barraM_->Add(ventana->windowTitle(), QString(), id);
    barraM_->Mostrar();
    // Child windows can be destroyed while the main window is being torn down, after the tab bar
    // has gone; the guarded pointer is then null and the call is skipped.
    QPointer<cModulo> barra = barraM_;
    connect(ventana, &QObject::destroyed, this, [barra, id] {
        if (barra) barra->Delete(id);
    });
    // A window closed by a button of its own leaves its frame behind, empty and in front, and
    // the main window's title keeps its name: the frame closes after it. Queued to the frame, so
    // a frame that is itself being deleted (closed from outside) drops the call.
    connect(ventana, &QObject::destroyed, sub, &QMdiSubWindow::close, Qt::QueuedConnection);
    // Windows opened by name take their caption after they are shown: the tab follows it.
    connect(ventana, &QWidget::windowTitleChanged, this, [barra, id](const QString& titulo) {
        if (barra) barra->Renombrar(id, titulo);
    });
    sub->show();
}

// The address is unique only while the window lives. A later window may get the same one, which is
// why MostrarHija removes the tab on destruction.
QString Principal::IdVentana(const QWidget* w) { return QString::number(reinterpret_cast<quintptr>(w)); }

// True when no data form is open. Free windows and MDI children are joined first, without
// repeating those found in both lists, because either list alone could miss some.
bool Principal::ValidarFD() const {
    const QList<QWidget*> abiertas = GeneralPRG::VentanasAbiertas();
    QList<QWidget*> todas = abiertas;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && !todas.contains(sub->widget())) todas << sub->widget();
    for (QWidget* w : todas) {
        // Skipped by name: the main window, the menu window and the preview.
        if (tieneNombre(w, QLatin1String("Principal")) || esMenuPrincipal(w) || tieneNombre(w, QLatin1String("frmPreview")))
            continue;
        // A window that does not declare EsFormDatos returns an invalid value and does not count
        // as a data form.
        const QVariant fd = w->property("EsFormDatos");
        if (fd.isValid() && fd.toBool()) return false;
    }
    return true;
}

QString Principal::MensajeImpresionNoDisponible() {
    return QStringLiteral("La impresión de reportes no está disponible en esta versión del programa.");
}

// Null when the report control is absent, after telling the user; callers test the result and need
// no message of their own.
QWidget* Principal::ControlImpresion() const {
    if (!printerCOM1_)
        Ask::msgBox(MensajeImpresionNoDisponible(), vbInformation, GeneralPRG::TituloPrograma());
    return printerCOM1_;
}

// Passes the session date and the company rows to the report control, so it has to be called again
// after either changes.
void Principal::AjustarImpresoraSesion() {
    const SesionPrg& s = Sesion();
    ajustarImpresora("FechaSesion", VbDate::toQDateTime(s.fechaProg));
    // Sent even when empty: without a company recordset the control receives a null source in
    // place of the one from an earlier session. fromValue keeps the pointer's type inside the
    // variant.
    reportctl::RowSourcePtr empresas;
    if (s.rsDatosEmpresas) empresas = std::make_shared<RecordsetRows>(s.rsDatosEmpresas);
    ajustarImpresora("RsVariablesPrg", QVariant::fromValue(empresas));
}

// Does nothing without the control, so callers set properties without testing for it.
void Principal::ajustarImpresora(const char* propiedad, const QVariant& valor) {
    if (printerCOM1_) printerCOM1_->setProperty(propiedad, valor);
}

// Finds the clicked tab's window by comparing ids, first among the MDI children and then among the
// windows outside the area, which need activateWindow as well as raise. If no window matches, the
// click has no effect.
void Principal::alClicBarra(int, const cOpcion& Opcion) {
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (sub->widget() && IdVentana(sub->widget()) == Opcion.ID) {
            mdi_->setActiveSubWindow(sub);
            sub->raise();
        }
    }
    const QList<QWidget*> abiertas = GeneralPRG::VentanasAbiertas();
    for (int i = 1; i < abiertas.size(); ++i) {
        if (IdVentana(abiertas[i]) == Opcion.ID) {
            abiertas[i]->raise();
            abiertas[i]->activateWindow();
        }
    }
}

// The menu window is looked up at each click, so its absence is handled in every case: button 0
// then does nothing and button 2 closes the main window directly.
void Principal::alClicBoton(int Index) {
    QMdiSubWindow* menu = nullptr;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (esMenuPrincipal(sub->widget())) menu = sub;
    switch (Index) {
    case 0:
        if (menu) {
            mdi_->setActiveSubWindow(menu);
            menu->raise();
        }
        break;
    case 1: {
        QMdiSubWindow* activa = mdi_->activeSubWindow();
        // The menu window is recognised by caption as well as by name, and is not closed from
        // here.
        if (activa && activa->widget() &&
            activa->widget()->windowTitle().toUpper() != QLatin1String("MENU PRINCIPAL") && !esMenuPrincipal(activa->widget()))
            activa->close();
        break;
    }
    case 2:
        // invokeMethod answers false when the menu window has no such invokable method, and
        // close() then takes over, leading to the question in closeEvent. When the call succeeds,
        // leaving is up to the menu window.
        if (menu && QMetaObject::invokeMethod(menu->widget(), "cmdSalir_Click")) break;
        close();
        break;
    default:
        break;
    }
}

// Only panel 2 reacts, with a summary of workstation, cost centre and database.
void Principal::panelDobleClic(int panel) {
    if (panel != 2) return;
    // The cost centre as the rest of the program reads it; the active company stays.
    const int activa = Sesion().empresaActiva;
    const int centro = GeneralPRG::CentroCostos(QStringLiteral("01"));
    Sesion().empresaActiva = activa;
    const QString texto = QStringLiteral("Puesto Activo: ") + QString::number(Sesion().puesto) + QStringLiteral("\r\n") +
                          QStringLiteral("Centro de Costos: ") + QString::number(centro) + QStringLiteral("\r\n") +
                          QStringLiteral("Base de Datos: ") + ConexionPrg().BaseDatos + ConexionPrg().Anio;
    Ask::msgBox(texto, vbOKOnly);
}

// The telvar:: prefix is required in these three: the members have the same names as the free
// functions and would hide them.
void Principal::CargarConfRs232() { telvar::CargarConfRs232(*mscom_); }
bool Principal::AbrirPuerto(const QString& Recibir) { return telvar::AbrirPuerto(*mscom_, Recibir); }
void Principal::CerrarPuerto() { telvar::CerrarPuerto(*mscom_); }

void Principal::oBK_MsgStatus(const QString& Msg) { GeneralPRG::MensajeEstado(Msg, 1); }

// The check mark decides the direction: checked leaves debug mode, unchecked enters it. The flags
// and the mark change before the message appears, so the mode is already in force while the user
// reads it. The item has to exist in the menus, as it is used without a null test.
void Principal::mnuDepurar_Click() {
    QAction* item = Menu(QStringLiteral("mnuDepurar"));
    if (item->isChecked()) {
        Sesion().modoDepuracion = false;
        if (appTsr_) appTsr_->setModoDepuracion(false);
        ajustarImpresora("ModoDepuracion", false);
        xl::m_Excel::setModoDepuracion(false);
        item->setChecked(false);
        Ask::msgBox(QStringLiteral("Bienvenido Modo Normal"), vbInformation | vbOKOnly, QStringLiteral("Soporte Tecnico"));
    } else {
        const QString msg = QStringLiteral("Ha Entrado Modo Depuracion, ") + kCR +
                            QStringLiteral("Este modo está previsto para uso excluesivo de Soporte Tecnico") + kCR + kCR +
                            QStringLiteral("Puede volver a Modo Normal Desmarcando la Casilla Depuracion en el Menu Sistema");
        Sesion().modoDepuracion = true;
        if (appTsr_) appTsr_->setModoDepuracion(true);
        xl::m_Excel::setModoDepuracion(true);
        item->setChecked(true);
        Ask::msgBox(msg, vbCritical | vbOKOnly, QStringLiteral("Soporte Tecnico"));
    }
}

// Open to the user root at any level and to others from level 5: level 4 is refused with a notice,
// level 5 passes. The name is compared in capitals, so "root" and "Root" are alike.
void Principal::mnuModoConfig_Click() {
    const SesionPrg& s = Sesion();
    if (s.usuario.toUpper() != QLatin1String("ROOT") && s.nivelUsuario < 5) {
        GeneralPRG::AvisarSinPrivilegios();
        return;
    }
    QAction* item = Menu(QStringLiteral("mnuModoConfig"));
    if (item->isChecked()) {
        if (appTsr_) appTsr_->setModoConfiguracion(false);
        item->setChecked(false);
        Ask::msgBox(QStringLiteral("Se ha Deshabilitado el Modo de Configuracion"), vbInformation | vbOKOnly,
                    QStringLiteral("Soporte Tecnico"));
    } else {
        const QString msg = QStringLiteral("Ha Entrado en un Modo Especial de Configuracion, ") + kCR +
                            QStringLiteral("Este modo está previsto para uso excluesivo de Soporte Tecnico") + kCR + kCR +
                            QStringLiteral("Puede volver a Modo Normal Desmarcando la Casilla << Modo COnfiguracion >> en el Menu Sistema");
        if (appTsr_) appTsr_->setModoConfiguracion(true);
        item->setChecked(true);
        Ask::msgBox(msg, vbCritical | vbOKOnly, QStringLiteral("Soporte Tecnico"));
    }
}

// Walks the entries because a direct key lookup would tell capitals apart: "MNUTEST" finds
// "MnuTest". Null when no entry has the name; Submenu works the same way.
QAction* Principal::Menu(const QString& nombre) const {
    for (auto it = menus_.cbegin(); it != menus_.cend(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) return it.value();
    return nullptr;
}

QMenu* Principal::Submenu(const QString& nombre) const {
    for (auto it = submenus_.cbegin(); it != submenus_.cend(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) return it.value();
    return nullptr;
}

namespace {

// Created at first use, so handlers can be installed before a main window exists, and they outlast
// any single window.
QHash<QString, std::function<void()>>& ManejadoresInstalados() {
    static QHash<QString, std::function<void()>> m;
    return m;
}

}  // namespace

// Names are stored in lower case, so a second handler for the same name replaces the first however
// it is written. Installing an empty function gives the command back to the window's own handler,
// since EjecutarMenu skips empty ones.
void Principal::InstalarManejadorMenu(const QString& nombre, std::function<void()> manejador) {
    ManejadoresInstalados().insert(nombre.toLower(), std::move(manejador));
}

// An installed handler takes precedence over the window's own, and only one of them runs. A name
// known to neither table is ignored without a message.
void Principal::EjecutarMenu(const QString& nombre) {
    if (const auto it = ManejadoresInstalados().constFind(nombre.toLower()); it != ManejadoresInstalados().cend() && *it) {
        (*it)();
        return;
    }
    for (auto it = manejadores_.cbegin(); it != manejadores_.cend(); ++it) {
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0) {
            it.value()();
            return;
        }
    }
}

} // namespace telvar::shell
