/*
 * Builds a dialog at run time that asks for a list of parameters, with one TsrCampo for each and a
 * search button for those with a source, and leaves the outcome in Ok. Cargar runs at the first
 * show, puts session values into known parameters and lays everything out from the message down.
 * campos_, botones_ and origenes_ run in parallel: position i belongs to Parametros->Item(i + 1).
 * Fields are validated when focus leaves them or when OK is pressed, and validando_ keeps one
 * check from starting another.
 */
#include "dlgParametros.h"

#include "GeneralBDDatos.h"
#include "GeneralPRG.h"
#include "LecturaBascula.h"
#include "SerialComm.h"
#include "SesionPrg.h"
#include "TsrADO.h"
#include "TextosParametro.h"
#include "TsrCampo.h"
#include "TsrKeyCodes.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "UnansweredQuestion.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbFormat.h"
#include "VbStrings.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace telvar::dataforms {

namespace {

// These sizes are in twips. The message starts 240 inside its frame, so its 5200 end at 5440 of
// the frame's 5685.
constexpr int kAnchoVentana = 5925;
constexpr int kAnchoMensaje = 5200;
constexpr int kAltoBotones = 735;

QString mensajePorDefecto() {
    return QStringLiteral("Complete la información solicitada y haga Clik en Aceptar,") +
           QStringLiteral("o haga Click en el Boton Cancelar");
}

}  // namespace

dlgParametros::dlgParametros(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgParametros"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    fraMensaje_ = new QFrame(this);
    fraMensaje_->setObjectName(QStringLiteral("fraMensaje"));
    shapeMsg_ = new QFrame(fraMensaje_);
    shapeMsg_->setObjectName(QStringLiteral("ShapeMsg"));
    shapeMsg_->setStyleSheet(QStringLiteral("#ShapeMsg { border: 1px solid palette(mid); border-radius: 8px; }"));
    lblMensaje_ = new QLabel(fraMensaje_);
    lblMensaje_->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje_->setWordWrap(true);
    lblMensaje_->setTextFormat(Qt::PlainText);
    fraRs_ = new QFrame(this);
    fraRs_->setObjectName(QStringLiteral("fraRs"));
    fraBotones_ = new QFrame(this);
    fraBotones_->setObjectName(QStringLiteral("FraBotones"));
    shapeBt_ = new QFrame(fraBotones_);
    shapeBt_->setObjectName(QStringLiteral("ShapeBt"));
    shapeBt_->setStyleSheet(QStringLiteral("#ShapeBt { border: 1px solid palette(mid); border-radius: 8px; }"));
    ok_ = new QPushButton(QStringLiteral("Aceptar"), fraBotones_);
    ok_->setObjectName(QStringLiteral("OKButton"));
    cancel_ = new QPushButton(QStringLiteral("Cancelar"), fraBotones_);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    // Enter moves between the fields; no button takes it.
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    // The signal covers the whole application, so validarAlSalir has to sort out changes that do
    // not concern this dialog. Passing this as context ends the connection when the dialog is
    // destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* ahora) { validarAlSalir(antes, ahora); });
}

dlgParametros::~dlgParametros() = default;

// The port object is created on first use, so a dialog that never reads a scale never builds one.
SerialComm& dlgParametros::MSComm1() {
    if (!comm_) comm_ = std::make_unique<SerialComm>();
    return *comm_;
}

// --- loading ---

