#pragma once
#include <QImage>
#include <QSize>

namespace telvar {

// Thumbnail maker: fits a picture into a box for display.
class clsCDImage {
public:
    // The picture scaled to fit the box (aspect ratio kept, smooth), centred on a white canvas
    // of the box's size. Tamano above 0 fits it into a square of that many pixels instead.
    // A null picture or an empty box gives a null image, which clears the box.
    static QImage CreateThumbNail(const QImage& img, const QSize& caja, int Tamano = 0);
};

} // namespace telvar
