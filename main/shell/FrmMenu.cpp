/*
 * Drives the menu window: the login panel, the sign-in, the look of an open session, the session
 * date and the ways out. Entrar hands the chosen connection to an InicioSesion, whose steps call
 * back here for the date, the schema check and the menu. fmED_ is the session's connection;
 * SoltarSesion replaces it, so its signals must be connected again each time. fs_ announces date
 * changes to the FS_ slots, which copy them into the shared Sesion(). Keys and focus of the login
 * boxes pass through eventFilter.
 */
#include "FrmMenu.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTime>
#include <QToolTip>

#include "Ask.h"
#include "CajaFecha.h"
#include "CargaSesion.h"
#include "ClassFactory.h"
#include "ConexionPrg.h"
#include "Connection.h"
#include "DlgPersonal.h"
#include "FicherosINI.h"
#include "GeneralPRG.h"
#include "InicioSesion.h"
#include "Principal.h"
#include "ProgramFolder.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TsrFechaSesion.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "TsrUpdateBD.h"
#include "TsrVistas.h"
#include "UserSettings.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VersionApp.h"
#include "cAplicacion.h"
#include "cModulo.h"
#include "clsCDOmail.h"

namespace telvar::shell {

namespace {

int px(int twips) { return TsrTwips::toPixels(twips); }
int tw(int pixels) { return TsrTwips::toTwips(pixels); }

void Estado(const QString& texto, int panel = 1) {
    try {
        GeneralPRG::MensajeEstado(texto, panel);
    } catch (const VbError&) {
        // No status bar recorded: nothing to show.
    }
}

// Does nothing when there is no main window or it has no menu entry of that name.
void MostrarMenuPrincipal(const char* nombre, bool visible) {
    if (Principal* p = Principal::Instancia())
        if (QAction* a = p->Menu(QString::fromLatin1(nombre))) a->setVisible(visible);
}

// Position and size are in twips. A size in points also makes the text bold; zero keeps the
// parent's font.
QLabel* Etiqueta(QWidget* padre, const QString& texto, int x, int y, int ancho, int alto, double puntos = 0) {
    auto* l = new QLabel(texto, padre);
    l->setGeometry(TsrTwips::toPixels(x, y, ancho, alto));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (puntos > 0) {
        QFont f = l->font();
        f.setPointSizeF(puntos);
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

// The order matters: crearControles comes first because the lines after it use the controls, and
// the connection of the run must be chosen already, since its user is proposed in the login box.
FrmMenu::FrmMenu(QWidget* parent)
    : QWidget(parent), fmED_(std::make_unique<dbaccess::TsrADO>()), admin_(std::make_unique<dbaccess::TsrADO>()) {
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QStringLiteral("Menu Principal"));
    setAcceptDrops(true);
    // Load: screen factors, the panels' icon folder, the session objects, the login look.
    if (const QScreen* s = screen()) CalcularEscala(s->size().width(), s->size().height());
    crearControles();
    ModuloN(1)->setFolderImg(ProgramFolder::path() + QStringLiteral("/Iconos"));
    ModuloN(1)->setImageDefault(ImgDef);
    dataforms::NuevaVistasAPP();
    fs_ = new TsrFechaSesion(this);
    RegistrarFechaSesion(fs_);
    // The slots change the arguments they receive by reference, such as Cancel and FechaNueva, so
    // they must run inside the emitting call; a queued call could not hand anything back.
    connect(fs_, &TsrFechaSesion::AnstesDeCambiar, this, &FrmMenu::FS_AnstesDeCambiar, Qt::DirectConnection);
    connect(fs_, &TsrFechaSesion::AlCambiar, this, &FrmMenu::FS_AlCambiar, Qt::DirectConnection);
    connect(fs_, &TsrFechaSesion::Error, this, &FrmMenu::FS_Error, Qt::DirectConnection);
    FirstActivate = true;
    Barra->setTipo(QStringLiteral("BARRAH"));
    txtUserName->setText(ConexionPrg().Usuario);
    LookSinSesion();
    ImgInicioSesion->setGeometry(TsrTwips::toPixels(0, 4080, 2415, 2535));
    txtFecha->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));

    VentanaSesion v;
    // The callbacks are kept outside this window, so they hold a guarded pointer that turns null
    // when the window is destroyed.
    QPointer<FrmMenu> yo = this;
    v.mostrarEmpresa = [yo](const QString& nombre) {
        if (yo) yo->MostrarEmpresa(nombre);
    };
    v.mostrarLogo = [yo](const QImage& logo, bool leido) {
        if (yo) yo->MostrarLogo(logo, leido);
    };
    v.mostrarLogoFact = [yo](const QImage& logo, bool) {
        if (!yo) return;
        yo->ImgLogoFact->setPixmap(QPixmap::fromImage(logo));
        yo->ImgLogoFact->adjustSize();
    };
    InstalarVentanaSesion(std::move(v));

