/*
 * Shows a picture per state on push buttons and paints icons over a background colour on other
 * surfaces. Init fixes the size that icons of the list are scaled to, so it comes before
 * Implement. Implement fills the list and, for a button, installs this object as its event filter,
 * which picks the icon again after events that can change the state. Buttons filtered by one
 * object share that list, and the latest Implement call decides what is in it. Other widgets and
 * DrawBitmapDC go through bitmap_ instead.
 */
#include "cImageButton.h"

#include "button/TsrColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace telvar {

namespace {

// Halves to even, as the drawing positions are rounded.
int redondear(double v) { return static_cast<int>(std::lrint(v)); }

// A path that is no file, or a picture that cannot be decoded, gives a null image, which callers
// have to test for. Scaling ignores the aspect ratio: a 32 x 16 picture asked for at 16 x 16 comes
// out squeezed.
QImage cargarImagen(const QString& ruta, int ancho, int alto) {
    if (!QFileInfo(ruta).isFile()) return QImage();
    QImageReader lector(ruta);
    const QImage imagen = lector.read();
    if (imagen.isNull()) return imagen;
    return imagen.size() == QSize(ancho, alto)
               ? imagen
               : imagen.scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

quintptr cImageButton::Init(int Width, int Height) {
    iconos_.clear();
    ancho_ = Width;
    alto_ = Height;
    listaCreada_ = true;
    return reinterpret_cast<quintptr>(&iconos_);
}

// A resource name that already starts with ":" is not prefixed again. A failed load gives a null
// pixmap, which still takes its place in the list and so keeps the state indexes right.
QPixmap cImageButton::cargar(const QString& nombre, bool fromRes) const {
    const QString ruta = fromRes && !nombre.startsWith(u':') ? QStringLiteral(":/") + nombre : nombre;
    return QPixmap::fromImage(cargarImagen(ruta, ancho_, alto_));
}

void cImageButton::AgregarIcono(const QString& nombre, bool fromRes) { iconos_.append(cargar(nombre, fromRes)); }

void cImageButton::ReemplazarIcono(int indice, const QString& nombre, bool fromRes) {
    if (indice >= 0 && indice < iconos_.size()) iconos_[indice] = cargar(nombre, fromRes);
}

bool cImageButton::Implement(QWidget* hButton, const QString& Normal, const QString& Hover, const QString& Pressed,
                             const QString& Disabled, const QString& Focused, int, int, int, int, int, bool FromRes) {
    if (!hButton) return false;
    iconos_.clear();
    const bool unico = Hover.isEmpty() && Pressed.isEmpty() && Disabled.isEmpty() && Focused.isEmpty();
    // States start as copies of the normal icon, so one without its own falls back to it: with
    // Normal and Pressed given, the list is normal, normal, pressed, normal, normal.
    for (int i = 0; i < (unico ? 1 : 5); ++i) AgregarIcono(Normal, FromRes);
    const QString otros[] = {Hover, Pressed, Disabled, Focused};
    // The names follow Estado from Hover (1) on, hence i + 1.
    for (int i = 0; i < 4; ++i)
        if (!otros[i].isEmpty()) ReemplazarIcono(i + 1, otros[i], FromRes);

    auto* boton = qobject_cast<QAbstractButton*>(hButton);
    if (!boton) {
        DibujarBoton(hButton, Normal, FromRes);
        return false;
    }
    boton->setIconSize(QSize(ancho_, alto_));
    boton->removeEventFilter(this);
    boton->installEventFilter(this);
    mostrarEstado(boton);
    return true;
}

void cImageButton::mostrarEstado(QAbstractButton* boton) {
    if (iconos_.isEmpty()) return;
    auto icono = [this](Estado e) { return iconos_.value(iconos_.size() == 1 ? 0 : e); };
    Estado e = Normal;
    // Down wins over hover and hover over focus, so a focused button under the pointer shows the
    // hover icon.
    if (boton->isDown()) e = Pressed;
    else if (boton->underMouse()) e = Hover;
    else if (boton->hasFocus()) e = Focused;
    QIcon ic(icono(e));
    // Added as an icon mode, so Qt itself picks it while the button is disabled.
    ic.addPixmap(icono(Disabled), QIcon::Disabled);
    boton->setIcon(ic);
}

// Only schedules the new icon and passes the event on, so the button still handles it. The queued
// call holds a QPointer because the button may be gone before the event loop reaches it.
bool cImageButton::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
        // Pressed and hover are known once the button has handled the event.
        if (auto* boton = qobject_cast<QAbstractButton*>(watched))
            QMetaObject::invokeMethod(
                this, [this, b = QPointer<QAbstractButton>(boton)] { if (b) mostrarEstado(b); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void cImageButton::DibujarBoton(QWidget* boton, const QString& normal, bool fromRes) {
    QString texto = boton->property("text").toString().left(99);
    const qsizetype nul = texto.indexOf(QChar(0));
    if (nul >= 0) texto.truncate(nul);
    const int w = boton->width(), h = boton->height();
    bitmap_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    bitmap_.fill(boton->palette().color(QPalette::Button));
    QPainter p(&bitmap_);
    p.setFont(boton->font());
    const QFontMetrics fm(boton->font());
    const int tw = texto.isEmpty() ? 0 : fm.horizontalAdvance(texto);
    const int th = fm.height();
    const QPixmap icono = cargar(normal, fromRes);
    const int cx = ancho_, cy = alto_;
    // Icon, a gap of 6 and caption are centred as one block: w 100, icon 16 and text 38 make 60,
    // so the icon starts at 20 and the text at 42.
    const int contenido = texto.isEmpty() ? cx : cx + tw + 6;
    const int izquierda = redondear(w / 2.0 - contenido / 2.0);
    const int arriba = redondear(h / 2.0 - cy / 2.0);
    if (!icono.isNull()) p.drawPixmap(izquierda, arriba, icono);
    const int arribaTexto = redondear(h / 2.0 - th / 2.0);
    p.setPen(boton->palette().color(QPalette::ButtonText));
    p.drawText(QRect(QPoint(izquierda + cx + 6, arribaTexto), QPoint(w, arribaTexto + th)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
    p.end();
    if (auto* etiqueta = qobject_cast<QLabel*>(boton)) etiqueta->setPixmap(QPixmap::fromImage(bitmap_));
}

bool cImageButton::DrawBitmapDC(const QString& sIconPath, QPaintDevice* lHdc, int x, int Y, int lWidth, int lHeight,
                                quint32 lBackColorImage) {
    const QImage icono = cargarImagen(sIconPath, lWidth, lHeight);
    // Tested before bitmap_ is replaced, so a failed call keeps the previous picture.
    if (icono.isNull() || !lHdc) return false;
    bitmap_ = QImage(lWidth, lHeight, QImage::Format_ARGB32_Premultiplied);
    const qint64 fondo = TraducirColor(lBackColorImage);
    bitmap_.fill(fondo < 0 ? QColor(Qt::black) : TsrColor::toQColor(quint32(fondo)));
    {
        // The inner block ends this painter before bitmap_ is drawn onto the target.
        QPainter p(&bitmap_);
        p.drawImage(0, 0, icono);
    }
    QPainter destino(lHdc);
    destino.drawImage(x, Y, bitmap_);
    return true;
}

// The result is 64 bits wide so that -1 cannot be mistaken for a 32-bit colour.
qint64 cImageButton::TraducirColor(quint32 colour) {
    const quint32 rgb = TsrColor::translateColor(colour, QApplication::palette());
    return rgb == TsrColor::Invalid ? -1 : qint64(rgb);
}

}  // namespace telvar
