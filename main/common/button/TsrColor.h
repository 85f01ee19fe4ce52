#pragma once
// Colour values as the button and the installer's image buttons keep them: 24-bit RGB with red in
// the lowest byte, or a reference to a system colour (high bit set, system index in the low byte).
#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace telvar {

class TsrColor {
public:
    static constexpr quint32 SystemFlag = 0x80000000u;
    // System colour references the button uses.
    static constexpr quint32 Highlight = 0x8000000Du;
    static constexpr quint32 ButtonFace = 0x8000000Fu;
    static constexpr quint32 ButtonShadow = 0x80000010u;
    static constexpr quint32 ButtonText = 0x80000012u;
    static constexpr quint32 ButtonHighlight = 0x80000014u;
    static constexpr quint32 DarkShadow3D = 0x80000015u;
    static constexpr quint32 Light3D = 0x80000016u;
    // What a failed translation gives.
    static constexpr quint32 Invalid = 0xFFFFFFFFu;

    static constexpr quint32 rgb(int r, int g, int b) {
        return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
    }
    static constexpr int red(quint32 c) { return int(c & 0xFF); }
    static constexpr int green(quint32 c) { return int((c >> 8) & 0xFF); }
    static constexpr int blue(quint32 c) { return int((c >> 16) & 0xFF); }
    static constexpr bool isSystemColor(quint32 value) { return (value & 0xFF000000u) == SystemFlag; }

    // RGB of a colour value; system references are looked up in the palette (the desktop's
    // current colours). An unknown system index gives Invalid.
    static quint32 translateColor(quint32 value, const QPalette& palette);
    // Shift every channel by delta (halved when soft); with relative the blue channel gains
    // blue * delta / 192 instead. Positive shifts stop at 255, negative ones at 0.
    static quint32 shiftColor(quint32 colour, int delta, bool relative, bool soft);
    // Each channel becomes level + (255 - level) * c / 255.
    static quint32 lightenColor(quint32 colour, int level);

    static QColor toQColor(quint32 rgbValue);
    static quint32 fromQColor(const QColor& colour);
    static QRgb toQRgb(quint32 rgbValue) { return qRgb(red(rgbValue), green(rgbValue), blue(rgbValue)); }
    static quint32 fromQRgb(QRgb value) { return rgb(qRed(value), qGreen(value), qBlue(value)); }
};

} // namespace telvar
