/*
 * Turns button colour values into plain RGB and computes lighter or darker shades of them. A value
 * whose high byte is 0x80 is looked up in the palette passed in, while the rest are cut to their
 * low 24 bits. The shading methods unpack channels from the low three bytes and ignore the high
 * one, so a system reference has to go through translateColor before it is shaded. No state is
 * kept between calls.
 */
#include "TsrColor.h"

#include <algorithm>

namespace telvar {

namespace {

// The desktop colours by system index, read from the widget palette in use.
bool systemColor(int index, const QPalette& p, QColor& out) {
    // Index 25 and anything above 30 reach the default, which leaves out untouched. Entries that
    // name no colour group follow the palette's current group; the caption and highlight entries
    // name theirs, so they don't change with it.
    switch (index) {
    case 0: out = p.color(QPalette::Mid); return true;                    // scroll bar
    case 1: out = p.color(QPalette::Window); return true;                 // desktop
    case 2: out = p.color(QPalette::Active, QPalette::Highlight); return true;   // active caption
    case 3: out = p.color(QPalette::Inactive, QPalette::Highlight); return true; // inactive caption
    case 4: out = p.color(QPalette::Window); return true;                 // menu
    case 5: out = p.color(QPalette::Base); return true;                   // window
    case 6: out = p.color(QPalette::Shadow); return true;                 // window frame
    case 7: out = p.color(QPalette::WindowText); return true;             // menu text
    case 8: out = p.color(QPalette::Text); return true;                   // window text
    case 9: out = p.color(QPalette::Active, QPalette::HighlightedText); return true;
    case 10: out = p.color(QPalette::Button); return true;                // active border
    case 11: out = p.color(QPalette::Button); return true;                // inactive border
    case 12: out = p.color(QPalette::Dark); return true;                  // application workspace
    case 13: out = p.color(QPalette::Active, QPalette::Highlight); return true;
    case 14: out = p.color(QPalette::Active, QPalette::HighlightedText); return true;
    case 15: out = p.color(QPalette::Button); return true;                // button face
    case 16: out = p.color(QPalette::Dark); return true;                  // button shadow
    case 17: out = p.color(QPalette::Disabled, QPalette::Text); return true;     // grey text
    case 18: out = p.color(QPalette::ButtonText); return true;            // button text
    case 19: out = p.color(QPalette::Inactive, QPalette::HighlightedText); return true;
    case 20: out = p.color(QPalette::Light); return true;                 // button highlight
    case 21: out = p.color(QPalette::Shadow); return true;                // 3-D dark shadow
    case 22: out = p.color(QPalette::Midlight); return true;              // 3-D light
    case 23: out = p.color(QPalette::ToolTipText); return true;           // info text
    case 24: out = p.color(QPalette::ToolTipBase); return true;           // info background
    case 26: out = p.color(QPalette::Link); return true;                  // hot-tracked item
    case 27: out = p.color(QPalette::Active, QPalette::Highlight); return true;
    case 28: out = p.color(QPalette::Inactive, QPalette::Highlight); return true;
    case 29: out = p.color(QPalette::Active, QPalette::Highlight); return true;  // menu highlight
    case 30: out = p.color(QPalette::Window); return true;                // menu bar
    default: return false;
    }
}

} // namespace

quint32 TsrColor::translateColor(quint32 value, const QPalette& palette) {
    // Only the low byte selects the colour: 0x8000000F gives index 15, the Button role. Invalid
    // has the high byte 0xFF and doesn't count as a reference, so a second translation would turn
    // it into 0x00FFFFFF, plain white; compare with Invalid first.
    if (isSystemColor(value)) {
        QColor c;
        if (!systemColor(int(value & 0xFFu), palette, c)) return Invalid;
        return fromQColor(c);
    }
    return value & 0x00FFFFFFu;
}

quint32 TsrColor::shiftColor(quint32 colour, int delta, bool relative, bool soft) {
    // Integer division drops the fraction toward zero, so a soft shift of 1 or -1 changes nothing.
    if (soft) delta /= 2;
    int r = red(colour) + delta;
    int g = green(colour) + delta;
    // With relative, blue 96 and delta 64 give 96 + 96 * 64 / 192 = 128, and a blue of 0 stays 0.
    int b = blue(colour) + (relative ? blue(colour) * delta / 192 : delta);
    // Channels start within 0 to 255, so only the limit on the side of the shift can be crossed.
    // Without the clamp rgb() would mask the excess, and 260 would come out as 4.
    if (delta > 0) {
        r = std::min(r, 255);
        g = std::min(g, 255);
        b = std::min(b, 255);
    } else if (delta < 0) {
        r = std::max(r, 0);
        g = std::max(g, 0);
        b = std::max(b, 0);
    }
    return rgb(r, g, b);
}

quint32 TsrColor::lightenColor(quint32 colour, int level) {
    // Level 0 leaves a channel as it is and level 255 makes it 255. For level 51 and channel 100
    // the result is 51 + 204 * 100 / 255 = 131.
    auto channel = [level](int c) { return std::min(255, level + (255 - level) * c / 255); };
    return rgb(channel(red(colour)), channel(green(colour)), channel(blue(colour)));
}

QColor TsrColor::toQColor(quint32 rgbValue) {
    return QColor(red(rgbValue), green(rgbValue), blue(rgbValue));
}

quint32 TsrColor::fromQColor(const QColor& colour) {
    return rgb(colour.red(), colour.green(), colour.blue());
}

} // namespace telvar