void dlgParametros::valoresDeSesion(TsrParametro& p) {
    const SesionPrg& s = telvar::Sesion();
    // A program date of 0 counts as not set, and today's date takes its place.
    const double fecha = s.fechaProg != 0 ? s.fechaProg : VbDate::today();
    const QString n = p.Nombre().trimmed().toUpper();
    Variant v;
    bool conocido = true;
    // Names are compared trimmed and in upper case. FECHASO takes today's date even when a program
    // date is set, while MESINICIAL and ANOACT follow the program date: for a date in 2005 they
    // give "0500" and "2005".
    if (n == QStringLiteral("FECHADIA") || n == QStringLiteral("FECHAPROG")) v = Variant::fromDate(fecha);
    else if (n == QStringLiteral("FECHASO")) v = Variant::fromDate(VbDate::today());
    else if (n == QStringLiteral("PERIODO")) v = Variant(s.periodo);
    else if (n == QStringLiteral("SUCURSAL") || n == QStringLiteral("IDSUCURSAL")) v = Variant(s.sucursal);
    else if (n == QStringLiteral("MESINI")) v = Variant(s.mesINI);
    else if (n == QStringLiteral("MESINICIAL"))
        v = Variant(QString::number(VbDate::year(fecha) % 100).rightJustified(2, u'0') + QStringLiteral("00"));
    else if (n == QStringLiteral("MESACT")) v = Variant(s.mesACT);
    else if (n == QStringLiteral("MESANT")) v = Variant(s.mesANT);
    else if (n == QStringLiteral("ANOACT") || n == QStringLiteral("AÑOACT")) v = Variant(QString::number(VbDate::year(fecha)));
    else if (n == QStringLiteral("PUESTO") || n == QStringLiteral("PTOACT") || n == QStringLiteral("PUESTOACT")) v = Variant(s.puesto);
    else if (n == QStringLiteral("CENCOS")) v = Variant(GeneralPRG::CentroCostos(QStringLiteral("01")));
    else if (n == QStringLiteral("IDRS1")) v = Variant(QString());
    else conocido = false;
    // A parameter with any other name keeps the default it came with.
    if (!conocido) return;
    // The default is replaced even for a parameter that already has an answer; the answer itself
    // is left alone.
    p.setValorPred(v);
    // A parameter not given yet starts at its default, and stays not given.
    if (!p.Ok()) {
        p.setValor(v);
        p.setOk(false);
    }
}

