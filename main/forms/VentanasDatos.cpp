/*
 * Builds and runs the three generic data windows from a form definition handed over in the
 * application's FormLoad. VentanaDatos lays out the frame, the button bar and the option panels;
 * each derived constructor adds its grids and then calls Cargar, which copies the definition into
 * the engine Botones, connects its signals and opens the data. From then on buttons, shortcuts and
 * Enter go through cmdBD_Click, and the engine calls back for checks, ids, the transaction in
 * guardar_ and the after-save work. The master-detail window also saves its header on entering the
 * lines and can discard a voucher started that way. A load that fails sets cancelado_, which
 * callers have to check after construction.
 */
#include "VentanasDatos.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <map>
#include <utility>
#include <vector>
#include <QTimer>
#include <QLabel>
#include <QVBoxLayout>

#include "Ask.h"
#include "ClassFactory.h"
#include "Cifrar.h"
#include "AutollenarCampos.h"
#include "NumerosComprobante.h"
#include "TsrFuente.h"
#include "cSentencia.h"
#include "EntornoDatos.h"
#include "ExportadorDefinicion.h"
#include "DlgPersonal.h"
#include "FrmMascara.h"
#include "mFotos.h"
#include "EventosCampos.h"
#include "GeneralPRG.h"
#include "GeneralPRGDatos.h"
#include "ReglasDetalles.h"
#include "ConexionAdministrador.h"
#include "CriteriaText.h"
#include "Principal.h"
#include "ReglasUsuarios.h"
#include "SesionPrg.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrCampo.h"
#include "button/TsrButton.h"
#include "TsrTwips.h"
#include "VbError.h"
#include "VbFormat.h"
#include "VentanasNombre.h"
#include "cAplicacion.h"

// The windows' own form definitions, found by the main window as resources "FORMSnn".
static void iniciarRecursosFormas() { Q_INIT_RESOURCE(forms); }

namespace telvar::forms {

namespace {
int Px(int twips) { return TsrTwips::toPixels(twips); }

constexpr int kIzqInfDere = 4920;  // left of the band's right part, twips

// A written file on the desktop; where no program shows it, its text in the program's own viewer,
// so that a listing the user asked for is never left unseen.
void AbrirEnEscritorio(const QString& ruta) {
    if (Cifrar::AbrirArchivo(ruta)) return;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return;
    DlgPersonal::MostrarTexto(QString::fromUtf8(f.readAll()), QDir::toNativeSeparators(ruta));
}

// One opener shared by all windows of the process. The function-local static is built on first
// use, so it does not depend on the order in which global objects are initialized.
std::function<void(const QString&)>& Abridor() {
    static std::function<void(const QString&)> a = AbrirEnEscritorio;
    return a;
}
}  // namespace

void VentanaDatos::AbrirArchivo(const QString& ruta) { Abridor()(ruta); }

void VentanaDatos::setAbridorArchivos(std::function<void(const QString&)> abridor) {
    // An empty function puts the default opener back, so Abridor never holds something that cannot
    // be called.
    Abridor() = abridor ? std::move(abridor) : AbrirEnEscritorio;
}

// Makes the parts common to the three windows and loads nothing. Loading is left to the derived
// constructors: a virtual call made from here would not reach their overrides of AbrirConexion and
// BotonPropio.
VentanaDatos::VentanaDatos(TipoVentana tipo, QWidget* parent) : QWidget(parent), tipo_(tipo) {
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    marco_ = new QFrame(this);
    marco_->setObjectName(QStringLiteral("MarcoPrimario"));
    capa->addWidget(marco_, 1);
    banda_ = new QWidget(this);
    banda_->setObjectName(QStringLiteral("Picture1"));
    banda_->setFixedHeight(Px(1230));
    capa->addWidget(banda_);
    Botones = new engine::BotonesStandard(banda_);
    Botones->setObjectName(QStringLiteral("Botones"));
    fraInfDere_ = new QFrame(banda_);
    fraInfDere_->setObjectName(QStringLiteral("fraInfDere"));
    fraInfDere_->setFrameShape(QFrame::StyledPanel);
    // A first size only; resizeEvent widens the frame with the window and keeps 2500 twips as its
    // minimum.
    fraInfDere_->setGeometry(Px(kIzqInfDere), 0, Px(2500), Px(1450));
    fraInfDere_->hide();
}

// Builds one group box per entry and appends it, so the position in the list is the number later
// given to MostrarOpcion. Entries without buttons still take their place; dropping one would shift
// the numbers of those after it.
void VentanaDatos::CrearOpciones(const std::vector<PanelOpciones>& paneles) {
    for (const PanelOpciones& p : paneles) {
        auto* panel = new QGroupBox(QString::fromUtf8(p.titulo), fraInfDere_);
        panel->setObjectName(QStringLiteral("Opciones(%1)").arg(opciones_.size()));
        panel->hide();
        // Panels drawn with their places keep them; the others lay their buttons out in a grid.
        const bool situados = std::any_of(p.botones.begin(), p.botones.end(), [](const BotonPanel& b) { return b.ancho > 0; });
        // A panel where no button has a width gets a grid layout, and that includes a panel
        // without buttons. The master-detail constructor counts on this when it adds its labels to
        // panels 2 and 3.
        QGridLayout* rejilla = nullptr;
        if (!situados) {
            rejilla = new QGridLayout(panel);
            rejilla->setContentsMargins(4, 4, 4, 4);
            rejilla->setSpacing(4);
        }
        int n = 0;
        // A caption wider than its place widens its column; the columns to its right move over.
        std::map<int, int> excesoColumna;  // left in twips, pixels added
        std::vector<std::pair<QAbstractButton*, const BotonPanel*>> situadosEn;
        for (const BotonPanel& b : p.botones) {
            const QString titulo = QString::fromUtf8(b.titulo);
            QAbstractButton* boton = nullptr;
            if (b.tsr) {
                auto* t = new TsrButton(titulo, panel);
                t->setBackColor(15790320);
                boton = t;
            } else {
                boton = new QPushButton(titulo, panel);
            }
            boton->setObjectName(QString::fromUtf8(b.nombre));
            boton->setHidden(b.oculto);
            if (rejilla) {
                // Two rows, filled column by column: buttons 0 and 1 go to rows 0 and 1 of column
                // 0, button 2 to row 0 of column 1.
                rejilla->addWidget(boton, n % 2, n / 2);
            } else {
                // 16 pixels are allowed around the caption. A caption of 110 pixels in a place of
                // 97 gives 110 + 16 - 97 = 29 extra pixels. The map starts a new column at 0, so a
                // caption that fits never makes the column narrower.
                const int exceso = boton->fontMetrics().horizontalAdvance(titulo) + 16 - Px(b.ancho);
                excesoColumna[b.izq] = std::max(excesoColumna[b.izq], exceso);
                situadosEn.emplace_back(boton, &b);
            }
            ++n;
        }
        // A second pass, because the extra width of a column is known only after all its buttons
        // were measured. With 29 extra pixels in the column at 120 and none at 2400, the buttons
        // at 120 grow by 29 and those at 2400 move right by 29. Buttons share a column only when
        // their left values are equal.
        for (const auto& [boton, b] : situadosEn) {
            int corrido = 0;
            for (const auto& [izq, exceso] : excesoColumna)
                if (izq < b->izq) corrido += exceso;
            boton->setGeometry(Px(b->izq) + corrido, Px(b->arriba), Px(b->ancho) + excesoColumna[b->izq], Px(b->alto));
        }
        opciones_ << panel;
    }
}

// A panel is as wide as the band's right part less the subtotals' frame, shown or not.
int VentanaDatos::AnchoPanel() const {
    // Before rounding to pixels, a frame of 10000 twips beside subtotals of 4335 leaves 10000 -
    // 4335 - 300 = 5365 for the panel. The result never falls below 2295.
    return std::max(Px(2295), fraInfDere_->width() - (fraST_ ? fraST_->width() : 0) - Px(300));
}

// Looks through the panels in order and returns the first button of that object name, or null. The
// pointer is good until ReemplazarOpciones deletes the panels.
QAbstractButton* VentanaDatos::BotonOpcion(const QString& nombre) const {
    for (QGroupBox* p : opciones_)
        if (auto* b = p->findChild<QAbstractButton*>(nombre)) return b;
    return nullptr;
}

// Swaps all panels while the window lives. The new buttons need what Cargar gave the old ones:
// their click handlers and the key filter. Before a definition is set the handlers are left out,
// and Cargar connects them later. The panel last asked for is shown again by its number, so the
// new list has to keep the numbering.
void VentanaDatos::ReemplazarOpciones(const std::vector<PanelOpciones>& paneles) {
    qDeleteAll(opciones_);
    opciones_.clear();
    CrearOpciones(paneles);
    if (FrmCfg) ConectarBotonesOpcion();
    for (QGroupBox* p : opciones_) {
        p->installEventFilter(this);
        for (QWidget* w : p->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    if (opcionMostrada_ >= 0) MostrarOpcion(opcionMostrada_);
}

void VentanaDatos::MostrarOpcion(int idx) {
    // The number is kept even when no such panel exists, so a later ReemplazarOpciones can show
    // the panel once it is there.
    opcionMostrada_ = idx;
    for (QGroupBox* p : opciones_) {
        // Hiding all panels comes first: with an unknown number the band ends up with no panel
        // instead of the previous one.
        p->hide();
        p->setTitle(QString());
        p->setFlat(true);
    }
    QGroupBox* p = Opciones(idx);
    if (!p) return;
    fraInfDere_->show();
    p->setGeometry(Px(60), Px(100), AnchoPanel(), Px(1185));
    p->show();
}

void VentanaDatos::CrearRejillaVista() {
    rejillaVista_ = new grid::RejillaEsp(this);
    rejillaVista_->setObjectName(QStringLiteral("RejillaEsp1"));
    rejillaVista_->hide();
    // Place 1 lies between the header frame and the button band. The master-detail window later
    // puts its line grid at place 2, which holds only while this grid is inserted first.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, rejillaVista_, 1);
    Botones->setRejillaEspecial01(rejillaVista_);
    connect(rejillaVista_, &grid::RejillaEsp::CambioDatos, this, [this] { Botones->SubTotBD(); });
    // Rows imported into the table: the data is read again.
    connect(rejillaVista_, &grid::RejillaEsp::DespuesDeImportar, this, [this] { Botones->Refrescar(); },
            Qt::DirectConnection);
}

// Takes over the given control as the template of the subtotal array, which is why the windows can
// pass different control types. Must run before Cargar, which sets up item 0 of the array.
void VentanaDatos::CrearSubtotales(dataforms::ControlCampo* plantilla) {
    fraST_ = new QFrame(fraInfDere_);
    fraST_->setObjectName(QStringLiteral("fraST"));
    fraST_->setGeometry(Px(3960), Px(120), Px(4335), Px(1240));
    plantilla->setParent(fraST_);
    plantilla->setObjectName(QStringLiteral("TxtST"));
    txtST_ = std::make_unique<dataforms::ArregloCampos>(plantilla);
    Botones->setCampoSubT(txtST_.get());
    // The signal passes a reference to the engine's own variable, so the slot is connected
    // directly and runs before the emission returns.
    connect(Botones, &engine::BotonesStandard::ActSubtotales, this, [this](int&) { ActSubtotales(); },
            Qt::DirectConnection);
}

void VentanaDatos::ActSubtotales() {
    fraInfDere_->show();
    fraST_->show();
}

// An empty function means the window has no action of its own for the button;
// ConectarBotonesOpcion then looks in the table of handlers.
std::function<void()> VentanaDatos::BotonPropio(const QString&) { return {}; }

void VentanaDatos::PasarCampo(const dataforms::Campo* c) {
    // The next stop may be the same field's search button. In that case focus moves once more, so
    // Enter reaches the next field.
    focusNextChild();
    if (c && c->isAncestorOf(QApplication::focusWidget())) focusNextChild();
}

void VentanaDatos::AdjuntarManejadores() {
    const appdef::cSeccion& m = FrmCfg->SeccionM();
    // The handler list is chosen first, since both the attach calls and the button lookup below
    // read it. It depends on the window type, the data source, the main table and the form code.
    manejadores_ = ManejadoresVentana::Para(tipo_, m.ObjetoSQL, Botones->TablaPri(), FrmCfg->CodForm);
    for (const Manejador* h : manejadores_)
        if (h->adjuntar) h->adjuntar(*this);
    ConectarBotonesOpcion();
}

void VentanaDatos::ConectarBotonesOpcion() {
    // The window's own action wins over the table's. A button that neither serves stays visible
    // but disabled with a tooltip, so it cannot be clicked to no effect.
    for (QGroupBox* p : opciones_) {
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) {
            const QString nombre = b->objectName();
            if (auto propio = BotonPropio(nombre)) {
                connect(b, &QAbstractButton::clicked, this, [propio] { propio(); });
            } else if (auto ajeno = ManejadoresVentana::Boton(manejadores_, nombre)) {
                connect(b, &QAbstractButton::clicked, this, [this, ajeno] { ajeno(*this); });
            } else {
                b->setEnabled(false);
                b->setToolTip(QStringLiteral("No disponible"));
            }
        }
    }
}

void VentanaDatos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // When the data did not open, the window is left as it was laid out.
    if (Botones->ErrorRS) return;
    // The right part gets its width first, because the place of the subtotals and AnchoPanel are
    // both worked out from it.
    fraInfDere_->resize(std::max(Px(2500), width() - Px(kIzqInfDere) - Px(200)), fraInfDere_->height());
    if (fraST_) fraST_->move(std::max(0, fraInfDere_->width() - fraST_->width() - Px(50)), fraST_->y());
    if (txtST_)
        for (dataforms::ControlCampo* c : txtST_->Elementos()) {
            c->resize(Px(c->AnchoTit() + c->AnchoTxt() + 200), c->height());
            c->move(Px(60), c->y());
        }
    for (QGroupBox* p : opciones_) p->resize(AnchoPanel(), p->height());
}

VentanaDatos::~VentanaDatos() {
    // The bar outlives the control array it was given (children go after the members).
    if (Botones) Botones->setCampoPrin(nullptr);
}

bool VentanaDatos::EsFormaUsuarios() const {
    // Without a definition the name is empty and the answer is false, so this may be asked before
    // Cargar has set one.
    const QString objeto = FrmCfg ? FrmCfg->SeccionM().ObjetoSQL.toUpper() : QString();
    return objeto == QStringLiteral("12_USUARIOS") || objeto == QStringLiteral("12_USUARIO");
}

dbaccess::TsrADO* VentanaDatos::ConexionAdministrador() {
    // The holder is made on first use and kept by the window, so the before-save check and the
    // after-save work go through the same one. The result can be null, and callers have to test
    // it.
    if (!administrador_) administrador_ = std::make_unique<security::ConexionAdministrador>();
    return administrador_->Abrir(true, ed_ ? ed_->DireccionIP() : QString(), ed_ ? ed_->BaseDatosActiva() : QString());
}

dataforms::Campo* VentanaDatos::Campo(int i) const {
    // Null for an index out of range and for a control that is not a dataforms::Campo, so most
    // callers can pass i + 1 for the last field without a check of their own.
    return campos_ && i >= 0 && i < campos_->Count() ? qobject_cast<dataforms::Campo*>(campos_->Item(i)) : nullptr;
}

QList<dataforms::Campo*> VentanaDatos::Campos() const {
    QList<dataforms::Campo*> r;
    // Controls of another type are left out, so a position in this list need not equal the index
    // Campo takes.
    for (int i = 0; campos_ && i < campos_->Count(); ++i)
        if (auto* c = Campo(i)) r << c;
    return r;
}

void VentanaDatos::Registrar() {
    // Q_INIT_RESOURCE has to be used outside a namespace, hence the small global function. This
    // call belongs before the first lookup of a built-in definition.
    iniciarRecursosFormas();
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMMAESTRO"), [] { return std::make_unique<frmMaestro>(); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMNR"), [] { return std::make_unique<FrmNR>(); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("FRMMAESTRODETALLES"),
                                         [] { return std::make_unique<frmMaestroDetalles>(); });
}

