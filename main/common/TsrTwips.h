#pragma once
// Layout sizes come in twips; the screen works in pixels, 15 twips to the pixel.
#include <QRect>

namespace telvar {

class TsrTwips {
public:
    static constexpr int PerPixel = 15;
    // Nearest pixel, halves away from zero.
    static int toPixels(int twips);
    static int toTwips(int pixels) { return pixels * PerPixel; }
    static double toTwips(double pixels) { return pixels * PerPixel; }
    static QRect toPixels(int left, int top, int width, int height);
};

} // namespace telvar
