/*
 * Builds the windows for posting documents, closing the month and printing the official books, and
 * registers them and the button handlers of related data windows. Each window keeps its logic in
 * logica_: a click calls it, and captions, enabled states or a recordset come back to be shown. In
 * the posting and closing windows the recordset arrives through the CargarRejilla callback set in
 * the constructor. The two Registrar functions have to run before a window or handler is looked
 * up. Positions are given in twips and worked out again on each resize.
 */
#include "VentanasContabilidad.h"

#include <QMdiSubWindow>

#include <QCheckBox>
#include <QEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>

#include "Ask.h"
#include "CalculoPyG.h"
#include "CierreResultados.h"
#include "ClassFactory.h"
#include "EdicionComprobante.h"
#include "EventosComprobante.h"
#include "cCampos.h"
#include "cSeccion.h"
#include "ImportarSaldos.h"
#include "ManejadoresVentana.h"
#include "PuntosClientes.h"
#include "VentanasDatos.h"
#include "RejillaEsp.h"
#include "SesionPrg.h"
#include "StepRunner.h"
#include "TsrADO.h"
#include "TsrAdoBL.h"
#include "TsrTwips.h"
#include "button/TsrButton.h"
#include "cAplicacion.h"
#include "cFormulario.h"

namespace telvar::accounting {

namespace {

// The arguments are left, top, width and height in twips. At 96 dpi a pixel is 15 twips, so a 615
// button is 41 pixels wide.
void poner(QWidget* w, int l, int t, int a, int h) { w->setGeometry(TsrTwips::toPixels(l, t, a, h)); }

TsrButton* boton(QWidget* padre, const QString& texto, int l, int t, int a, int h) {
    auto* b = new TsrButton(padre);
    b->setCaption(texto);
    // The caption given here is also the object name. A later setCaption, as in Picture1_Click,
    // changes the text shown but not this name.
    b->setObjectName(texto);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    b->setFont(f);
    poner(b, l, t, a, h);
    return b;
}

QString TituloDefinicion(const QString& predeterminado) {
    // The default stands when there is no application object, no loaded definition or no title in
    // it.
    if (auto* app = Sesion().objAplicacion)
        if (auto f = app->FormLoad; f && !f->Titulo.isEmpty()) return f->Titulo;
    return predeterminado;
}

void VentanaHija(QWidget* w) {
    // Qt needs CustomizeWindowHint before individual title-bar buttons can be switched off. With
    // the close button gone, the exit button is the visible way out.
    w->setWindowFlags(w->windowFlags() | Qt::CustomizeWindowHint);
    w->setWindowFlag(Qt::WindowCloseButtonHint, false);
    w->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    w->setWindowState(Qt::WindowMaximized);
}

// The exit button of a window placed on `padre`: Enter and Esc press it; it closes the window,
// or runs `salir` when given.
QPushButton* botonSalir(QWidget* padre, int l, int t, QWidget* ventana, std::function<void()> salir = {}) {
    auto* b = new QPushButton(padre);
    b->setIcon(padre->style()->standardIcon(QStyle::SP_DialogCloseButton));
    b->setToolTip(QStringLiteral("Salir"));
    b->setDefault(true);
    b->setShortcut(Qt::Key_Escape);
    poner(b, l, t, 615, 615);
    // `salir` takes the place of closing, so a window that passes it must close itself, as
    // frmLibros::Salir does. With the button as context, the connection ends when the button is
    // destroyed.
    if (salir) QObject::connect(b, &QPushButton::clicked, b, std::move(salir));
    else QObject::connect(b, &QPushButton::clicked, ventana, &QWidget::close);
    return b;
}

// The grid settings both windows give a listing: no definition, the session's connection.
void PrepararRejilla(grid::RejillaEsp* r) {
    // Without a session connection both the connection and the data environment are null. The
    // callers run this before Cargar, so the grid has its connection when the rows arrive.
    r->CN = Sesion().fmED ? Sesion().fmED->CN() : nullptr;
    r->EntornoDatos = Sesion().fmED;
    r->setVisible(true);
    r->Formulario.clear();
}

}  // namespace

// The registered names are the keys by which the windows are requested, so they must match the
// callers' text. Each request builds a new window, and the unique_ptr hands its ownership over.
void RegistrarVentanasContabilidad() {
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmInterface"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmInterface>(); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmCierreMes"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmCierreMes>(); });
    ClassFactory::registerClass<QWidget>(QStringLiteral("frmLibros"),
                                         []() -> std::unique_ptr<QWidget> { return std::make_unique<frmLibros>(); });
}