    connect(&TmpADO, &QTimer::timeout, this, &FrmMenu::TmpADO_Timer);
    ConectarED();
}

// Creates the controls once, with positions in twips. What depends on the size of the window is
// placed again by Resize.
void FrmMenu::crearControles() {
    setAutoFillBackground(true);
    PanelIzq = new QWidget(this);
    PanelIzq->setObjectName(QStringLiteral("PanelIzq"));
    PanelIzq->setAutoFillBackground(true);
    QPalette azul = PanelIzq->palette();
    azul.setColor(QPalette::Window, QColor(0x3A, 0x6E, 0xA5));
    azul.setColor(QPalette::WindowText, Qt::white);
    PanelIzq->setPalette(azul);

    txtEmpresa = Etiqueta(PanelIzq, QString(), 45, 1080, 2355, 1215, 13.5);
    txtEmpresa->setObjectName(QStringLiteral("txtEmpresa"));
    txtEmpresa->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* lblUsuario = Etiqueta(PanelIzq, QStringLiteral("Usuario actual:"), 120, 2520, 2175, 255);
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    txtUsuario = Etiqueta(PanelIzq, QString(), 120, 2760, 2175, 1335, 13.5);
    txtUsuario->setObjectName(QStringLiteral("txtUsuario"));

    ImgInicioSesion = new QWidget(PanelIzq);
    ImgInicioSesion->setObjectName(QStringLiteral("ImgInicioSesion"));
    auto caja = [&](const QString& etiqueta, const QString& nombre, int y) {
        Etiqueta(ImgInicioSesion, etiqueta, 120, y, 2175, 255);
        auto* e = new QLineEdit(ImgInicioSesion);
        e->setObjectName(nombre);
        e->setGeometry(TsrTwips::toPixels(120, y + 270, 2175, 345));
        // The keys and the focus of the three login boxes are handled in eventFilter, which this
        // call makes possible.
        e->installEventFilter(this);
        return e;
    };
    txtUserName = caja(QStringLiteral("Nombre de Usuario:"), QStringLiteral("txtUserName"), 120);
    txtPassword = caja(QStringLiteral("Contraseña:"), QStringLiteral("txtPassword"), 900);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtFecha = caja(QStringLiteral("Fecha de Sesion"), QStringLiteral("txtFecha"), 1680);

    ImgServidor = new QWidget(PanelIzq);
    ImgServidor->setObjectName(QStringLiteral("ImgServidor"));
    ImgServidor->setGeometry(TsrTwips::toPixels(120, 4080, 2415, 2175));
    Etiqueta(ImgServidor, QStringLiteral("Tipo de Servidor:"), 0, 120, 2295, 255);
    TipServer = Etiqueta(ImgServidor, QString(), 120, 400, 2175, 300, 10);
    TipServer->setObjectName(QStringLiteral("TipServer"));
    lblIP = Etiqueta(ImgServidor, QStringLiteral("Dirección IP Master:"), 0, 900, 2295, 255);
    lblIP->setObjectName(QStringLiteral("lblIP"));
    IPserver = Etiqueta(ImgServidor, QString(), 120, 1180, 2175, 300, 10);
    IPserver->setObjectName(QStringLiteral("IPserver"));

    ImgLogo = new QLabel(PanelIzq);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    ImgLogo->installEventFilter(this);
    ImgLogoFact = new QLabel(this);
    ImgLogoFact->setObjectName(QStringLiteral("ImgLogoFact"));
    ImgLogoFact->hide();
    PicMini = new QLabel(this);
    PicMini->setObjectName(QStringLiteral("PicMini"));
    PicMini->setGeometry(TsrTwips::toPixels(0, 0, 1280, 1280));
    PicMini->hide();
    ImgFondo = new QLabel(this);
    ImgFondo->setObjectName(QStringLiteral("ImgFondo"));
    ImgFondo->setScaledContents(true);
    ImgFondo->lower();

    // Never shown: its place anchors the login panel and the logo.
    cmdSalir = new QPushButton(QStringLiteral("Salir del Sistema"), PanelIzq);
    cmdSalir->setObjectName(QStringLiteral("cmdSalir"));
    cmdSalir->resize(px(2055), px(495));
    cmdSalir->hide();
    connect(cmdSalir, &QPushButton::clicked, this, &FrmMenu::cmdSalir_Click);

    Fondo = new QWidget(this);
    Fondo->setObjectName(QStringLiteral("Fondo"));
    Barra = new cModulo(Fondo);
    Barra->setObjectName(QStringLiteral("Barra"));
    connect(Barra, &cModulo::Click, this, &FrmMenu::Barra_Click);
    auto* primero = new cModulo(Fondo);
    primero->setObjectName(QStringLiteral("ModuloN(1)"));
    primero->setTipo(QStringLiteral("MODULO"));
    primero->hide();
    connect(primero, &cModulo::Click, this, [this](int, const cOpcion& o) { ModuloN_Click(o); });
    // The first panel exists from the start, hidden, so ModuloN(1) is valid as soon as this method
    // ends. The list is zero-based: panel k sits at position k - 1.
    modulos_ << primero;

    ImgDef = style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32);
    PanelIzq->setGeometry(0, 0, px(2600), height());
}

// Numbers start at 1, as in a control array. With one panel, ModuloN(1) answers it, while 0 and 2
// throw error 340.
cModulo* FrmMenu::ModuloN(int k) const {
    if (k < 1 || k > modulos_.size()) throw VbError(340, QStringLiteral("Control array element '%1' doesn't exist").arg(k));
    return modulos_[k - 1];
}

// The counterpart of LookConSesion: empties the names and leaves the login panel as the visible
// part of the left side. It changes the look alone; SoltarSesion ends the session's data.
void FrmMenu::LookSinSesion() {
    txtEmpresa->clear();
    txtUsuario->clear();
    ImgInicioSesion->show();
    ImgServidor->hide();
    ImgLogo->hide();
    Fondo->hide();
}

// Must run again for each new TsrADO, because connections made to the former object end with it.
void FrmMenu::ConectarED() {
    dbaccess::TsrADO* ed = fmED_.get();
    // After a reconnection the application object would still hold the old connection, so the new
    // one is passed on.
    connect(ed, &dbaccess::TsrADO::Reconexion, this, [](ado::ConnectionPtr& cn) {
        if (Sesion().objAplicacion) Sesion().objAplicacion->setCN(cn);
    });
    connect(ed, &dbaccess::TsrADO::ProgresoTarea, this, [](QString& mensaje) { Estado(mensaje); });
    connect(ed, &dbaccess::TsrADO::BeforeExecute, this, [this](QDateTime& hora, QString&) {
        HoraInicio = hora;
        // The timer first fires after 60 seconds, and AfterExecute stops it, so a statement that
        // ends sooner never brings up the question.
        TmpADO.start(60000);
        QCoreApplication::processEvents();
    });
    connect(ed, &dbaccess::TsrADO::AfterExecute, this, [this](QDateTime&, QDateTime&, QString&) { TmpADO.stop(); });
    // The boxes are read again for this sign-in. They still hold what was typed, because the
    // password is not cleared before CerrarSesion.
    connect(ed, &dbaccess::TsrADO::ConexionOut, this, [this](ado::ConnectionPtr&) { Entrar(); });
}

void FrmMenu::ConectarCorreo() {
    if (!login_ || !login_->oMail) return;
    comms::clsCDOmail* m = login_->oMail.get();
    // The same sender can pass from one sign-in to the next. Without this call its signals would
    // be connected twice and each message reported twice.
    disconnect(m, nullptr, this, nullptr);
    connect(m, &comms::clsCDOmail::EnvioCompleto, this, [] { Estado(QStringLiteral("Mensaje enviado")); });
    connect(m, &comms::clsCDOmail::Error, this, [](const QString& descripcion, int numero) {
        Estado(descripcion + QStringLiteral("  Error: ") + QString::number(numero));
    });
}

void FrmMenu::TmpADO_Timer() {
    const qint64 s = HoraInicio.secsTo(QDateTime::currentDateTime());
    // The seconds are held between 0 and 86399 because a QTime covers one day. 125 seconds give
    // "00:02:05"; with a fixed width and leading zeros the comparison as text below orders the
    // times correctly.
    const QString transcurrido = QTime(0, 0).addSecs(int(qBound(qint64(0), s, qint64(86399)))).toString(QStringLiteral("hh:mm:ss"));
    if (transcurrido <= QLatin1String("00:00:30")) return;
    if (Ask::msgBox(QStringLiteral("Este proceso ha durado: ") + transcurrido + QStringLiteral(" ¿Desea seguir esperando?"),
                    vbYesNo, QStringLiteral("TelvarSQL")) == vbNo)
        TmpADO.stop();
}

