#pragma once
// The colours every face of the owner-drawn button paints with, derived from its properties.
#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace telvar {

class TsrButtonPalette {
public:
    enum Scheme { SystemColors = 1, CustomColors = 2, FixedGrey = 3, ContainerColors = 4 };

    // What the palette is built from.
    struct Inputs {
        int ColorScheme = SystemColors;
        quint32 BackColor = 0;
        quint32 ForeColor = 0;
        quint32 ForeOver = 0;
        quint32 MaskColor = 0;
        int ButtonType = 2;
        bool SoftBevel = false;
        QPalette system;          // the desktop colours
        QColor containerBack;     // background of the container's surface
        QColor containerText;     // text colour of the container's surface
    };

    quint32 FaceColor = 0;
    quint32 LightColor = 0;
    quint32 HighlightColor = 0;
    quint32 ShadowColor = 0;
    quint32 DarkShadowColor = 0;
    quint32 TextColor = 0;
    quint32 TextOverColor = 0;
    quint32 SelectColor = 0;
    quint32 SelectLightColor = 0;
    quint32 MaskKey = 0;
    quint32 LiftColor = 0;
    bool SoftBevel = false;   // every shift of these colours is halved

    static TsrButtonPalette build(const Inputs& in);

    // Additive or relative shift honouring SoftBevel.
    quint32 shift(quint32 colour, int delta, bool relative = false) const;
};

} // namespace telvar
