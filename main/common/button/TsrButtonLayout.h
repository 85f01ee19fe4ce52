#pragma once
// Where the button paints its caption, its picture and its focus mark.
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

#include "TsrRect.h"

namespace telvar {

class TsrButtonLayout {
public:
    enum PicturePosition { PictureLeft = 0, PictureRight = 1, PictureTop = 2, PictureBottom = 3, PictureBehind = 4 };

    // Size of the caption word-wrapped within a width (the widest line, the lines' height).
    using Measure = std::function<QSize(const QString& caption, int width)>;

    TsrRect FocusRect;
    TsrRect TextRect;
    TsrRect PressedTextRect;
    int TextWidth = 0;
    int TextHeight = 0;
    int PictureX = 0;
    int PictureY = 0;
    int PictureWidth = 0;
    int PictureHeight = 0;

    static TsrRect focusRectFor(int buttonType, int width, int height);
    // Measuring with the platform's text layout in the given font, "&" marking the access key.
    static Measure fontMeasure(const QFont& font);
    // Positions outside 0 to 4 have no layout of their own: they are laid out as 0.
    static int effectivePosition(int picturePosition);

    void measurePicture(const QImage& pictureNormal);
    void layoutContent(int width, int height, int picturePosition, const QString& caption,
                       const Measure& measure, bool hasPicture);
    void placePicture(int width, int height, int picturePosition, const QString& caption,
                      bool hasPicture);
};

} // namespace telvar