// Marks the window as unusable, since a constructor has no result to return. FormLoad is emptied
// so that the next window does not pick up this definition.
void VentanaDatos::Fallar() {
    cancelado_ = true;
    hide();
    if (Sesion().objAplicacion) Sesion().objAplicacion->FormLoad = nullptr;
}

bool VentanaDatos::AbrirConexion() {
    // The master window works directly on the session's connection. The other two override this
    // and borrow one of their own.
    ed_ = Sesion().fmED;
    return ed_ != nullptr;
}

// Support's mode shows statements and drops the error traps: a window opening in it asks whether
// to stay there; No turns it off for the whole program. The load goes on either way.
void VentanaDatos::PreguntarDepuracion() {
    const int r = Ask::msgBox(QStringLiteral("Este Formulario << ") + Formulario +
                                  QStringLiteral(" >> Se esta abriendo en Modo Depuracion.\r\n"
                                                 "¿Desea Continuar en << Modo Depuracion >>?"),
                              vbYesNo, QStringLiteral("Modo Depuracion"));
    if (r != vbNo) return;
    if (shell::Principal* p = shell::Principal::Instancia()) p->mnuDepurar_Click();
}

// Turns the definition into a working window. The order matters: the connection comes first, then
// the settings and signal handlers, then AbrirRS, which creates the field controls, and last the
// field events and button handlers that need those controls. It is called once, at the end of a
// derived constructor, when the panels, grids and subtotals exist.
void VentanaDatos::Cargar() {
    appdef::cAplicacion* app = Sesion().objAplicacion;
    // FormLoad is the hand-over slot: whoever opens the window puts the definition there before
    // constructing it.
    FrmCfg = app ? app->FormLoad : nullptr;
    if (!FrmCfg || !AbrirConexion()) return Fallar();
    appdef::cSeccion& m = FrmCfg->SeccionM();
    Formulario = FrmCfg->CodForm;
    PermitirADD = m.PermitirADD;
    PermitirEDIT = m.PermitirEDIT;
    PermitirDELETE = m.PermitirDELETE;
    // A definition without a data text of its own is opened by the name of its data source.
    SQLform = (m.SqlForm.isEmpty() ? m.ObjetoSQL : m.SqlForm).toLower();
    TipoSQL = m.TipoSQL;
    TituloFrm = FrmCfg->Titulo;
    CampoWhere = FrmCfg->CampoWhere;
    ValorWhere = FrmCfg->ValorWhere;
    FiltroWhere = FrmCfg->FiltroWhere;
    IdItem = FrmCfg->IdItem;
    ModoApertura = FrmCfg->ModoApertura;
    VrInicial = FrmCfg->ValorInicial;
    GeneralPRG::AvisoEstado(QString());

    // The quick window reads on its own connection and saves on the session's.
    dbaccess::TsrADO& guardarEn = tipo_ == TipoVentana::NuevoRegistro && Sesion().fmED ? *Sesion().fmED : *ed_;
    // This object is replaced by one on the administrator's connection when a user record is saved
    // by a session that may not write users.
    guardar_ = std::make_unique<TransaccionGuardar>(tipo_, guardarEn);

    Botones->setEntornoDatos(ed_);
    if (Sesion().fmED) Botones->setCONNECT(Sesion().fmED->CN());
    Botones->FrmCfg = FrmCfg;
    if (tipo_ == TipoVentana::MaestroDetalles && Sesion().modoDepuracion) PreguntarDepuracion();
    // "05_GRUPOSEM" opens its whole data text, without the definition's filter.
    if (tipo_ != TipoVentana::Maestro || Formulario.toUpper() != QStringLiteral("05_GRUPOSEM")) {
        Botones->WhereForm = FiltroWhere;
        Botones->CampoWhere = CampoWhere;
        Botones->ValorWhere = ValorWhere;
    }
    Botones->SePuedeInsertar = PermitirADD;
    Botones->SePuedeActualizar = PermitirEDIT;
    Botones->SePuedeEliminar = PermitirDELETE;
    Botones->TD = TD;
    Botones->Formulario = Formulario;
    Botones->TipSQL = TipoSQL;
    Botones->MES = Sesion().mesACT;
    Botones->Pto = Sesion().puesto;
    Botones->FecPrg = Sesion().fechaProg;
    Botones->Titulo = TituloFrm;
    Botones->IdItemMenu = IdItem;
    if (tipo_ != TipoVentana::NuevoRegistro) Botones->setMarcoPrim(marco_);
    // The array gets one control as its template and the engine fills the rest. The destructor
    // takes the array away from the engine before it is destroyed.
    campos_ = std::make_unique<dataforms::ArregloCampos>(new dataforms::Campo(marco_));
    Botones->setCampoPrin(campos_.get());

    // In the master-detail window a handler connected earlier has already kept or refused the
    // pending line, so Cancel can arrive set and is not overwritten there. For the other two
    // windows the rules decide its value.
    connect(Botones, &engine::BotonesStandard::AntesDeGuardar, this, [this](bool& Cancel) {
        if (tipo_ != TipoVentana::MaestroDetalles) Cancel = ReglasAntesDeGuardar(tipo_, *ed_, Registro());
        // The change of connection happens once per window: guardaAdministrador_ stays set and
        // later saves go on with the same object. Sessions that may write users themselves never
        // switch.
        if (Cancel || guardaAdministrador_ || !EsFormaUsuarios() || security::ConexionAdministrador::SesionEscribeUsuarios())
            return;
        // A shared level account may not write users: the save runs on an administrator's
        // connection, as in the users window.
        dbaccess::TsrADO* adm = ConexionAdministrador();
        if (!adm) {
            Cancel = true;
            return;
        }
        guardar_ = std::make_unique<TransaccionGuardar>(tipo_, *adm);
        guardaAdministrador_ = true;
    }, Qt::DirectConnection);
    connect(Botones, &engine::BotonesStandard::AntesDeInsertar, this, [this](bool& Ok) {
        if (tipo_ != TipoVentana::MaestroDetalles) return;
        QString id;
        // The id is drawn before the record is written and then goes both to the engine and to the
        // Documento field, so the header and its registry row carry the same key. An empty id with
        // Ok true changes nothing.
        Ok = guardar_->AntesDeInsertar(Botones->TablaPri(), id);
        if (!Ok || id.isEmpty()) return;
        Botones->ID = id;
        for (dataforms::Campo* c : Campos())
            if (c->NombreCampo.compare(QStringLiteral("Documento"), Qt::CaseInsensitive) == 0) c->setTexto(Variant(id));
    }, Qt::DirectConnection);
    connect(Botones, &engine::BotonesStandard::Guardando, this,
            [this](scripts::cScriptSQL& vSQL, bool& EsNuevo, bool& Cancel, dbaccess::TsrFuente*& FNTD, int&, bool&) {
                // The type typed in the header has to be settled before the source is handed over;
                // otherwise the new voucher would take its number from the counter of the form's
                // default type.
                if (EsNuevo) FuenteDelTipoEscrito();
                guardar_->fuente = fuenteTD_.get();
                Cancel = !guardar_->Guardando(vSQL, EsNuevo, FNTD);
            }, Qt::DirectConnection);
    connect(Botones, &engine::BotonesStandard::DespuesDeGuardar, this, [this] { DespuesDeGuardar(); },
            Qt::DirectConnection);
    connect(Botones, &engine::BotonesStandard::Salida, this, [this](bool& OpResp) { Salida(OpResp); },
            Qt::DirectConnection);

    connect(Botones, &engine::BotonesStandard::EstablecerOpc, this, [this](int& idx) { MostrarOpcion(idx); },
            Qt::DirectConnection);
    // Exists only where the constructor called CrearSubtotales, which the quick window does not. A
    // definition without subtotals hides both the frame and its first control.
    if (fraST_) {
        dataforms::ControlCampo* t = txtST_->Item(0);
        if (FrmCfg->TieneST) {
            fraInfDere_->show();
            fraST_->show();
            t->setAnchoTit(Variant(1600));
            t->setAnchoDes(Variant(0));
            t->setAnchoTxt(Variant(2000));
            t->setAlineacion(1);
        } else {
            fraST_->hide();
            t->hide();
        }
    }

    // The filter, the permissions and the signal handlers are all in place by now, so opening the
    // data can already use them.
    Botones->AbrirRS(SQLform);
    if (Botones->ErrorRS) return Fallar();

    // The fields' events, once the engine has loaded every field control.
    for (int i = 0; i < campos_->Count(); ++i) {
        dataforms::Campo* c = Campo(i);
        if (!c) continue;
        connect(c, &dataforms::Campo::KeyPress, this, [this, i, c](int& KeyAscii) {
            // Only Enter is handled here. DecidirEnter picks the action from the field and the
            // state of the record, and setting KeyAscii to 0 keeps the key from being processed
            // further.
            if (KeyAscii != 13) return;
            const TeclaEnter t = DecidirEnter(tipo_, c->AccionENTER, c->TieneBusqueda, i, Botones->UltimoCampoVisible,
                                              Botones->EsNuevo() || Botones->EsEditado(), Botones->TieneSub);
            if (t.consumir) KeyAscii = 0;
            switch (t.accion) {
            case AccionTecla::Guardar: Botones->cmdBD_Click(7); break;
            case AccionTecla::Describir:
                // The typed code is looked up first. A code that is not in the list of a field
                // that demands one opens the search and focus stays; any other outcome moves on.
                c->Describir(QStringLiteral("="));
                if (!c->EstaEnLista() && c->Forzarlista) c->cmdBuscar_Click();
                else PasarCampo(c);
                break;
            case AccionTecla::Tabular: PasarCampo(c); break;
            case AccionTecla::EntrarRejilla:
                if (auto* md = qobject_cast<frmMaestroDetalles*>(this)) md->EntrarRejilla();
                break;
            case AccionTecla::Ninguna: break;
            }
        }, Qt::DirectConnection);
        connect(c, &dataforms::Campo::Validate, this, [c](bool& Cancel) { c->Validar(Cancel); }, Qt::DirectConnection);
        connect(c, &dataforms::Campo::RecibioEnfoque, this, [this, i] {
            // Arms the header save: the next time focus enters the line grid, EntrarRejilla saves
            // once and disarms it.
            if (auto* md = qobject_cast<frmMaestroDetalles*>(this)) md->EnfoqueCampos = true;
            if (tipo_ == TipoVentana::NuevoRegistro) return;
            auto& defs = FrmCfg->SeccionM().Campos();
            // Controls count from 0 and definitions from 1, so control 0 reads its help text from
            // Item(1).
            if (i < defs.Count()) {
                const QString ayuda = defs.Item(i + 1)->MensajeBE.trimmed();
                if (!ayuda.isEmpty()) GeneralPRG::AvisoEstado(ayuda);
            }
        }, Qt::DirectConnection);
        if (tipo_ != TipoVentana::NuevoRegistro) {
            connect(c, &dataforms::Campo::BuscarDato, this, [this](QString& Variable, QString& Valor, bool& Ok) {
                const auto r = ValorVariable(tipo_, VistaCampos(), Variable);
                Ok = r.has_value();
                if (Ok) Valor = *r;
            }, Qt::DirectConnection);
        }
        if (tipo_ != TipoVentana::MaestroDetalles) {
            connect(c, &dataforms::Campo::CambioGrupo, this, [this, i, c] {
                const QString grupo = c->Texto().toText();
                // The chosen group restricts the field right after this one. An empty group leaves
                // that field as it was.
                if (!grupo.isEmpty())
                    if (dataforms::Campo* sig = Campo(i + 1)) {
                        sig->setGrupoArt(grupo);
                        sig->MascaraAct = false;
                    }
                if (tipo_ == TipoVentana::NuevoRegistro) {
                    auto& defs = FrmCfg->SeccionM().Campos();
                    if (i < defs.Count()) {
                        const QString ayuda = defs.Item(i + 1)->MensajeBE.trimmed();
                        if (!ayuda.isEmpty()) GeneralPRG::AvisoEstado(ayuda);
                    }
                }
            }, Qt::DirectConnection);
            // The dialog starts from fields 1 to 3 and from the field after the one that asked.
            // When it closes without a fiscal name nothing is written; otherwise the name goes
            // into this field and its companion into the next one.
            connect(c, &dataforms::Campo::MostrarMascara, this, [this, i, c] {
                auto texto = [this](int k) { auto* x = Campo(k); return x ? x->Texto().toText() : QString(); };
                dataforms::FrmMascara dlg(this);
                dlg.GrupoEM = c->GrupoArt();
                dlg.NombreEM = texto(i + 1);
                dlg.Nombre = texto(1);
                dlg.Marca = texto(2);
                dlg.Referencia = texto(3);
                dlg.exec();
                if (!dlg.NombreFiscal.isEmpty()) {
                    c->setTexto(Variant(dlg.NombreFiscal));
                    if (dataforms::Campo* sig = Campo(i + 1)) sig->setTexto(Variant(dlg.NombreEM));
                }
                c->setFocus();
            }, Qt::DirectConnection);
        }
        if (tipo_ == TipoVentana::Maestro && Formulario.toUpper() == QStringLiteral("C0625")) {
            // One filler is shared by all the fields, made with the first of them. Its calls are
            // skipped while the record is only being browsed, so moving between records does not
            // rewrite fields.
            if (!relleno_) relleno_ = std::make_unique<RellenoPuc>(*ed_, VistaCampos());
            connect(c, &dataforms::Campo::FueModificado, this, [this, i] {
                if (Botones->EsNuevo() || Botones->EsEditado()) relleno_->FueModificado(i, Botones->EsNuevo());
            }, Qt::DirectConnection);
            if (i == 6)
                connect(c, &dataforms::Campo::PerdioEnfoque, this, [this] {
                    if (Botones->EsNuevo() || Botones->EsEditado()) relleno_->SalioSubcuenta();
                }, Qt::DirectConnection);
        }
    }

    // Comes after the loop because handlers attach to controls that exist now.
    AdjuntarManejadores();
    setWindowTitle(TituloFrm);
    vrDevuelto_.clear();
    primeraActivacion_ = true;
    // Key events go to the child that has focus, so the window shortcuts work only if its children
    // carry this filter. Children made later need it installed separately, as ReemplazarOpciones
    // does.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Gives the helpers access to the fields by index without knowing the window. The functions hold
// this, so the view must not outlive the window, and an index has to name an existing field:
// Campo(k) is used without a null test.
CamposVentana VentanaDatos::VistaCampos() const {
    CamposVentana v;
    v.cuenta = [this] { return campos_ ? campos_->Count() : 0; };
    v.texto = [this](int k) { return Campo(k)->Texto().toText(); };
    v.setTexto = [this](int k, const QString& t) {
        // An unchanged text is not written, so a helper that sets the same value again starts no
        // new round of change events.
        if (Campo(k)->Texto().toText() != t) Campo(k)->setTexto(Variant(t));
    };
    v.nombreCampo = [this](int k) { return Campo(k)->NombreCampo; };
    return v;
}

// A mix of copies and live access: the plain members are taken when this is called, while campo
// and columna read the window at the moment they are used. It is therefore built anew for each
// check and each after-save run.
RegistroVentana VentanaDatos::Registro() const {
    RegistroVentana r;
    r.objetoSQL = FrmCfg->SeccionM().ObjetoSQL;
    r.codForm = FrmCfg->CodForm;
    r.esNuevo = Botones->EsNuevo();
    if (auto* c = Campo(0)) r.primerCampo = c->Texto().toText();
    r.campo = [this](const QString& nombre) -> std::optional<QString> {
        for (dataforms::Campo* c : Campos())
            if (c->NombreCampo.compare(nombre, Qt::CaseInsensitive) == 0) return c->Texto().toText();
        return std::nullopt;
    };
    r.columna = [this](const QString& nombre) { return Botones->Field(nombre, Variant::null()); };
    r.idRS = Botones->IdRS.toText();
    r.modoApertura = ModoApertura;
    r.salir = [this] { Botones->cmdBD_Click(13); };
    r.mostrarCuenta = [this](const QString& codigo) {
        auto rs = Botones->ConjuntoDatos();
        if (!rs) return;
        // The query runs again first, since the wanted account may have been written after the
        // rows were read. If the code is not found the cursor is past the end, and the first row
        // is shown instead.
        rs->Requery();
        if (rs->RecordCount() == 0) return;
        rs->MoveFirst();
        rs->Find(QStringLiteral("Codigo = ") + ado::criterionText(codigo));
        if (rs->isEOF()) rs->MoveFirst();
        Botones->Mostrar();
    };
    return r;
}

void VentanaDatos::DespuesDeGuardar() {
    // The rules write on the window's connection and on the session's, so without a session
    // nothing is done.
    if (Sesion().fmED) ReglasDespuesDeGuardar(tipo_, *ed_, *Sesion().fmED, Registro());
}

// Exit choices of the master windows.
void VentanaDatos::Salida(bool& OpResp) {
    // Answers: 0 leaves the program, 1 closes this window, anything else goes back with OpResp
    // untouched.
    const int r = DlgPersonal::MensajePersonal(QStringLiteral("Salir del Sistema"), QStringLiteral("¿Que desea hacer?"),
                                               QStringLiteral("Salir del Sistema; Cerrar Formulario; Volver"), 1, 2);
    if (r == 0) {
        OpResp = true;
        Sesion().permitirSalir = true;
        // The windows inside the main window count too: one with unsaved changes refuses to
        // close, and then the program goes on.
        auto abiertas = [] {
            QList<QWidget*> v;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) v << w;
            if (shell::Principal* p = shell::Principal::Instancia(); p && p->AreaMDI())
                for (QMdiSubWindow* sub : p->AreaMDI()->subWindowList())
                    if (sub->isVisible()) v << sub;
            return v;
        };
        for (QWidget* w : abiertas()) {
            // This window is closed last, so it and the subwindow that holds it are passed over,
            // and so is the main window.
            if (w == this || w->objectName() == QStringLiteral("Principal")) continue;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget() == this) continue;
            w->close();
        }
        close();
        // One window left means the main one: the others agreed to close. With two or more, one of
        // them refused and the program stays.
        if (abiertas().size() <= 1) QApplication::quit();
    } else if (r == 1) {
        OpResp = true;
        close();
    }
}

