/*
 * A form field built from a label, a one-line box, a multi-line box, a check box, a search button
 * and a description. Changes, clicks and keys in the widgets run inside Atrapar and go on to the
 * inherited model, which acts back on the widgets through small methods such as EscribirCaja and
 * Enfocar. The model holds the place and visibility of the parts in twips, and aplicarGeometria
 * copies them to the widgets, so a setter that alters them must end with it. ValorCambiado carries
 * the value out to the bound cCampo and TsrParametro.
 */
#include "TsrCampo.h"

#include "FrmListaValores.h"
#include "TsrKeyCodes.h"
#include "TeclaEscrita.h"
#include "TsrParametro.h"
#include "TsrTwips.h"
#include "VbError.h"
#include "cCampo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

namespace telvar::dataforms {

namespace {

using M = CampoModelo;

// The conversion goes by number, so both enumerations must list the same parts in the same order;
// aplicarGeometria relies on this too.
M::Parte delModelo(TsrCampo::Parte p) { return M::Parte(int(p)); }

QFont fuente(const QString& familia, double puntos, bool negrita, bool cursiva = false) {
    QFont f(familia);
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    f.setItalic(cursiva);
    return f;
}

QFont sansEtiqueta() {
    QFont f = fuente(QString(), 9.75, true, true);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont serifValor() {
    QFont f = fuente(QStringLiteral("Times New Roman"), 11.25, false);
    // The hint guides Qt's choice of a substitute where Times New Roman is not installed.
    f.setStyleHint(QFont::Serif);
    return f;
}

}  // namespace

TsrCampo::TsrCampo(QWidget* parent) : ControlCampo(parent, Reglas::DeTsrCampo()) {
    setAnfitrion(this);
    lblCampo_ = new QLabel(QStringLiteral("Identificación:"), this);
    lblCampo_->setObjectName(QStringLiteral("lblCampo"));
    shaCampo_ = new QFrame(this);
    shaCampo_->setObjectName(QStringLiteral("shaCampo"));
    shaCampo_->setStyleSheet(QStringLiteral("#shaCampo { border: 1px solid palette(mid); border-radius: 6px; background: palette(base); }"));
    shaST_ = new QFrame(this);
    shaST_->setObjectName(QStringLiteral("ShaST"));
    shaST_->setStyleSheet(QStringLiteral("#ShaST { border: 1px solid palette(dark); border-radius: 6px; }"));
    txtCampo_ = new QLineEdit(this);
    txtCampo_->setObjectName(QStringLiteral("txtCampo"));
    txtCampoML_ = new QPlainTextEdit(this);
    txtCampoML_->setObjectName(QStringLiteral("txtCampoML"));
    casilla_ = new QCheckBox(this);
    casilla_->setObjectName(QStringLiteral("Casilla"));
    cmdBuscar_ = new QToolButton(this);
    cmdBuscar_->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    lblDes_ = new QLabel(QStringLiteral("Descripción"), this);
    lblDes_->setObjectName(QStringLiteral("lblDes"));
    setDescrip(lblDes_->text());

    for (QLabel* l : {lblCampo_, lblDes_}) {
        l->setFont(sansEtiqueta());
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, pal.color(QPalette::Highlight));
        l->setPalette(pal);
    }
    txtCampo_->setFrame(false);
    txtCampo_->setFont(serifValor());
    // Both text boxes start closed to typing; setLocked(false) opens them.
    txtCampo_->setReadOnly(true);
    txtCampoML_->setFrameShape(QFrame::NoFrame);
    txtCampoML_->setFont(serifValor());
    txtCampoML_->setReadOnly(true);
    // Without this, Tab would be typed into the text and the keyboard could not leave the box with
    // it.
    txtCampoML_->setTabChangesFocus(true);
    // The order counts: shaCampo_ is lowered last, so its filled background lies under the border
    // of shaST_, and both lie under the boxes.
    shaST_->lower();
    shaCampo_->lower();

