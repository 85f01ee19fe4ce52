#pragma once
// The button's retained drawing surface and the pixel-exact primitives its faces are made of.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include "TsrRect.h"

namespace telvar {

class TsrSurface {
public:
    TsrSurface() = default;
    explicit TsrSurface(QSize size);

    // A new size keeps what fits of the old pixels.
    void resize(QSize size);
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    quint32 pixel(int x, int y) const;   // RGB value, red in the low byte

    void clear();
    void fill(int x, int y, int w, int h, quint32 c);
    void frame(int x, int y, int w, int h, quint32 c);
    // One-pixel line from (x1, y1) toward (x2, y2), the end point left unpainted.
    void line(int x1, int y1, int x2, int y2, quint32 c);
    void dot(int x, int y, quint32 c);
    void moveTo(int x, int y) { current_ = QPoint(x, y); }
    void lineTo(int x, int y, quint32 c);
    // Ellipse inscribed in the rectangle, filled with brush, outlined with a 2-pixel pen.
    void oval(int x, int y, int w, int h, quint32 pen, quint32 brush);
    // Light and dark rings: c1 top and left, c2 right and bottom, c3 and c4 the inner ring.
    void bevel(int width, int height, quint32 c1, quint32 c2, quint32 c3, quint32 c4, int inset, bool single);
    // Dotted focus rectangle.
    void focusRect(const TsrRect& r, quint32 c);
    void cornerDots(int width, int height, quint32 c);
    // Caption: transparent background, centred within the rectangle, word-wrapped, "&" underlines.
    void text(const TsrRect& r, const QString& caption, const QFont& font, quint32 c);
    void drawImage(int x, int y, const QImage& source);

private:
    void set(int x, int y, quint32 c);

    QImage image_;
    QPoint current_;
};

} // namespace telvar
