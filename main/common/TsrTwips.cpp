/*
 * Converts single sizes and whole rectangles from twips to pixels.
 */
#include "TsrTwips.h"

namespace telvar {

int TsrTwips::toPixels(int twips) {
    const int half = PerPixel / 2;
    // Division truncates toward zero, so the sign is taken out first: 22 gives 29 / 15 = 1, and
    // -23 gives -(30 / 15) = -2.
    return twips >= 0 ? (twips + half) / PerPixel : -((-twips + half) / PerPixel);
}

QRect TsrTwips::toPixels(int left, int top, int width, int height) {
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace telvar