// Works from top to bottom because each frame's position depends on the height of the one above
// it: message, fields, buttons, then the window. Positions are reckoned in twips and converted to
// pixels as they are applied. It can run again, since the earlier fields and buttons are deleted
// first.
void dlgParametros::Cargar() {
    cargado_ = true;
    // Takes off one override cursor, such as a wait cursor set by the caller; Qt ignores the call
    // when there is none.
    QApplication::restoreOverrideCursor();
    setWindowTitle(DlgTitulo.isEmpty() ? QStringLiteral("Parametros") : DlgTitulo);
    lblMensaje_->setText(DlgMensaje.isEmpty() ? mensajePorDefecto() : DlgMensaje);

    // The message: automatic height at a width of 5200.
    const int anchoPx = TsrTwips::toPixels(kAnchoMensaje);
    // The height of 10000 is only ample room; what counts is the height the wrapped text really
    // takes, which comes back in pixels.
    const QRect r = QFontMetrics(lblMensaje_->font()).boundingRect(QRect(0, 0, anchoPx, 10000), Qt::TextWordWrap, lblMensaje_->text());
    altoMensaje_ = TsrTwips::toTwips(r.height());
    const int topShape = 0;
    // The label sits 120 below the top, and 240 leaves the same below it. A message 480 high gives
    // a shape of 720, and the fields' frame starts at 60 + 720 + 60 = 840.
    const int altoShape = altoMensaje_ + 240;
    const int topFraMensaje = 60;
    const int altoFraMensaje = altoShape + topShape;
    fraMensaje_->setGeometry(TsrTwips::toPixels(120, topFraMensaje, kAnchoVentana - 240, altoFraMensaje));
    shapeMsg_->setGeometry(TsrTwips::toPixels(0, topShape, kAnchoVentana - 240, altoShape));
    lblMensaje_->setGeometry(TsrTwips::toPixels(240, 120, kAnchoMensaje, altoMensaje_));
    topFraRs_ = topFraMensaje + altoFraMensaje + 60;

    // botones_ holds null for parameters without a source, and deleting null does nothing.
    qDeleteAll(campos_);
    qDeleteAll(botones_);
    campos_.clear();
    botones_.clear();
    origenes_.clear();
    // A caption wider than the caption column widens the column, the boxes' place and the window.
    int anchoTitulo = 2000;
    if (Parametros && Parametros->Count() > 0) {
        // A temporary control supplies the font in which captions are drawn, so the measured width
        // matches what will be shown.
        const QFontMetrics letra(TsrCampo().lblCampo()->font());
        for (int i = 1; i <= Parametros->Count(); ++i)
            anchoTitulo = std::max(anchoTitulo, TsrTwips::toTwips(letra.horizontalAdvance(Parametros->Item(i).Titulo() + u':') + 8));
    }
    // A caption column of 2600 gives an extra of 600 and a window 6525 wide; the search buttons
    // move right by the same 600.
    const int extra = anchoTitulo - 2000;
    const int anchoVentana = kAnchoVentana + extra;
    // The message frames were sized before the captions were measured; only their width changes
    // here.
    fraMensaje_->resize(TsrTwips::toPixels(anchoVentana - 240), fraMensaje_->height());
    shapeMsg_->resize(TsrTwips::toPixels(anchoVentana - 240), shapeMsg_->height());
    tabCampo_.clear();
    tabBoton_.clear();
    int tab = 0;
    int top = 0;
    QWidget* previo = nullptr;
    const int n = Parametros ? Parametros->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TsrParametro& p = Parametros->Item(i + 1);
        // A default of "*" is turned into an empty text. This comes before valoresDeSesion, which
        // may still put a session value in its place.
        if (p.ValorPred().type() == VarType::String && p.ValorPred().stringValue() == QStringLiteral("*"))
            p.setValorPred(Variant(QString()));
        valoresDeSesion(p);
        // Rows are 400 apart: 240, 640, 1040 and so on.
        top = i == 0 ? 240 : top + 400;

        auto* c = new TsrCampo(fraRs_);
        c->setObjectName(QStringLiteral("txtCampo%1").arg(i));
        c->NombreCampo = p.Nombre();
        c->setTitulo(p.Titulo());
        c->setTipoDatos(p.Tipo());
        // Through the property, so a password is entered masked.
        c->setFormatoCampo(p.Formato());
        c->setAnchoTxt(2000);
        c->setAnchoTit(anchoTitulo);
        c->setAnchoDes(0);
        c->setPrm(&p);
        c->setValorAnterior(p.Valor().toText());
        c->NuevoEditado = true;
        c->moverTw(200, top);
        c->setVisible(true);
        tabCampo_ << tab++;
        c->setLocked(p.Locked());
        // The handler captures the position and looks the control up when a key arrives, so it
        // holds no pointer that a reload could leave dangling. KeyCode is a reference, so the
        // sender sees the 0 set for Enter.
        connect(c, &TsrCampo::KeyDown, this, [this, i](int& KeyCode, int&) {
            if (KeyCode == TsrKeyCodes::Enter) {
                KeyCode = 0;
                siguiente(campos_.value(i));
            } else if (KeyCode == TsrKeyCodes::F4) {
                LeerBascula(i);
            } else if (KeyCode == TsrKeyCodes::F9) {
                AbrirCalculadora(i);
            }
        });
        campos_ << c;
        // Tab order links the widgets that take the keyboard, not the control around them, and
        // which one that is depends on the type. The chain runs field, its search button, next
        // field, and at the end OK and Cancel.
        QWidget* caja = c->Tipo() == QStringLiteral("LOGICO") ? static_cast<QWidget*>(c->Casilla())
                        : c->Tipo() == QStringLiteral("TEXTOML") ? static_cast<QWidget*>(c->txtCampoML())
                                                                        : static_cast<QWidget*>(c->txtCampo());
        if (previo) QWidget::setTabOrder(previo, caja);
        previo = caja;

        QToolButton* b = nullptr;
        if (!p.Origen().isEmpty()) {
            b = new QToolButton(fraRs_);
            b->setObjectName(QStringLiteral("cmdBuscar%1").arg(i));
            b->setIcon(c->cmdBuscar()->icon());
            b->setGeometry(TsrTwips::toPixels(5160 + extra, top, 375, 375));
            b->setVisible(true);
            tabBoton_ << tab++;
            connect(b, &QToolButton::clicked, this, [this, i] { cmdBuscar_Click(i); });
            QWidget::setTabOrder(previo, b);
            previo = b;
        } else {
            // The placeholder keeps tabBoton_ in step with the fields, as the null pointer added
            // below does for botones_.
            tabBoton_ << -1;
        }
        botones_ << b;
        origenes_ << p.Origen();
    }
    if (previo) {
        QWidget::setTabOrder(previo, ok_);
        QWidget::setTabOrder(ok_, cancel_);
    }

    // The room under the last field equals topFraRs_. With that at 840 and three fields, the
    // height is 1040 + 840 = 1880.
    altoFraRs_ = top + topFraRs_;
    fraRs_->setGeometry(TsrTwips::toPixels(120, topFraRs_, anchoVentana - 240, altoFraRs_));
    topFraBotones_ = topFraRs_ + altoFraRs_ + 100;
    fraBotones_->setGeometry(TsrTwips::toPixels(120, topFraBotones_, anchoVentana - 240, kAltoBotones));
    shapeBt_->setGeometry(TsrTwips::toPixels(0, 0, anchoVentana - 240, kAltoBotones));
    // At the normal width the frame measures 5685, which puts OK at 2775 and Cancel at 4230. That
    // leaves 120 between them and 120 to the right edge.
    ok_->setGeometry(TsrTwips::toPixels(anchoVentana - 240 - 2 * 1335 - 240, 180, 1335, 375));
    cancel_->setGeometry(TsrTwips::toPixels(anchoVentana - 240 - 1335 - 120, 180, 1335, 375));
    altoVentana_ = topFraBotones_ + kAltoBotones + 600;
    setFixedSize(TsrTwips::toPixels(anchoVentana), TsrTwips::toPixels(altoVentana_));
}