// The shared pointers are cleared only if they still belong to this window, so that another one's
// registration survives. The callbacks are replaced by empty ones.
FrmMenu::~FrmMenu() {
    if (Sesion().fmED == fmED_.get()) Sesion().fmED = nullptr;
    if (FechaSesionActiva() == fs_) RegistrarFechaSesion(nullptr);
    InstalarVentanaSesion(VentanaSesion{});
}

// Factors against a base screen of 1024 by 728: a width of 1536 gives EscalaX 1.5, a height of
// 1092 gives EscalaY 1.5.
void FrmMenu::CalcularEscala(int ancho, int alto) {
    EscalaX = ancho / 1024.0;
    EscalaY = alto / 728.0;
}

// False as well before the first sign-in, when login_ is still null.
bool FrmMenu::HayPerfil() const { return login_ && login_->HayPerfil; }

void FrmMenu::Registrar() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("FrmMenu"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<FrmMenu>(); });
}

// --- layout ---

void FrmMenu::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    Resize();
}

// Places everything that depends on the window's size. The sums are made in twips and converted at
// the end, so sizes read from widgets pass through tw first.
void FrmMenu::Resize() {
    const int anchoIzq = 2600;
    ImgFondo->setGeometry(0, 0, width(), height());
    ImgFondo->lower();
    PanelIzq->setGeometry(0, 0, px(anchoIzq), height());
    // Fondo, the bar and the active panel.
    const int anchoFondo = tw(width()) - anchoIzq;
    const int altoFondo = tw(height()) - 300;
    // A window narrower than the left panel would give a negative size; the area then keeps its
    // former place. A width of 10000 twips leaves 7400 for it.
    if (anchoFondo > 0 && altoFondo > 0) Fondo->setGeometry(TsrTwips::toPixels(anchoIzq, 0, anchoFondo, altoFondo));
    if (anchoFondo > 0) {
        Barra->setGeometry(TsrTwips::toPixels(60, 60, anchoFondo, 500));
        Barra->raise();
    }
    if (const cOpcion* activa = Barra->OpcionActiva()) {
        // The option's Index starts at 0 and the panels at 1, so Index 0 belongs to ModuloN(1). An
        // option without a panel is passed over.
        const int k = activa->Index + 1;
        if (k >= 1 && k <= modulos_.size()) {
            // The panel starts 60 twips below the bar's height and takes what is left of Fondo, so
            // the bar must have its new size before this.
            const int top = tw(Barra->height()) + 60;
            const int alto = tw(Fondo->height()) - tw(Barra->y()) - tw(Barra->height()) - 60;
            if (alto > 0) modulos_[k - 1]->setGeometry(TsrTwips::toPixels(0, top, tw(Fondo->width()) - 120, alto));
        }
    }
    // The hidden exit button anchors the login panel and the logo above the bottom.
    const Principal* p = Principal::Instancia();
    const int altoPrincipal = p ? tw(p->height()) : tw(height());
    // The anchor lies 2000 twips above the bottom of the main window, or of this one when there is
    // none. With a height of 12000 it is at 10000, and a login panel 2535 high starts at about
    // 10000 - 2535 - 150 = 7315.
    const int topSalir = altoPrincipal - 2000;
    cmdSalir->move(px((anchoIzq - 60 - tw(cmdSalir->width())) / 2), px(topSalir));
    const int topLogin = topSalir - tw(ImgInicioSesion->height()) - 150;
    // Below the user's name at the least, whatever the window's height.
    ImgInicioSesion->move(0, px(std::max(topLogin, 2520)));
    ColocarLogo();
}

// Reads the logo's present size and the place of cmdSalir, so it must follow a change to either.
// The upper limit is 4080 + 2175 + 60 = 6315 twips, just under the server box.
void FrmMenu::ColocarLogo() {
    const int topSalir = tw(cmdSalir->y());
    // Never over the server box above it, whatever the window's height.
    ImgLogo->move(px((2600 - 60 - tw(ImgLogo->width())) / 2), px(std::max(topSalir - tw(ImgLogo->height()) - 200, 4080 + 2175 + 60)));
}

void FrmMenu::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    Resize();
    // A window can be shown many times, for instance after being minimised; the steps below belong
    // to the first time alone.
    if (!FirstActivate) return;
    FirstActivate = false;
    const Principal* p = Principal::Instancia();
    // With a user proposed from an earlier run only the password is missing, so the focus goes
    // there.
    if (p && p->HayUserAnt && txtPassword->isVisible()) txtPassword->setFocus();
    // A setting never stored reads as "-1", which is True in Visual Basic. Text that cannot be
    // read as a boolean also leaves the tips on.
    const QString mostrar = UserSettings::getSetting(QCoreApplication::applicationName(), QStringLiteral("Opciones"),
                                                     QStringLiteral("Mostrar sugerencias al iniciar"), QStringLiteral("-1"));
    bool tips = true;
    try {
        tips = Variant(mostrar).cBool();
    } catch (const VbError&) {
    }
    if (tips && ClassFactory::isRegistered(QStringLiteral("frmTip")) && p) {
        // After the window is on the screen, as the first activation is.
        QTimer::singleShot(0, this, [] {
            auto w = ClassFactory::create<QWidget>(QStringLiteral("frmTip"));
            w->setWindowModality(Qt::ApplicationModal);
            // Closing the window deletes it, so the unique pointer must release it in the next
            // step or it would be deleted twice.
            w->setAttribute(Qt::WA_DeleteOnClose);
            w.release()->show();
        });
    }
}

// --- company logo ---

