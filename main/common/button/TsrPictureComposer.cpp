/*
 * Lays a picture over the button face in two steps. source() makes it opaque, filling transparent
 * parts with the mask colour, and compose() copies it pixel by pixel, skipping that colour and
 * applying at most one effect. Both need the same mask colour for an icon's background to drop
 * out.
 */
#include "TsrPictureComposer.h"

#include <QPainter>
#include <cmath>

#include "TsrColor.h"

namespace telvar {

int TsrPictureComposer::grey(int red, int green, int blue) {
    // Red's share is rounded before the sum is: for 100, 50, 20 it is 30, then 30 + 29.5 + 2.2 =
    // 61.7 gives 62.
    const double r = std::nearbyint(0.3 * red);
    return int(std::nearbyint(r + 0.59 * green + 0.11 * blue));
}

QImage TsrPictureComposer::source(const QImage& picture, int width, int height, quint32 maskColor) {
    if (picture.isNull() || width <= 0 || height <= 0) return {};
    // An opaque picture keeps its own size; compose() skips whatever lies beyond it.
    if (!picture.hasAlphaChannel()) return picture.convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(TsrColor::toQColor(maskColor));
    QPainter p(&out);
    QImage plain = picture;
    // A ratio above 1 would make the painter shrink the picture.
    plain.setDevicePixelRatio(1.0);
    p.drawImage(0, 0, plain);
    return out;
}

void TsrPictureComposer::compose(QImage& face, int x, int y, const QImage& src, int width, int height,
                                 const Options& o) {
    if (width <= 0 || height <= 0 || face.isNull() || src.isNull()) return;
    const QImage s = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
    const QRgb mask = TsrColor::toQRgb(o.maskKey);
    const QRgb colour = o.colour ? TsrColor::toQRgb(*o.colour) : 0;
    for (int j = 0; j < height; ++j) {
        const int fy = y + j;
        if (fy < 0 || fy >= face.height() || j >= s.height()) continue;
        auto* frow = reinterpret_cast<QRgb*>(face.scanLine(fy));
        auto* srow = reinterpret_cast<const QRgb*>(s.constScanLine(j));
        for (int i = 0; i < width; ++i) {
            const int fx = x + i;
            if (fx < 0 || fx >= face.width() || i >= s.width()) continue;
            // Forcing the alpha byte on both sides makes the mask test compare RGB alone.
            const QRgb p = srow[i] | 0xFF000000u;
            if (o.useMask && p == (mask | 0xFF000000u)) continue;
            QRgb& d = frow[fx];
            if (o.colour) {
                // A colour wins over greyscale, and greyscale over fade.
                if (!o.darkOnly || qRed(p) + qGreen(p) + qBlue(p) <= 384) d = colour | 0xFF000000u;
            } else if (o.greyscale) {
                const int g = grey(qRed(p), qGreen(p), qBlue(p));
                d = qRgb(g, g, g);
            } else if (o.fade) {
                // Two parts picture to one part face: 200 over 50 gives 150.
                d = qRgb((2 * qRed(p) + qRed(d)) / 3, (2 * qGreen(p) + qGreen(d)) / 3, (2 * qBlue(p) + qBlue(d)) / 3);
            } else {
                d = p;
            }
        }
    }
}

} // namespace telvar
