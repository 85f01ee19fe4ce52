/*
 * Asks for a user name and password of sufficient rank, for the values of a parameter collection,
 * or for both in one window. Cargar lays the window out once from LoginSucceeded, MensajeDlg,
 * NumLineas and Parametros, so these have to be set before the window is shown or setUsuario is
 * called. Each row of boxes stands for the parameter at the same position; cambio marks a row as
 * pending and salirValor checks it and stores its value. cmdOK_Click settles the pending rows, has
 * the server judge the user, and only then saves the collection. LoginSucceeded works both ways:
 * true on entry it leaves out the login, and on exit it tells the result.
 */
#include "dlgAutorizar.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "Ask.h"
#include "ColorFoco.h"
#include "CompanyDatabase.h"
#include "GeneralBDDatos.h"
#include "SesionPrg.h"
#include "TextosParametro.h"
#include "TsrADO.h"
#include "TsrParametros.h"
#include "TsrTwips.h"
#include "VbConvert.h"
#include "VbFormat.h"
#include "VbStrings.h"

namespace telvar::security {
namespace {

constexpr int kAncho = 5115;
// Positions and sizes here are in twips, 1440 to the inch; the usable width is 5115 - 90 = 5025.
constexpr int kAnchoInterior = kAncho - 90;  // less the fixed border
constexpr int kMarco = 500;                   // caption and borders
constexpr int kAltoSup = 885;
constexpr int kAltoInf = 1777;

// Name of the widget property that keeps the rectangle in twips.
const char* const kTw = "twips";

// The twips are kept beside the pixel geometry because later layout sums read them back through
// Tw; working back from pixels would add a rounding error at each step. A widget moved without
// this function leaves its stored rectangle out of date.
void poner(QWidget* w, int l, int t, int a, int h) {
    w->setProperty(kTw, QRect(l, t, a, h));
    w->setGeometry(TsrTwips::toPixels(l, t, a, h));
}
// Works only on a widget already placed with poner: without the property Tw gives an empty
// rectangle, and the widget would shrink to nothing.
void ponerTop(QWidget* w, int t) {
    const QRect r = dlgAutorizar::Tw(w);
    poner(w, r.left(), t, r.width(), r.height());
}
void ponerAlto(QWidget* w, int h) {
    const QRect r = dlgAutorizar::Tw(w);
    poner(w, r.left(), r.top(), r.width(), h);
}


// Expects the type already trimmed and in capitals, as the callers pass it.
bool esTexto(const QString& tipo) {
    return tipo == QLatin1String("TEXTO") || tipo == QLatin1String("TEXTOSL") || tipo == QLatin1String("TEXTOML");
}

// The text of a value as the row shows it when it is laid out.
QString textoCarga(const TsrParametro& p) {
    // PERCENT is formatted from the stored fraction, so 0.15 is shown as 15 percent.
    const QString f = p.Formato();
    if (f == QLatin1String("PERCENT")) return VbFormat::format(p.Valor(), QStringLiteral("Percent"));
    return dataforms::TextosParametro::DarFormato(p);
}

}  // namespace

QRect dlgAutorizar::Tw(const QWidget* w) { return w->property(kTw).toRect(); }

// Builds three bands: message, values and login. The first value row is made here as the model for
// the others, but nFilas_ does not count it until AddParametro gives it a parameter.
dlgAutorizar::dlgAutorizar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgAutorizar"));
    setWindowTitle(QStringLiteral("Autorizar"));
    // The title bar carries no close button, so the window is left by its two buttons or by
    // Escape, which goes through reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    picSup_ = new QWidget(this);
    lblMsg_ = new QLabel(QStringLiteral("Solo los Usuarios Administradores pueden modificar el Descuento. Introduzca un "
                                        "nombre de usuario y contraseña con privilegios de Administrador."),
                         picSup_);
    lblMsg_->setWordWrap(true);
    lblMsg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    poner(lblMsg_, 120, 60, 3885, 765);