void dlgParametros::showEvent(QShowEvent* e) {
    if (!cargado_) Cargar();
    QDialog::showEvent(e);
    // Comes after the base handler, once the fields exist. The flag is cleared before the call, so
    // a further show event cannot repeat it.
    if (primeraActivacion_) {
        primeraActivacion_ = false;
        PrimeraActivacion();
    }
}

// Puts the focus in the first field that is not locked, in the widget that suits its type. A
// failure costs only the starting focus, so it is swallowed and the dialog still opens.
void dlgParametros::PrimeraActivacion() {
    try {
        for (int i = 0; i < campos_.size(); ++i) {
            if (Parametros->Item(i + 1).Locked()) continue;
            TsrCampo* c = campos_[i];
            if (c->Tipo() == QStringLiteral("LOGICO")) c->Casilla()->setFocus();
            else if (c->Tipo() == QStringLiteral("TEXTOML")) c->txtCampoML()->setFocus();
            else c->txtCampo()->setFocus();
            return;
        }
    } catch (...) {
    }
}

// --- buttons ---

void dlgParametros::OKButton_Click() {
    // What the user typed must read before the values are taken: a parameter never takes a
    // number other than the one typed. Leaving a field for this button leaves its check here.
    for (TsrCampo* c : std::as_const(campos_)) {
        if (c->Locked() || !c->ValorTecleado()) continue;
        bool cancelar = false;
        // Validar may move the focus, for instance by showing a message, and the flag keeps
        // validarAlSalir from starting a second check. The guard lowers it on every way out of
        // this pass, the early return and exceptions included.
        validando_ = true;
        const auto fin = qScopeGuard([this] { validando_ = false; });
        c->Validar(cancelar);
        if (cancelar) {
            c->txtCampo()->setFocus();
            return;
        }
    }
    // Set before done(), so that code reacting to the end of the dialog already finds the outcome.
    Ok = true;
    hide();
    done(Accepted);
}

void dlgParametros::CancelButton_Click() {
    Ok = false;
    hide();
    done(Rejected);
}

// QDialog calls reject() for Escape and when the window is closed, so those ways out also leave Ok
// false.
void dlgParametros::reject() { CancelButton_Click(); }

// Moves the focus to the next widget that Tab could reach. desde must not be null; it may be a
// TsrCampo, whose inner widget is then the starting point, or a plain widget such as a search
// button.
void dlgParametros::siguiente(QWidget* desde) {
    QWidget* w = desde;
    if (auto* c = qobject_cast<TsrCampo*>(desde)) {
        w = c->Tipo() == QStringLiteral("LOGICO") ? static_cast<QWidget*>(c->Casilla()) : c->txtCampo();
    }
    // The focus chain is a ring that also holds labels and frames. The loop skips what is hidden,
    // disabled or out of Tab's reach, and ends back at w when nothing else qualifies.
    QWidget* next = w->nextInFocusChain();
    while (next && next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(this) || !next->isEnabled()))
        next = next->nextInFocusChain();
    if (next) next->setFocus(Qt::TabFocusReason);
}