void FrmMenu::MostrarEmpresa(const QString& nombre) {
    // A long word of the name takes a smaller letter rather than run out of the panel.
    QFont f = txtEmpresa->font();
    // Each call starts again from the full size, so a short name after a long one gets its large
    // letter back.
    f.setPointSizeF(13.5);
    const int ancho = txtEmpresa->width();
    // The size found for one word carries over to the next and only shrinks, by half a point down
    // to 7. The result therefore suits the widest word, unless that one is still too wide at 7.
    for (const QString& palabra : nombre.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        while (f.pointSizeF() > 7 && QFontMetrics(f).horizontalAdvance(palabra) > ancho) f.setPointSizeF(f.pointSizeF() - 0.5);
    txtEmpresa->setFont(f);
    txtEmpresa->setText(nombre);
}

void FrmMenu::MostrarLogo(const QImage& logo, bool leido) {
    QPixmap p;
    // A logo that was not read and one that is empty are treated alike: both leave the picture
    // null and lead to the drawn name.
    if (leido && !logo.isNull()) p = QPixmap::fromImage(logo);
    // The program's own picture stands in for a missing logo: its name, drawn.
    if (p.isNull()) {
        QFont f = font();
        f.setPointSizeF(16);
        f.setBold(true);
        const QString nombre = QStringLiteral("TelvarSQL");
        const QSize t = QFontMetrics(f).size(Qt::TextSingleLine, nombre);
        // The margins of 16 and 12 pixels leave room for the rounded frame around the text.
        p = QPixmap(t.width() + 16, t.height() + 12);
        p.fill(Qt::transparent);
        QPainter pintor(&p);
        pintor.setPen(QPen(Qt::white, 2));
        pintor.drawRoundedRect(QRectF(p.rect()).adjusted(1, 1, -1, -1), 6, 6);
        pintor.setFont(f);
        pintor.drawText(p.rect(), Qt::AlignCenter, nombre);
    }
    // Wide pictures are reduced in proportion to the panel's width; smaller ones are never
    // enlarged.
    if (p.width() > px(2415)) p = p.scaledToWidth(px(2415), Qt::SmoothTransformation);
    ImgLogo->setPixmap(p);
    // The label must take the picture's size first, since ColocarLogo centres it by that size.
    ImgLogo->adjustSize();
    ColocarLogo();
}

// Stores a picture file as the logo of the session's company and shows it. Unreadable files,
// invalid pictures and a missing connection throw VbError, which the callers handle in different
// ways; an unknown company gives a message and false.
bool FrmMenu::GuardarLogo(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) throw VbError(53, QStringLiteral("File not found"));
    const QByteArray bytes = f.readAll();
    QImage imagen;
    // The picture is decoded before the database is touched, so a file that is no image never
    // reaches the table. What is stored are the file's own bytes, not the decoded image.
    if (!imagen.loadFromData(bytes)) throw VbError(481, QStringLiteral("Invalid picture"));
    const QString empresa = Sesion().empresa;
    auto cn = fmED_->CN();
    if (!cn) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    // The count arrives as text, hence the comparison with "0". An UPDATE on a missing row would
    // change nothing without raising an error, so the row is checked first.
    if (cn->scalar(QStringLiteral("SELECT COUNT(*) FROM empresas WHERE Empresa = ") + dbaccess::TsrADO::Literal(empresa)) ==
        QLatin1String("0")) {
        Ask::msgBox(QStringLiteral("No existe la empresa <<") + empresa + QStringLiteral(">>"));
        return false;
    }
    cn->executePrepared(QStringLiteral("UPDATE empresas SET Logo = ? WHERE Empresa = ?"),
                        {ado::ParamValue::of(Variant(bytes)), ado::ParamValue::of(Variant(empresa))});
    ImgLogo->setPixmap(QPixmap::fromImage(imagen));
    ImgLogo->adjustSize();
    return true;
}

void FrmMenu::ImgLogo_DblClick() {
    // Changing the logo needs a signed-in user of level 5 or more; dropEvent applies the same
    // rule.
    if (Sesion().usuario.isEmpty() || Sesion().nivelUsuario < 5) return;
    const QString archivo = Ask::openFile(QStringLiteral("Logo de la empresa"),
                                          QStringLiteral("Imágenes (*.bmp *.gif *.jpg *.jpeg *.png)"));
    if (archivo.isEmpty()) return;
    try {
        GuardarLogo(archivo);
    } catch (const VbError&) {
        // Each step goes on: nothing is reported for a picture that cannot be read or stored.
        if (Sesion().modoDepuracion) throw;
    }
    ColocarLogo();
}

void FrmMenu::dragEnterEvent(QDragEnterEvent* evento) {
    // The logo's geometry is relative to PanelIzq and the event's position to this window, so the
    // point is converted before the two are compared.
    if (evento->mimeData()->hasUrls() && ImgLogo->isVisible() && ImgLogo->geometry().contains(PanelIzq->mapFrom(this, evento->position().toPoint())))
        evento->acceptProposedAction();
}

void FrmMenu::dropEvent(QDropEvent* evento) {
    if (Sesion().usuario.isEmpty() || Sesion().nivelUsuario < 5) return;
    const QList<QUrl> urls = evento->mimeData()->urls();
    if (urls.isEmpty()) return;
    const QString archivo = urls.first().toLocalFile();
    // The last four characters are looked up in the list: "logo.JPG" gives ".jpg" and passes,
    // while "logo.jpeg" gives "jpeg" and is ignored without a message.
    if (!QStringLiteral(".bmp.gif.jpg").contains(archivo.right(4).toLower())) return;
    try {
        GuardarLogo(archivo);
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("ERROR: ") + e.description());
    }
}

// --- sign-in ---

bool FrmMenu::Entrar() {
    // Builds a fresh InicioSesion for each attempt from the chosen connection and runs it on the
    // contents of the three boxes. The steps are callbacks, so the order in which they run is
    // decided there and not by their order here.
    const DatosConexion& d = ConexionPrg();
    ConexionLogin c;
    // A type of 0 means that none was set, and 3 (MYSQL50) is taken. An empty port becomes 3306,
    // MySQL's usual one.
    c.tipoBD = d.TipoBD ? d.TipoBD : 3;
    c.host = d.Host;
    c.puerto = d.Puerto.isEmpty() ? QStringLiteral("3306") : d.Puerto;
    c.baseDatos = d.BaseDatos;
    c.sufijo = d.Anio;
    c.anioEnNombre = d.AnioEnNombre;
    c.anioTecleado = d.AnioTecleado;
    PasosLogin pasos;
    pasos.terminarPrograma = [] { QCoreApplication::exit(0); };
    pasos.mostrarSoporte = [](bool visible) {
        MostrarMenuPrincipal("mnuAct(0)", visible);
        MostrarMenuPrincipal("MnuSoporte", visible);
    };
    pasos.cargarParametros = [] { return CargarParametros(); };
    pasos.fijarFechaSesion = [this](double fecha) {
        fs_->setED(fmED_.get());
        // The sign-in's own date is no change of date: the status line keeps the connection text.
        fechaDeIngreso_ = true;
        // The destructor lowers the flag however the block is left. If FechaSesion throws, later
        // changes of date would otherwise be taken for the sign-in's own and go unannounced.
        struct Fin {
            bool& f;
            ~Fin() { f = false; }
        } fin{fechaDeIngreso_};
        // The date signals are direct, so FS_AlCambiar runs inside this call, while the flag is
        // still raised.
        fs_->FechaSesion(QString(), fecha);
        return !fs_->UltimoMesInexistente();
    };
    pasos.revisarEsquema = [this] { return RevisarEsquema(); };
    pasos.crearMenu = [this] { CrearMenu(); };
    pasos.cambiarClaveInicial = [](const QString& inicial) {
        try {
            const std::unique_ptr<QWidget> w = ClassFactory::create<QWidget>(QStringLiteral("DlgPassword"));
            // The window must be a real dialog, because exec gives the answer; anything else
            // counts as a password not changed. The property hands it the initial password.
            auto* d = qobject_cast<QDialog*>(w.get());
            if (!d) return false;
            d->setProperty("claveProhibida", inicial);
            return d->exec() == QDialog::Accepted;
        } catch (const VbError&) {
            return false;  // no password window in this program
        }
    };
    auto nuevo = std::make_unique<InicioSesion>(*fmED_, *admin_, c, AjustesLogin::DeInstalacion(), pasos);
    // The mail sender of an earlier sign-in stays until a profile replaces it.
    if (login_ && login_->oMail) nuevo->oMail = std::move(login_->oMail);
    // Set before the attempt runs, so that HayPerfil and the mail already refer to the new sign-in
    // if one of its steps asks for them.
    login_ = std::move(nuevo);
    const bool ok = login_->Entrar(txtUserName->text(), txtPassword->text(), txtFecha->text());
    // Stopped with its connection open: nothing of it stays behind the login panel.
    if (!ok && (login_->MesInexistente() || login_->ClaveInicialSinCambiar())) SoltarSesion();
    if (ok)
        if (Principal* p = Principal::Instancia()) p->AjustarImpresoraSesion();
    // Also after a failed attempt, because the sender may have moved to the new object.
    ConectarCorreo();
    return ok;
}