    picMed_ = new QWidget(this);
    frame2_ = new QFrame(picMed_);
    frame2_->setFrameShape(QFrame::StyledPanel);
    poner(frame2_, 60, 0, kAnchoInterior - 120, 525);
    Fila f0;
    f0.etiqueta = new QLabel(QStringLiteral("Campo:"), frame2_);
    poner(f0.etiqueta, 120, 140, 1200, 270);
    f0.txt = new QLineEdit(frame2_);
    poner(f0.txt, 1410, 120, 3045, 345);
    f0.buscar = new QToolButton(frame2_);
    f0.buscar->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    poner(f0.buscar, 4560, 120, 375, 375);
    filas_ << f0;
    // Hidden explicitly because acomodar counts the height of this band unless isHidden says so.
    picMed_->hide();

    picInf_ = new QWidget(this);
    frameInf_ = new QFrame(picInf_);
    frameInf_->setFrameShape(QFrame::StyledPanel);
    poner(frameInf_, 60, 0, kAnchoInterior - 120, kAltoInf - 60);
    lbL1_ = new QLabel(QStringLiteral("&Usuario:"), frameInf_);
    poner(lbL1_, 1200, 255, 1095, 270);
    lbL2_ = new QLabel(QStringLiteral("&Contraseña:"), frameInf_);
    poner(lbL2_, 1200, 645, 1095, 270);
    txtUserName_ = new QLineEdit(frameInf_);
    txtUserName_->setObjectName(QStringLiteral("txtUserName"));
    poner(txtUserName_, 2385, 240, 2325, 345);
    txtPassword_ = new QLineEdit(frameInf_);
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    poner(txtPassword_, 2385, 630, 2325, 345);
    lbL1_->setBuddy(txtUserName_);
    lbL2_->setBuddy(txtPassword_);
    cmdOK_ = new QPushButton(QStringLiteral("Aceptar"), frameInf_);
    poner(cmdOK_, 840, 1125, 1140, 390);
    cmdCancel_ = new QPushButton(QStringLiteral("Cancelar"), frameInf_);
    poner(cmdCancel_, 2640, 1125, 1140, 390);
    poner(picSup_, 0, 0, kAnchoInterior, kAltoSup);
    poner(picMed_, 0, 0, kAnchoInterior, 645);
    poner(picInf_, 0, 0, kAnchoInterior, kAltoInf);

    for (QLineEdit* e : {txtUserName_, txtPassword_, f0.txt}) e->installEventFilter(this);
    connect(f0.txt, &QLineEdit::textChanged, this, [this] { cambio(0); });
    connect(f0.buscar, &QToolButton::clicked, this, [this] { cmdBuscar_Click(0); });
    connect(cmdOK_, &QPushButton::clicked, this, &dlgAutorizar::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &dlgAutorizar::cmdCancel_Click);
    acomodar();
}

dlgAutorizar::~dlgAutorizar() = default;

// The bound is filas_.size() and not nFilas_, so row 0 can be reached even before a parameter uses
// it; other numbers give nullptr.
QLineEdit* dlgAutorizar::TxtValor(int n) const { return n >= 0 && n < filas_.size() ? filas_[n].txt : nullptr; }
QLabel* dlgAutorizar::Etiqueta(int n) const { return n >= 0 && n < filas_.size() ? filas_[n].etiqueta : nullptr; }
QToolButton* dlgAutorizar::cmdBuscar(int n) const { return n >= 0 && n < filas_.size() ? filas_[n].buscar : nullptr; }
QString dlgAutorizar::Marca(int n) const { return n >= 0 && n < filas_.size() ? filas_[n].marca : QString(); }