void dlgParametros::cmdBuscar_Click(int i) {
    if (!Parametros || i < 0 || i >= campos_.size()) return;
    TsrParametro& p = Parametros->Item(i + 1);
    TsrCampo* c = campos_[i];
    const QString tipo = p.Tipo().toUpper();
    // Only text types narrow the search by what is already typed; for the others the filter stays
    // empty.
    QString filtro;
    if (tipo == QStringLiteral("TEXTO") || tipo == QStringLiteral("TEXTOSL") || tipo == QStringLiteral("TEXTOML"))
        filtro = c->Texto().toText().trimmed();
    if (origenes_.value(i).isEmpty()) return;
    const TextosParametro::Busqueda b = TextosParametro::SQLBusqueda(origenes_[i], filtro);
    Variant valor;
    QString descripcion, registro;
    long long filas = 0;
    if (!GeneralBD::BuscarEnLista(b.anchos, QString(), 1, valor, b.sql, descripcion, registro, filas)) return;
    // A locked parameter can be looked up but not changed, and an empty choice does not wipe the
    // present value.
    if (p.Locked() || valor.toText().isEmpty()) return;
    // Control and parameter are both written, so that they agree without waiting for a validation.
    c->setTexto(valor);
    p.setValor(valor);
    // Starts from the button and not from the field, whose next stop would be this same button.
    if (botones_.value(i)) siguiente(botones_[i]);
}

// --- keys of the fields ---

void dlgParametros::LeerBascula(int i) {
    TsrCampo* c = campos_.value(i);
    if (!c) return;
    try {
        // When no weight is returned, the field keeps its text.
        if (const auto peso = LecturaBascula::Leer(MSComm1())) c->setTexto(Variant(*peso));
    } catch (const UnansweredQuestion&) {
        // This exception has to reach the caller; the handler below would otherwise reduce it to a
        // status message.
        throw;
    } catch (...) {
        try {
            GeneralPRG::MensajeEstado(QStringLiteral("No hay una pesa electrónica configurada"), 1);
        } catch (...) {
        }
    }
}

void dlgParametros::AbrirCalculadora(int i) {
    TsrCampo* c = campos_.value(i);
    if (!c || !Parametros) return;
    try {
        QString inicial = c->Texto().toText();
        Currency resultado;
        // A false result means there is nothing to take over, and both the parameter and the field
        // stay as they were.
        if (GeneralPRG::Calculadora(inicial, resultado, -1)) {
            Parametros->Item(i + 1).setValor(Variant(resultado));
            c->setTexto(Variant(resultado));
            // Has its own try because the value is already stored: a failing status line must not
            // end in the outer handler as if the calculation had failed.
            try {
                GeneralPRG::MensajeEstado(QStringLiteral("Evento KeyDown ") + c->Texto().toText(), 1);
            } catch (...) {
            }
        }
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (...) {
        try {
            GeneralPRG::MensajeEstado(QStringLiteral("No hay una pesa electrónica configurada"), 1);
        } catch (...) {
        }
    }
}

// --- leaving a field validates it ---

int dlgParametros::campoDe(QWidget* w) const {
    // The focus is in an inner widget of a TsrCampo, so ownership is tested by ancestry. The
    // search buttons are children of fraRs_ and give -1, as do null and the dialog's own buttons.
    for (int i = 0; i < campos_.size(); ++i)
        if (w && campos_[i]->isAncestorOf(w)) return i;
    return -1;
}

void dlgParametros::validarAlSalir(QWidget* antes, QWidget* ahora) {
    // Nothing is checked during another check, while the dialog is hidden, or when the focus goes
    // to another window or to none; the user has not moved on within the dialog then.
    if (validando_ || !isVisible() || !ahora || ahora->window() != this) return;
    const int i = campoDe(antes);
    // Moving inside one field is not leaving it. Cancel must work with a wrong value in place, and
    // OK runs its own check over the fields.
    if (i < 0 || campoDe(ahora) == i || ahora == cancel_ || ahora == ok_) return;
    validando_ = true;
    bool cancelar = false;
    try {
        campos_[i]->Validar(cancelar);
    } catch (...) {
        // Nothing may leave a focus notification; the field's own messages were shown.
    }
    // The focus goes back only if Validar has not already returned it. validando_ is still raised
    // here, so this move does not set off another check.
    if (cancelar && campoDe(QApplication::focusWidget()) != i) antes->setFocus();
    validando_ = false;
}

}  // namespace telvar::dataforms