void RegistrarManejadoresContabilidad() {
    forms::Manejador m;
    m.ventana = forms::TipoVentana::MaestroDetalles;
    // Prefers the connection of the window's own button bar and falls back on the session's.
    // Either may be absent, so the handlers test the result. They capture this lambda by copy
    // because they outlive this function.
    auto conexion = [](forms::VentanaDatos& v) -> dbaccess::TsrADO* {
        return v.Botones && v.Botones->EntornoDatos() ? v.Botones->EntornoDatos() : Sesion().fmED;
    };
    m.adjuntar = [conexion](forms::VentanaDatos& v) {
        if (!v.Botones) return;
        auto* b = v.Botones;
        // `v` is held by reference and the connection lives as long as `b`, so the window data
        // must outlast the button bar's signals.
        QObject::connect(b, &engine::BotonesStandard::EditarRegistro, b, [b, conexion, &v](bool& Ok) {
            // Forms whose master section has no TipoComprobante field are left alone. `Ok` arrives
            // by reference, which lets AntesDeEditar pass its decision back to the signal's
            // sender.
            if (!b->FrmCfg || !b->FrmCfg->SeccionM().Campos().ExisteCmp(QStringLiteral("TipoComprobante"))) return;
            if (auto* ed = conexion(v)) EdicionComprobante::AntesDeEditar(*ed, b->Llave().toText(), Ok);
        });        AdjuntarEventosComprobante(v);
    };
    m.botones.insert(QStringLiteral("cmdCierreRes"), [conexion](forms::VentanaDatos& v) {
        if (auto* ed = conexion(v)) CierreResultados::Ejecutar(*ed, v.RsSecondary());
    });
    m.botones.insert(QStringLiteral("cmdImportar"), [conexion](forms::VentanaDatos& v) {
        if (auto* ed = conexion(v)) ImportarSaldos::Importar(*ed);
    });
    // The handler is moved into the registry, so all its buttons and callbacks must be added
    // before this call.
    forms::ManejadoresVentana::Registrar(forms::ClaveManejador::TablaPri, QStringLiteral("transacciones"), std::move(m));

    // The profit-and-loss window: its master record is a period.
    forms::Manejador pyg;
    pyg.ventana = forms::TipoVentana::MaestroDetalles;
    pyg.botones.insert(QStringLiteral("CalcPyG"), [conexion](forms::VentanaDatos& v) {
        auto* b = v.Botones;
        auto* ed = conexion(v);
        if (!b || !ed) return;
        // The calculation works on a stored record. The state is tested again after the click
        // because the record may still be new or edited, and then nothing is calculated.
        if (b->EsNuevo() || b->EsEditado()) {
            Ask::msgBox(QStringLiteral("Debe Guardar primero"));
            b->cmdBD_Click(7);
            if (b->EsNuevo() || b->EsEditado()) return;
        }
        const auto rs = b->ConjuntoDatos();
        QString id, tipo;
        // With no current row both texts stay empty and Calcular is still called.
        if (rs && !rs->isEOF() && !rs->isBOF()) {
            id = (*rs)["IdPeriodo"].Value().toText();
            // Tipo is optional in the recordset, so its presence is checked before it is read.
            if (TsrAdoBL::ExisteCampoRS(rs, QStringLiteral("Tipo"))) tipo = (*rs)["Tipo"].Value().toText();
        }
        // The callback gives Calcular a way to get the detail rows afresh: it binds the window
        // again and returns a copy of cr2, or null when there is none, so the window's own
        // recordset is not handed out.
        CalculoPyG::Calcular(*ed, id, tipo, [b]() -> ado::RecordsetPtr {
            b->Enlazar();
            const auto d = b->cr2();
            return d ? d->copy() : nullptr;
        });
    });
    pyg.botones.insert(QStringLiteral("cmdCierreRes"), [conexion](forms::VentanaDatos& v) {
        if (auto* ed = conexion(v)) CierreResultados::Ejecutar(*ed, v.RsSecondary());
    });
    forms::ManejadoresVentana::Registrar(forms::ClaveManejador::TablaPri, QStringLiteral("periodos"), std::move(pyg));

    // Every detail line is checked before the grid saves it; journal lines in full.
    forms::Manejador lineas;
    lineas.ventana = forms::TipoVentana::MaestroDetalles;
    lineas.adjuntar = [](forms::VentanaDatos& v) { AdjuntarValidacionLineas(v); };
    forms::ManejadoresVentana::Registrar(forms::ClaveManejador::Todas, QString(), std::move(lineas));
}