// Stacks the bands from the bottom up. With a message and one row the window is 645 + 885 + 1777 +
// 500 = 3807 high, which leaves 3307 inside: the login starts at 1530 and the values at 885, just
// under the message band.
void dlgAutorizar::acomodar() {
    const int interior = altoVentana_ - kMarco;
    const int inf = Tw(picInf_).height();
    // isHidden and not isVisible: before the window is first shown its children are not visible,
    // though they have not been hidden.
    const int med = picMed_->isHidden() ? 0 : Tw(picMed_).height();
    ponerTop(picSup_, 0);
    ponerTop(picInf_, interior - inf);
    ponerTop(picMed_, interior - inf - med);
    // At the height of 2300 used without a message, 1800 remain inside and the login band starts
    // at 23, over the message band; it has to lie on top.
    picInf_->raise();
    setFixedSize(TsrTwips::toPixels(kAnchoInterior), TsrTwips::toPixels(interior));
}

// Runs once, from the first showing or earlier from setUsuario. The flag is set at the start, so a
// second call changes nothing.
void dlgAutorizar::Cargar() {
    if (cargado_) return;
    cargado_ = true;
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    if (LoginSucceeded) {
        // Only the values are asked: no user, no password.
        for (QWidget* w : std::initializer_list<QWidget*>{lbL1_, lbL2_, txtUserName_, txtPassword_}) w->hide();
        ponerTop(cmdOK_, 180);
        ponerTop(cmdCancel_, 180);
        // Without the login boxes the band holds just the buttons: 180 above, 390 of button and
        // 180 below make 750, and its frame 690.
        ponerAlto(picInf_, 180 + 390 + 180);
        ponerAlto(frameInf_, Tw(picInf_).height() - 60);
    }
    if (!MensajeDlg.isEmpty()) {
        lblMsg_->setText(MensajeDlg);
        // Each message line gets 260 twips: NumLineas of 3 makes 780, which with the margin of 60
        // fits in the band's 885.
        poner(lblMsg_, 60, 60, kAnchoInterior - 120, NumLineas * 260);
        altoVentana_ = Tw(picInf_).height() + Tw(picSup_).height() + kMarco;
    } else {
        lblMsg_->hide();
        // Stands when there are no parameters; AddParametro works the height out again for each
        // row.
        altoVentana_ = 2300;
    }
    acomodar();
    if (Parametros) {
        TieneParam = true;
        // Called before a value is touched. Its counterpart is Guardar in DevRS, which runs on
        // acceptance and not on cancelling.
        Parametros->Editar();
        // The collection counts from 1 and the rows from 0; miembro makes the same conversion.
        for (int i = 1; i <= Parametros->Count(); ++i) {
            TsrParametro& p = Parametros->Item(i);
            if (p.ValorPred().toText() == QLatin1String("*")) p.setValorPred(Variant(QString()));
            AddParametro(p);
        }
        // Done after the last row, so that the widest name sets one column for them all.
        ajustarEtiquetas();
    }
    ordenTabulacion();
}

// A name wider than the caption column takes room from the boxes, whose right edge stays.
void dlgAutorizar::ajustarEtiquetas() {
    int ancho = Tw(filas_[0].etiqueta).width();
    // Six spare pixels are added to the text width before it is turned into twips.
    for (int i = 0; i < nFilas_; ++i)
        ancho = std::max(ancho, TsrTwips::toTwips(filas_[i].etiqueta->fontMetrics().horizontalAdvance(filas_[i].etiqueta->text()) + 6));
    for (int i = 0; i < nFilas_; ++i) {
        const QRect e = Tw(filas_[i].etiqueta), t = Tw(filas_[i].txt);
        if (e.width() >= ancho) continue;
        // With a widest name of 1500 the box starts at 120 + 1500 + 90 = 1710; its right edge
        // remains at 1410 + 3045 = 4455, so its width becomes 2745.
        const int izquierda = e.left() + ancho + 90;
        poner(filas_[i].etiqueta, e.left(), e.top(), ancho, e.height());
        poner(filas_[i].txt, izquierda, t.top(), t.left() + t.width() - izquierda, t.height());
    }
}

