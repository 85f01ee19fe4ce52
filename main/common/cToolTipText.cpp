/*
 * Shows a label as a tip for one owner widget, driven by an event filter and two single-shot
 * timers. Entering the owner starts espera_, whose timeout calls Mostrar(); that shows the label
 * and starts vida_, which hides it again. Leaving or pressing a button stops the wait and hides
 * the tip. Text and colour setters act on an existing tip at once, whereas the times are copied by
 * Create() and later changes wait for the next one.
 */
#include "cToolTipText.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace telvar {

namespace {
// Red sits in the low byte but comes first in CSS: 0x0000FF gives "#ff0000".
QString colorCss(int vb) {
    return QStringLiteral("#%1%2%3")
        .arg(vb & 0xFF, 2, 16, QChar(u'0'))
        .arg((vb >> 8) & 0xFF, 2, 16, QChar(u'0'))
        .arg((vb >> 16) & 0xFF, 2, 16, QChar(u'0'));
}
const char* iconoTexto(int icono) {
    switch (icono) {
    case 1: return "\u2139 ";  // information
    case 2: return "\u26A0 ";  // warning
    case 3: return "\u26D4 ";  // error
    default: return "";
    }
}
}  // namespace

cToolTipText::cToolTipText(QObject* parent) : QObject(parent) {}

cToolTipText::~cToolTipText() { Destroy(); }

void cToolTipText::Destroy() {
    // owner_ is a QPointer, so it is null if the widget has already been deleted.
    if (owner_) owner_->removeEventFilter(this);
    // The label has no parent that would delete it. Nulling each pointer lets Destroy() run again
    // from Create() or the destructor.
    delete tip_;
    tip_ = nullptr;
    delete espera_;
    espera_ = nullptr;
    delete vida_;
    vida_ = nullptr;
    tituloMostrado_.clear();
    iconoMostrado_ = 0;
}

void cToolTipText::Create(QWidget* owner) {
    // Has to come before owner_ changes, since it takes the filter off the old owner.
    Destroy();
    owner_ = owner;
    tip_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    tip_->setObjectName(QStringLiteral("cToolTipText"));
    tip_->setTextFormat(Qt::PlainText);
    tip_->setMargin(6);
    // A colour of 0 stays with the palette only here. Once the tip exists, setForeColor(0) or
    // setBackColor(0) fixes real black.
    colorTextoFijo_ = foreColor_ != 0;
    colorFondoFijo_ = backColor_ != 0;
    if (!title_.isEmpty() || icon_ != 0) {
        tituloMostrado_ = title_;
        iconoMostrado_ = icon_;
    }
    delayAplicado_ = delayTime_;
    visibleAplicado_ = visibleTime_;
    aplicarColores();
    redibujar();
    espera_ = new QTimer(this);
    espera_->setSingleShot(true);
    connect(espera_, &QTimer::timeout, this, &cToolTipText::Mostrar);
    vida_ = new QTimer(this);
    vida_->setSingleShot(true);
    connect(vida_, &QTimer::timeout, this, [this] { if (tip_) tip_->hide(); });
    if (owner_) owner_->installEventFilter(this);
}

void cToolTipText::aplicarColores() {
    if (!tip_) return;
    QString css = QStringLiteral("QLabel#cToolTipText {");
    css += colorTextoFijo_ ? QStringLiteral("color: %1;").arg(colorCss(foreColor_)) : QStringLiteral("color: palette(tooltiptext);");
    css += colorFondoFijo_ ? QStringLiteral("background-color: %1;").arg(colorCss(backColor_))
                           : QStringLiteral("background-color: palette(tooltipbase);");
    css += style_ == 1 ? QStringLiteral("border: 1px solid gray; border-radius: 10px;") : QStringLiteral("border: 1px solid gray;");
    css += u'}';
    tip_->setStyleSheet(css);
}

void cToolTipText::redibujar() {
    if (!tip_) return;
    QString t;
    // An icon alone is enough for a heading line.
    if (!tituloMostrado_.isEmpty() || iconoMostrado_ != 0)
        t = QString::fromUtf8(iconoTexto(iconoMostrado_)) + tituloMostrado_ + u'\n';
    tip_->setText(t + tipText_);
    tip_->adjustSize();
}

void cToolTipText::enviarTitulo() {
    // Unlike Create(), this needs both an icon and a title. Clearing either one later leaves the
    // old heading on the tip until it is created again.
    if (!tip_ || icon_ == 0 || title_.isEmpty()) return;
    tituloMostrado_ = title_;
    iconoMostrado_ = icon_;
    redibujar();
}

void cToolTipText::setIcon(int v) {
    icon_ = v;
    enviarTitulo();
}

void cToolTipText::setTitle(const QString& v) {
    title_ = v;
    enviarTitulo();
}

void cToolTipText::setForeColor(int v) {
    foreColor_ = v;
    if (tip_) {
        colorTextoFijo_ = true;
        aplicarColores();
    }
}

void cToolTipText::setBackColor(int v) {
    backColor_ = v;
    if (tip_) {
        colorFondoFijo_ = true;
        aplicarColores();
    }
}

void cToolTipText::setTipText(const QString& v) {
    tipText_ = v;
    redibujar();
}

void cToolTipText::Mostrar() {
    if (!tip_ || !owner_) return;
    QPoint p = QCursor::pos() + QPoint(0, 20);
    // Centred under the owner's bottom edge: an owner 200 wide and a tip 80 wide give x = 100 - 40
    // = 60.
    if (centered_) p = owner_->mapToGlobal(QPoint(owner_->width() / 2 - tip_->width() / 2, owner_->height()));
    tip_->move(p);
    tip_->show();
    if (vida_) vida_->start(visibleAplicado_);
}

bool cToolTipText::eventFilter(QObject* obj, QEvent* e) {
    if (obj == owner_ && espera_) {
        if (e->type() == QEvent::Enter) espera_->start(delayAplicado_);
        if (e->type() == QEvent::Leave || e->type() == QEvent::MouseButtonPress) {
            espera_->stop();
            if (tip_) tip_->hide();
        }
    }
    // The filter only watches; the owner still receives these events.
    return QObject::eventFilter(obj, e);
}

} // namespace telvar