// --- frmInterface ----------------------------------------------------------------------------

frmInterface::frmInterface(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmInterface"));
    setWindowTitle(TituloDefinicion(QStringLiteral("Interface Contable")));
    // The window is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // relies on this, because it uses child widgets that are created further down.
    resize(TsrTwips::toPixels(13245), TsrTwips::toPixels(9345));
    VentanaHija(this);
    fraDoc_ = new QGroupBox(QStringLiteral("Documentos: "), this);
    poner(fraDoc_, 120, 120, 13455, 7575);
    rejillaDoc_ = new grid::RejillaEsp(fraDoc_);
    poner(rejillaDoc_, 240, 360, 11895, 6735);
    picture1_ = new QWidget(this);
    // A plain QWidget has no click signal, so clicks on the strip are caught in eventFilter.
    picture1_->installEventFilter(this);
    cmdContab_[0] = boton(picture1_, QStringLiteral("Contabilizar Documentos de ENTRADA"), 120, 120, 2175, 735);
    cmdContab_[1] = boton(picture1_, QStringLiteral("Contabilizar Documentos de SALIDA"), 2400, 120, 2175, 735);
    cmdAP_[0] = boton(picture1_, InterfaceDia::kPreAprobar, 4680, 120, 1815, 735);
    cmdAP_[1] = boton(picture1_, QStringLiteral("Aprobar Dia"), 6600, 120, 1575, 735);
    cmdExportar_ = boton(picture1_, QStringLiteral("Exportar"), 8520, 120, 1935, 735);
    cmdInformes_ = boton(picture1_, QStringLiteral("Imprimir..."), 10560, 120, 1815, 735);
    cmdSalir_ = botonSalir(picture1_, 12480, 240, this);
    connect(cmdInformes_, &TsrButton::Click, this, [this] { logica_.Informes(); });
    // While a batch prints, Esc asks to cancel it instead of closing the window.
    logica_.EscCierra = [this](bool cierra) {
        // Just one of the two Esc shortcuts is enabled at a time. With both active in the same
        // window Qt would treat the key as ambiguous and run neither action.
        cmdSalir_->setShortcut(cierra ? QKeySequence(Qt::Key_Escape) : QKeySequence());
        escImpresion_->setEnabled(!cierra);
    };
    // EscCierra uses this pointer, so the shortcut must exist before the logic first calls that
    // callback. It starts disabled, leaving Esc to the exit button.
    escImpresion_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escImpresion_->setContext(Qt::WindowShortcut);
    escImpresion_->setEnabled(false);
    connect(escImpresion_, &QShortcut::activated, this, [this] {
        // The key leaves a request in logica_ and stops nothing itself. Outside printing it is
        // ignored, so no old request is left for the next batch.
        if (logica_.Imprimiendo) logica_.CancelarSolicitado = true;
    });
    connect(cmdExportar_, &TsrButton::Click, this,
            [] { StepRunner::guardEvent(QStringLiteral("cmdExportar"), [] { PuntosClientes::Exportar(); }); });

    logica_.CargarRejilla = [this](ado::RecordsetPtr& rs) {
        PrepararRejilla(rejillaDoc_);
        rejillaDoc_->Cargar(rs);
    };
    // Index 0 posts incoming documents and 1 outgoing ones, matching the captions above. `i` is
    // captured by value in the connected lambda because the loop variable is gone when the click
    // comes.
    for (int i = 0; i < 2; ++i)
        connect(cmdContab_[i], &TsrButton::Click, this, [this, i] {
            StepRunner::guardEvent(QStringLiteral("cmdContab"), [&] { logica_.Contabilizar(i, windowTitle()); });
        });
    connect(cmdAP_[0], &TsrButton::Click, this,
            [this] { StepRunner::guardEvent(QStringLiteral("cmdAP"), [&] { logica_.PreAprobar(); }); });
    connect(cmdAP_[1], &TsrButton::Click, this,
            [this] { StepRunner::guardEvent(QStringLiteral("cmdAP"), [&] { logica_.AprobarDia(); }); });
}