// Loads first, so the layout is fixed by this call: a message or collection set afterwards is not
// picked up.
void dlgAutorizar::setUsuario(const QString& usuario) {
    Cargar();
    txtUserName_->setText(usuario);
}

// Gives a parameter its row: the one already bearing its name (letter case and outer spaces
// ignored), the model row if none is in use, or a new one below the last. Rows and collection are
// paired by position, so the names within a collection have to differ.
void dlgAutorizar::AddParametro(TsrParametro& prm) {
    const QString nombre = prm.Nombre();
    const QString tipo = prm.Tipo().trimmed().toUpper();
    int n = -1;
    for (int i = 0; i < nFilas_ && n < 0; ++i)
        if (filas_[i].etiqueta->text().trimmed().toUpper() == nombre.trimmed().toUpper()) n = i;
    if (nFilas_ == 0) {
        n = 0;
        nFilas_ = 1;
    } else if (n < 0) {
        const Fila& ant = filas_[nFilas_ - 1];
        const QRect t = Tw(ant.txt);
        Fila f;
        f.etiqueta = new QLabel(frame2_);
        f.txt = new QLineEdit(frame2_);
        f.buscar = new QToolButton(frame2_);
        f.buscar->setIcon(filas_[0].buscar->icon());
        // The second row starts at 120 + 345 + 60 = 525, which makes the frame 525 + 345 + 60 =
        // 930 high and the band 1050.
        const int top = t.top() + t.height() + 60;
        poner(f.txt, t.left(), top, t.width(), t.height());
        poner(f.etiqueta, Tw(ant.etiqueta).left(), top + 20, Tw(ant.etiqueta).width(), Tw(ant.etiqueta).height());
        poner(f.buscar, t.left() + t.width(), top, 375, 375);
        f.buscar->hide();
        ponerAlto(frame2_, top + t.height() + 60);
        ponerAlto(picMed_, Tw(frame2_).height() + 120);
        n = nFilas_++;
        filas_ << f;
        f.txt->installEventFilter(this);
        // The row number is captured by value; it stays right because rows are appended and not
        // removed or moved.
        connect(f.txt, &QLineEdit::textChanged, this, [this, n] { cambio(n); });
        connect(f.buscar, &QToolButton::clicked, this, [this, n] { cmdBuscar_Click(n); });
    }
    // The reference is taken after the append, which may move the rows in memory.
    Fila& f = filas_[n];
    if (prm.Origen().isEmpty()) {
        f.buscar->hide();
    } else {
        // cmdBuscar_Click takes the origin of the search from this property.
        f.buscar->setProperty("tag", prm.Origen());
        f.buscar->show();
    }
    f.etiqueta->setText(nombre);
    f.txt->setText(textoCarga(prm));
    // setText above has run cambio, which marks the row as changed; a value just loaded is not a
    // change, so both marks are cleared after it.
    f.marca.clear();
    f.pendiente = false;
    f.etiqueta->show();
    f.txt->show();
    f.txt->setReadOnly(prm.Locked());
    f.txt->setAlignment(tipo == QLatin1String("NUMERO") ? Qt::AlignRight
                        : (tipo == QLatin1String("FECHA") || tipo == QLatin1String("LOGICO")) ? Qt::AlignHCenter
                                                                                                 : Qt::AlignLeft);
    // In a value box Enter moves to the next control, so Aceptar must not answer it; reaching the
    // password box makes the button the default again.
    cmdOK_->setDefault(false);
    cmdOK_->setAutoDefault(false);
    picMed_->show();
    ponerTop(lblMsg_, 60);
    lblMsg_->raise();
    altoVentana_ = Tw(picMed_).height() + Tw(picSup_).height() + Tw(picInf_).height() + kMarco;
    acomodar();
    if (cargado_) ordenTabulacion();
}

