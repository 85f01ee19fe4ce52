/*
 * Turns Qt events on a field's child widgets into calls on the model it inherits, and shows the
 * model's state in those widgets. Keys and box focus come in through the event filter, edits and
 * clicks through signal connections, and both run inside Atrapar. The model reads and writes the
 * boxes through the small overrides such as TextoCaja and EscribirCaja. Setters that affect the
 * layout store their value in the model first and then call Aplicar, which places and shows each
 * part. Focus that leaves the whole field is handled apart, in FocoCambiado, with a flag shared by
 * all fields so that one refusal doesn't set off another check.
 */
#include "Campo.h"

#include <QPointer>
#include <QTimer>

#include "DlgNota.h"
#include "FrmListaValores.h"
#include "TeclaEscrita.h"
#include "TsrKeyCodes.h"
#include "TsrTwips.h"
#include "VbError.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>

namespace telvar::dataforms {

namespace {
const QString kAmarillo = QStringLiteral("#FFFFC0");
// The rule selects by object name, so the border stays on the frame. The name given to shaCampo_
// in the constructor must match it.
const QString kMarco = QStringLiteral("#shaCampo { background: white; border: 1px solid gray; border-radius: 6px; }");
}  // namespace

Campo::Campo(QWidget* parent) : ControlCampo(parent, Reglas::DeCampo()) {
    setAnfitrion(this);
    lblCampo_ = new QLabel(QStringLiteral("Identificación:"), this);
    shaCampo_ = new QFrame(this);
    shaST_ = new QFrame(this);
    txtCampo_ = new QLineEdit(this);
    txtCampoML_ = new QPlainTextEdit(this);
    casilla_ = new QCheckBox(this);
    cmdBuscar_ = new QToolButton(this);
    lblDes_ = new QLabel(QStringLiteral("Descripción"), this);
    // The model's description starts equal to the label's text, so the two agree before a host
    // sets one.
    setDescrip(lblDes_->text());

    QFont rotulo(QStringLiteral("MS Sans Serif"));
    rotulo.setPointSizeF(9.75);
    rotulo.setBold(true);
    rotulo.setItalic(true);
    for (QLabel* l : {lblCampo_, lblDes_}) {
        l->setFont(rotulo);
        l->setForegroundRole(QPalette::Highlight);
    }
    QFont valor(QStringLiteral("Times New Roman"));
    valor.setPointSizeF(11.25);
    txtCampo_->setFont(valor);
    txtCampo_->setFrame(false);
    txtCampoML_->setFont(valor);
    txtCampoML_->setFrameShape(QFrame::NoFrame);
    // Without this, Tab would type a tab character in the multi-line box instead of moving on,
    // since Filtrar lets Tab through.
    txtCampoML_->setTabChangesFocus(true);
    shaCampo_->setObjectName(QStringLiteral("shaCampo"));
    shaCampo_->setStyleSheet(kMarco);
    shaST_->setObjectName(QStringLiteral("ShaST"));
    shaST_->setStyleSheet(QStringLiteral("#ShaST { border: 1px solid gray; border-radius: 6px; }"));
    // The frames go under the boxes they surround. shaST_ is lowered last and so ends up beneath
    // shaCampo_.
    shaCampo_->lower();
    shaST_->lower();
    cmdBuscar_->setText(QStringLiteral("..."));

    // textChanged also fires for text set by code, not just for typing. A VbError raised by the
    // change is dropped here unless Depurando() is true, when it goes on to Atrapar.
    connect(txtCampo_, &QLineEdit::textChanged, this, [this] {
        Atrapar(QStringLiteral("txtCampo_Change"), [this] {
            try {
                CambioCaja();
            } catch (const VbError&) {
                if (Depurando()) throw;
            }
        });
    });
    connect(txtCampoML_, &QPlainTextEdit::textChanged, this,
            [this] { Atrapar(QStringLiteral("txtCampoML_Change"), [this] { CambioML(); }); });
    // clicked is used rather than toggled: setChecked in MarcarCasilla doesn't emit it, so a mark
    // set by the model doesn't come back as a user's click.
    connect(casilla_, &QCheckBox::clicked, this, [this] {
        Atrapar(QStringLiteral("Casilla_Click"), [this] { ClickCasilla(casilla_->isChecked()); });
    });
    connect(cmdBuscar_, &QToolButton::clicked, this,
            [this] { Atrapar(QStringLiteral("cmdBuscar_Click"), [this] { cmdBuscar_Click(); }); });
    for (QWidget* w : {static_cast<QWidget*>(txtCampo_), static_cast<QWidget*>(txtCampoML_),
                       static_cast<QWidget*>(casilla_), static_cast<QWidget*>(cmdBuscar_)})
        w->installEventFilter(this);
    // This signal covers the whole application, so each field hears every focus change and
    // FocoCambiado has to pick out its own.
    connect(qApp, &QApplication::focusChanged, this, &Campo::FocoCambiado);
    Aplicar();
}

// The boxes go after this object's own part: a box that loses the focus as it goes must not
// call back into a field already half destroyed.
Campo::~Campo() { disconnect(qApp, &QApplication::focusChanged, this, &Campo::FocoCambiado); }

// ---------------------------------------------------------------------------------------------
// The boxes, as the model sees them

QString Campo::TextoCaja() const { return txtCampo_->text(); }
void Campo::EscribirCaja(const QString& texto) { PonerTexto(txtCampo_, texto); }
QString Campo::TextoML() const { return txtCampoML_->toPlainText(); }
// setPlainText emits textChanged, so text written by the model passes through CambioML as typed
// text does.
void Campo::EscribirML(const QString& texto) { txtCampoML_->setPlainText(texto); }
void Campo::MarcarCasilla(bool marcada) { casilla_->setChecked(marcada); }
void Campo::MostrarDescrip(const QString& texto) { lblDes_->setText(texto); }
void Campo::HabilitarBoton() { cmdBuscar_->setEnabled(true); }

// A target other than Foco::Boton goes to the single-line box. The reason given matters: Filtrar
// ignores window and popup reasons, so with those the box would get the focus without its entry
// steps.
void Campo::Enfocar(Foco destino) {
    (destino == Foco::Boton ? static_cast<QWidget*>(cmdBuscar_) : txtCampo_)->setFocus(Qt::OtherFocusReason);
}

// The data type decides which box takes the focus: the check box for LOGICO, the multi-line box
// for TEXTOML and the single-line box otherwise.
void Campo::SetFocus() {
    QWidget* caja = Tipo() == QLatin1String("LOGICO") ? static_cast<QWidget*>(casilla_)
                    : Tipo() == QLatin1String("TEXTOML") ? static_cast<QWidget*>(txtCampoML_)
                                                          : txtCampo_;
    caja->setFocus(Qt::OtherFocusReason);
}

// Leaves the field by sending a Tab key to the focused widget. The focus first jumps to the search
// button if it is visible, so that the Tab starts from there and doesn't merely stop on it.
void Campo::Tabular() {
    if (Tw(cmdBuscar).visible) cmdBuscar_->setFocus(Qt::OtherFocusReason);
    QWidget* f = QApplication::focusWidget();
    // No widget has the focus when, for example, the application is not active, so the Tab then
    // goes to a part of this field.
    if (!f) f = Tw(cmdBuscar).visible ? static_cast<QWidget*>(cmdBuscar_) : txtCampo_;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(f, &tab);
}

// Blocks until the dialog closes and returns whatever is in ValorRetornado. The result of exec is
// not looked at.
QString Campo::ElegirDeLista(const QString& lista, const QString& parteIni) {
    FrmListaValores dlg(window());
    dlg.ListaValores = lista;
    dlg.ParteIni = parteIni;
    dlg.exec();
    return dlg.ValorRetornado;
}

void Campo::ValorCambiado(bool) {
    if (cmp) cmp->setValorActual(Valor());
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

bool Campo::eventFilter(QObject* obj, QEvent* e) {
    bool consumido = false;
    // When Atrapar returns false the event counts as consumed, so the box doesn't act on a key
    // whose handling was cut short.
    if (!Atrapar(QStringLiteral("eventFilter"), [&] { consumido = Filtrar(obj, e); })) return true;
    return consumido;
}

bool Campo::Filtrar(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        const auto r = static_cast<QFocusEvent*>(e)->reason();
        // Coming back from another window or a popup menu is not a new entry. FocusOut skips the
        // same two reasons, and the pair must match: if only the entry ran again, colorGuardado_
        // would save the yellow as the colour to restore.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
        if (obj == txtCampo_) {
            colorGuardado_ = txtCampo_->styleSheet();
            txtCampo_->setStyleSheet(QStringLiteral("background: ") + kAmarillo + u';');
            unsetCursor();
            EntraCaja();
            // The host fills the field as it is entered (a term): what it puts is selected.
            emit RecibioEnfoque();
            SeleccionarAlEntrar(txtCampo_);
        } else if (obj == txtCampoML_) {
            txtCampoML_->setStyleSheet(QStringLiteral("background: ") + kAmarillo + u';');
            unsetCursor();
            EntraML();
            emit RecibioEnfoque();
        } else if (obj == cmdBuscar_) {
            EstaBuscando = false;
        } else if (obj == casilla_) {
            casilla_->setStyleSheet(QStringLiteral("background: ") + kAmarillo + u';');
            shaCampo_->setStyleSheet(QStringLiteral("#shaCampo { background: ") + kAmarillo +
                                     QStringLiteral("; border-radius: 6px; }"));
            emit RecibioEnfoque();
        }
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent*>(e)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
        if (obj == txtCampo_) LostFocus();
        else if (obj == txtCampoML_) txtCampoML_->setStyleSheet(QStringLiteral("background: white;"));
        else if (obj == casilla_) {
            casilla_->setStyleSheet(QString());
            shaCampo_->setStyleSheet(kMarco);
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab and Backtab stay with Qt's focus chain, and this test comes before the lock so that a
    // locked field can still be left from the keyboard.
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
    // Keys without a code of their own (punctuation) only type their character.
    const int codigo = TsrKeyCodes::keyCode(k->key());
    const int shift = TsrKeyCodes::shiftMask(k->modifiers());
    const QChar c = k->text().isEmpty() ? QChar() : k->text().at(0);

    if (obj == txtCampo_) {
        if (Locked()) return true;
        // The key code is offered first. If it is consumed here, the character step below doesn't
        // run for the same key.
        if (codigo != 0 && TeclaTxt(codigo, shift)) return true;
        // Ctrl with a letter edits (select all, copy, paste): it types no character.
        if (c.isNull() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) return false;
        // CaracterCaja may change the code through its reference. Zero refuses the key and an
        // unchanged code lets the box type it. A changed code of 32 or more is inserted in its
        // place: if 97 comes back as 65, "A" goes in and the original "a" is consumed.
        int ascii = c.unicode();
        CaracterCaja(ascii, k->modifiers() & Qt::KeypadModifier);
        if (ascii == 0) return true;
        if (ascii != c.unicode() && ascii >= 32) {
            txtCampo_->insert(QString(QChar(char16_t(ascii))));
            return true;
        }
        return false;
    }
    if (obj == txtCampoML_) {
        if (codigo != 0 && TeclaML(codigo, shift)) return true;
        if (c.isNull()) return false;
        int ascii = c.unicode();
        CaracterML(ascii);
        if (ascii == 0) return true;
        if (ascii != c.unicode() && ascii >= 32) {
            txtCampoML_->insertPlainText(QString(QChar(char16_t(ascii))));
            return true;
        }
        return false;
    }
    if (obj == cmdBuscar_) {
        TeclaBoton(codigo, shift);
        // The model sees each key that reaches the button, but only Ctrl+F12 is held back. Others,
        // such as Space, still work the button as usual.
        return codigo == TsrKeyCodes::F12 && shift == TsrKeyCodes::CtrlMask;
    }
    if (obj == casilla_ && !c.isNull()) {
        // For the check box a handler can only cancel: zero consumes the key, while another
        // changed value leaves the original key to act.
        int ascii = c.unicode();
        emit KeyPress(ascii);
        return ascii == 0;
    }
    return false;
}

// True when the key is consumed: refused, cancelled or replaced by the host.
bool Campo::TeclaTxt(int codigo, int shift) {
    int kc = codigo, sh = shift;
    if (!TeclaCaja(kc, sh)) return true;
    // A replaced code consumes the original key, but a change to the shift state alone does not.
    return kc != codigo;
}

bool Campo::TeclaML(int codigo, int shift) {
    // F11 opens the text in a note dialog, except when FormaGenerar is AUTO. The text is written
    // back only if the dialog ends with Ok, but the key is consumed in both cases.
    if (codigo == TsrKeyCodes::F11 && FormaGenerar.toUpper() != QLatin1String("AUTO")) {
        DlgNota nota(window());
        nota.setNota(txtCampoML_->toPlainText());
        nota.exec();
        if (nota.Ok) txtCampoML_->setPlainText(nota.Nota());
        return true;
    }
    int kc = codigo, sh = shift;
    // The base class name is required. Unqualified, the call would find this same method and
    // recurse without end. Here only a code set to zero consumes the key, unlike in TeclaTxt.
    CampoModelo::TeclaML(kc, sh);
    return kc == 0;
}

void Campo::LostFocus() {
    // The style goes back before SaleCaja, so the yellow is gone even if that call throws.
    txtCampo_->setStyleSheet(colorGuardado_);
    try {
        SaleCaja();
    } catch (const VbError&) {
        if (Depurando()) throw;
    }
}

void Campo::FocoCambiado(QWidget* antes, QWidget* ahora) {
    // Goes on only when the focus moves from inside this field to a widget outside it. A step from
    // the text box to its own search button is not leaving, and a null on either side means the
    // focus came from or went to no widget of the application.
    if (validando_ || algunoValidando_ || !antes || !ahora || !isAncestorOf(antes) || isAncestorOf(ahora)) return;
    // Opening another window, such as a dialog, doesn't count as leaving the field.
    if (ahora->window() != window()) return;
    // A control that leaves the record as it was (the window's Cancel) checks nothing on its way.
    if (ahora->property("CausesValidation").isValid() && !ahora->property("CausesValidation").toBool()) return;
    // Both flags go up before the signal, because a handler may show a message, and that moves the
    // focus and calls this method again while the first check is still running.
    validando_ = algunoValidando_ = true;
    // Starts as false, so a handler that throws before setting it lets the focus go.
    bool cancelar = false;
    Atrapar(QStringLiteral("Validate"), [&] { emit Validate(cancelar); });
    // A click on a control that takes no focus (a toolbar button) gives it to the window's frame,
    // which takes it back while the focus change is under way: the box gets it back afterwards,
    // and nothing checks itself again on the way.
    if (cancelar && QApplication::focusWidget() == ahora && ahora->isAncestorOf(this)) {
        // The zero delay waits until control is back in the event loop. The flags stay up until
        // then, so that handing the focus back starts no new check, and the QPointer covers a box
        // deleted in the meantime.
        QTimer::singleShot(0, this, [this, caja = QPointer<QWidget>(antes)] {
            if (caja) caja->setFocus(Qt::OtherFocusReason);
            validando_ = algunoValidando_ = false;
        });
        return;
    }
    // The focus is taken back only if it is still where this change left it. If the handler moved
    // it elsewhere, that choice stands. The flags come down after setFocus, as that call raises
    // focusChanged again.
    if (cancelar && QApplication::focusWidget() == ahora) antes->setFocus(Qt::OtherFocusReason);
    validando_ = algunoValidando_ = false;
}

// ---------------------------------------------------------------------------------------------
// Lookup

void Campo::CargarBus(int IdxCampo, const QString& TipoOrigen, const QString& OrigenSQL, int IdCampoDep,
                      const QString& AnchoCols, int /*CantCols*/, int IdCampoDev, bool ForzarLis, bool Buscar) {
    // The column count is accepted for the interface but not passed on. Aplicar then brings the
    // widgets in line with the model.
    CampoModelo::CargarBus(IdxCampo, TipoOrigen, OrigenSQL, IdCampoDep, AnchoCols, IdCampoDev, ForzarLis, Buscar);
    Aplicar();
}

void Campo::cmdBuscar_Click() { Buscar(); }

// ---------------------------------------------------------------------------------------------
// Properties and layout

void Campo::setTitulo(const QString& t) {
    // The title is kept without the colon, so Titulo() returns "Nombre" while the label shows
    // "Nombre:".
    titulo_ = t;
    lblCampo_->setText(t + u':');
}

void Campo::setDescripcion(const QString& d) { FijarDescripcion(d); }

void Campo::setVisibleTitulo(bool v) {
    // Visibility is stored in the model, not set on the label. Shown or hidden directly, the label
    // would go back to the model's state at the next Aplicar.
    MostrarParte(lblCampo, v);
    Aplicar();
}
void Campo::setVisibleDescripcion(bool v) {
    MostrarParte(lblDes, v);
    Aplicar();
}
void Campo::setVisibleTexto(bool v) {
    MostrarParte(txtCampo, v);
    Aplicar();
}

void Campo::setLongitudMaxima(int caracteres) {
    // Zero or a negative length means no limit of its own: the box returns to QLineEdit's default
    // of 32767.
    txtCampo_->setMaxLength(caracteres > 0 ? caracteres : 32767);
}

void Campo::setLocked(bool v) {
    FijarLocked(v);
    txtCampo_->setReadOnly(v);
    // Unlike the line box, the text box sends its change of mode on even when it is none.
    if (txtCampoML_->isReadOnly() != v) txtCampoML_->setReadOnly(v);
    // A check box has no read-only mode, so locking disables it.
    casilla_->setEnabled(!v);
}

void Campo::setAlineacion(int a) {
    MovPrivado = true;
    alineacion_ = a;
    // 1 aligns right, 2 centres and other values align left, although alineacion_ keeps the number
    // as given.
    txtCampo_->setAlignment(a == 1 ? Qt::AlignRight | Qt::AlignVCenter
                            : a == 2 ? Qt::AlignHCenter | Qt::AlignVCenter
                                     : Qt::AlignLeft | Qt::AlignVCenter);
    MovPrivado = false;
}

void Campo::setFormatoCampo(const QString& f) {
    FijarFormato(f);
    // The test reads Formato as FijarFormato left it, not the argument.
    if (Formato == QLatin1String("PASSWORD")) txtCampo_->setEchoMode(QLineEdit::Password);
}

void Campo::setValorAnterior(const QString& v) {
    valorAnterior_ = v;
    if (cmp) cmp->setValorAnterior(Variant(v));
}

void Campo::setAnchoTit(const Variant& v) {
    // The width setters only store the value in the model. Nothing moves on screen until Aplicar
    // runs.
    FijarAnchoTit(v);
    Aplicar();
}

void Campo::setAnchoTxt(const Variant& v) {
    FijarAnchoTxt(v);
    Aplicar();
}

void Campo::setAnchoDes(const Variant& v) {
    FijarAnchoDes(v);
    Aplicar();
}

void Campo::setTipoDatos(const Variant& v) {
    FijarTipoDatos(v);
    MovPrivado = true;
    if (Tipo() == QLatin1String("LOGICO") || Tipo() == QLatin1String("TEXTOML")) {
        // With LOGICO or TEXTOML another box holds the value, so the single-line box must not take
        // the focus on Tab or a click.
        txtCampo_->setFocusPolicy(Qt::NoFocus);
        if (Tipo() == QLatin1String("TEXTOML")) txtCampoML_->setFocusPolicy(Qt::StrongFocus);
    } else {
        txtCampo_->setFocusPolicy(Qt::StrongFocus);
        // Numbers go to the right. Other types keep the alignment the box already has.
        if (Tipo() == QLatin1String("NUMERO")) txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Aplicar();
    // Ends as false whatever it was before, which is what clears the flag that setEstilo leaves
    // set.
    MovPrivado = false;
}

void Campo::Multilinea(int Alto) {
    FijarMultilinea(Alto);
    Aplicar();
}

void Campo::setEstilo(const Variant& v) {
    FijarEstilo(v);  // leaves MovPrivado set: the data type, which hosts set next, clears it
    const QString e = EstiloTexto().toUpper();
    // Shared by the three special styles, which differ here only in size: 17 points for
    // NUMERACION, 18 for ETIQUETA and 12 for SUBTOTAL.
    auto estiloTexto = [this](double puntos) {
        QFont f(QStringLiteral("Arial Black"));
        f.setPointSizeF(puntos);
        f.setBold(true);
        txtCampo_->setFont(f);
        txtCampo_->setAutoFillBackground(true);
        txtCampo_->setBackgroundRole(QPalette::Button);
    };
    if (e == QLatin1String("NUMERACION") || e == QLatin1String("ETIQUETA")) {
        estiloTexto(e == QLatin1String("NUMERACION") ? 17 : 18);
        if (e == QLatin1String("NUMERACION")) {
            QPalette p = txtCampo_->palette();
            p.setColor(QPalette::Text, QColor(0xC0, 0, 0));
            txtCampo_->setPalette(p);
        } else {
            txtCampo_->setReadOnly(true);
        }
    } else if (e == QLatin1String("SUBTOTAL")) {
        txtCampo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        estiloTexto(12);
    } else if (EstiloNormal() && Tipo() != QLatin1String("LOGICO") && Tipo() != QLatin1String("TEXTOML")) {
        QPalette p = txtCampo_->palette();
        // Takes the text colour from the field's own palette, which undoes the dark red that
        // NUMERACION may have set earlier.
        p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
        txtCampo_->setPalette(p);
    }
    Aplicar();
}

void Campo::Aplicar() {
    // The order must follow the Parte values, because the index i picks both the widget here and
    // its geometry in the model. A widget out of place would get another part's position and
    // visibility.
    const std::array<QWidget*, NumPartes> w = {lblCampo_, shaCampo_, txtCampo_, txtCampoML_,
                                               casilla_,  cmdBuscar_, lblDes_,  shaST_};
    for (int i = 0; i < NumPartes; ++i) {
        const Geometria& g = Tw(Parte(i));
        w[i]->setGeometry(TsrTwips::toPixels(g.left, g.top, g.width, g.height));
        w[i]->setVisible(g.visible);
    }
    // The field's own size also comes from the model, so it follows changes to the parts' widths
    // and heights.
    resize(TsrTwips::toPixels(AnchoControl()), TsrTwips::toPixels(AltoControl()));
}

}  // namespace telvar::dataforms
