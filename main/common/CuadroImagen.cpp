/*
 * Paints the widget from an off-screen image, which resizing rebuilds.
 */
#include "CuadroImagen.h"

#include <QPainter>

namespace telvar {

CuadroImagen::CuadroImagen(QWidget* parent) : QWidget(parent) { Cls(); }

void CuadroImagen::Cls() {
    // A zero-sized QImage would be null and could not be painted on.
    imagen_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    imagen_.fill(palette().color(QPalette::Button));
    update();
}

void CuadroImagen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, imagen_);
}

void CuadroImagen::resizeEvent(QResizeEvent*) {
    // Kept before Cls() replaces it; shrinking crops the drawing for good.
    QImage anterior = imagen_;
    Cls();
    QPainter p(&imagen_);
    p.drawImage(0, 0, anterior);
}

}  // namespace telvar