void dlgAutorizar::ordenTabulacion() {
    tab_.clear();
    // The model row exists even when no parameter uses it, hence the test; a hidden search button
    // is left out of the chain.
    if (nFilas_ > 0)
        for (const Fila& f : filas_) {
            tab_ << f.txt;
            if (!f.buscar->isHidden()) tab_ << f.buscar;
        }
    tab_ << txtUserName_ << txtPassword_ << cmdOK_ << cmdCancel_;
    for (int i = 1; i < tab_.size(); ++i) setTabOrder(tab_[i - 1], tab_[i]);
}

void dlgAutorizar::showEvent(QShowEvent* e) {
    Cargar();
    QDialog::showEvent(e);
    // Just the first showing moves the focus, to the first row that can be written; with every row
    // locked the focus is left alone.
    if (!primeraActivacion_) return;
    primeraActivacion_ = false;
    for (int i = 0; i < nFilas_; ++i)
        if (!filas_[i].txt->isReadOnly()) {
            filas_[i].txt->setFocus();
            break;
        }
}

int dlgAutorizar::filaDe(const QObject* o) const {
    for (int i = 0; i < nFilas_; ++i)
        if (filas_[i].txt == o) return i;
    return -1;
}

// The parameter behind a row, or nullptr when there is no collection or it is shorter than the
// rows; callers must test for it.
TsrParametro* dlgAutorizar::miembro(int n) const {
    if (!Parametros || n < 0 || n + 1 > Parametros->Count()) return nullptr;
    return &Parametros->Item(n + 1);
}

void dlgAutorizar::siguiente() { focusNextPrevChild(true); }

// Prepares a row for typing. Case, SI/NO and PERCENT formats are shown again from the stored
// value, other formats from the text in the box. setText runs cambio when the text differs, so the
// row's mark is put back after it, while the row stays pending until it is left.
void dlgAutorizar::entrarValor(int n) {
    QLineEdit* t = filas_[n].txt;
    ColorFoco(t, true);
    if (TsrParametro* p = miembro(n)) {
        const QString f = p->Formato();
        if (f == QLatin1String("UCASE") || f == QLatin1String("LCASE") || f == QLatin1String("TCASE") ||
            f == QLatin1String("SI/NO") || f == QLatin1String("PERCENT")) {
            const QString marca = filas_[n].marca;
            t->setText(dataforms::TextosParametro::DarFormato(*p));
            filas_[n].marca = marca;
        } else if (!f.isEmpty()) {
            const QString marca = filas_[n].marca;
            t->setText(VbFormat::format(Variant(t->text()), f == QLatin1String("NUMERO") ? QStringLiteral("Standard") : f));
            filas_[n].marca = marca;
        }
    }
    t->selectAll();
    cmdOK_->setDefault(false);
    cmdOK_->setAutoDefault(false);
}

