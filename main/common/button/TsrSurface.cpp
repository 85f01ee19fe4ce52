/*
 * Draws button faces into an RGB32 image that keeps its pixels between calls. Shapes such as the
 * bevel and focus rectangle are built from single-pixel writes clipped to the image, while ovals,
 * text and pictures go through a short-lived QPainter. moveTo() and lineTo() share the current
 * point, so their order matters.
 */
#include "TsrSurface.h"

#include <QPainter>
#include <cstdlib>

#include "TsrColor.h"

namespace telvar {

TsrSurface::TsrSurface(QSize size) { resize(size); }

void TsrSurface::resize(QSize size) {
    if (image_.size() == size) return;
    // Negative sides become 0, which gives a null image and empties the surface.
    QImage next(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (next.isNull()) {
        image_ = QImage();
        return;
    }
    // A new QImage holds undefined pixels, so the part the old image doesn't cover needs this
    // fill.
    next.fill(Qt::black);
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = next;
}

quint32 TsrSurface::pixel(int x, int y) const {
    // A point outside reads as 0, the same as black.
    if (!image_.valid(x, y)) return 0;
    return TsrColor::fromQRgb(image_.pixel(x, y));
}

void TsrSurface::set(int x, int y, quint32 c) {
    if (image_.valid(x, y)) image_.setPixel(x, y, TsrColor::toQRgb(c));
}

void TsrSurface::clear() {
    if (!image_.isNull()) image_.fill(Qt::black);
}

void TsrSurface::fill(int x, int y, int w, int h, quint32 c) {
    if (image_.isNull() || w <= 0 || h <= 0) return;
    // QRect's bottom and right are inclusive, hence <= in the loops; without overlap the rectangle
    // is empty and they don't run.
    const QRect r = QRect(x, y, w, h).intersected(image_.rect());
    const QRgb v = TsrColor::toQRgb(c);
    for (int yy = r.top(); yy <= r.bottom(); ++yy) {
        auto* row = reinterpret_cast<QRgb*>(image_.scanLine(yy));
        for (int xx = r.left(); xx <= r.right(); ++xx) row[xx] = v;
    }
}

void TsrSurface::frame(int x, int y, int w, int h, quint32 c) {
    if (w <= 0 || h <= 0) return;
    fill(x, y, w, 1, c);
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
}

void TsrSurface::line(int x1, int y1, int x2, int y2, quint32 c) {
    // Bresenham from the start point; the last point is not painted.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        set(x, y, c);
        // Both tests use the same e2, so one pass can step on both axes. From (0, 0) to (4, 2)
        // this paints (0, 0), (1, 1), (2, 1) and (3, 2).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void TsrSurface::dot(int x, int y, quint32 c) { set(x, y, c); }

void TsrSurface::lineTo(int x, int y, quint32 c) {
    // The unpainted end is where the next segment starts, so a chain of calls leaves no gap at its
    // joints.
    line(current_.x(), current_.y(), x, y, c);
    current_ = QPoint(x, y);
}

void TsrSurface::oval(int x, int y, int w, int h, quint32 pen, quint32 brush) {
    if (image_.isNull() || w <= 0 || h <= 0) return;
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(TsrColor::toQColor(pen), 2));
    p.setBrush(TsrColor::toQColor(brush));
    // The 2-pixel pen straddles the path, so moving in by 1 keeps the outline inside w x h.
    p.drawEllipse(QRectF(x + 1, y + 1, w - 2, h - 2));
}

void TsrSurface::bevel(int width, int height, quint32 c1, quint32 c2, quint32 c3, quint32 c4, int inset,
                       bool single) {
    const int i = inset, r = width - 1 - i, b = height - 1 - i;
    moveTo(i, b);
    lineTo(i, i, c1);
    lineTo(r, i, c1);
    lineTo(r, b, c2);
    // Ends one pixel past the corner because the end point isn't painted. The bottom-left pixel,
    // first drawn in c1, thus ends up in c2.
    lineTo(i - 1, b, c2);
    moveTo(i + 1, b - 1);
    if (single) return;
    lineTo(i + 1, i + 1, c3);
    lineTo(r - 1, i + 1, c3);
    lineTo(r - 1, b - 1, c4);
    lineTo(i, b - 1, c4);
}

void TsrSurface::focusRect(const TsrRect& r, quint32 c) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // Every other pixel along the outline, starting at the top-left corner.
    int n = 0;
    auto step = [&](int x, int y) {
        // The count runs on across all four sides, so the dots keep their rhythm round the
        // corners.
        if ((n++ & 1) == 0) set(x, y, c);
    };
    for (int x = r.left; x < r.right; ++x) step(x, r.top);
    for (int y = r.top + 1; y < r.bottom; ++y) step(r.right - 1, y);
    for (int x = r.right - 2; x >= r.left; --x) step(x, r.bottom - 1);
    for (int y = r.bottom - 2; y > r.top; --y) step(r.left, y);
}

void TsrSurface::cornerDots(int width, int height, quint32 c) {
    dot(1, 1, c);
    dot(1, height - 2, c);
    dot(width - 2, 1, c);
    dot(width - 2, height - 2, c);
}

void TsrSurface::text(const TsrRect& r, const QString& caption, const QFont& font, quint32 c) {
    if (image_.isNull() || caption.isEmpty()) return;
    QPainter p(&image_);
    p.setFont(font);
    p.setPen(TsrColor::toQColor(c));
    p.drawText(r.toQRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

void TsrSurface::drawImage(int x, int y, const QImage& source) {
    if (image_.isNull() || source.isNull()) return;
    QPainter p(&image_);
    p.drawImage(x, y, source);
}

} // namespace telvar