// Compares the program's versions with the open database and applies pending updates. True lets
// the sign-in go on; false stops it, in some cases with the end of the program already requested.
bool FrmMenu::RevisarEsquema() {
    const SesionPrg& s = Sesion();
    schema::TsrUpdateBD::Sesion datos;
    datos.usuario = s.usuario;
    datos.nivel = s.nivelUsuario;
    datos.tipoEmpresa = s.numTipoEmpresa;
    datos.soporte = AjustesLogin::DeInstalacion().soporte;
    datos.depuracion = s.modoDepuracion;
    const DatosVersion& v = VersionApp();
    datos.versiones = {{QStringLiteral("EJECUTABLE"), v.Ejecutable},
                       {QStringLiteral("BASEDATOS"), v.BaseDatos},
                       {QStringLiteral("FORMULARIOS"), v.Formularios},
                       {QStringLiteral("REPORTES"), v.Reportes}};
    datos.carpetaPrograma = ProgramFolder::path();
    datos.anioFiscal = s.anioFiscal;
    datos.fechaProg = s.fechaProg;
    bool terminado = false;
    datos.terminarPrograma = [&terminado] {
        // QCoreApplication::exit only asks the event loop to end and then returns, so the code
        // goes on running. The flag tells the lines below that the end was requested.
        terminado = true;
        QCoreApplication::exit(0);
    };
    schema::TsrUpdateBD upd(fmED_.get(), datos);
    upd.CrearTablasVistas(QString(), QString());
    // The checks run in this order and the first that fails skips the rest.
    if (!upd.RevisarVersion30() || !upd.RevisarVersion32() || !upd.CompararVersiones()) return false;
    if (terminado) return false;
    // In this mode the user is warned and goes on, and CheckUpdate is not reached, so no update is
    // applied.
    if (upd.SoloProbar()) {
        Ask::msgBox(QStringLiteral("Esta usando una versión del programa que no es 100% compatible con la Base de Datos actual\r\n"
                                   "Puede continuar pero es posible que experimente resultados impredecibles.\r\n"
                                   "Si tiene alguna duda consulte a Soporte Tecnico"),
                    vbInformation, QStringLiteral("Error de Version"));
        return true;
    }
    if (!upd.CheckUpdate(false)) {
        // The message is left out when the update itself already asked to end the program; the end
        // is requested in both cases.
        if (!terminado) Ask::msgBox(QStringLiteral("Ocurrio un Error Mientras Procesaba una Actualización"));
        datos.terminarPrograma();
        return false;
    }
    return !terminado;
}

// Fills and shows the session's look from Sesion(), which must therefore be complete by now. A
// user without a full name appears under the login name.
void FrmMenu::LookConSesion() {
    const SesionPrg& s = Sesion();
    MostrarEmpresa(s.nombreEmpresa);
    // A logo shown earlier stays; the drawn name fills the place only when there is none.
    if (ImgLogo->pixmap().isNull()) MostrarLogo(QImage(), false);
    txtUsuario->setText(s.nombreUsuario.isEmpty() ? s.usuario : s.nombreUsuario);
    TipServer->setText(s.tipoServidor);
    // On the master server its own address says nothing new, so the address and its label are
    // shown only on the other types.
    const bool master = s.tipoServidor == QLatin1String("MASTER");
    IPserver->setText(master ? QString() : s.ipMaster);
    IPserver->setVisible(!master);
    lblIP->setVisible(!master);
    ImgServidor->show();
    ImgInicioSesion->hide();
    ImgLogo->show();
    MostrarMenuPrincipal("mnuSistema", true);
    MostrarMenuPrincipal("mnuPOS", true);
    Fondo->show();
    Fondo->raise();
    // Done last, because the places depend on the panels and texts just changed.
    Resize();
}

// --- exit roads ---

namespace {

// The program's windows besides the main window and the menu window: MDI children (as their
// frames) and visible top-level windows.
QList<QWidget*> OtrasVentanas(const QWidget* menu) {
    QList<QWidget*> otras;
    Principal* p = Principal::Instancia();
    if (p && p->AreaMDI())
        for (QMdiSubWindow* sub : p->AreaMDI()->subWindowList())
            if (sub->widget() != menu) otras << sub;
    for (QWidget* w : GeneralPRG::VentanasAbiertas()) {
        // The frame that holds the menu is its ancestor and would otherwise count as another
        // window, and closing it would close the menu.
        if (!w || w == p || w == menu || w->isAncestorOf(menu) || !w->isVisible()) continue;
        const QString nombre = w->objectName().toUpper();
        if (nombre == QLatin1String("PRINCIPAL") || nombre == QLatin1String("FRMMENU")) continue;
        otras << w;
    }
    return otras;
}

}  // namespace

// Closes the other windows before a session or the program ends. On a refusal it answers false,
// and those already closed stay closed.
bool FrmMenu::SalirPermitido() {
    // Every other window is asked to close; one that refuses stops the road.
    QList<QPointer<QWidget>> otras;
    // Closing one window may destroy another of the list. The guarded pointers turn null in that
    // case, and the loop passes over them.
    for (QWidget* w : OtrasVentanas(this)) otras << w;
    for (const QPointer<QWidget>& w : otras)
        if (w && !w->close()) return false;
    return true;
}

