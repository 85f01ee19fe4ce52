/*
 * Paints a button by picking one face routine from ButtonType and then drawing the picture on top;
 * separately, it computes the window outline for a type. The routines share the button's state,
 * whose client size, layout and palette must be current beforehand, and draw on one surface. Order
 * is the main rule: a background fill comes before the caption, which it would otherwise cover,
 * while most edges come after it. Two faces change the shared state for a single caption and put
 * it back before they return.
 */
#include "TsrButtonFace.h"

#include <cmath>

namespace telvar {

namespace {
constexpr quint32 rgb(int r, int g, int b) { return TsrColor::rgb(r, g, b); }
} // namespace

void TsrButtonFace::paint(Kind kind) {
    switch (st_.ButtonType) {
    case 1: thinBevel(kind); break;
    case 2: standard3D(kind); break;
    case 3: gradient(kind); break;
    case 4: framed3D(kind); break;
    case 5: flatPanel(kind); break;
    case 6: softRaised(kind); break;
    // These three types share one routine, which looks at ButtonType again to choose the edge.
    case 7:
    case 8:
    case 12: raised(kind); break;
    case 9: hoverHighlight(kind); break;
    // Neither this type nor an unknown one paints a face or caption, so just the picture is added
    // to what the surface already holds.
    case 10: break;
    case 11: seeThrough(kind); break;
    case 13: elliptic(kind); break;
    case 14: gradientFramed(kind); break;
    default: break;
    }
    // The picture has to follow the face, because several faces fill the whole interior and would
    // paint over it.
    content_.drawPicture(kind == Disabled  ? TsrButtonContent::PictureDisabledState
                         : kind == Pressed ? TsrButtonContent::PicturePressedState
                                           : TsrButtonContent::PictureNormalState);
}

void TsrButtonFace::focus() {
    if (st_.ShowFocusRect && st_.HasFocus) s_.focusRect(st_.layout.FocusRect, st_.palette.TextColor);
}

// Draws one line per step, each shifted a little further from base, so the last step reaches -q
// whatever the height. With q 25 and H 50, p is 0.5: step 10 shifts by -5 and step 50 by -25. Each
// shift starts from base again, so rounding does not add up. With a height of zero the loop does
// not run.
void TsrButtonFace::ramp(quint32 base, int q, bool relative, bool fromTop) {
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    const float p = float(q) / float(H);
    for (int i = 1; i <= H; ++i) {
        const int k = int(std::nearbyint(-p * float(i)));
        // From the top, the steps begin at row 1 and leave row 0 to the frame that the callers
        // draw later. From the bottom, they run from row H - 1 up to row 0, which gets the largest
        // shift.
        const int y = fromTop ? i : H - i;
        s_.line(0, y, W, y, sh(base, k, relative));
    }
}

void TsrButtonFace::thinBevel(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    if (kind == Disabled) {
        caption(3);
        s_.bevel(W, H, p.HighlightColor, p.ShadowColor, p.HighlightColor, p.ShadowColor, 1, false);
        s_.frame(0, 0, W, H, p.DarkShadowColor);
        // Leaving here keeps the focus mark off a disabled button.
        return;
    }
    if (kind == Normal) {
        captionOver();
        s_.bevel(W, H, p.HighlightColor, p.ShadowColor, p.HighlightColor, p.ShadowColor, 1, false);
    } else {
        caption(2);
        // The same colours as in the normal state with light and dark swapped, which makes the
        // edge look sunken.
        s_.bevel(W, H, p.ShadowColor, p.HighlightColor, p.ShadowColor, p.HighlightColor, 1, false);
    }
    s_.frame(0, 0, W, H, p.DarkShadowColor);
    focus();
}

void TsrButtonFace::standard3D(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    // This also gates the focus mark: below, focus() is called just in the default branches, so a
    // focused button that is not the default shows none in this type.
    const bool asDefault = st_.ShowFocusRect && st_.Default;
    if (kind == Disabled) {
        caption(3);
        s_.bevel(W, H, p.HighlightColor, p.DarkShadowColor, p.LightColor, p.ShadowColor, 0, false);
    } else if (kind == Normal) {
        captionOver();
        if (asDefault) {
            s_.bevel(W, H, p.HighlightColor, p.DarkShadowColor, p.LightColor, p.ShadowColor, 1, false);
            focus();
            s_.frame(0, 0, W, H, p.DarkShadowColor);
        } else {
            s_.bevel(W, H, p.HighlightColor, p.DarkShadowColor, p.LightColor, p.ShadowColor, 0, false);
        }
    } else {
        caption(2);
        if (asDefault) {
            // A pressed default button gets two plain frames, the second one pixel further in,
            // instead of the swapped bevel.
            s_.frame(0, 0, W, H, p.DarkShadowColor);
            s_.frame(1, 1, W - 2, H - 2, p.ShadowColor);
            focus();
        } else {
            s_.bevel(W, H, p.DarkShadowColor, p.HighlightColor, p.ShadowColor, p.LightColor, 0, false);
        }
    }
}

// Shifts are relative here, matching the way the palette derives LiftColor for type 3. The routine
// never calls focus(): in the normal state a coloured rim shows focus instead, and the pressed
// face has no mark for it.
void TsrButtonFace::gradient(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    const quint32 lift = p.LiftColor;
    auto r = [this](quint32 c, int d) { return sh(c, d, true); };
    if (kind == Disabled) {
        s_.fill(0, 0, W, H, r(lift, -24));
        caption(5);
        s_.frame(0, 0, W, H, r(lift, -84));
        s_.cornerDots(W, H, r(lift, -72));
        return;
    }
    // The order matters where the lines meet: the frame's top edge lies on row 2, and the later
    // line in colour d replaces it there.
    auto rim = [&](quint32 a, quint32 b, quint32 c, quint32 d, quint32 e, quint32 f) {
        s_.frame(1, 2, W - 2, H - 4, a);
        s_.line(2, H - 2, W - 2, H - 2, b);
        s_.line(2, 1, W - 2, 1, c);
        s_.line(1, 2, W - 1, 2, d);
        s_.line(2, 3, 2, H - 3, e);
        s_.line(W - 3, 3, W - 3, H - 3, f);
    };
    if (kind == Normal) {
        ramp(lift, 25, true, true);
        captionOver();
        s_.frame(0, 0, W, H, rgb(0, 60, 115));
        s_.cornerDots(W, H, rgb(16, 77, 123));
        // The pointer wins over focus, so a focused button under the pointer gets this rim and not
        // the one for focus. Both rims use fixed colours that do not follow the colour scheme.
        if (st_.IsOver) {
            rim(rgb(255, 178, 49), rgb(231, 150, 0), rgb(255, 243, 206), rgb(255, 219, 140), rgb(255, 203, 107),
                rgb(255, 203, 107));
        } else if (st_.ShowFocusRect && (st_.HasFocus || st_.Default)) {
            rim(rgb(140, 174, 231), rgb(107, 130, 239), rgb(206, 231, 255), rgb(189, 215, 247), rgb(181, 209, 240),
                rgb(181, 209, 240));
        } else {
            s_.line(2, H - 2, W - 2, H - 2, r(lift, -48));
            s_.line(1, H - 3, W - 2, H - 3, r(lift, -32));
            s_.line(W - 2, 2, W - 2, H - 2, r(lift, -36));
            s_.line(W - 3, 3, W - 3, H - 3, r(lift, -24));
            s_.line(2, 1, W - 2, 1, r(lift, 16));
            s_.line(1, 2, W - 2, 2, r(lift, 10));
            s_.line(1, 2, 1, H - 2, r(lift, -5));
            s_.line(2, 3, 2, H - 3, r(lift, -10));
        }
        return;
    }
    const quint32 b = r(lift, -32);
    // Running the ramp from the bottom puts its strongest shift at the top, the reverse of the
    // normal face.
    ramp(b, 25, true, false);
    caption(2);
    s_.frame(0, 0, W, H, rgb(0, 60, 115));
    s_.cornerDots(W, H, rgb(16, 77, 123));
    s_.line(2, H - 2, W - 2, H - 2, r(b, 16));
    s_.line(1, H - 3, W - 2, H - 3, r(b, 10));
    s_.line(W - 2, 2, W - 2, H - 2, r(b, 5));
    s_.line(W - 3, 3, W - 3, H - 3, lift);
    s_.line(2, 1, W - 2, 1, r(b, -32));
    s_.line(1, 2, W - 2, 2, r(b, -24));
    s_.line(1, 2, 1, H - 2, r(b, -32));
    s_.line(2, 2, 2, H - 2, r(b, -22));
}

void TsrButtonFace::framed3D(Kind kind) {
    // The reference is not const because the pressed branch changes LiftColor for a moment.
    auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    const quint32 F = p.FaceColor, S = p.ShadowColor, DS = p.DarkShadowColor, HL = p.HighlightColor;
    if (kind != Pressed) {
        s_.fill(1, 1, W - 2, H - 2, p.LightColor);
        if (kind == Disabled)
            caption(3);
        else
            captionOver();
        s_.frame(0, 0, W, H, DS);
        s_.cornerDots(W, H, DS);
        s_.line(1, 2, 2, 0, F);
        s_.line(3, 2, W - 3, 2, HL);
        s_.line(2, 2, 2, H - 3, HL);
        s_.dot(3, 3, HL);
        s_.line(W - 3, 1, W - 3, H - 3, F);
        s_.line(1, H - 3, W - 3, H - 3, F);
        s_.dot(W - 4, H - 4, F);
        s_.line(W - 2, 2, W - 2, H - 2, S);
        s_.line(2, H - 2, W - 2, H - 2, S);
        s_.dot(W - 3, H - 3, S);
        return;
    }
    s_.fill(1, 1, W - 2, H - 2, sh(S, -16));
    // The caption's effect is based on the pressed fill, not on the lifted face.
    p.LiftColor = sh(S, -16);
    caption(2);
    // Gives back the value that the palette's build computes for this type: an additive shift of
    // 48, since just type 3 uses a relative one. Without it, later painting would go on using the
    // pressed colour.
    p.LiftColor = sh(F, 48);
    s_.frame(0, 0, W, H, DS);
    s_.frame(1, 1, W - 2, H - 2, sh(S, -64));
    s_.frame(2, 2, W - 4, H - 4, sh(S, -32));
    s_.dot(2, 2, sh(S, -64));
    s_.dot(3, 3, sh(S, -32));
    s_.cornerDots(W, H, DS);
    s_.line(W - 3, 1, W - 3, H - 3, S);
    s_.line(1, H - 3, W - 2, H - 3, S);
    s_.dot(W - 4, H - 4, S);
    s_.line(W - 2, 3, W - 2, H - 2, sh(S, -16));
    s_.line(3, H - 2, W - 2, H - 2, sh(S, -16));
    s_.line(W - 2, H - 3, W - 4, H - 1, sh(S, -32));
    s_.dot(2, H - 2, sh(S, -32));
    s_.dot(W - 2, 2, sh(S, -32));
}

void TsrButtonFace::flatPanel(Kind kind) {
    const auto& p = st_.palette;
    const auto& l = st_.layout;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    // Frames the text itself instead of using FocusRect, 2 pixels out at the sides and 1 above and
    // below. Text of 50 by 14 at (20, 5) gets a frame of 54 by 16 at (18, 4).
    auto focusFrame = [&]() {
        if (st_.HasFocus && st_.ShowFocusRect)
            s_.frame(l.TextRect.left - 2, l.TextRect.top - 1, l.TextWidth + 4, l.TextHeight + 2, rgb(153, 153, 204));
    };
    if (kind == Disabled) {
        caption(4);
        s_.frame(0, 0, W, H, p.ShadowColor);
    } else if (kind == Normal) {
        s_.fill(1, 1, W - 1, H - 1, sh(p.FaceColor, 12));
        captionOver();
        s_.frame(1, 1, W - 1, H - 1, p.HighlightColor);
        // Overlaps the highlight frame, shifted one pixel up and left, and must come second to win
        // where they cross. With W 80 the highlight spans columns 1 to 79 and this one 0 to 78.
        // The top right and bottom left pixels belong to neither frame, and buildShape cuts
        // exactly those two for type 5.
        s_.frame(0, 0, W - 1, H - 1, sh(p.ShadowColor, -26));
        s_.dot(1, H - 2, sh(p.ShadowColor, 26));
        s_.dot(W - 2, 1, sh(p.ShadowColor, 26));
        focusFrame();
    } else {
        s_.fill(1, 1, W - 2, H - 2, sh(p.ShadowColor, 16));
        s_.frame(0, 0, W - 1, H - 1, sh(p.ShadowColor, -26));
        s_.line(W - 1, 1, W - 1, H, p.HighlightColor);
        s_.line(1, H - 1, W - 1, H - 1, p.HighlightColor);
        // Written at TextRect and not at PressedTextRect, so the caption stays in place when
        // pressed and the focus frame still fits around it.
        s_.text(l.TextRect, st_.Caption, st_.Font, p.TextOverColor);
        focusFrame();
    }
}

void TsrButtonFace::softRaised(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    const quint32 lt = sh(p.LightColor, 8), S = p.ShadowColor;
    if (kind == Disabled) {
        caption(4);
        s_.bevel(W, H, lt, S, lt, S, 0, false);
    } else if (kind == Normal) {
        captionOver();
        s_.bevel(W, H, lt, S, lt, S, 0, false);
        focus();
    } else {
        caption(2);
        s_.bevel(W, H, S, lt, S, lt, 0, false);
        focus();
    }
}

void TsrButtonFace::raised(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    const int type = st_.ButtonType;
    if (kind == Disabled) {
        caption(3);
        if (type == 7) s_.bevel(W, H, p.HighlightColor, p.ShadowColor, 0, 0, 0, true);
    } else if (kind == Normal) {
        captionOver();
        // Type 7 keeps its edge at rest, while types 8 and 12 show one just under the pointer.
        // Type 12 uses the four-colour bevel, the others a two-colour one that passes zeros for
        // the second pair.
        if (type == 7 || (type == 8 && st_.IsOver))
            s_.bevel(W, H, p.HighlightColor, p.ShadowColor, 0, 0, 0, true);
        else if (type == 12 && st_.IsOver)
            s_.bevel(W, H, p.HighlightColor, p.DarkShadowColor, p.LightColor, p.ShadowColor, 0, false);
        focus();
    } else {
        caption(2);
        if (type == 12)
            s_.bevel(W, H, p.DarkShadowColor, p.HighlightColor, p.ShadowColor, p.LightColor, 0, false);
        else
            s_.bevel(W, H, p.ShadowColor, p.HighlightColor, 0, 0, 0, true);
        focus();
    }
}

void TsrButtonFace::hoverHighlight(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    if (kind == Disabled) {
        caption(4);
    } else if (kind == Normal) {
        if (st_.IsOver) s_.fill(1, 1, W, H, p.SelectLightColor);
        captionOver();
        if (st_.IsOver) s_.frame(0, 0, W, H, p.SelectColor);
        focus();
    } else {
        if (st_.IsOver)
            s_.fill(0, 0, W, H,
                    st_.ColorScheme == 2 ? sh(p.SelectLightColor, -32) : TsrColor::lightenColor(p.SelectColor, 128));
        caption(2);
        s_.frame(0, 0, W, H, p.SelectColor);
        focus();
    }
}

void TsrButtonFace::seeThrough(Kind kind) {
    // Has to come first, as it replaces the face colour beneath the caption. With no copy, the
    // plain face colour stays.
    if (!st_.BackgroundCopy.isNull()) s_.drawImage(0, 0, st_.BackgroundCopy);
    if (kind == Disabled) {
        caption(3);
    } else if (kind == Normal) {
        captionOver();
        focus();
    } else {
        caption(2);
        focus();
    }
}

void TsrButtonFace::elliptic(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    if (kind == Disabled) {
        caption(3);
    } else if (kind == Normal) {
        // Without the pointer both colours equal the face colour, so the oval blends into the
        // filled surface and just the caption stands out.
        s_.oval(0, 0, W, H, st_.IsOver ? p.ShadowColor : p.FaceColor, p.FaceColor);
        captionOver();
    } else {
        s_.oval(0, 0, W, H, p.DarkShadowColor, sh(p.FaceColor, -32));
        caption(2);
    }
}

void TsrButtonFace::gradientFramed(Kind kind) {
    const auto& p = st_.palette;
    const int W = st_.ClientWidth, H = st_.ClientHeight;
    auto frames = [&]() {
        s_.frame(0, 0, W, H, sh(p.ShadowColor, -50));
        s_.frame(1, 1, W - 2, H - 2, sh(p.FaceColor, -9));
        s_.fill(2, 2, W - 4, 2, p.HighlightColor);
        s_.fill(2, 4, 2, H - 6, p.HighlightColor);
    };
    if (kind == Disabled) {
        ramp(p.HighlightColor, 58, false, true);
        frames();
        caption(6);
    } else if (kind == Normal) {
        if (st_.IsOver)
            s_.fill(0, 0, W, H, p.LightColor);
        else
            ramp(p.HighlightColor, 58, false, true);
        if (st_.Default) {
            // The default button shows a bold caption, laid out for the bold font.
            const bool wasBold = st_.Font.bold();
            st_.Font.setBold(true);
            // Measuring reads the current font, so the layout must be redone after each font
            // change. The second call also restores the picture's position before paint draws the
            // picture.
            st_.relayout();
            captionOver();
            st_.Font.setBold(wasBold);
            st_.relayout();
        } else {
            captionOver();
        }
        frames();
        focus();
    } else {
        s_.fill(1, 1, W, H, sh(p.FaceColor, -9));
        s_.frame(0, 0, W, H, sh(p.ShadowColor, -48));
        s_.line(2, H - 2, W - 2, H - 2, p.HighlightColor);
        s_.line(W - 2, 2, W - 2, H - 1, p.HighlightColor);
        caption(7);
        focus();
    }
}

// Starts from the full rectangle and removes single pixels, or swaps it for an ellipse. An empty
// size returns at once. Types 3 and 4 lose three pixels per corner: at 100 by 30 the top right
// loses (98, 0), (99, 0) and (99, 1). On very small buttons a cut may fall outside the region,
// where it removes nothing.
QRegion TsrButtonFace::buildShape(int type, int W, int H) {
    QRegion region(0, 0, W, H);
    if (W <= 0 || H <= 0) return region;
    auto cut = [&region](int x, int y) { region -= QRegion(x, y, 1, 1); };
    switch (type) {
    case 1:
    case 14:
        cut(0, 0);
        cut(W - 1, 0);
        cut(0, H - 1);
        cut(W - 1, H - 1);
        break;
    case 5:
        cut(W - 1, 0);
        cut(0, H - 1);
        break;
    case 3:
    case 4:
        cut(0, 0), cut(1, 0), cut(0, 1);
        cut(W - 2, 0), cut(W - 1, 0), cut(W - 1, 1);
        cut(0, H - 1), cut(1, H - 1), cut(0, H - 2);
        cut(W - 2, H - 1), cut(W - 1, H - 1), cut(W - 1, H - 2);
        break;
    case 13:
        region = QRegion(0, 0, W, H, QRegion::Ellipse);
        break;
    default:
        break;
    }
    return region;
}

} // namespace telvar