void VentanaDatos::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (primeraActivacion_) {
        // Cleared before the call, since the first activation can hide or show windows and a
        // second show event must not repeat it.
        primeraActivacion_ = false;
        PrimeraActivacion();
    }
}

// Carries out what the opening mode asks for, once the window is on screen. It runs from the first
// show event and not from the constructor because it sets focus, clicks engine buttons and can
// show messages.
void VentanaDatos::PrimeraActivacion() {
    if (tipo_ == TipoVentana::Maestro) {
        const int k = FrmCfg->SeccionM().PrimerEnfoque;
        if (k < campos_->Count()) {
            if (dataforms::Campo* c = Campo(k); c && c->isVisible()) c->setFocus();
            Botones->SubTotBD();
        }
    }
    ModoApertura = FrmCfg->ModoApertura;
    const bool detalles = tipo_ == TipoVentana::MaestroDetalles;
    switch (ModoApertura) {
    case appdef::AperturaADD: Botones->cmdBD_Click(4); break;
    case appdef::AperturaEditar: {
        auto rs = Botones->ConjuntoDatos();
        // The master and quick windows have nothing to edit without a row: the window hides and
        // counts as cancelled, so a later close asks nothing.
        if (!detalles && (!rs || rs->RecordCount() == 0)) {
            hide();
            Ask::msgBox(QStringLiteral("No existen Articulos que cumplan con el criterio de Busqueda"));
            cancelado_ = true;
            return;
        }
        if (detalles && rs && rs->Fields().Count() > 0) {
            // The key as one literal, whatever it holds.
            const int t = rs->Fields().Item(0).Type();
            // Types 200 to 210 get the value as quoted text, others get it bare: a numeric column
            // Id with the value 15 gives Id = 15.
            const bool texto = t >= 200 && t <= 210;
            const QString criterio = rs->Fields().Item(0).Name() + QStringLiteral(" = ") +
                                     (texto ? ado::criterionText(VrInicial) : VrInicial);
            Botones->BuscarPASU(criterio, 0);
        } else if (rs && rs->RecordCount() > 0) {
            rs->MoveFirst();
            Botones->Mostrar();
        }
        Botones->cmdBD_Click(5);
        break;
    }
    case 3:
        if (detalles) {
            Botones->cmdBD_Click(0);
        } else if (auto rs = Botones->ConjuntoDatos(); rs && rs->Fields().Count() > 0) {
            const QString sep = FrmCfg->SeccionM().SepLlave;
            QString v = VrInicial;
            // A separator inside the value is doubled so it does not end the literal early: with '
            // as separator, O'Neil becomes 'O''Neil'. An empty separator leaves the value bare.
            if (!sep.isEmpty()) v.replace(sep, sep + sep);
            Botones->BuscarPASU(rs->Fields().Item(0).Name() + QStringLiteral(" = ") + sep + v + sep, 0);
        }
        break;
    // Modes 4 and 5 press different ends of the navigation buttons: in mode 4 the master-detail
    // window presses 3 and the others 0; in mode 5 the others press 3 and the master-detail window
    // does nothing.
    case 4: Botones->cmdBD_Click(detalles ? 3 : 0); break;
    case 5:
        if (!detalles) Botones->cmdBD_Click(3);
        break;
    default: break;
    }
}

