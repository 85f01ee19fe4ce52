/*
 * Turns the colour properties and the chosen scheme into the full set of colours for the faces.
 * Each scheme either reads its colours from a source or derives them from the face colour through
 * shift, and the mask and lift colours are added afterwards for all schemes alike.
 */
#include "TsrButtonPalette.h"

#include "TsrColor.h"

namespace telvar {

quint32 TsrButtonPalette::shift(quint32 colour, int delta, bool relative) const {
    return TsrColor::shiftColor(colour, delta, relative, SoftBevel);
}

TsrButtonPalette TsrButtonPalette::build(const Inputs& in) {
    TsrButtonPalette p;
    // Must be set before any colour is derived, because shift reads it from the palette being
    // built.
    p.SoftBevel = in.SoftBevel;
    const QPalette& sys = in.system;
    // Reads FaceColor when called, so a scheme has to assign that first.
    auto derive = [&p]() {
        p.ShadowColor = p.shift(p.FaceColor, -64);
        p.LightColor = p.shift(p.FaceColor, 31);
        p.HighlightColor = p.shift(p.FaceColor, 47);
        p.DarkShadowColor = p.shift(p.FaceColor, -192);
    };
    const quint32 selection = TsrColor::translateColor(TsrColor::Highlight, sys);
    switch (in.ColorScheme) {
    case CustomColors:
        p.FaceColor = TsrColor::translateColor(in.BackColor, sys);
        p.TextColor = TsrColor::translateColor(in.ForeColor, sys);
        p.TextOverColor = TsrColor::translateColor(in.ForeOver, sys);
        derive();
        p.SelectColor = p.shift(p.FaceColor, -128);
        // The light selection colour is the face itself here, which is why type 9 darkens it for
        // its pressed fill.
        p.SelectLightColor = p.FaceColor;
        break;
    case FixedGrey:
        p.FaceColor = TsrColor::rgb(192, 192, 192);
        p.TextColor = TsrColor::rgb(0, 0, 0);
        p.TextOverColor = TsrColor::rgb(0, 0, 0);
        // Three of these equal derive's offsets from 192: 192 - 64 is 128, 192 + 31 is 223 and 192
        // - 192 is 0. The highlight is full white instead of 239. As constants they ignore
        // SoftBevel, though LiftColor below still follows it.
        p.ShadowColor = TsrColor::rgb(128, 128, 128);
        p.LightColor = TsrColor::rgb(223, 223, 223);
        p.HighlightColor = TsrColor::rgb(255, 255, 255);
        p.DarkShadowColor = TsrColor::rgb(0, 0, 0);
        p.SelectColor = TsrColor::rgb(0, 0, 128);
        p.SelectLightColor = TsrColor::rgb(173, 173, 209);
        break;
    case ContainerColors:
        p.FaceColor = TsrColor::fromQColor(in.containerBack);
        p.TextColor = TsrColor::fromQColor(in.containerText);
        p.TextOverColor = p.TextColor;
        derive();
        p.SelectColor = selection;
        p.SelectLightColor = TsrColor::lightenColor(selection, 176);
        break;
    // Scheme 1 and unknown values both end up here with the desktop colours.
    default:
        p.FaceColor = TsrColor::translateColor(TsrColor::ButtonFace, sys);
        p.TextColor = TsrColor::translateColor(TsrColor::ButtonText, sys);
        p.TextOverColor = p.TextColor;
        p.ShadowColor = TsrColor::translateColor(TsrColor::ButtonShadow, sys);
        p.LightColor = TsrColor::translateColor(TsrColor::Light3D, sys);
        p.HighlightColor = TsrColor::translateColor(TsrColor::ButtonHighlight, sys);
        p.DarkShadowColor = TsrColor::translateColor(TsrColor::DarkShadow3D, sys);
        p.SelectColor = selection;
        p.SelectLightColor = TsrColor::lightenColor(selection, 176);
        break;
    }
    p.MaskKey = TsrColor::translateColor(in.MaskColor, sys);
    p.LiftColor = p.shift(p.FaceColor, 48, in.ButtonType == 3);
    return p;
}

} // namespace telvar