// Leaves a row: first stores the value by the parameter's type, then rewrites the text by its
// format. False means the value was refused and the focus sent back to the box; cmdOK_Click stops
// on it, while the focus handler needs no result.
bool dlgAutorizar::salirValor(int n) {
    QLineEdit* t = filas_[n].txt;
    TsrParametro* p = miembro(n);
    if (p && !t->isReadOnly()) {
        const QString tipo = p->Tipo().trimmed().toUpper();
        const Variant texto(t->text());
        auto rehusar = [&](const QString& m) {
            Ask::msgBox(m, vbInformation);
            t->setFocus();
            t->selectAll();
            return false;
        };
        if (tipo == QLatin1String("NUMERO")) {
            // What the user typed is read by the regional pattern; a value shown as given, as stored.
            if (t->isModified()) {
                const auto n = VbConvert::readTypedNumber(t->text());
                if (!n) return rehusar(QStringLiteral("El valor introducido en este campo debe ser numérico"));
                p->setValor(Variant(n->toDouble()));
            } else {
                if (!VbConvert::isNumeric(texto)) return rehusar(QStringLiteral("El valor introducido en este campo debe ser numérico"));
                p->setValor(Variant(texto.cDbl()));
            }
        } else if (tipo == QLatin1String("FECHA")) {
            if (!VbConvert::isDate(texto)) return rehusar(QStringLiteral("El valor introducido en este campo debe ser una Fecha"));
            p->setValor(Variant::fromDate(texto.cDate()));
        } else if (esTexto(tipo)) {
            // SI/NO answers are stored further down, by format and not by type.
            p->setValor(texto);
        }
    }
    ColorFoco(t, false);
    if (!p) return true;
    const QString f = p->Formato();
    const QString marca = filas_[n].marca;
    const QString s = t->text();
    if (f == QLatin1String("UCASE")) {
        t->setText(s.toUpper());
    } else if (f == QLatin1String("LCASE")) {
        t->setText(s.toLower());
    } else if (f == QLatin1String("TCASE")) {
        t->setText(VbStrings::properCase(s));
    } else if (f == QLatin1String("SI/NO")) {
        // Only the start of the answer counts: "si", "S" and "1" give SI, as does "-1"; other
        // text, an empty box included, gives NO.
        const QString u = s.trimmed().toUpper();
        const QString dos = u.left(2);
        const bool si = u.left(1) == QLatin1String("S") || dos == QLatin1String("SI") || dos == QStringLiteral("SÍ") ||
                        u.left(1) == QLatin1String("1") || dos == QLatin1String("-1");
        t->setText(si ? QStringLiteral("SI") : QStringLiteral("NO"));
        p->setValor(Variant(si));
    } else if (f == QLatin1String("PERCENT")) {
        // A typed 15 is stored as 0.15, replacing the 15 that a NUMERO type stored above; text
        // that is not a number gives 0.
        const Variant v(VbConvert::isNumeric(Variant(s)) ? Variant(s).cDbl() / 100.0 : 0.0);
        p->setValor(v);
        t->setText(VbFormat::format(v, QStringLiteral("Percent")));
    } else if (f == QLatin1String("NUMERO")) {
        t->setText(VbFormat::format(Variant(s), QStringLiteral("Standard")));
    } else if (!f.isEmpty()) {
        t->setText(VbFormat::format(Variant(s), f));
    }
    filas_[n].marca = marca;
    // Cleared last because the setText calls above may have set it through cambio; otherwise
    // Aceptar would process the row again.
    filas_[n].pendiente = false;
    return true;
}

// Runs for text set by the program as well as for typing, so code that calls setText restores the
// marks it wants to keep.
void dlgAutorizar::cambio(int n) {
    filas_[n].marca = QStringLiteral("SINVALIDAR");
    filas_[n].pendiente = true;
}

// True swallows the key, either because it was handled here or because the type does not admit it;
// false lets the box process it as usual.
bool dlgAutorizar::teclaValor(int n, QKeyEvent* k) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        siguiente();
        return true;
    }
    TsrParametro* p = miembro(n);
    if (!p) return false;
    const QString tipo = p->Tipo().trimmed().toUpper();
    const bool retroceso = k->key() == Qt::Key_Backspace;
    const QString c = k->text();
    const bool caracter = c.size() == 1 && c[0].isPrint();
    QLineEdit* t = filas_[n].txt;
    if (tipo == QLatin1String("NUMERO")) {
        if (retroceso || !caracter) return false;
        // numberBoxKey gets the character and whether it came from the keypad; when it answers
        // with another character, that one is inserted in place of the key.
        const QChar tecla = VbConvert::numberBoxKey(c[0], k->modifiers() & Qt::KeypadModifier);
        if (tecla == c[0]) return false;
        t->insert(tecla);
        return true;
    }
    if (tipo == QLatin1String("LOGICO")) {
        // A SI/NO box takes only the letters of its two answers, and Backspace is swallowed;
        // entering the box selects the old answer, so typing replaces it.
        if (retroceso) return true;
        if (!caracter) return false;
        return !QStringLiteral("SNIOsnio").contains(c);
    }
    if (!caracter) return false;
    // A letter already in capitals goes the normal way; only one that would change is inserted by
    // hand.
    if (p->Formato() == QLatin1String("UCASE") && c != c.toUpper()) {
        t->insert(c.toUpper());
        return true;
    }
    if (p->Formato() == QLatin1String("LCASE") && c != c.toLower()) {
        t->insert(c.toLower());
        return true;
    }
    return false;
}