// Moves the window to another connection section. Nothing is written or closed until the section
// has been read and the other windows have agreed to close; before that point a failure restores
// the former connection and leaves the session as it was.
bool FrmMenu::IrAConexion(const QString& seccion) {
    DatosConexion& d = ConexionPrg();
    // A full copy, because LeerConfiguracionConexion overwrites the shared record field by field.
    const DatosConexion antes = d;
    d.Seccion = seccion;
    if (!LeerConfiguracionConexion()) {
        d = antes;
        return false;
    }
    if (!SalirPermitido()) {
        d = antes;
        return false;
    }
    // The next start offers it first too.
    FicherosINI::EscribirINI(d.RutaINI, QStringLiteral("MENU"), QStringLiteral("DEFAULT"), QStringLiteral(" ") + seccion);
    Sesion().rutaFotos = d.RutaFotos;
    CerrarSesion();
    // Must follow CerrarSesion, which blanks this panel of the status bar through SoltarSesion.
    Estado(QStringLiteral("//Preparado para conectarse a: ") + d.Host + QStringLiteral("  //  Base de Datos: ") +
               (d.BaseDatos + d.Anio).trimmed(),
           1);
    return true;
}

// Finds the menu window among the MDI children and passes the section on. False when there is no
// main window, no menu window, or the change was refused.
bool IngresarConexion(const QString& seccion) {
    Principal* p = Principal::Instancia();
    if (!p || !p->AreaMDI()) return false;
    for (QMdiSubWindow* sub : p->AreaMDI()->subWindowList())
        if (auto* m = qobject_cast<FrmMenu*>(sub->widget())) return m->IrAConexion(seccion);
    return false;
}

// Returns to the login panel with the connection's user proposed and the password emptied. It asks
// nothing: the callers first make sure through SalirPermitido that the other windows are closed.
void FrmMenu::CerrarSesion() {
    LookSinSesion();
    ImgLogo->clear();
    txtUserName->setText(ConexionPrg().Usuario);
    txtPassword->clear();
    MostrarMenuPrincipal("mnuSistema", false);
    MostrarMenuPrincipal("mnuPOS", false);
    txtUserName->setFocus();
    SoltarSesion();
}

// Ends the session's data and connection and leaves a fresh TsrADO for the next sign-in. It is
// also used after a sign-in that stopped with its connection open, when the login panel is still
// in view.
void FrmMenu::SoltarSesion() {
    // Its row in `sesiones` ends with the connection; the next sign-in prunes it.
    if (fmED_->CN()) fmED_->CerrarCN();
    // The shared pointer and the one in fs_ must be dropped before the old object is destroyed two
    // lines below, or both would point to freed memory.
    if (Sesion().fmED == fmED_.get()) Sesion().fmED = nullptr;
    fs_->setED(nullptr);
    fmED_ = std::make_unique<dbaccess::TsrADO>();
    ConectarED();
    Estado(QString(), 1);  // the closed connection's text
    Estado(QString(), 3);  // and the user who is no longer signed in
    // Nothing of the closed session may open a level-guarded item.
    SesionPrg& s = Sesion();
    // An empty user with level 0 fails the level test, so the logo can no longer be changed, for
    // example.
    s.usuario.clear();
    s.nivelUsuario = 0;
    s.cuentaServidor.clear();
    s.claveServidor.clear();
    s.claveTecleada.clear();
    if (s.objAplicacion) s.objAplicacion->setFormsRS(nullptr);
    if (Principal* p = Principal::Instancia()) p->NuevaAplicacion();
    // The sign-in object stays for its mail sender, but without a profile EnviarMail refuses to
    // send.
    if (login_) login_->HayPerfil = false;
}

// The answer is the position in the list of choices: 0 leaves the program, 1 closes the session,
// and the others do nothing.
void FrmMenu::cmdSalir_Click() {
    const int r = DlgPersonal::MensajePersonal(QStringLiteral("Salir del Sistema..."), QStringLiteral("¿Que desea hacer?"),
                                               QStringLiteral("Salir del Sistema; Cerrar la Sesion; Volver"), 0, 2);
    if (r == 0) {
        // Raised before the windows are asked, because closeEvent of this window refuses to close
        // without it while others are open.
        Sesion().permitirSalir = true;
        if (!SalirPermitido()) return;
        if (Principal* p = Principal::Instancia()) {
            try {
                // A failure to save the window's place must not keep the user from leaving.
                p->GuardarVentana();
            } catch (const std::exception&) {
            }
        }
        // Tells closeEvent that the end is decided, so that it accepts at once and does not
        // request the exit a second time.
        cerrando_ = true;
        QCoreApplication::exit(0);
    } else if (r == 1) {
        if (!SalirPermitido()) return;
        CerrarSesion();
    }
}

// Closing has three outcomes: accepted at once when the exit is under way, the end of the program
// when no other window is left, and otherwise a refusal unless permitirSalir was set.
void FrmMenu::closeEvent(QCloseEvent* evento) {
    if (cerrando_) {
        evento->accept();
        return;
    }
    const int otras = int(OtrasVentanas(this).size());
    if (otras == 0) {
        // The last window of the program besides the main one: the run ends here.
        if (Principal* p = Principal::Instancia()) {
            try {
                p->GuardarVentana();
            } catch (const std::exception&) {
            }
        }
        cerrando_ = true;
        evento->accept();
        QCoreApplication::exit(0);
        return;
    }
    if (!Sesion().permitirSalir) {
        evento->ignore();
        return;
    }
    evento->accept();
}

// Needs a mail profile from the current sign-in and a sender; if either is missing the user is
// told and nothing is sent.
void FrmMenu::EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& RutaAdjunto) {
    if (HayPerfil() && login_->oMail) {
        login_->oMail->EnviarMail(Para, Asunto, Mensaje, RutaAdjunto);
        return;
    }
    Ask::msgBox(QStringLiteral("No ha configurado un Perfil de Correo"), vbOKOnly, QStringLiteral("TelvarSQL"));
}

// --- session date ---

void FrmMenu::FS_AnstesDeCambiar(QString& YYYY, QString& MES, QString&, bool& Cancel) {
    // Only a move to another month needs the data windows closed; a new day in the same month
    // passes with them open. Cancel travels back to fs_ through the reference.
    if (!MES.isEmpty() && MES != fs_->MesACT()) {
        const Principal* p = Principal::Instancia();
        if (p && !p->ValidarFD()) {
            Cancel = true;
            Ask::msgBox(QStringLiteral("Tiene Formularios de datos Abiertos, debe cerrarlos primero para poder cambiar el Mes"));
            return;
        }
    }
    DatosConexion& d = ConexionPrg();
    // Where the database name carries the year, the suffix must follow the new date, since
    // BaseDatosCompleta joins both. Otherwise the configured suffix stays.
    if (d.AnioEnNombre && d.Anio != YYYY) d.Anio = YYYY;
}

