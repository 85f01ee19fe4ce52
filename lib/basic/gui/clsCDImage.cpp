/*
 * Builds a fixed-size thumbnail by painting the scaled picture over an opaque background.
 */
#include "clsCDImage.h"

#include <QPainter>

namespace telvar {

QImage clsCDImage::CreateThumbNail(const QImage& img, const QSize& caja, int Tamano)
{
    const QSize destino = Tamano > 0 ? QSize(Tamano, Tamano) : caja;
    if (img.isNull() || destino.isEmpty()) return QImage();

    const QImage escalada = img.scaled(destino, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage lienzo(destino, QImage::Format_RGB32);
    lienzo.fill(Qt::white);
    QPainter p(&lienzo);
    // Splits the spare room evenly: a 200x100 picture in a 100x100 box becomes 100x50 and is drawn
    // at 0, 25.
    p.drawImage((destino.width() - escalada.width()) / 2, (destino.height() - escalada.height()) / 2, escalada);
    p.end();
    return lienzo;
}

} // namespace telvar
