/*
 * Runs a pocket calculator that works strictly from left to right, without operator precedence.
 * Acum holds the running result, newValDisp_ follows the number on display, opPendiente_ is the
 * operation waiting for its second operand and ultimaEntrada_ tells what was entered last. Buttons
 * and keys end in the same methods, InsertarDigitos(), Decimal() and Operador(). Aceptar()
 * computes on one press and closes on the next; after that Acepto and Acum hold the outcome.
 */
#include "frmCalculadora.h"

#include "BarraEstado.h"
#include "GeneralPRG.h"
#include "RegionalSettings.h"
#include "VbConvert.h"
#include "VbFormat.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace telvar {

namespace {
// The caption of the accept button doubles as state: Aceptar() computes while it reads kEnter and
// closes the dialog otherwise.
const QString kEnter = QStringLiteral("ENTER");
const QString kVolver = QStringLiteral("VOLVER");
QChar separadorPrograma() { return RegionalSettings::current().decimalChar(); }
}  // namespace

frmCalculadora::frmCalculadora(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCalculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* raiz = new QVBoxLayout(this);
    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("Display"));
    display_->setAlignment(Qt::AlignRight);
    QFont f = display_->font();
    f.setPointSize(24);
    display_->setFont(f);
    display_->setStyleSheet(QStringLiteral("background-color: #FFFFC0;"));
    // The display and the dialog itself share one filter, so keys act alike whichever of the two
    // receives them.
    display_->installEventFilter(this);
    connect(display_, &QLineEdit::textChanged, this, &frmCalculadora::displayCambio);
    raiz->addWidget(display_);

    auto* rejilla = new QGridLayout;
    auto boton = [this](const QString& texto, const QString& nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nombre);
        // Without auto-default and focus, a clicked button neither takes over the Enter key nor
        // draws the focus away from the display.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const char* numeros[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "00", "000"};
    // Row and column run parallel to numeros: entry 10, "00", goes to row 3, column 1. A new key
    // needs an entry in all three arrays and a higher loop limit.
    const int fila[] = {3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 3, 3};
    const int col[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 1, 2};
    for (int i = 0; i < 12; ++i) {
        const QString t = QString::fromLatin1(numeros[i]);
        auto* b = boton(t, QStringLiteral("cmdNum%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, t] { InsertarDigitos(t); });
        rejilla->addWidget(b, fila[i], col[i]);
    }
    const char* ops[] = {"/", "X", "--", "+"};
    // The captions differ from the operators sent: "X" stands for '*' and "--" for '-'.
    const QChar opc[] = {u'/', u'*', u'-', u'+'};
    for (int i = 0; i < 4; ++i) {
        auto* b = boton(QString::fromLatin1(ops[i]), QStringLiteral("cmdOperador%1").arg(i));
        const QChar op = opc[i];
        connect(b, &QPushButton::clicked, this, [this, op] {
            if (!display_->text().isEmpty()) Operador(op);
        });
        rejilla->addWidget(b, i, 3);
    }
    auto* dec = boton(QStringLiteral(","), QStringLiteral("cmdDecimal"));
    connect(dec, &QPushButton::clicked, this, [this] { Decimal(); });
    rejilla->addWidget(dec, 4, 0);
    cmdAceptar_ = new QPushButton(kEnter, this);
    cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
    cmdAceptar_->setDefault(true);
    cmdAceptar_->setFocusPolicy(Qt::NoFocus);
    connect(cmdAceptar_, &QPushButton::clicked, this, &frmCalculadora::Aceptar);
    rejilla->addWidget(cmdAceptar_, 4, 1, 1, 2);
    cmdCancelar_ = boton(QStringLiteral("Cancelar"), QStringLiteral("CmdCancelar"));
    connect(cmdCancelar_, &QPushButton::clicked, this, &frmCalculadora::Cancelar);
    rejilla->addWidget(cmdCancelar_, 4, 3);
    raiz->addLayout(rejilla);
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setSizeGripEnabled(false);
    raiz->addWidget(status_);
    installEventFilter(this);
}

void frmCalculadora::setValorInicial(Currency valor) {
    // A positive amount becomes the first operand straight away, so primerValor_ is false and the
    // first operator uses Acum as it stands. Zero and negative amounts both start the calculator
    // at 0.
    if (valor > Currency()) {
        Acum = valor.toDouble();
        display_->setText(VbFormat::format(Variant(valor), QStringLiteral("Standard")));
        display_->setCursorPosition(int(display_->text().size()));
        primerValor_ = false;
    } else {
        Acum = 0;
        display_->setText(QStringLiteral("0"));
        display_->setCursorPosition(0);
        display_->selectAll();
        primerValor_ = true;
    }
    ultimaEntrada_ = Ninguna;
    opPendiente_ = u' ';
}

void frmCalculadora::displayCambio() {
    // Runs on each text change, including setText() from this class, so newValDisp_ is up to date
    // before aplicar() needs it. A lone separator is a number only just begun and counts as 0.
    const QString t = display_->text().trimmed();
    if (t == QStringLiteral(",") || t == QStringLiteral(".") || t == QStringLiteral("0") || t.isEmpty()) {
        newValDisp_ = 0;
        return;
    }
    try {
        newValDisp_ = GeneralPRG::TextoAMoneda(Variant(t)).toDouble();
    } catch (const std::exception&) {
        // Text that can't be converted counts as 0 and doesn't interrupt the typing.
        newValDisp_ = 0;
    }
}

bool frmCalculadora::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, e);
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
    case Qt::Key_Backspace:
        // Backspace is let through to the display, whose own editing then changes the text and so
        // newValDisp_.
        return obj == this ? false : QDialog::eventFilter(obj, e);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returning true keeps Enter from also clicking the default button, which would compute
        // and close with one key press.
        Aceptar();
        return true;
    case Qt::Key_Escape:
        Cancelar();
        return true;
    default:
        break;
    }
    // Keys such as Shift or the arrows carry no text and are dropped.
    if (!k->text().isEmpty()) Tecla(k->text().at(0));
    return true;  // the display takes nothing but Backspace
}