void frmInterface::Picture1_Click() {
    // The logic switches mode first and then supplies the caption, so the button shows the new
    // mode.
    logica_.AlternarModo();
    cmdAP_[0]->setCaption(logica_.CaptionAP);
}

bool frmInterface::eventFilter(QObject* o, QEvent* e) {
    // The event is observed and then passed on to the base class, so the strip still handles it as
    // usual.
    if (o == picture1_ && e->type() == QEvent::MouseButtonRelease) Picture1_Click();
    return QWidget::eventFilter(o, e);
}

void frmInterface::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The layout is worked out in twips from the current size. At 13245 by 9345, the exit button
    // sits at 12445, the frame measures 12845 by 7545 and the grid 12445 by 7045. The limit of 0
    // keeps a very small window from producing negative sizes.
    const int w = TsrTwips::toTwips(width()), h = TsrTwips::toTwips(height());
    picture1_->setGeometry(0, height() - TsrTwips::toPixels(1095), width(), TsrTwips::toPixels(1095));
    cmdSalir_->move(TsrTwips::toPixels(w - 800), cmdSalir_->y());
    poner(fraDoc_, 120, 120, std::max(0, w - 400), std::max(0, h - 1800));
    poner(rejillaDoc_, 240, 360, std::max(0, w - 800), std::max(0, h - 2300));
}

// --- frmCierreMes ----------------------------------------------------------------------------

frmCierreMes::frmCierreMes(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCierreMes"));
    setWindowTitle(QStringLiteral("Cierre de Mes"));
    resize(TsrTwips::toPixels(14355), TsrTwips::toPixels(9345));
    VentanaHija(this);
    fraDoc_ = new QGroupBox(QStringLiteral("Documentos: "), this);
    poner(fraDoc_, 120, 120, 13455, 7575);
    rejillaDoc_ = new grid::RejillaEsp(fraDoc_);
    poner(rejillaDoc_, 240, 360, 11895, 6735);
    picture1_ = new QWidget(this);
    auto* frame1 = new QGroupBox(picture1_);
    poner(frame1, 120, 0, 4215, 615);
    chkSR_ = new QCheckBox(QStringLiteral("Solo Revisar"), frame1);
    poner(chkSR_, 480, 160, 1620, 375);
    cmdMenos_ = boton(frame1, QStringLiteral("<"), 2160, 180, 700, 345);
    cmdMas_ = boton(frame1, QStringLiteral(">"), 3120, 180, 700, 345);
    // The caption comes from logica_ even at the start, since the same button runs whichever step
    // is current.
    cmdOpcion_ = boton(picture1_, logica_.CaptionPaso, 120, 720, 2535, 855);
    cmdAprobarMes_ = boton(picture1_, QStringLiteral("PreAprobar Documentos"), 2760, 720, 1575, 855);
    cmdSalir_ = botonSalir(picture1_, 12240, 120, this);
    lblAviso_ = new QLabel(picture1_);
    lblAviso_->setObjectName(QStringLiteral("lblAviso"));
    lblAviso_->setWordWrap(true);
    lblAviso_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    poner(lblAviso_, 4560, 120, 7560, 1500);

    // The order counts: the connection and the voucher field are set before the first load, the
    // link settings after it, and ActualizarRejilla then loads logica_.Datos with editing switched
    // off.
    logica_.CargarRejilla = [this](ado::RecordsetPtr& rs) {
        PrepararRejilla(rejillaDoc_);
        rejillaDoc_->CampoComprobante = QStringLiteral("TipoComprobante");
        rejillaDoc_->Cargar(rs);
        rejillaDoc_->ModoLink = 2;
        rejillaDoc_->FormLink = logica_.FormLink;
        // The grid takes a 16-bit index, so IdxLink must stay within -32768 to 32767.
        rejillaDoc_->IdxLink = std::int16_t(logica_.IdxLink);
        ActualizarRejilla();
    };
    // Shared wrapper for the step actions: it runs the action under guardEvent and then refreshes
    // the controls, since an action can change the step, the enabled buttons and the notice. Each
    // connection keeps its own copy.
    auto trap = [this](const std::function<void()>& f) {
        StepRunner::guardEvent(QStringLiteral("frmCierreMes"), f);
        Mostrar();
    };
    connect(cmdOpcion_, &TsrButton::Click, this, [this, trap] { trap([this] { logica_.EjecutarPaso(); }); });
    connect(cmdMas_, &TsrButton::Click, this, [this, trap] { trap([this] { logica_.Mas(); }); });
    connect(cmdMenos_, &TsrButton::Click, this, [this, trap] { trap([this] { logica_.Menos(); }); });
    connect(cmdAprobarMes_, &TsrButton::Click, this, [this, trap] { trap([this] { logica_.AprobarMes(); }); });
    connect(chkSR_, &QCheckBox::toggled, this, [this, trap](bool on) { trap([this, on] { logica_.setSoloRevisar(on); }); });
    // Brings the controls into line with the initial state of logica_ before the first click.
    Mostrar();
}

