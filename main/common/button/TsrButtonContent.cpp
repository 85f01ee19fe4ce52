/*
 * Draws the button's caption and picture into the surface, taking rectangles, colours and options
 * from the shared button state without changing the layout or palette. Captions and pictures
 * follow the same scheme: embossing copies go down first, shifted by one pixel, and the real text
 * or picture is painted over them. The caption has to be drawn before the picture, because drawing
 * the caption records its state and a picture placed behind the text uses that record to paint the
 * caption again on top.
 */
#include "TsrButtonContent.h"

#include "TsrPictureComposer.h"

namespace telvar {

void TsrButtonContent::text(const TsrRect& r, quint32 c) { s_.text(r, st_.Caption, st_.Font, c); }

void TsrButtonContent::drawCaption(int state) {
    // Remembered for drawPicture, which repeats the caption in this same state when the picture
    // lies behind it.
    st_.TextState = state;
    const TsrButtonPalette& p = st_.palette;
    const TsrButtonLayout& l = st_.layout;
    switch (state) {
    case 0:
        drawCaptionEffect(l.TextRect);
        text(l.TextRect, p.TextColor);
        break;
    case 1:
        drawCaptionEffect(l.TextRect);
        text(l.TextRect, p.TextOverColor);
        break;
    case 2:
        drawCaptionEffect(l.PressedTextRect);
        text(l.PressedTextRect, st_.ButtonType == 4 ? p.LightColor : p.TextOverColor);
        break;
    // In the two-colour states the later call wins where the glyphs overlap, so the offset copy
    // must come first to remain only as an edge.
    case 3:
        text(l.PressedTextRect, p.HighlightColor);
        text(l.TextRect, p.ShadowColor);
        break;
    case 4:
        text(l.TextRect, p.ShadowColor);
        break;
    case 5:
        text(l.TextRect, p.shift(p.LiftColor, -104, true));
        break;
    case 6:
        text(l.PressedTextRect, p.HighlightColor);
        text(l.TextRect, p.FaceColor);
        break;
    case 7:
        text(l.PressedTextRect, p.shift(p.ShadowColor, -50));
        text(l.TextRect, p.HighlightColor);
        break;
    default:
        break;
    }
}

void TsrButtonContent::drawCaptionEffect(const TsrRect& r) {
    const int fx = st_.SpecialEffect;
    if (fx <= 0) return;
    const TsrButtonPalette& p = st_.palette;
    quint32 base = p.FaceColor;
    const int type = st_.ButtonType;
    // The copies are shades of the surface behind the text, so the base follows the look and, for
    // type 9, the pointer.
    if (type == 3 || type == 4 || type == 14)
        base = p.LiftColor;
    else if (type == 9 && st_.IsOver && st_.LastState == TsrButtonState::Normal && st_.ColorScheme != 2)
        base = p.SelectLightColor;
    // Effect 1 puts a darker copy at +1 and a lighter one at -1; effect 2 swaps the shades. Effect
    // 3 gets only the darker copy at +1.
    text(r.moved(1, 1), fx == 2 ? p.shift(base, 40) : p.shift(base, -40));
    if (fx == 1 || fx == 2) text(r.moved(-1, -1), fx == 2 ? p.shift(base, -40) : p.shift(base, 40));
}

void TsrButtonContent::composePicture(int x, int y, const QImage& picture, std::optional<quint32> colour,
                                      bool darkOnly, bool greyscale, bool fade) {
    const int w = st_.layout.PictureWidth, h = st_.layout.PictureHeight;
    // An empty layout size or a null picture draws nothing, so callers need not test for either.
    if (w == 0 || h == 0 || picture.isNull()) return;
    const QImage src = TsrPictureComposer::source(picture, w, h, st_.palette.MaskKey);
    TsrPictureComposer::Options o;
    o.colour = colour;
    o.darkOnly = darkOnly;
    o.greyscale = greyscale;
    o.fade = fade;
    o.useMask = st_.UseMaskColor;
    o.maskKey = st_.palette.MaskKey;
    TsrPictureComposer::compose(s_.image(), x, y, src, w, h, o);
}

void TsrButtonContent::drawPictureEffect(int offset, const QImage& picture) {
    const int fx = st_.SpecialEffect;
    if (fx <= 0) return;
    const TsrButtonPalette& p = st_.palette;
    quint32 base;
    // An offset of -1 comes only from type 9 under the pointer, where the base is the selection
    // colour unless scheme 2 is set.
    if (st_.ButtonType == 3)
        base = p.LiftColor;
    else if (offset != -1 || st_.ColorScheme == 2)
        base = p.FaceColor;
    else
        base = p.SelectLightColor;
    // The offset must match the shift of the picture drawn afterwards. With PictureX 10 and offset
    // 1, the copies land at 12 and 10, around a picture at 11.
    const int x = st_.layout.PictureX + offset, y = st_.layout.PictureY + offset;
    composePicture(x + 1, y + 1, picture, fx == 2 ? p.shift(base, 40) : p.shift(base, -40), false, false, false);
    if (fx == 1 || fx == 2)
        composePicture(x - 1, y - 1, picture, fx == 2 ? p.shift(base, -40) : p.shift(base, 40), false, false,
                       false);
}

void TsrButtonContent::drawPicture(PictureState state) {
    if (st_.PictureNormal.isNull()) return;
    const TsrButtonPalette& p = st_.palette;
    const int X = st_.layout.PictureX, Y = st_.layout.PictureY;
    const int type = st_.ButtonType;
    const QImage& normal = st_.PictureNormal;
    const QImage& over = st_.PictureOver;
    switch (state) {
    case PictureNormalState:
        if (!st_.IsOver) {
            drawPictureEffect(0, normal);
            // Greyscale applies only while the pointer is away, and it replaces the fading of type
            // 9.
            composePicture(X, Y, normal, std::nullopt, false, st_.UseGreyscale, type == 9 && !st_.UseGreyscale);
        } else if (type == 9) {
            drawPictureEffect(-1, normal);
            // The shadow silhouette goes first, two pixels right and below the picture, which then
            // looks lifted.
            composePicture(X + 1, Y + 1, normal, p.ShadowColor, false, false, false);
            composePicture(X - 1, Y - 1, normal, std::nullopt, false, false, false);
        } else {
            const QImage& pic = over.isNull() ? normal : over;
            drawPictureEffect(0, pic);
            composePicture(X, Y, pic, std::nullopt, false, false, false);
        }
        break;
    case PicturePressedState:
        // Type 9 keeps the normal picture when pressed, even if an over picture exists. Types 5
        // and 9 do not shift; the others move by one pixel.
        if (!over.isNull() && type != 9) {
            const int d = type == 5 ? 0 : 1;
            composePicture(X + d, Y + d, over, std::nullopt, false, false, false);
        } else if (type == 5 || type == 9) {
            drawPictureEffect(0, normal);
            composePicture(X, Y, normal, std::nullopt, false, false, false);
        } else {
            drawPictureEffect(1, normal);
            composePicture(X + 1, Y + 1, normal, std::nullopt, false, false, false);
        }
        break;
    case PictureDisabledState:
        if (type == 3) {
            composePicture(X + 1, Y + 1, normal, std::nullopt, false, true, false);
        } else if (type == 5 || type == 6 || type == 9) {
            composePicture(X, Y, normal, type == 9 ? p.shift(p.ShadowColor, 13) : p.ShadowColor, true, false,
                           false);
        } else {
            // The highlight silhouette must precede the shadow one, which covers all but its lower
            // right edge.
            composePicture(X + 1, Y + 1, normal, p.HighlightColor, true, false, false);
            composePicture(X, Y, normal, p.ShadowColor, true, false, false);
        }
        break;
    }
    // The picture has just covered the caption, so it is painted again on top. A null normal
    // picture returns earlier, leaving the first caption intact.
    if (st_.PicturePosition == TsrButtonLayout::PictureBehind) drawCaption(st_.TextState);
}

} // namespace telvar