// Copies the accepted date and the periods that fs_ derived from it into the session, and then
// into the application's parameters. FechaNueva is a reference, so a correction made here also
// reaches the emitter.
void FrmMenu::FS_AlCambiar(double& FechaNueva) {
    SesionPrg& s = Sesion();
    // A date in the month held in mesINI is moved by UltimoDiaMes before it is stored; dates of
    // other months stay as given.
    if (TsrFechaSesion::CodigoMes(FechaNueva) == s.mesINI) FechaNueva = GeneralPRG::UltimoDiaMes(FechaNueva);
    s.fechaProg = FechaNueva;
    // The year is kept as four characters, filled with zeros on the left, so 2026 gives "2026".
    s.anioFiscal = QString::number(VbDate::year(FechaNueva)).rightJustified(4, QLatin1Char('0'));
    s.mesACT = fs_->MesACT();
    s.mesANT = fs_->MesANT();
    s.pda = fs_->PDA();
    s.uda = fs_->UDA();
    s.pdm = fs_->PDM();
    s.udm = fs_->UDM();
    s.periodo = fs_->PERIODO();
    if (s.objAplicacion) {
        if (auto prm = s.objAplicacion->ParametrosAPP()) {
            // The parameters are looked up first, and one that is not in the collection is passed
            // over.
            if (TsrParametro* f = prm->Buscar(QStringLiteral("FechaProg"))) f->setValor(Variant::fromDate(FechaNueva));
            if (TsrParametro* m = prm->Buscar(QStringLiteral("MesAbierto"))) m->setValor(Variant(s.mesACT));
        }
        try {
            s.objAplicacion->setParametroPrg(QStringLiteral("FechaProg"), Variant::fromDate(s.fechaProg));
            s.objAplicacion->setParametroPrg(QStringLiteral("MesAbierto"), Variant(s.mesACT));
        } catch (const VbError&) {
            // Parameters not loaded yet (the first date of a sign-in comes before the loader's).
        }
    }
    if (Principal* p = Principal::Instancia()) p->AjustarImpresoraSesion();
    // Panel 1 is left alone during a sign-in, while panel 4 receives the date in both cases.
    if (!fechaDeIngreso_) Estado(QStringLiteral("Se cambio la fecha solo para esta Sesion"), 1);
    Estado(QStringLiteral("Fecha: ") + VbFormat::format(Variant::fromDate(FechaNueva), QStringLiteral("Short Date")), 4);
}

void FrmMenu::FS_Error(QString& MensajeErr) {
    // A closed month still becomes the session's month: what the session may do there is said
    // with it (the data windows refuse new, edited and deleted documents of that month).
    if (MensajeErr.endsWith(QStringLiteral(" >> ya está cerrado "))) {
        const QString camino = fmED().CaminoMesAbierto();
        // Remembers that the text just shown already told of a fully closed year, so the error
        // that follows it can be dropped below.
        anioCerradoDicho_ = camino.startsWith(QStringLiteral("Todos los meses"));
        return void(Ask::msgBox(MensajeErr + QStringLiteral("\r\n\r\nLa sesión queda en ese mes solo para consultar e imprimir: "
                                                            "no se crean, modifican ni eliminan documentos con fecha de un mes "
                                                            "cerrado. ") +
                                    camino,
                                vbInformation));
    }
    // A closed year has no first open month: the box before said so and what to do.
    if (anioCerradoDicho_ && MensajeErr.startsWith(QStringLiteral("No fué posible obtener el primer mes abierto"))) {
        // The flag serves for one message; the same error later, on its own, is shown again.
        anioCerradoDicho_ = false;
        return;
    }
    Ask::msgBox(MensajeErr);
}

// Turns the long form shown outside the box back into day/month/year for typing and keeps it as
// the last good date. Text that is no date stays as it is. The first two characters, the day, are
// selected.
void FrmMenu::FechaGotFocus() {
    const std::optional<double> f = VbConvert::parseDate(txtFecha->text());
    if (f) {
        txtFecha->setText(VbDate::toQDate(*f).toString(QStringLiteral("dd/MM/yyyy")));
        fechaAnterior_ = txtFecha->text();
    }
    txtFecha->setSelection(0, 2);
}

// Before any valid date has passed through the box, today's stands in for it.
QString FrmMenu::FechaAnterior() const {
    return fechaAnterior_.isEmpty() ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) : fechaAnterior_;
}

// What keeps the focus in the date box, and the two ways out of it.
QString FrmMenu::RechazoFecha() const {
    return QStringLiteral("La fecha << ") + txtFecha->text() +
           QStringLiteral(" >> no existe. Escríbala como día/mes/año (por ejemplo ") + FechaAnterior() +
           QStringLiteral(") o pulse Escape para volver a << ") + FechaAnterior() + QStringLiteral(" >>");
}

// Checks the date and, when it is one, shows in the status line the database it leads to. With the
// year in the name, a base "datos" and a date in 2026 give "datos2026"; otherwise the configured
// suffix is used.
bool FrmMenu::FechaValidate() {
    const std::optional<double> f = VbConvert::parseDate(txtFecha->text());
    if (!f) return false;
    const DatosConexion& d = ConexionPrg();
    const QString sufijo = d.AnioEnNombre ? QString::number(VbDate::year(*f)) : d.Anio;
    Estado(QStringLiteral("//Preparado para conectarse a: ") + d.Host + QStringLiteral("  //  Base de Datos: ") + d.BaseDatos +
           sufijo);
    return true;
}

// Shows the date in its longer form and sends the focus to the password. The move waits for the
// event loop, so that the present change of focus is finished first; it is not needed when the
// password already has the focus.
void FrmMenu::FechaLostFocus() {
    const std::optional<double> f = VbConvert::parseDate(txtFecha->text());
    if (f) txtFecha->setText(VbFormat::format(Variant::fromDate(*f), QStringLiteral("Medium Date")));
    if (!txtPassword->hasFocus() && txtPassword->isVisible())
        QTimer::singleShot(0, txtPassword, [t = txtPassword] { t->setFocus(); });
}

// --- keys ---

void FrmMenu::keyPressEvent(QKeyEvent* evento) {
    // Reached when no login box has the focus; in those boxes eventFilter handles Escape itself.
    if (evento->key() == Qt::Key_Escape) {
        cmdSalir_Click();
        return;
    }
    QWidget::keyPressEvent(evento);
}