// Copies state one way, from logica_ to the widgets. A caption or enabled state set directly on
// one of these widgets is lost at the next action, so changes belong in the logic.
void frmCierreMes::Mostrar() {
    cmdOpcion_->setCaption(logica_.CaptionPaso);
    cmdMenos_->setEnabled(logica_.MenosHabilitado);
    cmdMas_->setEnabled(logica_.MasHabilitado);
    cmdAprobarMes_->setEnabled(logica_.AprobarHabilitado);
    lblAviso_->setText(logica_.Aviso);
}

void frmCierreMes::ActualizarRejilla() {
    const bool depuracion = Sesion().modoDepuracion;
    StepRunner::skipOnError(depuracion, [&] {
        // The mode and the three editing permissions are set before Cargar, so the listing loads
        // as one that cannot be inserted into, updated or deleted from.
        rejillaDoc_->Modo = 1;
        rejillaDoc_->SePuedeInsertar = false;
        rejillaDoc_->SePuedeActualizar = false;
        rejillaDoc_->SePuedeEliminar = false;
        rejillaDoc_->EsPrincipal = true;
        rejillaDoc_->Cargar(logica_.Datos);
    });
}

void frmCierreMes::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = TsrTwips::toTwips(width()), h = TsrTwips::toTwips(height());
    picture1_->setGeometry(0, height() - TsrTwips::toPixels(1695), width(), TsrTwips::toPixels(1695));
    cmdSalir_->move(TsrTwips::toPixels(w - 800), cmdSalir_->y());
    // The notice runs from 4560 to 120 short of the exit button, which stands at w - 800. At a
    // width of 14355 that leaves 8875.
    poner(lblAviso_, 4560, 120, std::max(0, w - 800 - 120 - 4560), 1500);
    poner(fraDoc_, 120, 120, std::max(0, w - 400), std::max(0, h - 1800));
    poner(rejillaDoc_, 240, 360, std::max(0, w - 800), std::max(0, h - 2300));
}

// --- frmLibros -------------------------------------------------------------------------------

