/*
 * Works out where caption, picture and focus mark go inside the client area. measurePicture must
 * run before layoutContent, which reserves room for the picture, wraps and centres the text, and
 * then calls placePicture to set the picture against the finished text rectangle.
 */
#include "TsrButtonLayout.h"

#include <QFontMetrics>

namespace telvar {

TsrRect TsrButtonLayout::focusRectFor(int buttonType, int width, int height) {
    const TsrRect client{0, 0, width, height};
    if (buttonType >= 7 && buttonType <= 13) return client.inset(3);
    if (buttonType == 14) return client.inset(5).moved(1, 1);
    return client.inset(4);
}

TsrButtonLayout::Measure TsrButtonLayout::fontMeasure(const QFont& font) {
    // The font is captured by value, so the returned function stays usable after the caller's font
    // changes or is gone.
    return [font](const QString& caption, int width) {
        if (caption.isEmpty()) return QSize(0, 0);
        const QFontMetrics fm(font);
        // The width is held to at least 1, because a wide picture on a narrow button can leave a
        // negative one. The huge height keeps the wrapped text from being limited vertically.
        const QRect r = fm.boundingRect(QRect(0, 0, qMax(width, 1), 1 << 20),
                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                                        caption);
        return QSize(r.right() + 1, r.bottom() + 1);
    };
}

int TsrButtonLayout::effectivePosition(int picturePosition) {
    return picturePosition >= PictureLeft && picturePosition <= PictureBehind ? picturePosition : PictureLeft;
}

void TsrButtonLayout::measurePicture(const QImage& pictureNormal) {
    if (pictureNormal.isNull()) {
        PictureWidth = PictureHeight = 0;
        return;
    }
    // Converts pixels to layout units: an image 64 pixels wide at ratio 2 counts as 32.
    const qreal ratio = pictureNormal.devicePixelRatio() > 0 ? pictureNormal.devicePixelRatio() : 1.0;
    PictureWidth = qRound(pictureNormal.width() / ratio);
    PictureHeight = qRound(pictureNormal.height() / ratio);
}

void TsrButtonLayout::layoutContent(int W, int H, int picturePosition, const QString& caption,
                                    const Measure& measure, bool hasPicture) {
    const int PW = PictureWidth, PH = PictureHeight;
    const int pos = effectivePosition(picturePosition);
    TsrRect c;
    switch (pos) {
    case PictureLeft: c = {PW + 1, 1, W - 2, H - 2}; break;
    case PictureRight: c = {1, 1, W - PW - 2, H - 2}; break;
    case PictureTop: c = {1, PH + 1, W - 2, H - 2}; break;
    case PictureBottom: c = {1, 1, W - 2, H - PH - 2}; break;
    default: c = {1, 1, W - 2, H - 2}; break;
    }
    const QSize text = caption.isEmpty() ? QSize(0, 0) : measure(caption, c.width());
    c.right = c.left + text.width();
    c.bottom = c.top + text.height();
    TextRect = c;
    TextWidth = c.right - c.left;
    TextHeight = c.bottom - c.top;
    // For a picture on the left, c.right already includes its width. With W 100, PW 16 and text 40
    // wide, the text runs from 17 to 57, dx is 21, and it ends up at 38 to 78 with the picture at
    // 18.
    int dx = (W - c.right) / 2;
    int dy = (H - c.bottom) / 2;
    // A picture on the right lies beyond the text, so its width and the 4 pixel gap must be
    // subtracted here. The same numbers give dx 19, text at 20 to 60 and the picture at 64.
    if (pos == PictureRight) dx = (W - c.right - PW - 4) / 2;
    if (pos == PictureBottom) dy = (H - c.bottom - PH - 4) / 2;
    TextRect = TextRect.moved(dx, dy);
    PressedTextRect = TextRect.moved(1, 1);
    placePicture(W, H, picturePosition, caption, hasPicture);
}

void TsrButtonLayout::placePicture(int W, int H, int picturePosition, const QString& caption, bool hasPicture) {
    if (!hasPicture) return;
    const int PW = PictureWidth, PH = PictureHeight;
    const int pos = effectivePosition(picturePosition);
    // A blank caption counts as none, so the picture is centred as it is for PictureBehind.
    if (!caption.trimmed().isEmpty() && pos != PictureBehind) {
        switch (pos) {
        case PictureLeft: PictureX = TextRect.left - PW - 4; PictureY = (H - PH) / 2; break;
        case PictureRight: PictureX = TextRect.right + 4; PictureY = (H - PH) / 2; break;
        case PictureTop: PictureX = (W - PW) / 2; PictureY = TextRect.top - PH - 2; break;
        case PictureBottom: PictureX = (W - PW) / 2; PictureY = TextRect.bottom + 2; break;
        default: break;
        }
        return;
    }
    PictureX = (W - PW) / 2;
    PictureY = (H - PH) / 2;
}

} // namespace telvar