// Asks about unsaved changes before closing. Whether the window may close is read from the edit
// state afterwards, not from the answer: after a refused save, or when the user goes back, the
// record is still being edited and the event is ignored.
void VentanaDatos::closeEvent(QCloseEvent* e) {
    if (!cancelado_ && (Botones->EsNuevo() || Botones->EsEditado())) {
        // Save or discard through the window's own buttons; a refused save keeps it open.
        const auto r = GeneralPRG::PreguntarCambiosSinGuardar();
        if (r == GeneralPRG::GuardarCambios) {
            Botones->cmdBD_Click(7);
        } else if (r == GeneralPRG::DescartarCambios) {
            // Tells the cancel handler that the discard comes from closing, so a voucher started
            // in this window goes with its lines. The guard resets the flag on each way out, an
            // exception included.
            descartando_ = true;
            const auto fin = qScopeGuard([this] { descartando_ = false; });
            Botones->cmdBD_Click(6);
        }
    }
    if (!cancelado_ && (Botones->EsNuevo() || Botones->EsEditado())) {
        e->ignore();
        show();
        raise();
        return;
    }
    Botones->CerrarCRs();
    QWidget::closeEvent(e);
}

// True means the key is used up and the control with focus does not get it; false lets it through.
bool VentanaDatos::TeclaVentana(QKeyEvent* k) {
    const bool editando = Botones->EsNuevo() || Botones->EsEditado();
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Escape is button 6, cancel, while a record is edited and button 13, exit, otherwise.
        Botones->cmdBD_Click(editando ? 6 : 13);
        return true;
    }
    if (k->key() == Qt::Key_F9 && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        MostrarOrigenDefinicion();
        return true;
    }
    if (mods == Qt::ControlModifier && k->key() == Qt::Key_F5 && tipo_ == TipoVentana::MaestroDetalles) {
        static_cast<frmMaestroDetalles*>(this)->AbrirAprobacion();
        return true;
    }
    if (mods == Qt::ControlModifier && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z) {
        const int idx = Cifrar::BuscarAtajo(k->key());
        // 255 means the letter has no button; the key goes on to the control.
        if (idx == 255) return false;
        const bool deEdicion = idx == 6 || idx == 7;
        // While a record is edited Ctrl+A is the box's own: it selects the text typing replaces.
        if (editando && !deEdicion && k->matches(QKeySequence::SelectAll)) return false;
        // Buttons 6 and 7 belong to editing and the others to browsing. A shortcut of the wrong
        // state is swallowed without effect: button 4 pressed while editing compares false with
        // true and stops here.
        if (deEdicion != editando) return true;
        // Button 11 has no shortcut in the quick window; the key is used up all the same.
        if (idx == 11 && tipo_ == TipoVentana::NuevoRegistro) return true;
        if (Botones->cmdBD(idx) && Botones->cmdBD(idx)->isEnabled()) {
            int boton = idx;
            Botones->cmdBD_Click(boton);
        }
        return true;
    }
    return false;
}

void VentanaDatos::MostrarOrigenDefinicion() {
    DlgPersonal::MensajePersonal(
        QStringLiteral("Origen de Configuracion"),
        QStringLiteral("Este formulario [") + FrmCfg->CodForm +
            (FrmCfg->DistinguirTE ? QStringLiteral("-") + QString::number(Sesion().numTipoEmpresa) : QString()) +
            QStringLiteral("] esta definido en ") +
            (FrmCfg->Origen == appdef::CfgBD ? QStringLiteral("la Base de Datos") : QStringLiteral("el Archivo de Recursos")),
        QStringLiteral("Aceptar"), 0, 0, 5000);
}

bool VentanaDatos::eventFilter(QObject* obj, QEvent* e) {
    // A window whose load failed, or that has no definition yet, takes no shortcuts: the handler
    // reads FrmCfg and the engine's state.
    if (e->type() == QEvent::KeyPress && !cancelado_ && FrmCfg) {
        if (TeclaVentana(static_cast<QKeyEvent*>(e))) return true;
    }
    return QWidget::eventFilter(obj, e);
}

// --- frmMaestro ---