frmLibros::frmLibros(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmLibros"));
    setWindowTitle(TituloDefinicion(QStringLiteral("Libros Oficiales")));
    resize(TsrTwips::toPixels(12420), TsrTwips::toPixels(9345));
    VentanaHija(this);
    frame1_ = new QGroupBox(QStringLiteral("Libros: "), this);
    poner(frame1_, 360, 480, 4335, 2775);
    listLibros_ = new QListWidget(frame1_);
    poner(listLibros_, 120, 360, 4095, 2205);
    fraInfo_ = new QGroupBox(QStringLiteral("Informacion: "), this);
    poner(fraInfo_, 4920, 480, 7095, 2775);
    QFont fInfo(QStringLiteral("Times New Roman"));
    fInfo.setPointSize(24);
    fInfo.setItalic(true);
    // The three lines are stacked 720 apart, at 480, 1200 and 1920. resizeEvent repeats the same
    // positions, so both places must change together.
    for (int i = 0; i < 3; ++i) {
        lblInfo_[i] = new QLabel(fraInfo_);
        lblInfo_[i]->setObjectName(QStringLiteral("lblInfo(%1)").arg(i));
        lblInfo_[i]->setFont(fInfo);
        poner(lblInfo_[i], 240, 480 + 720 * i, 6735, 735);
    }
    frame2_ = new QGroupBox(this);
    poner(frame2_, 360, 3480, 11655, 2415);
    cmd1_ = new QPushButton(frame2_);
    cmd1_->setObjectName(QStringLiteral("Cmd1(1)"));
    cmd1_->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), style()->standardIcon(QStyle::SP_FileIcon)));
    poner(cmd1_, 240, 960, 400, 400);
    lbl1_ = new QLabel(QStringLiteral("Imprimir Libro..."), frame2_);
    lbl1_->setObjectName(QStringLiteral("Lbl1(1)"));
    QFont fLbl(QStringLiteral("Arial"));
    fLbl.setPointSizeF(14.25);
    fLbl.setBold(true);
    fLbl.setItalic(true);
    lbl1_->setFont(fLbl);
    lbl1_->setForegroundRole(QPalette::Highlight);
    lbl1_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal; the filter makes the text act like the print button beside it.
    lbl1_->installEventFilter(this);
    poner(lbl1_, 720, 960, 5535, 495);
    picture1_ = new QWidget(this);
    // The lambda drops Salir's bool result, which the button has no use for. The exit therefore
    // goes through the confirmation instead of closing directly.
    cmdSalir_ = botonSalir(picture1_, 8520, 120, this, [this] { Salir(); });
    connect(cmd1_, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(listLibros_, &QListWidget::currentRowChanged, this,
            [this](int fila) { lbl1_->setText(logica_.CaptionImprimir(fila)); });

    // The loop reads entries 0 to 2, so Informacion must supply at least three.
    const auto info = LibrosOficiales::Informacion();
    for (int i = 0; i < 3; ++i) lblInfo_[i]->setText(info[i]);
    listLibros_->addItems(logica_.Nombres());
    // Selecting the first book comes after the connection to currentRowChanged, so this selection
    // also sets the print caption.
    listLibros_->setCurrentRow(0);
}

void frmLibros::Imprimir() {
    // Events already waiting, such as repaints, are handled before the book is started.
    QCoreApplication::processEvents();
    // While the book is produced Esc does not close the window.
    cmdSalir_->setShortcut(QKeySequence());
    // The row number is what identifies the book, so the list has to keep the order of
    // logica_.Nombres(); sorting it would print another book.
    logica_.Imprimir(listLibros_->currentRow());
    cmdSalir_->setShortcut(Qt::Key_Escape);
}

bool frmLibros::Salir() {
    // Any answer but Yes leaves the window open and returns false.
    if (Ask::msgBox(QStringLiteral("¿Esta seguro que desea volver al Munu Principal?"), vbYesNo | vbQuestion,
                    QStringLiteral("Cambio de Puesto")) != vbYes)
        return false;
    // Inside the main window the frame goes with the window: its title leaves the title bar.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
    return true;
}

bool frmLibros::eventFilter(QObject* o, QEvent* e) {
    // Releasing the mouse on the label takes the same path as the print button, including the Esc
    // handling in Imprimir.
    if (o == lbl1_ && e->type() == QEvent::MouseButtonRelease) Imprimir();
    return QWidget::eventFilter(o, e);
}

void frmLibros::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int w = TsrTwips::toTwips(width());
    picture1_->setGeometry(0, height() - TsrTwips::toPixels(855), width(), TsrTwips::toPixels(855));
    cmdSalir_->move(TsrTwips::toPixels(w - 800), cmdSalir_->y());
    // The frame keeps 500 free at the right edge. Its labels are 360 narrower but do not shrink
    // below 6735: a window 15000 wide gives them 9220, while at 12420 the computed 6640 is raised
    // to 6735.
    poner(fraInfo_, 4920, 480, std::max(0, w - 4920 - 500), 2775);
    // The information lines take the frame's width, so a long database name is not cut.
    for (int i = 0; i < 3; ++i) poner(lblInfo_[i], 240, 480 + 720 * i, std::max(6735, w - 4920 - 500 - 360), 735);
    poner(frame2_, 360, 3480, std::max(0, w - 800), 2415);
}

}  // namespace telvar::accounting