    for (QObject* o : std::initializer_list<QObject*>{txtCampo_, txtCampoML_, casilla_, cmdBuscar_})
        o->installEventFilter(this);
    connect(txtCampo_, &QLineEdit::textChanged, this,
            [this] { Atrapar(QStringLiteral("txtCampo_Change"), [this] { CambioCaja(); }); });
    connect(txtCampoML_, &QPlainTextEdit::textChanged, this,
            [this] { Atrapar(QStringLiteral("txtCampoML_Change"), [this] { CambioML(); }); });
    // A change of the check box made by the control itself counts as a click too.
    connect(casilla_, &QCheckBox::toggled, this, [this](bool marcada) {
        Atrapar(QStringLiteral("Casilla_Click"), [this, marcada] { ClickCasilla(marcada); });
    });
    connect(cmdBuscar_, &QToolButton::clicked, this,
            [this] { Atrapar(QStringLiteral("cmdBuscar_Click"), [this] { cmdBuscar_Click(); }); });
    // This comes last because aplicarGeometria touches the widget of each part, so all of them
    // must exist by now.
    InitProperties();
}

TsrCampo::~TsrCampo() = default;

void TsrCampo::InitProperties() {
    PropiedadesIniciales();
    aplicarGeometria();
}

// ---------------------------------------------------------------------------------------------
// The boxes, as the model sees them

QString TsrCampo::TextoCaja() const { return txtCampo_->text(); }
void TsrCampo::EscribirCaja(const QString& texto) { PonerTexto(txtCampo_, texto); }
QString TsrCampo::TextoML() const { return txtCampoML_->toPlainText(); }
// setPlainText emits textChanged, so CambioML also runs for a text written by the model, before
// this call returns.
void TsrCampo::EscribirML(const QString& texto) { txtCampoML_->setPlainText(texto); }
void TsrCampo::MarcarCasilla(bool marcada) { casilla_->setChecked(marcada); }
void TsrCampo::MostrarDescrip(const QString& texto) { lblDes_->setText(texto); }
void TsrCampo::HabilitarBoton() { cmdBuscar_->setEnabled(true); }

void TsrCampo::Enfocar(Foco destino) {
    (destino == Foco::Boton ? static_cast<QWidget*>(cmdBuscar_) : txtCampo_)->setFocus();
}

void TsrCampo::Tabular() {
    // Tab starts from the button when it is shown, so one step leaves the whole control instead of
    // stopping at its own button.
    QWidget* desde = cmdBuscar_->isHidden() ? static_cast<QWidget*>(txtCampo_) : cmdBuscar_;
    desde->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    // It passes through this control's own event filter like a typed key.
    QApplication::sendEvent(desde, &tab);
}

QString TsrCampo::ElegirDeLista(const QString& lista, const QString& parteIni) {
    FrmListaValores dlg(window());
    dlg.ListaValores = lista;
    dlg.ParteIni = parteIni;
    // exec blocks until the list is closed. Its result is not looked at: ValorRetornado alone
    // tells what was chosen.
    dlg.exec();
    return dlg.ValorRetornado;
}

void TsrCampo::ValorCambiado(bool desdeTexto) {
    if (cmp) {
        cmp->setValorActual(Valor());
        // ValorRecordar follows only the changes flagged as coming from the text; ValorActual
        // follows them all.
        if (desdeTexto) cmp->ValorRecordar = Valor();
    }
    // While setPrm is loading the parameter's value, it is not written back to the parameter it
    // came from.
    if (vPrm && !tomandoDePrm_) vPrm->setValor(Valor());
}

// ---------------------------------------------------------------------------------------------
// Events of the boxes

bool TsrCampo::eventFilter(QObject* o, QEvent* e) {
    bool consumido = false;
    // When Atrapar returns false the event is consumed, so the widget does not act on a key whose
    // handling broke off halfway.
    if (!Atrapar(QStringLiteral("eventFilter"), [&] { consumido = Filtrar(o, e); })) return true;
    return consumido;
}

// Returns true to keep the event from the widget. Focus events always go on, since Qt's widgets
// need them for the cursor and the selection. For keys, the handlers get the codes by reference
// and cancel a key by setting its code to 0.
bool TsrCampo::Filtrar(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (o == txtCampo_) {
            QPalette pal = txtCampo_->palette();
            // The background is read at each entry, before the focus colour covers it, so
            // LostFocus also puts back one that setEstilo has set in the meantime.
            colorFondo_ = pal.color(QPalette::Base).name();
            pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
            txtCampo_->setPalette(pal);
            // Takes one override cursor off Qt's stack; with none there it does nothing.
            QGuiApplication::restoreOverrideCursor();
            EntraCaja();
            // The host fills the field as it is entered (a line's price): what it puts is selected.
            emit RecibioEnfoque();
            SeleccionarAlEntrar(txtCampo_);
        } else if (o == txtCampoML_) {
            QPalette pal = txtCampoML_->palette();
            pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
            txtCampoML_->setPalette(pal);
            QGuiApplication::restoreOverrideCursor();
            EntraML();
        } else if (o == cmdBuscar_) {
            EstaBuscando = false;
        } else if (o == casilla_) {
            QPalette pal = casilla_->palette();
            pal.setColor(QPalette::Window, pal.color(QPalette::Shadow));
            casilla_->setPalette(pal);
        }
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        if (o == txtCampo_) {
            // The background is restored and SaleCaja has run before PerdioEnfoque is emitted, so
            // the host sees the field as the model leaves it.
            LostFocus();
            // Left for another control: the host checks what was typed. A popup or another
            // window taking the focus leaves nothing.
            const auto razon = static_cast<QFocusEvent*>(e)->reason();
            if (razon != Qt::PopupFocusReason && razon != Qt::ActiveWindowFocusReason) emit PerdioEnfoque(razon);
        } else if (o == txtCampoML_) {
            QPalette pal = txtCampoML_->palette();
            pal.setColor(QPalette::Base, Qt::white);
            txtCampoML_->setPalette(pal);
        } else if (o == casilla_) {
            casilla_->setPalette(QPalette());
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    int codigo = TsrKeyCodes::keyCode(k->key());
    int shift = TsrKeyCodes::shiftMask(k->modifiers());
    const QString texto = k->text();
    // Tab and Delete can carry a control character as their text, so they are left out here and
    // handled by key code alone.
    const bool caracter = !texto.isEmpty() && texto.at(0) != u'\t' && k->key() != Qt::Key_Delete;
    int ascii = caracter ? texto.at(0).unicode() : 0;
    // Enter gets its code even when the event has no text, so it reaches the character step below
    // as well as the key-down step.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) ascii = TsrKeyCodes::Enter;

    // A key without a code of its own (punctuation) cannot be cancelled through it.
    const bool conCodigo = codigo != 0;
    if (o == txtCampo_) {
        txtCampo_KeyDown(codigo, shift);
        if (conCodigo && codigo == 0) return true;
        if (!caracter && ascii != TsrKeyCodes::Enter) return false;
        // Ctrl with a letter edits (select all, copy, paste): it types no character.
        if ((k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) return false;
        const int antes = ascii;
        CaracterCaja(ascii, k->modifiers() & Qt::KeypadModifier);
        if (ascii == 0) return true;
        // A code changed by CaracterCaja replaces the typed key: if 97 (a) comes back as 65 (A),
        // the A is inserted here and the original a is withheld. insert also replaces the selected
        // text, as typing would.
        if (ascii != antes) {
            txtCampo_->insert(QString(QChar(char16_t(ascii))));
            return true;
        }
        return false;
    }
    if (o == txtCampoML_) {
        TeclaML(codigo, shift);
        if (conCodigo && codigo == 0) return true;
        if (!caracter && ascii != TsrKeyCodes::Enter) return false;
        CaracterML(ascii);
        // In this box only a code set to 0 stops the key; otherwise the box types the original
        // character itself.
        return ascii == 0;
    }
    if (o == casilla_) {
        if (caracter) {
            emit KeyPress(ascii);
            if (ascii == 0) return true;
        }
        return false;
    }
    // The button's key always goes on to the button, whatever TeclaBoton does with the codes.
    if (o == cmdBuscar_) TeclaBoton(codigo, shift);
    return false;
}

void TsrCampo::txtCampo_KeyDown(int& KeyCode, int& Shift) {
    // A locked field keeps the key-down from the model. The code stays as it was, so Filtrar does
    // not take the key for cancelled and goes on to its character step.
    if (Locked()) return;
    TeclaCaja(KeyCode, Shift);
}

void TsrCampo::LostFocus() {
    // The colour is empty until the box is first entered; there is nothing to put back before
    // that.
    if (!colorFondo_.isEmpty()) {
        QPalette pal = txtCampo_->palette();
        pal.setColor(QPalette::Base, QColor(colorFondo_));
        txtCampo_->setPalette(pal);
    }
    SaleCaja();
}

void TsrCampo::CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                         const QString& AnchoCols, int CantCols, int IdCampoDev, bool ForzarLis, bool Buscar) {
    Q_UNUSED(CantCols);
    CampoModelo::CargarBus(IdxCampo, TipoOrigen, OrigenSQL, IdCampoDep, AnchoCols, IdCampoDev, ForzarLis, Buscar);
    aplicarGeometria();
}

// ---------------------------------------------------------------------------------------------
// Layout

QWidget* TsrCampo::parteWidget(Parte p) const {
    // Callers use the result without testing it for null, so a part added to the enumeration needs
    // its case here.
    switch (p) {
    case Parte::lblCampo: return lblCampo_;
    case Parte::shaCampo: return shaCampo_;
    case Parte::txtCampo: return txtCampo_;
    case Parte::txtCampoML: return txtCampoML_;
    case Parte::Casilla: return casilla_;
    case Parte::cmdBuscar: return cmdBuscar_;
    case Parte::lblDes: return lblDes_;
    case Parte::ShaST: return shaST_;
    }
    return nullptr;
}

TsrCampo::Caja TsrCampo::Geometria(Parte p) const {
    // These are the model's twips, not the pixels the widget has on screen.
    const auto& g = Tw(delModelo(p));
    return {g.left, g.top, g.width, g.height};
}

// isHidden tells the part's own state, so a shown part counts as visible even while the form
// around it is not on screen yet.
bool TsrCampo::ParteVisible(Parte p) const { return !parteWidget(p)->isHidden(); }

void TsrCampo::aplicarGeometria() {
    // The height starts at one row and grows to the lowest bottom edge among the parts, hidden
    // ones included. With a row of 300, a part at top 60 and 900 high makes it 960.
    int alto = AltoFilaTw();
    for (int i = 0; i < M::NumPartes; ++i) {
        const auto& g = Tw(M::Parte(i));
        QWidget* w = parteWidget(Parte(i));
        // A negative width or height from the model is taken as 0, which leaves the part with no
        // area.
        w->setGeometry(TsrTwips::toPixels(g.left, g.top, qMax(0, g.width), qMax(0, g.height)));
        w->setVisible(g.visible);
        alto = qMax(alto, g.top + g.height);
    }
    setFixedSize(TsrTwips::toPixels(qMax(0, AnchoControl())), TsrTwips::toPixels(alto));
}

void TsrCampo::SetFocus() {
    QWidget* caja = Tipo() == QLatin1String("LOGICO") ? static_cast<QWidget*>(casilla_)
                    : Tipo() == QLatin1String("TEXTOML") ? static_cast<QWidget*>(txtCampoML_)
                                                          : txtCampo_;
    caja->setFocus(Qt::OtherFocusReason);
}

void TsrCampo::moverTw(int left, int top) {
    // The twips are kept beside the move because rounding to pixels loses the exact position.
    leftTw_ = left;
    topTw_ = top;
    move(TsrTwips::toPixels(left), TsrTwips::toPixels(top));
}

void TsrCampo::setAnchoTit(const Variant& v) {
    FijarAnchoTit(v);
    aplicarGeometria();
}

void TsrCampo::setAnchoTxt(const Variant& v) {
    FijarAnchoTxt(v);
    aplicarGeometria();
}

void TsrCampo::setAnchoDes(const Variant& v) {
    FijarAnchoDes(v);
    aplicarGeometria();
}

// This is the label's text, colon included: after setTitulo("Ciudad") it returns "Ciudad:".
// Passing it back to setTitulo would add a second colon.
QString TsrCampo::Titulo() const { return lblCampo_->text(); }

void TsrCampo::setTitulo(const QString& t) {
    titulo_ = t;
    lblCampo_->setText(t + u':');
}

void TsrCampo::setVisibleTitulo(bool v) {
    visTitulo_ = v;
    MostrarParte(M::lblCampo, v);
    aplicarGeometria();
}

void TsrCampo::setVisibleDescripcion(bool v) {
    visDes_ = v;
    MostrarParte(M::lblDes, v);
    aplicarGeometria();
}

void TsrCampo::setVisibleTexto(bool v) {
    visTexto_ = v;
    MostrarParte(M::txtCampo, v);
    aplicarGeometria();
}

void TsrCampo::setLongitudMaxima(int caracteres) {
    // Zero or less means no limit of its own: 32767 is QLineEdit's default maximum.
    txtCampo_->setMaxLength(caracteres > 0 ? caracteres : 32767);
}

void TsrCampo::setLocked(bool v) {
    FijarLocked(v);
    txtCampo_->setReadOnly(v);
    txtCampoML_->setReadOnly(v);
    // A check box has no read-only state, so it is disabled instead; the text boxes stay enabled
    // and their text can still be selected and copied.
    casilla_->setEnabled(!v);
}

void TsrCampo::setAlineacion(int v) {
    alineacion_ = v;
    MovPrivado = true;
    // 1 aligns right and 2 centres; any other number aligns left.
    const Qt::Alignment a = v == 1 ? Qt::AlignRight : v == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    txtCampo_->setAlignment(a | Qt::AlignVCenter);
    // The flag goes to false, not to its earlier value, so code that raised it before calling this
    // finds it lowered afterwards.
    MovPrivado = false;
}

void TsrCampo::setFormatoCampo(const QString& v) {
    FijarFormato(v);
    if (Formato == QStringLiteral("PASSWORD")) {
        // The mask affects the display only: text() still gives the real characters, so the model
        // goes on reading the value as typed.
        txtCampo_->setEchoMode(QLineEdit::Password);
        // The multi-line box has no mask of its own: a password never goes there.
        MostrarParte(M::txtCampoML, false);
        aplicarGeometria();
    }
}

// A total is shown, never typed: a click may select it to copy, Tab passes it by.
Qt::FocusPolicy TsrCampo::PoliticaCaja() const {
    return EstiloTexto().toUpper() == QStringLiteral("SUBTOTAL") ? Qt::ClickFocus : Qt::StrongFocus;
}

void TsrCampo::setTipoDatos(const Variant& v) {
    // The type is fixed first because Tipo() below reads it back from the model.
    FijarTipoDatos(v);
    MovPrivado = true;
    const QString tipo = Tipo();
    if (tipo == QStringLiteral("LOGICO") || tipo == QStringLiteral("TEXTOML")) {
        // The one-line box leaves the Tab order for these types. setEstilo reads this same policy
        // to know that it must not open the box again.
        txtCampo_->setFocusPolicy(Qt::NoFocus);
        if (tipo == QStringLiteral("TEXTOML")) txtCampoML_->setFocusPolicy(Qt::StrongFocus);
    } else {
        txtCampo_->setFocusPolicy(PoliticaCaja());
        // Numbers go to the right by default; a later setAlineacion overrides it.
        if (tipo == QStringLiteral("NUMERO")) txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    aplicarGeometria();
    MovPrivado = false;
}

void TsrCampo::Multilinea(int Alto) {
    FijarMultilinea(Alto);
    txtCampoML_->setFocusPolicy(Qt::StrongFocus);
    aplicarGeometria();
}

void TsrCampo::setEstilo(const Variant& v) {
    FijarEstilo(v);
    MovPrivado = true;
    const QString e = EstiloTexto().toUpper();
    // A box closed by setTipoDatos stays closed; for the others the policy is worked out again,
    // since SUBTOTAL takes focus by click alone.
    if (txtCampo_->focusPolicy() != Qt::NoFocus) txtCampo_->setFocusPolicy(PoliticaCaja());
    auto fondoBoton = [this] {
        QPalette pal = txtCampo_->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        txtCampo_->setPalette(pal);
    };
    if (e == QStringLiteral("NUMERACION")) {
        fondoBoton();
        QPalette pal = txtCampo_->palette();
        pal.setColor(QPalette::Text, QColor(192, 0, 0));
        txtCampo_->setPalette(pal);
        txtCampo_->setFont(fuente(QStringLiteral("Arial Black"), 17, true));
    } else if (e == QStringLiteral("ETIQUETA")) {
        fondoBoton();
        txtCampo_->setFont(fuente(QStringLiteral("Arial Black"), 18, true));
        // This opens the box whatever setLocked said before, so a label that must stay closed
        // needs setLocked after its style.
        txtCampo_->setReadOnly(false);
    } else if (e == QStringLiteral("SUBTOTAL")) {
        txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fondoBoton();
        txtCampo_->setFont(fuente(QStringLiteral("Arial Black"), 12, true));
    } else if (EstiloNormal() && Tipo() != QStringLiteral("LOGICO") && Tipo() != QStringLiteral("TEXTOML")) {
        QPalette pal = txtCampo_->palette();
        // Puts the text back to the normal colour, undoing the red of NUMERACION.
        pal.setColor(QPalette::Text, pal.color(QPalette::WindowText));
        txtCampo_->setPalette(pal);
    }
    aplicarGeometria();
    MovPrivado = false;
}

// ---------------------------------------------------------------------------------------------
// Bindings

void TsrCampo::setTsrCmp(appdef::cCampo* c) {
    cmp = c;
    // Null unbinds the field and leaves the title, widths and type as they were.
    if (!c) return;
    NombreCampo = c->Nombre;
    setTitulo(c->Titulo);
    setAnchoTit(int(c->AnchoTitulo));
    // Title and text share 3500: a title of 1200 leaves 2300 for the text.
    setAnchoTxt(3500 - int(c->AnchoTitulo));
    setAnchoDes(int(c->AnchoDesc));
    setTipoDatos(c->Tipo());
    // This must follow setTipoDatos, which aligns a NUMERO to the right and would override the
    // alignment the definition asks for.
    setAlineacion(c->Alineacion);
    Formato = c->Formato;
    AccionENTER = c->AccionENTER;
    FormaGenerar = c->FormaGenerar;
}

void TsrCampo::setPrm(TsrParametro* p) {
    // Unlike setTsrCmp, this does not take null as a way to unbind. It throws before anything
    // changes, so an earlier parameter stays bound.
    if (!p) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    vPrm = p;
    tomandoDePrm_ = true;
    try {
        setTexto(p->Valor());
    } catch (...) {
        // The flag must come down on failure too: left up, ValorCambiado would pass no later edit
        // to the parameter, which is already bound here.
        tomandoDePrm_ = false;
        throw;
    }
    tomandoDePrm_ = false;
}

void TsrCampo::setValorAnterior(const QString& v) {
    valorAnterior_ = v;
    if (cmp) cmp->setValorAnterior(Variant(v));
}

}  // namespace telvar::dataforms