bool frmCalculadora::Tecla(QChar c) {
    if (c == u'/' || c == u'*' || c == u'-' || c == u'+') {
        Operador(c);
        return true;
    }
    // isDigit() also accepts digits of other scripts; the limit of 128 leaves only 0 to 9.
    if (c.isDigit() && c.unicode() < 128) {
        InsertarDigitos(QString(c));
        return true;
    }
    if (c == u',' || c == u'.') {
        Decimal();
        return true;
    }
    return false;
}

void frmCalculadora::insertar(const QString& texto) {
    // setText() also moves the cursor to the end and drops any selection, so new input is appended
    // wherever the caret was.
    display_->setText(display_->text().trimmed());
    // New input puts the button back to computing, so a result can be worked on further before the
    // dialog closes.
    cmdAceptar_->setText(kEnter);
    // After an operator the display still shows the previous operand or result, and the next
    // number must start afresh.
    if (ultimaEntrada_ == Operacion) display_->clear();
    // A lone 0 gives way to a digit, so 7 shows as "7" and not "07"; before a separator it stays.
    if (texto != QString(separadorPrograma()) && display_->text().trimmed() == QStringLiteral("0")) display_->clear();
    const QString actual = display_->text();
    const int caret = qBound(0, display_->cursorPosition(), int(actual.size()));
    display_->setText(actual.left(caret) + texto + actual.mid(caret));
    display_->setCursorPosition(caret + int(texto.size()));
    display_->setFocus();
}

void frmCalculadora::InsertarDigitos(const QString& texto) {
    // insertar() has to see the previous ultimaEntrada_ to know whether to clear the display, so
    // the new state is set afterwards.
    insertar(texto);
    ultimaEntrada_ = Digito;
}

void frmCalculadora::Decimal() {
    // Cleared before the check below, or a separator in the old result would block one in the new
    // number.
    if (ultimaEntrada_ == Operacion) display_->clear();
    const QString t = display_->text();
    if (t.contains(u',') || t.contains(u'.')) return;
    cmdAceptar_->setText(kEnter);
    insertar(QString(separadorPrograma()));
    ultimaEntrada_ = Separador;
}

void frmCalculadora::aplicar() {
    // Computes only if something was entered since the last operator. Otherwise the new operator
    // just replaces the waiting one: 8, + and * leave Acum at 8 with * pending. Starting from 0,
    // the keys 2 + 3 * 4 ENTER store 2, then make 5, then 20.
    if (ultimaEntrada_ != Operacion && opPendiente_ != u' ') {
        switch (opPendiente_.unicode()) {
        case '+': Acum = Acum + newValDisp_; break;
        case '-': Acum = Acum - newValDisp_; break;
        case '*': Acum = Acum * newValDisp_; break;
        // A zero on either side gives 0, so dividing by zero never puts infinity in Acum.
        case '/': Acum = (Acum == 0 || newValDisp_ == 0) ? 0 : Acum / newValDisp_; break;
        default: break;
        }
        opPendiente_ = opNueva_;
        display_->setText(VbConvert::doubleToString(Acum));
        display_->setCursorPosition(int(display_->text().size()));
    } else {
        if (primerValor_) {
            Acum = newValDisp_;
            primerValor_ = false;
        }
        opPendiente_ = opNueva_;
    }
    status_->showMessage(QStringLiteral("Operacion Pendiente = ") + nombreOperacion(opNueva_));
    // Makes the next digit start a new number and keeps a second operator in a row from computing
    // again.
    ultimaEntrada_ = Operacion;
}

void frmCalculadora::Operador(QChar op) {
    opNueva_ = op;
    aplicar();
}

void frmCalculadora::Aceptar() {
    // Second press: the result is already in Acum, so the dialog closes with the caption reset for
    // its next use.
    if (cmdAceptar_->text() != kEnter) {
        Acepto = true;
        cmdAceptar_->setText(kEnter);
        hide();
        done(QDialog::Accepted);
        return;
    }
    cmdAceptar_->setText(kVolver);
    if (opPendiente_ != u'/' && opPendiente_ != u'*' && opPendiente_ != u'-' && opPendiente_ != u'+') {
        // Nothing pending: what the display shows is the result.
        Acum = newValDisp_;
        return;
    }
    // opNueva_ still holds the last operator, so that one stays pending after the result. After 2
    // + 3 ENTER shows 5, typing 4 and ENTER gives 9.
    aplicar();
}

void frmCalculadora::Cancelar() {
    // Acum keeps whatever was computed so far, so a caller has to check Acepto before using it.
    Acepto = false;
    hide();
    done(QDialog::Rejected);
}

QString frmCalculadora::nombreOperacion(QChar op) {
    switch (op.unicode()) {
    case '/': return QStringLiteral("Division");
    case '*': return QStringLiteral("Multiplicacion");
    case '-': return QStringLiteral("Resta");
    case '+': return QStringLiteral("Suma");
    default: return QString();
    }
}

} // namespace telvar