frmMaestro::frmMaestro(QWidget* parent) : VentanaDatos(TipoVentana::Maestro, parent) {
    setObjectName(QStringLiteral("frmMaestro"));
    // Places in twips inside the panel: left, top, width, height.
    CrearOpciones({
        {"0", {}},
        {"1 - Consola de Ventas",
         {{"cmdOp1_Detener", "Detener", false, 360, 360, 1935, 405}, {"ChameleonBtn1", "Estadisticas...", false, 2760, 360, 1935, 405}}},
        {"2 - Precios de Venta IMP", {{"cmdRPV", "Nuevo PV", false, 240, 240, 2295, 405}}},
        {"3 - Balance Inicial",
         {{"cmdIngresar", "Ingresar...", false, 120, 240, 1455, 400}, {"cmdCosolidarIN", "Consolidar", false, 120, 720, 1455, 400}}},
        {"4 - Conteo Fisico",
         {{"cmdOpciones", "Opciones", false, 240, 240, 1455, 405}, {"cmdAjustar", "Ajustar F/S", false, 240, 720, 1455, 405}}},
        {"5 - Saldos Cuentas",
         {{"cmdBalance(0)", "Balance...", false, 120, 240, 1695, 375}, {"cmdBalance(1)", "Nueva plantilla", false, 120, 720, 1695, 375},
          {"cmdBalance(2)", "Modificar plantilla", false, 1920, 240, 1935, 375}, {"cmdACPE", "Ajustar CPE", false, 1920, 720, 1935, 375}}},
        {"6 -  Catalogo",
         {{"OpcArtPV", "Costo/PreciosVenta", false, 120, 240, 2055, 420}, {"ChameleonBtn6", "Movimiento", false, 2400, 240, 2055, 420},
          {"cmdEliminarArt", "Eliminar / Ocultar", false, 120, 720, 2055, 420},
          {"cmdConvertirUnd", "Convertir UndCom", false, 5160, 240, 1935, 420},
          {"CmdRecodificar", "Recodificar Articulos", true, 5160, 720, 1935, 420}}},
        {"7 - Pedidos IMP",
         {{"cmdActualizarPI", "Actualizar", false, 360, 240, 1695, 375}, {"cmdGenerarPP", "GenerarPedidoProv", false, 360, 720, 1695, 375},
          {"ChameleonBtn4", "Ver Dias de Inventario", false, 2160, 240, 1815, 375},
          {"ChameleonBtn3", "Exportar HTML", false, 2160, 720, 1815, 375}}},
        {"8 - PUC", {{"cmdRevisar", "Revisar", false, 480, 240, 1695, 375}}},
        {"9 - Terceros",
         {{"Bt9_1(0)", "Vincular Clientes", false, 120, 240, 2055, 375}, {"Bt9_1(1)", "Vincular Proveedores", false, 120, 720, 2055, 375},
          {"Bt9_1(4)", "Vincular Vendedores ..", false, 2280, 240, 2055, 375}}},
        {"10 Exportar", {{"CmdExportarVista", "Exportar...", false, 480, 240, 1935, 405}}},
        {"11 Consulta Puntos", {{"ChameleonBtn2", "Consultar puntos...", false, 360, 360, 1935, 405}}},
        {"12 - Clientes ", {{"OpcClientes", "Opciones ...", false, 480, 360, 1695, 375}}},
        {"13- Lista Precios",
         {{"CmdCalcPV", "Nuevo PV", false, 240, 240, 2295, 405}, {"ChameleonBtn5", "Exportar HTML", false, 240, 720, 2295, 405}}},
        {"14 - Cajas",
         {{"mcbVincularRes", "Vincular Resolucion...", false, 120, 240, 2295, 375, true},
          {"mcbDesVincularRes", "DesVincular Resol...", false, 120, 720, 2295, 375, true}}},
    });
    // The band holds a panel of 1185 twips at top 100.
    banda_->setFixedHeight(Px(1455));
    // The grid, the subtotals and the photo labels are made before Cargar, which sets up the
    // subtotals and installs the event filter on the children it finds.
    CrearRejillaVista();
    CrearSubtotales(new dataforms::Campo(this));
    fraFotos = new QGroupBox(QStringLiteral("Fotos: "), marco_);
    fraFotos->setObjectName(QStringLiteral("fraFotos"));
    fraFotos->setGeometry(Px(6240), Px(120), Px(5655), Px(5535));
    fraFotos->hide();
    // One row per photo with left, top, width and height in twips inside the frame: two above and
    // two below.
    const int sitios[4][4] = {{120, 240, 2650, 2500}, {2900, 240, 2650, 2500}, {120, 2880, 2655, 2505}, {2880, 2880, 2655, 2505}};
    for (int i = 0; i < 4; ++i) {
        ImgProd[i] = new QLabel(fraFotos);
        ImgProd[i]->setObjectName(QStringLiteral("ImgProd(%1)").arg(i));
        ImgProd[i]->setScaledContents(true);
        ImgProd[i]->setGeometry(Px(sitios[i][0]), Px(sitios[i][1]), Px(sitios[i][2]), Px(sitios[i][3]));
    }
    // Each move to another record brings its photos and decides again whether the conversion
    // button can be used.
    connect(Botones, &engine::BotonesStandard::SeMovio, this, [this] {
        MostrarFotos();
        HabilitarConversion();
    }, Qt::DirectConnection);
    TMP = new QTimer(this);
    TMP->setObjectName(QStringLiteral("TMP"));
    TMP->setInterval(10000);
    connect(TMP, &QTimer::timeout, this, &frmMaestro::TMP_Timer);
    Cargar();
    // The ten-second refresh runs by itself only in this form; elsewhere the timer exists but is
    // not started here.
    if (!cancelado_ && Formulario == QStringLiteral("Q0305")) TMP->start();
    if (!cancelado_ && EsFormaProductos()) {
        // Put at the right edge first, so the positions taken below are those of the frame's real
        // place.
        fraFotos->move(std::max(0, width() - fraFotos->width() - Px(200)), fraFotos->y());
        fraFotos->show();
        mFotos::TomarPosiciones({this, fraFotos, ImgProd});
        MostrarFotos();
        // The units a product can be converted from: not the single piece (unit 1), more than one piece.
        if (auto rs = ed_->OpenRS(QStringLiteral("SELECT IdUnidad FROM unidadescom WHERE IdUnidad <> '1' AND Piezas > 1"))) {
            if (rs->RecordCount() > 0) rs->MoveFirst();
            // The units are kept as one text in braces, 6 and 12 giving {6}{12}. The braces make
            // the search exact: {2} is not found although 12 contains a 2.
            for (; !rs->isEOF(); rs->MoveNext()) unidadesPiezas_ += u'{' + (*rs)[0].Value().toText() + u'}';
        }
        HabilitarConversion();
    }
}

// "Convertir UndCom" serves a product of a unit of several pieces, once a tool serves the button.
void frmMaestro::HabilitarConversion() {
    QAbstractButton* b = BotonOpcion(QStringLiteral("cmdConvertirUnd"));
    // A button without a handler keeps the disabled state ConectarBotonesOpcion gave it, so this
    // method cannot enable something that would do nothing.
    if (!b || !EsFormaProductos() || !ManejadoresVentana::Boton(manejadores_, b->objectName())) return;
    QString unidad;
    for (dataforms::Campo* c : Campos())
        if (c->NombreCampo.compare(QStringLiteral("UndComercial"), Qt::CaseInsensitive) == 0) unidad = c->Texto().toText().trimmed();
    b->setEnabled(!unidad.isEmpty() && unidadesPiezas_.contains(u'{' + unidad + u'}', Qt::CaseInsensitive));
}

bool frmMaestro::EsFormaProductos() const {
    return Formulario == QStringLiteral("C0105") || Formulario == QStringLiteral("C0705");
}

// The photos of the current product; a record without product or a photo that cannot be read
// leaves the pictures as they were.
void frmMaestro::MostrarFotos() {
    if (!EsFormaProductos() || !fraFotos) return;
    auto rs = Botones->ConjuntoDatos();
    // A position of 0 or less means there is no current record to take a product from.
    if (!rs || rs->RecordCount() == 0 || rs->AbsolutePosition() <= 0) return;
    QString error;
    const Variant id = Botones->Field(QStringLiteral("IdProd"), Variant::null(), &error);
    if (!error.isEmpty() || id.isNull()) return;
    try {
        mFotos::CargarFoto(id.toText(), {this, fraFotos, ImgProd}, Sesion().rutaFotos);
    } catch (const VbError&) {
    }
}

bool frmMaestro::eventFilter(QObject* obj, QEvent* e) {
    for (int i = 0; i < 4; ++i) {
        if (obj != ImgProd[i]) continue;
        // The click is acted on and then still passed to the base filter, so the label gets its
        // normal event too. The labels receive this filter because they already exist when Cargar
        // installs it.
        if (e->type() == QEvent::MouseButtonPress) mFotos::ClickFoto(i, {this, fraFotos, ImgProd});
        else if (e->type() == QEvent::MouseButtonDblClick) mFotos::AjustarFotos(0, i, {this, fraFotos, ImgProd});
    }
    return VentanaDatos::eventFilter(obj, e);
}

void frmMaestro::resizeEvent(QResizeEvent* e) {
    VentanaDatos::resizeEvent(e);
    // The frame is still null while resize events arrive before its creation, and hidden in forms
    // without photos.
    if (!fraFotos || fraFotos->isHidden()) return;
    fraFotos->move(std::max(0, width() - fraFotos->width() - Px(200)), fraFotos->y());
    // Entry 9 of the shared position table has to follow the frame's left edge, in twips, whenever
    // the frame moves.
    mFotos::PosicionFotos()[9] = TsrTwips::toTwips(fraFotos->x());
}

void frmMaestro::TMP_Timer() {
    // Refreshes only a window that was already shown and is active, and never during an edit,
    // where reading the rows again would disturb what is being typed.
    if (primeraActivacion_ || !isActiveWindow()) return;
    if (Botones->EsNuevo() || Botones->EsEditado()) return;
    Botones->Refrescar();
    if (rejillaVista_) rejillaVista_->VerUF();
    Botones->SubTotBD();
}

std::function<void()> frmMaestro::BotonPropio(const QString& nombre) {
    if (nombre != QStringLiteral("cmdOp1_Detener")) return {};
    return [this] {
        QAbstractButton* b = BotonOpcion(QStringLiteral("cmdOp1_Detener"));
        // The caption is the state: "Detener" means the next click stops the timer, "Continuar"
        // that it starts it again. Changing the caption elsewhere would reverse the action.
        const bool detener = b->text() == QStringLiteral("Detener");
        if (detener) TMP->stop();
        else TMP->start();
        const QString t = detener ? QStringLiteral("Continuar") : QStringLiteral("Detener");
        b->setText(t);
        b->setToolTip(t);
    };
}

// Form "02_04 X": amount, cost and their ratio from the line sums of columns 11 and 12.
void frmMaestro::ActSubtotales() {
    VentanaDatos::ActSubtotales();
    if (Formulario != QStringLiteral("02_04 X") || !rejillaVista_) return;
    const double a = rejillaVista_->SubTotal(1, 11).toDouble();
    const double b = rejillaVista_->SubTotal(1, 12).toDouble();
    auto fijar = [this](int k, const QString& texto) {
        if (dataforms::ControlCampo* c = TxtST()->Item(k)) c->setTexto(Variant(texto));
    };
    fijar(0, VbFormat::format(Variant(a), QStringLiteral("Currency")));
    fijar(1, VbFormat::format(Variant(b), QStringLiteral("Currency")));
    // The ratio is column 12 over column 11: 150 over 200 gives 0.75, shown as a percentage. A
    // first sum of zero or less gives 0 and avoids the division.
    fijar(2, VbFormat::format(Variant(a > 0 ? b / a : 0.0), QStringLiteral("Percent")));
}