bool dlgAutorizar::eventFilter(QObject* o, QEvent* e) {
    if (o == txtUserName_ || o == txtPassword_) {
        auto* t = static_cast<QLineEdit*>(o);
        if (e->type() == QEvent::FocusIn) {
            ColorFoco(t, true);
            t->selectAll();
            if (o == txtPassword_) {
                // From the password box Enter accepts the window.
                cmdOK_->setDefault(true);
                cmdOK_->setAutoDefault(true);
            }
        } else if (e->type() == QEvent::FocusOut) {
            ColorFoco(t, false);
        }
        return QDialog::eventFilter(o, e);
    }
    const int n = filaDe(o);
    if (n < 0) return QDialog::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::KeyPress:
        return teclaValor(n, static_cast<QKeyEvent*>(e));
    case QEvent::FocusIn:
        entrarValor(n);
        break;
    case QEvent::FocusOut:
        // A refusal opens a message box and sets the focus again, which can bring another
        // focus-out while salirValor is still running; the flag keeps that one from starting a
        // second check.
        if (!validando_) {
            validando_ = true;
            salirValor(n);
            validando_ = false;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(o, e);
}

void dlgAutorizar::DevRS() {
    if (Parametros) Parametros->Guardar();
}

// Settles the pending rows, then takes one of two ways: with the login left out the values are
// saved at once; otherwise the user must pass the server's check and the level or name test first.
// A refusal leaves the window open and the collection unsaved.
void dlgAutorizar::cmdOK_Click() {
    // A value typed and not yet left is taken (and checked) as leaving its box would.
    for (int n = 0; n < nFilas_; ++n)
        if (filas_[n].pendiente && !salirValor(n)) return;
    if (LoginSucceeded) {
        DevRS();
        hide();
        done(Accepted);
        return;
    }
    const QString usuario = txtUserName_->text().trimmed();
    if (usuario.isEmpty()) return;
    LoginSucceeded = false;
    // For a second try: the old password is selected, so typing replaces it.
    auto otraVez = [this] {
        if (txtPassword_->isVisible()) txtPassword_->setFocus();
        txtPassword_->selectAll();
    };
    QString fila;
    bool leida = false;
    try {
        auto cn = SesionED().CN();
        if (cn) {
            // Both typed values travel bound to the server's routine: the shared accounts read
            // no digest.
            cn->executePrepared(QStringLiteral("SET @telvar_aut = ") + QString::fromLatin1(schema::kSupervisorRoutine) +
                                    QStringLiteral("(?, ?)"),
                                {ado::ParamValue::of(Variant(usuario)),
                                 ado::ParamValue::of(Variant(txtPassword_->text().trimmed()))});
            // The answer lies in a variable of this connection, so the three statements must use
            // the same `cn`; it is emptied once read.
            fila = cn->scalar(QStringLiteral("SELECT @telvar_aut"));
            cn->Execute(QStringLiteral("SET @telvar_aut = NULL"));
            leida = true;
        }
    } catch (const std::exception&) {
        leida = false;
    }
    // No connection and a failed statement both end here; a NULL answer is a different case, a
    // user the routine does not give as an administrator.
    if (!leida) {
        Ask::msgBox(QStringLiteral("Ocurrio un Error Cosultando la tabla Usuarios"));
        return;
    }
    if (fila.isNull()) {
        Ask::msgBox(txtUserName_->text() + QStringLiteral(": No es un usuario Administrador"));
        otraVez();
        return;
    }
    // The answer is the level, a bar and the result of the password check: "4|-1" is level 4 with
    // the password accepted, "-2" means too many attempts, and other results count as a wrong
    // password.
    const QString nivel = fila.section(QLatin1Char('|'), 0, 0);
    if (fila.section(QLatin1Char('|'), 1) == QLatin1String("-2")) {
        Ask::msgBox(QStringLiteral("Demasiados intentos fallidos con este usuario. Espere un minuto y vuelva a intentarlo"),
                    vbOKOnly, QStringLiteral("Inicio de sesión"));
        otraVez();
        return;
    }
    if (fila.section(QLatin1Char('|'), 1) != QLatin1String("-1")) {
        Ask::msgBox(QStringLiteral("La contraseña no es válida. Vuelva a intentarlo"), vbOKOnly,
                    QStringLiteral("Inicio de sesión"));
        otraVez();
        return;
    }
    // A list of names replaces the level test and is not added to it. The names stand in braces,
    // as in "{CAJA1}{CAJA2}", so that "CAJA" does not match a part of "CAJA1".
    if (UsuariosReq.isEmpty()) {
        // The required level is reduced to a byte: -1 counts as 255, which lower levels do not
        // reach. An empty level is refused outright.
        if (nivel.isEmpty() || unsigned(nivel.toUInt()) < unsigned(quint8(NivelRequerido))) {
            Ask::msgBox(QStringLiteral("No Tiene privilegios suficiente para realizar este proceso"));
            return;
        }
    } else if (!UsuariosReq.toUpper().contains(QLatin1Char('{') + usuario.toUpper() + QLatin1Char('}'))) {
        Ask::msgBox(QStringLiteral("Usted no es un usuario Autorizado"));
        return;
    }
    // Saved before the flag is set: if saving throws, LoginSucceeded is still false.
    DevRS();
    LoginSucceeded = true;
    hide();
    done(Accepted);
}

void dlgAutorizar::cmdCancel_Click() {
    Cancelado = true;
    // Also resets the true a caller set to ask for values alone, so cancelling never reads as
    // success.
    LoginSucceeded = false;
    hide();
    done(Rejected);
}

// Escape reaches the dialog here and must set the same flags as Cancelar.
void dlgAutorizar::reject() { cmdCancel_Click(); }

void dlgAutorizar::cmdBuscar_Click(int n) {
    TsrParametro* p = miembro(n);
    if (!p) return;
    Fila& f = filas_[n];
    const QString tipo = p->Tipo().trimmed().toUpper();
    // Only text types hand what is in the box to the search; for the others the list opens without
    // it.
    const QString busca = esTexto(tipo) ? f.txt->text().trimmed() : QString();
    const QString tag = f.buscar->property("tag").toString();
    if (tag.isEmpty()) return;
    // A value picked from the list is not searched again until the text changes; until then the
    // button just moves on.
    if (f.marca != QLatin1String("VALIDADO")) {
        const auto b = dataforms::TextosParametro::SQLBusqueda(tag, busca);
        Variant valor;
        QString descripcion, registro;
        long long filas = 0;
        if (!GeneralBD::BuscarEnLista(b.anchos, QString(), 0, valor, b.sql, descripcion, registro, filas)) return;
        const QString v = valor.toText();
        // A locked row keeps its value even when something was picked from the list.
        if (f.txt->isReadOnly() || v.isEmpty()) return;
        f.txt->setText(v);
        // Set after setText, since cambio has just marked the row SINVALIDAR.
        f.marca = QStringLiteral("VALIDADO");
        p->setValor(valor);
    }
    // Focus goes to the button first, so that the next step leads past it; a value box that had
    // the focus is checked as it loses it.
    f.buscar->setFocus();
    siguiente();
}

}  // namespace telvar::security