// True ends an event here; false lets the box treat it as usual. The double click and the focus
// events come first, and the lines after them deal with keys alone.
bool FrmMenu::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ImgLogo && evento->type() == QEvent::MouseButtonDblClick) {
        ImgLogo_DblClick();
        return true;
    }
    if (objeto == txtUserName || objeto == txtPassword) {
        if (evento->type() == QEvent::FocusIn) {
            // Both boxes select the user's name and the password whole.
            QTimer::singleShot(0, this, [this] {
                txtUserName->selectAll();
                txtPassword->selectAll();
            });
        }
    }
    if (objeto == txtFecha) {
        if (evento->type() == QEvent::FocusIn) {
            // The box's own handling first (Tab selects it all), then the day is selected, so that
            // a date typed whole ("04012027") reads as one whichever way the user came in.
            static_cast<QObject*>(txtFecha)->event(evento);
            FechaGotFocus();
            // A click brings the focus first and the press afterwards. This notes that the press
            // still to come belongs to the same click.
            fechaPorClic_ = static_cast<QFocusEvent*>(evento)->reason() == Qt::MouseFocusReason;
            return true;
        }
        if (evento->type() == QEvent::MouseButtonPress && (fechaPorClic_ || !txtFecha->hasFocus())) {
            // A click that brings the focus selects the day as Tab does; it places no caret.
            if (!txtFecha->hasFocus()) txtFecha->setFocus(Qt::MouseFocusReason);
            // Cleared after the first press, so the next click in the focused box places the caret
            // as usual.
            fechaPorClic_ = false;
            return true;
        }
        if (evento->type() == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(evento)->reason();
            // Going to another program or opening the context menu does not leave the box, so a
            // half-typed date is neither judged nor replaced.
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
            if (!FechaValidate()) {
                // Not a date: the last good one comes back and the user is told beside the box and
                // in the status line. No modal box: the password typed next goes where the user
                // sent the focus, never into a message nor into this box.
                const QString rechazo = QStringLiteral("La fecha << ") + txtFecha->text() +
                                        QStringLiteral(" >> no existe: la sesión queda con << ") + FechaAnterior() +
                                        QStringLiteral(" >>. Para otra fecha escríbala como día/mes/año.");
                txtFecha->setText(FechaAnterior());
                // Run again on the restored text, so that the status line and the date agree.
                FechaValidate();
                FechaLostFocus();
                // Written after FechaValidate, which uses the same panel and would cover the
                // message.
                Estado(rechazo, 1);
                txtFecha->setToolTip(rechazo);
                QToolTip::showText(txtFecha->mapToGlobal(QPoint(0, txtFecha->height())), rechazo, txtFecha);
                // False in each of these exits, because the box must still process its own loss of
                // focus.
                return false;
            }
            txtFecha->setToolTip(QString());
            FechaLostFocus();
            return false;
        }
    }
    if (evento->type() != QEvent::KeyPress) return QWidget::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() == Qt::Key_Escape) {
        // A date that is none gives way to the last good one before the exit question.
        if (objeto == txtFecha && !VbConvert::parseDate(txtFecha->text())) {
            txtFecha->setText(FechaAnterior());
            txtFecha->setSelection(0, 2);
            Estado(QString(), 1);
        }
        cmdSalir_Click();
        return true;
    }
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (objeto == txtUserName && enter) {
        txtPassword->setFocus();
        return true;
    }
    if (objeto == txtUserName && tecla->key() == Qt::Key_F12 && (tecla->modifiers() & Qt::ControlModifier)) {
        // The switch is a function that may not be installed; the key is consumed either way.
        if (Sesion().alternarDepuracion) Sesion().alternarDepuracion();
        return true;
    }
    if (objeto == txtPassword && enter) {
        Entrar();
        return true;
    }
    if (objeto == txtFecha) {
        // Tab and Shift+Tab leave the box as from any other.
        if (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab) return false;
        // Selecting and copying are the box's own; typing then replaces what is selected.
        if (tecla->matches(QKeySequence::SelectAll)) {
            txtFecha->selectAll();
            return true;
        }
        if (tecla->matches(QKeySequence::Copy)) return false;
        // A copy of the box for CajaFecha: the text, the start of the selection or else the caret,
        // and the selected length. The rules work on this copy, and the lines below carry the
        // result back.
        CajaFecha::Estado caja{txtFecha->text(), txtFecha->hasSelectedText() ? txtFecha->selectionStart() : txtFecha->cursorPosition(),
                               int(txtFecha->selectedText().size())};
        // CajaFecha takes the arrows as the key codes of Visual Basic, 37 for left and 39 for
        // right. Any other key gives 0 and is handled as a character.
        const int codigo = tecla->key() == Qt::Key_Left ? 37 : tecla->key() == Qt::Key_Right ? 39 : 0;
        if (codigo) {
            // When the rules do not take the arrow, the box moves its caret by itself.
            if (!CajaFecha::TeclaAbajo(caja, codigo)) return false;
            txtFecha->setText(caja.texto);
            if (caja.largo > 0) txtFecha->setSelection(caja.inicio, caja.largo);
            else txtFecha->setCursorPosition(caja.inicio);
            return true;
        }
        // Keys such as Shift produce no text and are left to the box.
        if (tecla->text().isEmpty()) return false;
        // Backspace is always passed as character 8, whatever text the platform gives it.
        QChar c = tecla->key() == Qt::Key_Backspace ? QChar(8) : tecla->text().at(0);
        switch (CajaFecha::TeclaPresionada(caja, c)) {
        case CajaFecha::Accion::Siguiente:
            if (!FechaValidate()) {
                // A message box is possible here because Enter was pressed in this box and the
                // focus has not moved; FocusOut avoids one.
                Ask::msgBox(RechazoFecha(), vbExclamation, QStringLiteral("Fecha de Sesion"));
                txtFecha->setFocus();
                return true;
            }
            // With the password typed, Enter signs in as it does in the password box.
            if (!txtPassword->text().isEmpty()) {
                Entrar();
                return true;
            }
            // This takes the focus from the date box, so FocusOut runs next and gives the date its
            // longer form.
            txtPassword->setFocus();
            return true;
        case CajaFecha::Accion::Escribir:
            // The deletion itself is left to the box, which knows its caret and selection.
            if (c == QChar(8)) return false;
            // insert replaces what is selected, so the selection asked for by the rules is set
            // first. With "04/01/2026" and the characters 3 and 4 selected, typing "1" replaces
            // the "01".
            if (caja.largo > 0) txtFecha->setSelection(caja.inicio, caja.largo);
            else if (!txtFecha->hasSelectedText()) txtFecha->setCursorPosition(caja.inicio);
            txtFecha->insert(QString(c));
            return true;
        case CajaFecha::Accion::Salir:
            cmdSalir_Click();
            return true;
        case CajaFecha::Accion::Descartar:
            // The character is dropped, but a selection set by the rules is still shown, so the
            // user sees which part is being edited.
            if (caja.largo > 0) txtFecha->setSelection(caja.inicio, caja.largo);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace telvar::shell