void frmMaestro::GenerarDocumentoCotizacion() {
    if (Botones->EsNuevo() || Botones->EsEditado()) {
        // Pending changes are saved first, because the dialog works from the stored record; if the
        // save fails nothing is generated.
        if (!Botones->Guardar()) {
            Ask::msgBox(QStringLiteral("No se pudo guardar"));
            return;
        }
    }
    QString error;
    // A quotation that already produced its document is refused here, so the same record does not
    // produce a second one.
    if (TextoVerdadero(Botones->Field(QStringLiteral("Sincronizado"), Variant::null(), &error).toText())) {
        Ask::msgBox(QStringLiteral("Esta cotizacion ya fue generada. Es el Documento No.") +
                        Botones->Field(QStringLiteral("IdDocOS"), Variant::null()).toText(),
                    vbExclamation, QStringLiteral("Advertencia"));
        return;
    }
    // The form code picks the dialog: FrmItemsCT for quotations and outgoing documents, FrmItemsDE
    // for incoming ones. Another code ends the method without a message.
    const QString cod = Formulario.toUpper();
    QString dialogo;
    if (cod == QStringLiteral("COTIZACIONES") || cod == QStringLiteral("ORDENESSALIDA") || cod == QStringLiteral("FACTURASVENTA"))
        dialogo = QStringLiteral("FrmItemsCT");
    else if (cod == QStringLiteral("ORDENESENTRADA") || cod == QStringLiteral("FACTURASCOMPRA"))
        dialogo = QStringLiteral("FrmItemsDE");
    else
        return;
    if (!ClassFactory::isRegistered(dialogo)) {
        Ask::msgBox(shell::MensajeNoDisponible(dialogo), vbInformation, GeneralPRG::TituloPrograma());
        return;
    }
    auto w = ClassFactory::create<QWidget>(dialogo);
    const int ini = windowTitle().indexOf(u'['), fin = windowTitle().indexOf(u']', ini + 1);
    // The key is the text between the first pair of brackets: "Ventas [C01] x" gives C01. Without
    // a complete pair the whole title is used.
    const QString clave = ini >= 0 && fin > ini ? windowTitle().mid(ini + 1, fin - ini - 1) : windowTitle();
    w->setProperty("IdxForm", GeneralPRG::FormularioAbierto(clave, 0));
    QString codInicial;
    // The first line's product becomes the starting code; with no lines or a null product it stays
    // empty.
    if (auto rs = RsSecondary(); rs && rs->RecordCount() > 0) {
        rs->MoveFirst();
        const Variant v = rs->Fields().Item(QStringLiteral("codproducto")).Value();
        if (!v.isNull()) codInicial = v.toText();
    }
    w->setProperty("CodInicial", codInicial);
    w->setProperty("TC", 1);
    // The dialog knows the window only through these properties, so all of them are set before
    // exec.
    w->setProperty("Llave", Botones->Llave().toQVariant());
    if (auto* d = qobject_cast<QDialog*>(w.get())) d->exec();
    w.reset();
    Botones->Enlazar();
}

// --- FrmNR ---

FrmNR::FrmNR(QWidget* parent) : VentanaDatos(TipoVentana::NuevoRegistro, parent) {
    setObjectName(QStringLiteral("FrmNR"));
    setWindowTitle(QStringLiteral("Nuevo Registro"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(Px(10890), Px(7740));
    // Connected before Cargar so that a load already sizes the window. The call after Cargar sizes
    // it once more when all setup is done.
    connect(Botones, &engine::BotonesStandard::DespuesDeCargar, this, [this] { Dimensionar(); }, Qt::DirectConnection);
    Cargar();
    if (!cancelado_) Dimensionar();
}

bool FrmNR::AbrirConexion() {
    dbaccess::TsrADO* s = Sesion().fmED;
    // A twin of the session's connection for reading; saves still go through the session's. The
    // window owns it through propia_, and ed_ is just a plain pointer to it.
    if (s) propia_ = s->PrestarGemela();
    if (!propia_) {
        Ask::msgBox(QStringLiteral("Parece que ha perdido conexion con el Servidor << ") + (s ? s->DireccionIP() : QString()) +
                    QStringLiteral(" >> La Base de Datos << ") + (s ? s->BaseDatosActiva() : QString()) +
                    QStringLiteral(" >> No se Abrio"));
        return false;
    }
    ed_ = propia_.get();
    return true;
}

// Sized to its fields.
void FrmNR::Dimensionar() {
    int alto = 0, ancho = 0;
    for (dataforms::Campo* c : Campos()) {
        // isHidden is used because isVisible is false for all children until the window itself is
        // shown, and this also runs in the constructor.
        if (c->isHidden()) continue;
        alto = std::max(alto, c->y() + c->height());
        ancho = std::max(ancho, c->x() + c->width());
    }
    // With no visible field there is nothing to measure, and the size set in the constructor
    // stays.
    if (alto == 0 && ancho == 0) return;
    // Never narrower than the command bar: its buttons stay reachable on a form of narrow fields.
    resize(std::max(ancho + Px(1000), Px(9975)), alto + Px(2000));
}

// Return choice.
void FrmNR::Salida(bool& OpResp) {
    auto rs = RsPrimary();
    // Without a current row the value of an earlier call is kept and offered again.
    if (rs && rs->RecordCount() > 0 && !rs->isEOF() && !rs->isBOF()) {
        // The engine's key of the current record (the saved one right after a save).
        const QString llave = FrmCfg->SeccionM().LlaveUnica;
        const QString id = Botones->IdRS.toText();
        // The engine's key comes first; without it the first column serves when the definition
        // names no key field, else that field's value.
        vrDevuelto_ = !id.isEmpty() ? id : llave.isEmpty() ? (*rs)[0].Value().toText() : Botones->Field(llave).toText();
    }
    const int r = DlgPersonal::MensajePersonal(
        QStringLiteral("Retornar"),
        QStringLiteral("Está preparado para retornar el siguiente Código: <<  ") + vrDevuelto_ +
            QStringLiteral("  >>\r\r¿Que desea hacer?"),
        QStringLiteral("Retornar Valor; Salir sin retornar; Continuar Creando"), 0, 2);
    if (r == 0) {
        OpResp = true;
        // Hidden and not closed, so the code that opened the window can still read the returned
        // value. Leaving without a value clears it first; going on leaves OpResp untouched.
        hide();
    } else if (r == 1) {
        OpResp = true;
        vrDevuelto_.clear();
        hide();
    }
}

// --- frmMaestroDetalles ---

frmMaestroDetalles::frmMaestroDetalles(QWidget* parent) : frmMaestroDetalles(parent, Carga::Normal) {}

frmMaestroDetalles::frmMaestroDetalles(QWidget* parent, Carga carga)
    : VentanaDatos(TipoVentana::MaestroDetalles, parent), carga_(carga) {
    // Builds the grids, the panels and their labels and only then calls Cargar. The handlers
    // connected here run before those Cargar connects to the same signal, so the pending line is
    // dealt with before the header's own check.
    setObjectName(QStringLiteral("frmMaestroDetalles"));
    CrearRejillaVista();
    CrearSubtotales(new dataforms::TsrCampo(this));
    rejilla_ = new grid::RejillaEsp(this);
    rejilla_->setObjectName(QStringLiteral("RejillaEsp2"));
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, rejilla_, 1);
    Botones->setRejillaEspecial02(rejilla_);
    // The detail grid starts below the lowest header field.
    connect(Botones, &engine::BotonesStandard::CargoCampos, this, [this](float& MaxY) {
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(marco_, 0);
        // The header gets a fixed height of its fields plus 200 twips and no stretch, so the grid
        // takes the rest. The Tab chain is renewed here because the fields have just been made.
        marco_->setFixedHeight(Px(int(MaxY) + 200));
        EncadenarRejilla();
    }, Qt::DirectConnection);
    connect(rejilla_, &grid::RejillaEsp::CambioDatos, this, [this] { Botones->SubTotBD(); });
    // A new line is read back with the header's totals instead of the whole detail and the totals apart.
    connect(rejilla_, &grid::RejillaEsp::FilaNuevaGuardada, this,
            [this](ado::Recordset& filas, const QString& campo, const QString& llave, bool& leida, bool& totales) {
                leida = Botones->LineaGuardada(filas, campo, llave, totales);
            }, Qt::DirectConnection);
    connect(Botones, &engine::BotonesStandard::DespuesDeCancelar, this, [this] { DespuesDeCancelar(); },
            Qt::DirectConnection);
    // A line typed and not yet left is kept before its header, as leaving its row would keep it;
    // a line that cannot be kept stops the save. Under a new header that was never saved (its
    // save on entering the grid was refused) the grid still relates to the record shown before:
    // the line is not kept there.
    connect(Botones, &engine::BotonesStandard::AntesDeGuardar, this, [this](bool& Cancel) {
        // Nothing to keep unless the grid is in edit mode and its row was changed; a save already
        // refused is not touched.
        if (Cancel || !rejilla_->ModEdit || !rejilla_->FilaModificada) return;
        if (Botones->EsNuevo()) {
            Ask::msgBox(QStringLiteral("La línea escrita no se guardó: el encabezado nuevo no se pudo guardar. Corrija lo que "
                                       "indicó el mensaje anterior, guarde el encabezado y escriba de nuevo la línea."),
                        vbExclamation, QStringLiteral("Línea sin guardar"));
            Cancel = true;
        } else if (!rejilla_->Guardar()) {
            Cancel = true;
        }
    }, Qt::DirectConnection);
    // The import of lines asks for the header's number; the current header answers.
    connect(rejilla_, &grid::RejillaEsp::ObtenerCmpSM, this,
            [this](const QString& NombreCmp, Variant& ValorCmp, bool&) {
                // A field the header lacks gives an empty text, not Null.
                ValorCmp = Botones->Field(NombreCmp, Variant(QString()));
            }, Qt::DirectConnection);
    connect(rejilla_, &grid::RejillaEsp::DespuesDeImportar, this, [this] { Botones->Refrescar(); },
            Qt::DirectConnection);
    connect(rejilla_, &grid::RejillaEsp::DobleClick, this, [this](QString&, Variant& VrLlave, QString&) {
        if (Formulario == QStringLiteral("04_04")) AbrirCuentasTDFP(VrLlave);
    }, Qt::DirectConnection);
    CrearOpciones({
        {"0", {}},
        {"1 - Contenedores SIA",
         {{"Bt5_1", "Exportar"}, {"cmdTrasladar", "Trasladar"}, {"cmdPreparar", "Preparar"}, {"CmdFacturar", "Facturar"},
          {"cmdImportarDF", "Importar..."}, {"cmdVincular", "Vincular Excel ..."}, {"CmdOpcConte", "Opciones..."}}},
        {"2 - Transacciones", {}},
        {"3 - TransaccionesIN", {{"cmdImportar", "Importar..."}}},
        {"4 - Formularios",
         {{"cmdAutoLlenar", "Autollenar..."}, {"cmdExoprtarTxt", "ExportarTXT"}, {"cmdExpMenu", "Generar Menu"},
          {"cmdExportar", "Exportar SQL ..."}}},
        {"5 - Cerrar Contenedores", {{"cmdVerCC", "Ver...", true}, {"cmdCompletarGC", "Cerrar...", true}}},
        {"6 - Contenedores Comerciales",
         {{"Bt6_1", "Exportar"}, {"Bt6_2", "Generar..."}, {"Bt6_3", "Costear..."}, {"Bt6_4", "PrecioVenta..."},
          {"CmdImportarDatos", "Importar..."}}},
        {"7 - P y G", {{"CalcPyG", "Calcular P y G."}, {"cmdCierreRes", "Cierre de Resultados"}}},
        {"8 - PedidosIMP", {}},
        {"9 - xxxxxxx", {}},
    });
    lblEstadoTrans = new QLabel(Opciones(2));
    lblEstadoTrans->setObjectName(QStringLiteral("lblEstadoTrans"));
    lblEstadoTrans->hide();
    // The cast holds because panel 2 has no placed buttons and so was given a grid. In panel 3 the
    // label goes to row 1, below the import button at row 0.
    static_cast<QGridLayout*>(Opciones(2)->layout())->addWidget(lblEstadoTrans, 0, 0);
    lblBalanceo = new QLabel(Opciones(3));
    lblBalanceo->setObjectName(QStringLiteral("lblBalanceo"));
    lblBalanceo->hide();
    static_cast<QGridLayout*>(Opciones(3)->layout())->addWidget(lblBalanceo, 1, 0);
    banda_->setFixedHeight(Px(1455));
    rejilla_->installEventFilter(this);
    rejilla_->Grid()->installEventFilter(this);
    Cargar();
    // These two buttons are made hidden and appear only when the definition filters by the value
    // CC. The pointers are not tested, so both names must stay in panel 5.
    if (!cancelado_ && ValorWhere == QStringLiteral("CC")) {
        BotonOpcion(QStringLiteral("cmdVerCC"))->show();
        BotonOpcion(QStringLiteral("cmdCompletarGC"))->show();
    }
}

bool frmMaestroDetalles::AbrirConexion() {
    // The session's connection is checked once an opening: the menu's already did, unless a
    // filter's dialog came between.
    appdef::cAplicacion* app = Sesion().objAplicacion;
    const bool verificada = app && app->ConexionVerificadaPara(FrmCfg);
    // The check is made only when this kind of opening asks for it and the application has not
    // already checked for the same definition.
    if (carga_ == Carga::VerificarConexion && !verificada && !GeneralPRG::ConexionVerificada(Sesion().fmED)) return false;
    // The window keeps a connection of its own while open (its saves hold transactions apart
    // from other windows'); a closed window's is taken again.
    dbaccess::TsrADO* s = Sesion().fmED;
    if (s) propia_ = s->PrestarGemela();
    if (!propia_) {
        Ask::msgBox(QStringLiteral("No se pudo establecer conexion a << ") + (s ? s->DireccionIP() : QString()) +
                    QStringLiteral(" >> La Base de Datos << ") + (s ? s->BaseDatosActiva() : QString()) +
                    QStringLiteral(" >> No se Abrio"));
        return false;
    }
    ed_ = propia_.get();
    // Comes after ed_ is set, since the document type is built on that connection.
    TipoDocumento();
    return true;
}

// The document type: the definition's filter by type, or the default of its type field.
void frmMaestroDetalles::TipoDocumento() {
    // Starts from nothing, so a type left from before cannot survive. With no type found fuenteTD_
    // stays null, and a save that then needs a number is refused for lack of a valid voucher type.
    TD.clear();
    fuenteTD_.reset();
    appdef::cSeccion& m = FrmCfg->SeccionM();
    if (FrmCfg->CampoWhere.toUpper() == QStringLiteral("TIPOCOMPROBANTE")) {
        TD = FrmCfg->ValorWhere;
    } else {
        appdef::cCampoPtr campo;
        if (m.Campos().ExisteCmp(QStringLiteral("TipoComprobante"), &campo) && campo) {
            // Form C0631 without a default gets IN. The default is written into the definition
            // itself, so the field shows the same type the numbering uses.
            if (campo->ValorPred.isEmpty() && FrmCfg->CodForm == QStringLiteral("C0631")) campo->ValorPred = QStringLiteral("IN");
            TD = campo->ValorPred;
        }
    }
    if (TD.isEmpty()) return;
    NuevaFuenteTD(TD);
}

void VentanaDatos::NuevaFuenteTD(const QString& tipo) {
    fuenteTD_ = std::make_unique<dbaccess::TsrFuente>();
    // The connection goes in before the type, so it is there when the type is set. The grid is
    // then told the type's counterpart account.
    fuenteTD_->ED = ed_;
    fuenteTD_->setID(tipo);
    auto* d = qobject_cast<frmMaestroDetalles*>(this);
    if (d && d->Rejilla() && !fuenteTD_->ID().isEmpty()) d->Rejilla()->ContrapartidaDelTipo(tipo, fuenteTD_->Contrapartida());
}

// A new voucher is numbered from the counter of the type typed in its header, not the form's
// default type.
void VentanaDatos::FuenteDelTipoEscrito() {
    if (tipo_ != TipoVentana::MaestroDetalles) return;
    for (dataforms::Campo* c : Campos()) {
        if (c->NombreCampo.compare(QStringLiteral("TipoComprobante"), Qt::CaseInsensitive) != 0) continue;
        const QString tipo = c->Texto().toText().trimmed().toUpper();
        // An empty type or the one already loaded changes nothing; otherwise the engine's copy of
        // TD and the numbering source change together.
        if (tipo.isEmpty() || (fuenteTD_ && tipo == fuenteTD_->ID().toUpper())) return;
        TD = tipo;
        Botones->TD = TD;
        NuevaFuenteTD(TD);
        return;
    }
}

// The header is saved once per passage from the header fields into the detail grid.
void frmMaestroDetalles::EntrarRejilla() {
    if (!EnfoqueCampos) return;
    // Disarmed before the save, because the save and its messages move focus about and could bring
    // a second call in here.
    EnfoqueCampos = false;
    if (!Botones->EsNuevo() && !Botones->EsEditado()) return;
    // Read before Guardar, which ends the new-record state.
    const bool nuevo = Botones->EsNuevo();
    if (Botones->Guardar()) {
        // The saved header goes straight back into editing, so the user can still correct it while
        // typing lines.
        Botones->Editar();
        Botones->setEsEditado(true);
        if (nuevo) {
            // Set after Guardar on purpose: the after-save handler clears it. From here on the
            // voucher counts as started but not finished, and a cancel may discard it with its
            // lines.
            iniciado_ = Botones->IdRS.toText();
            descartado_ = false;
        }
        rejilla_->Enfocar();
        return;
    }
    NoGuardadoAlEntrar();
}

// Tab goes on from the last header field into the lines, as Enter does (the grid's focus saves
// the header), and Shift+Tab comes back; the fields are made after the grid, which Tab would miss.
void frmMaestroDetalles::EncadenarRejilla() {
    // Without a visible last field the Tab order is left alone.
    dataforms::Campo* c = Campo(Botones->UltimoCampoVisible);
    if (!c) return;
    // The field's last stop: its search button follows its box.
    QWidget* ultima = c->CajaTexto();
    // Walks on as long as the focus chain stays inside the field and keeps the last widget that
    // accepts Tab, so a search button comes before the grid.
    for (QWidget* w = ultima->nextInFocusChain(); c->isAncestorOf(w); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) ultima = w;
    QWidget::setTabOrder(ultima, rejilla_->Grid());
}

void frmMaestroDetalles::DespuesDeCancelar() {
    descartado_ = false;
    // No voucher was started by entering the grid, so a cancel is an ordinary one.
    if (iniciado_.isEmpty()) return;
    if (descartando_ || CancelarDescarta()) {
        StepRunner::guardEvent(QStringLiteral("DespuesDeCancelar"), [this] { descartado_ = DescartarIniciado(); });
        return;
    }
    // The user cancelled without discarding: the saved header stays and is no longer treated as
    // unfinished.
    iniciado_.clear();
}

bool frmMaestroDetalles::DescartarIniciado() {
    // Emptied at once, because deleting presses cancel again and DespuesDeCancelar must then find
    // nothing to discard. The record shown must still be the one that was started.
    const QString llave = std::exchange(iniciado_, QString());
    if (llave.isEmpty() || Botones->IdRS.toText() != llave) return false;
    if (Botones->TablaPri().trimmed().toLower() != QStringLiteral("transacciones")) return false;
    const QString tipo = Botones->Field(QStringLiteral("TipoComprobante"), Variant(QString())).toText();
    const QString numero = Botones->Field(QStringLiteral("NumeroComp"), Variant(QString())).toText();
    // What another user may have done to it meanwhile keeps it.
    QStringList motivos;
    if (auto rs = ed_->OpenRS(QStringLiteral("SELECT IFNULL(Aprobado, 0) <> 0, IFNULL(PreAprobado, 0) <> 0, IFNULL(ANULADO, 0) <> 0 "
                                             "FROM transacciones WHERE IdTransaccion = ") +
                              ado::sqlLiteral(llave));
        rs && !rs->isEOF()) {
        // Approved hides pre-approved, while annulled is listed apart: a voucher both approved and
        // annulled gives two reasons.
        if ((*rs)[0].Value().cBool()) motivos << QStringLiteral("ya fue APROBADO");
        else if ((*rs)[1].Value().cBool()) motivos << QStringLiteral("ya está PreAprobado");
        if ((*rs)[2].Value().cBool()) motivos << QStringLiteral("ya fue ANULADO");
    }
    if (!motivos.isEmpty()) {
        AvisarNoDescartado(tipo + u' ' + numero, motivos);
        return false;
    }
    // The lines are passed as statements to run with the deletion of the header, so they do not
    // remain without it.
    const QStringList lineas{QStringLiteral("DELETE FROM diario WHERE CodTransaccion = ") + ado::sqlLiteral(llave)};
    if (!EliminarIniciado(llave, lineas, tipo, numero, guardar_ ? guardar_->sucursal : Sesion().sucursal)) return false;
    GeneralPRG::AvisoEstado(QStringLiteral("El comprobante ") + tipo + u' ' + numero + QStringLiteral(" se descartó con sus líneas"));
    return true;
}

bool frmMaestroDetalles::EliminarIniciado(const QString& llave, const QStringList& previas, const QString& tipo,
                                          const QString& numero, int sucursal) {
    // Out of editing first: the window browses what is left.
    if (Botones->EsNuevo() || Botones->EsEditado()) Botones->cmdBD_Click(6);
    // Cancelling can leave another record current, and EliminarRegistro works on the current one;
    // a different key stops the deletion.
    if (Botones->IdRS.toText() != llave) return false;
    auto script = std::make_shared<scripts::cScriptSQL>();
    for (const QString& texto : previas) {
        auto s = std::make_shared<scripts::cSentencia>();
        s->Sentencia = texto;
        script->AddItem(s);
    }
    bool eliminado = false;
    Botones->EliminarRegistro(true, eliminado, script);
    if (!eliminado) return false;
    // The number is offered back only once the deletion succeeded, and only when the loaded source
    // is of the same type; otherwise another type's counter would be touched.
    if (fuenteTD_ && fuenteTD_->ID().compare(tipo, Qt::CaseInsensitive) == 0)
        dbaccess::DevolverUltimoComprobante(*ed_, *fuenteTD_, sucursal, numero);
    return true;
}

void frmMaestroDetalles::AvisarNoDescartado(const QString& documento, const QStringList& motivos) {
    Ask::msgBox(QStringLiteral("El documento ") + documento + QStringLiteral(" ya no se puede descartar: ") +
                    motivos.join(QStringLiteral("; ")) +
                    QStringLiteral(".\r\nQueda guardado como está. Para dejarlo sin efecto, anúlelo: Ctrl+F5 y \"ANULAR\"."),
                vbExclamation, QStringLiteral("Documento no descartado"));
}

void frmMaestroDetalles::NoGuardadoAlEntrar() {
    Ask::msgBox(QStringLiteral("No se pudo guardar"));
    // Armed again, so the next try to enter the grid saves again instead of slipping past an
    // unsaved header.
    EnfoqueCampos = true;
    if (Botones->TieneSub)
        if (auto* c = Campo(FrmCfg->SeccionM().PrimerEnfoque)) c->setFocus();
}

// Serves three buttons of the form designer panel. The actions read the current record when
// clicked, not when connected, so they follow the user from record to record.
std::function<void()> frmMaestroDetalles::BotonPropio(const QString& nombre) {
    auto columna = [this](const char* c) { return Botones->Field(QString::fromUtf8(c), Variant::null()); };
    if (nombre == QStringLiteral("cmdAutoLlenar"))
        return [this, columna] {
            const Variant objeto = columna("ObjetoSQL");
            EncabezadoForm e;
            e.objetoSQL = objeto.isNull() ? QString() : objeto.toText();
            e.tipoObjSQL = columna("Tipo_Obj_Sql").toText();
            e.tabla = columna("Tabla").toText();
            e.idForm = columna("IdForm").toText();
            if (AutollenarCampos(*ed_, e)) Botones->Enlazar();
        };
    if (nombre == QStringLiteral("cmdExoprtarTxt"))
        return [this, columna] {
            const QString codigo = columna("IdForm").toText();
            // Without a form code there is nothing to export; the click ends silently.
            if (codigo.isEmpty()) return;
            appdef::EntornoConexion entorno(ed_->CN());
            appdef::ExportadorDefinicion exp(entorno);
            auto rs = exp.LeerEncabezado(codigo);
            if (!rs) return;
            QString ruta;
            try {
                ruta = exp.Exportar(codigo, *rs, Sesion().numTipoEmpresa);
            } catch (const VbError& e) {
                // A code that is no plain file name.
                Ask::msgBox(e.description(), vbInformation, GeneralPRG::TituloPrograma());
                return;
            }
            if (!ruta.isEmpty()) Abridor()(ruta);
        };
    if (nombre == QStringLiteral("cmdExpMenu"))
        return [this] {
            appdef::EntornoConexion entorno(ed_->CN());
            appdef::ExportadorDefinicion exp(entorno);
            const QString ruta = exp.ListadoMenu();
            if (!ruta.isEmpty()) Abridor()(ruta);
        };
    return {};
}

void frmMaestroDetalles::AbrirAprobacion() {
    auto rs = Botones->ConjuntoDatos();
    // The approval dialog works on the current record, so it does not open without one.
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    const QString nombre = QStringLiteral("dlgAP");
    if (!ClassFactory::isRegistered(nombre)) {
        Ask::msgBox(shell::MensajeNoDisponible(nombre), vbInformation, GeneralPRG::TituloPrograma());
        return;
    }
    // Made on first use and kept by the window; the properties below are set again at each
    // opening, so it follows the current record.
    if (!aprobacion_) aprobacion_ = ClassFactory::create<QWidget>(nombre);
    auto* d = qobject_cast<QDialog*>(aprobacion_.get());
    if (!d) return;
    const appdef::cSeccion& m = FrmCfg->SeccionM();
    d->setProperty("ED", QVariant::fromValue<QObject*>(ed_));
    d->setProperty("TablaPrincipal", m.TablaPri);
    d->setProperty("CampoLlave", m.LlaveUnica);
    d->setProperty("VrCampoLlave", Botones->IdRS.toText());
    d->exec();
}

// The accounts of a payment form of a document type: the master window of "04_97" over
// 04_TD_FP_Cuentas, filtered by the line's key as one literal.
void frmMaestroDetalles::AbrirCuentasTDFP(const Variant& VrLlave) {
    appdef::cAplicacion* app = Sesion().objAplicacion;
    if (!app) return;
    const QString codigo = QStringLiteral("04_97");
    appdef::cFormularioPtr f = app->AddFormCodigo(codigo);
    if (!f) return;
    // The filter is put on the definition before the window is built, because frmMaestro loads it
    // in its constructor and later changes would not reach it.
    f->CampoWhere = QStringLiteral("IdTDFP");
    f->ValorWhere = VrLlave.toText();
    f->FiltroWhere = QStringLiteral("WHERE IdTDFP = ") + ado::sqlLiteral(VrLlave.toText());
    appdef::cSeccion& m = f->SeccionM();
    m.TipoSQL = QStringLiteral("SQL");
    m.SQL = QStringLiteral("SELECT * FROM 04_TD_FP_Cuentas");
    m.SqlForm.clear();
    m.ObjetoSQL = QStringLiteral("04_TD_FP_Cuentas");
    m.PermitirADD = m.PermitirEDIT = m.PermitirDELETE = true;
    app->FormLoad = f;
    auto w = std::make_unique<frmMaestro>();
    // The window keeps its filtered definition; the next opening of the form reads it afresh.
    app->RemoveForm(codigo);
    // If the load failed, the unique_ptr still owns the window and destroys it here.
    if (w->Cancelado()) return;
    // From here the window deletes itself when closed, so the unique_ptr has to let go of it
    // first.
    QWidget* v = w.release();
    v->setAttribute(Qt::WA_DeleteOnClose);
    if (shell::Principal* p = shell::Principal::Instancia()) p->MostrarHija(v);
    else v->show();
}

bool frmMaestroDetalles::eventFilter(QObject* obj, QEvent* e) {
    // Entering the grid by mouse or Tab saves the header just as Enter does. The event is not
    // consumed, so the grid still gets its focus.
    if ((obj == rejilla_ || obj == rejilla_->Grid()) && e->type() == QEvent::FocusIn && EnfoqueCampos) EntrarRejilla();
    return VentanaDatos::eventFilter(obj, e);
}

void frmMaestroDetalles::DespuesDeGuardar() {
    // Saved by the user: kept with its lines.
    iniciado_.clear();
    if (FrmCfg->SeccionM().ObjetoSQL.toUpper() == QStringLiteral("05_CONTENEDORES")) {
        QString error;
        const Variant salida = Botones->Field(QStringLiteral("Salida"), Variant::null(), &error);
        const Variant estado = Botones->Field(QStringLiteral("Estado"), Variant::null(), &error);
        // A false result ends all further after-save work, the automatic exit and the balance
        // check included. The call is skipped when either column could not be read.
        if (error.isEmpty() && !EstadoDocumentosContenedor(*ed_, salida.toText(), estado.toText())) return;
    }
    const QString objeto = FrmCfg->SeccionM().ObjetoSQL.toUpper();
    if (objeto == QStringLiteral("12_USUARIOS") || objeto == QStringLiteral("12_USUARIO")) {
        auto texto = [this](int k) {
            dataforms::Campo* c = Campo(k);
            return c ? c->Texto().toText() : QString();
        };
        // Accounts are managed on the administrator's connection the save used, or on root's or
        // Admin's own session when it may, else on one asked for; the cash box is written where
        // the user was.
        dbaccess::TsrADO* adm = ConexionAdministrador();
        dbaccess::TsrADO& escribe = guardaAdministrador_ && adm ? *adm : *ed_;
        // False comes back for the user root and ends the after-save work here, before the
        // automatic exit.
        if (!UsuarioDespuesDeGuardar(escribe, adm, {texto(0), texto(4), texto(5)})) return;
    }
    // A window opened to add or edit one record leaves through the exit button once it is saved.
    if (ModoApertura == appdef::AperturaADD || ModoApertura == appdef::AperturaEditar) Botones->cmdBD_Click(13);
    if (Botones->TablaPri().trimmed().toLower() != QStringLiteral("transacciones")) return;
    auto rs = Botones->ConjuntoDatos();
    QString error;
    const Variant tipo = Botones->Field(QStringLiteral("TipoComprobante"), Variant::null(), &error);
    if (!error.isEmpty()) return;
    // Taken from the saved record and not from the form's default, so the balance check uses the
    // voucher's real type.
    TD = tipo.toText().toUpper();
    const EstadoComprobante e = ComprobarBalance(*ed_, TD, Botones->IdRS.toText(), Botones->ANULADO(), Sesion().sucursal,
                                                 Sesion().diferenciaMaxima);
    // Without an answer from the database the labels keep what they showed, rather than claiming a
    // state that is not known.
    if (!e.consultado) return;
    MostrarEstadoComprobante(e);
}

void frmMaestroDetalles::MostrarEstadoComprobante(const EstadoComprobante& e) {
    // An unbalanced voucher changes only its own label: the state for ordinary vouchers, the
    // balance for the initial-balance ones.
    if (e.anulado || e.ok) {
        // A balance warning from an earlier save disappears once the voucher balances or is
        // annulled.
        lblBalanceo->hide();
        lblEstadoTrans->setVisible(e.estadoVisible);
        lblEstadoTrans->setText(e.estadoTexto);
    } else if (e.inicial) {
        lblBalanceo->setText(e.balanceoTexto);
        lblBalanceo->setFixedWidth(Px(7000));
        lblBalanceo->show();
    } else {
        lblEstadoTrans->setText(e.estadoTexto);
        lblEstadoTrans->show();
    }
}

}  // namespace telvar::forms
