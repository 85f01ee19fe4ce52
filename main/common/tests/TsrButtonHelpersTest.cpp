// Colour arithmetic, palette, access keys, twips and the caption/picture layout of the button.
#include <gtest/gtest.h>

#include "TsrTwips.h"
#include "button/TsrAccessKey.h"
#include "button/TsrButtonLayout.h"
#include "button/TsrButtonPalette.h"
#include "button/TsrColor.h"
#include "button/TsrPictureComposer.h"

using namespace telvar;

namespace {
constexpr quint32 rgb(int r, int g, int b) { return TsrColor::rgb(r, g, b); }

// Gives a colour as "red,green,blue" in decimal, so a failed comparison prints the channels and
// not one packed number.
std::string show(quint32 c) {
    return std::to_string(TsrColor::red(c)) + "," + std::to_string(TsrColor::green(c)) + "," +
           std::to_string(TsrColor::blue(c));
}
} // namespace

// The expected colours pin down how a delta is applied: it is added to each channel, halved first
// when soft, and the result is held within 0 to 255. So 200 - 64 = 136, soft 200 - 32 = 168, 10 -
// 64 stops at 0 and 250 + 47 stops at 255.
TEST(TsrColorTest, ShiftAndLightenTable) {
    struct Case { quint32 in; int delta; bool relative; bool soft; quint32 out; };
    // With relative set, red and green take the plain delta while the blue results fit delta x
    // blue / 192: 48 x 192 / 192 = 48 gives 240, and -6 x 240 / 192 = -7.5 is cut to -7 and gives
    // 233. The soft cases of 1 and -1 must leave the colour alone, which halving by an arithmetic
    // right shift would break, since -1 would stay -1.
    const Case cases[] = {
        {rgb(200, 200, 200), -64, false, false, rgb(136, 136, 136)},
        {rgb(200, 200, 200), -64, false, true, rgb(168, 168, 168)},
        {rgb(10, 10, 10), -64, false, false, rgb(0, 0, 0)},
        {rgb(100, 100, 192), 48, true, false, rgb(148, 148, 240)},
        {rgb(240, 240, 240), -6, true, false, rgb(234, 234, 233)},   // blue loses 7.5, cut toward zero
        {rgb(250, 10, 250), 47, false, false, rgb(255, 57, 255)},
        {rgb(77, 78, 79), 1, false, true, rgb(77, 78, 79)},
        {rgb(77, 78, 79), -1, false, true, rgb(77, 78, 79)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(TsrColor::shiftColor(c.in, c.delta, c.relative, c.soft)), show(c.out))
            << show(c.in) << " " << c.delta << (c.relative ? " relative" : "") << (c.soft ? " soft" : "");
    // The results fit each channel covering amount/255 of its distance to white. Blue 128 gains
    // 127 x 128 / 255 = 63.7 and is cut to 191, while a channel at 0 ends on the amount itself, as
    // 176 does on the next line.
    EXPECT_EQ(show(TsrColor::lightenColor(rgb(0, 0, 128), 128)), show(rgb(128, 128, 191)));
    EXPECT_EQ(show(TsrColor::lightenColor(rgb(0, 0, 0), 176)), show(rgb(176, 176, 176)));
}

TEST(TsrColorTest, SystemReferencesFollowTheDesktopPalette) {
    // The channels differ from one another, so a swap of red and blue in the translation would
    // fail here.
    QPalette p;
    p.setColor(QPalette::Button, QColor(10, 20, 30));
    p.setColor(QPalette::ButtonText, QColor(1, 2, 3));
    EXPECT_EQ(TsrColor::translateColor(TsrColor::ButtonFace, p), rgb(10, 20, 30));
    EXPECT_EQ(TsrColor::translateColor(TsrColor::ButtonText, p), rgb(1, 2, 3));
    EXPECT_EQ(TsrColor::translateColor(rgb(9, 8, 7), p), rgb(9, 8, 7));
    // This value is neither a plain colour nor a reference that can be resolved, so the result is
    // Invalid and not some palette colour. Callers have to reckon with that.
    EXPECT_EQ(TsrColor::translateColor(0x800000FFu, p), TsrColor::Invalid);
}

// Builds the palette twice with different custom colours, the second time with a soft bevel, and
// expects a difference in LiftColor alone among the compared fields.
TEST(TsrButtonPaletteTest, FixedGreyIgnoresCustomColoursAndSoftensOnlyTheLift) {
    TsrButtonPalette::Inputs in;
    in.ColorScheme = TsrButtonPalette::FixedGrey;
    in.BackColor = rgb(1, 2, 3);
    in.ForeColor = rgb(200, 0, 0);
    const TsrButtonPalette a = TsrButtonPalette::build(in);
    in.BackColor = rgb(90, 90, 90);
    in.ForeColor = rgb(0, 200, 0);
    in.SoftBevel = true;
    const TsrButtonPalette b = TsrButtonPalette::build(in);
    EXPECT_EQ(a.FaceColor, rgb(192, 192, 192));
    EXPECT_EQ(a.SelectLightColor, rgb(173, 173, 209));
    // Walks the fields through pointers to members, so one loop compares them in both palettes. A
    // new shade that must not depend on the custom colours belongs in this list.
    for (auto m : {&TsrButtonPalette::FaceColor, &TsrButtonPalette::LightColor, &TsrButtonPalette::HighlightColor,
                   &TsrButtonPalette::ShadowColor, &TsrButtonPalette::DarkShadowColor, &TsrButtonPalette::TextColor,
                   &TsrButtonPalette::TextOverColor, &TsrButtonPalette::SelectColor,
                   &TsrButtonPalette::SelectLightColor, &TsrButtonPalette::MaskKey})
        EXPECT_EQ(a.*m, b.*m);
    // The lift adds 48 to the face, 192 + 48 = 240. The soft bevel halves the step, 192 + 24 =
    // 216.
    EXPECT_EQ(a.LiftColor, rgb(240, 240, 240));
    EXPECT_EQ(b.LiftColor, rgb(216, 216, 216));
}

TEST(TsrButtonPaletteTest, CustomColoursDeriveShadesFromBackColor) {
    TsrButtonPalette::Inputs in;
    in.ColorScheme = TsrButtonPalette::CustomColors;
    in.BackColor = rgb(200, 200, 200);
    in.ForeColor = rgb(0, 0, 255);
    in.ForeOver = rgb(255, 0, 0);
    in.MaskColor = rgb(255, 0, 255);
    TsrButtonPalette p = TsrButtonPalette::build(in);
    // The shades are fixed steps from the back colour of 200: shadow -64, light +31, highlight
    // +47, dark shadow -192 and select -128.
    EXPECT_EQ(show(p.ShadowColor), show(rgb(136, 136, 136)));
    EXPECT_EQ(show(p.LightColor), show(rgb(231, 231, 231)));
    EXPECT_EQ(show(p.HighlightColor), show(rgb(247, 247, 247)));
    EXPECT_EQ(show(p.DarkShadowColor), show(rgb(8, 8, 8)));
    EXPECT_EQ(show(p.SelectColor), show(rgb(72, 72, 72)));
    EXPECT_EQ(p.SelectLightColor, p.FaceColor);
    EXPECT_EQ(p.TextColor, rgb(0, 0, 255));
    EXPECT_EQ(p.TextOverColor, rgb(255, 0, 0));
    EXPECT_EQ(p.MaskKey, rgb(255, 0, 255));
    // 200 + 48 on all three channels. A relative lift would add 200 x 48 / 192 = 50 to blue and
    // give 250, so this also proves the plain shift for the default type.
    EXPECT_EQ(show(p.LiftColor), show(rgb(248, 248, 248)));
    in.SoftBevel = true;
    p = TsrButtonPalette::build(in);
    EXPECT_EQ(show(p.ShadowColor), show(rgb(168, 168, 168)));
    // The gradient type lifts the blue channel relative to itself.
    in.SoftBevel = false;
    in.BackColor = rgb(100, 100, 192);
    in.ButtonType = 3;
    EXPECT_EQ(show(TsrButtonPalette::build(in).LiftColor), show(rgb(148, 148, 240)));
}

// A doubled ampersand stands for a literal one and marks no key, so in "Uno &&&Xtra" the first two
// are passed over and the third marks X. The key comes back in lower case. An ampersand at the
// end, with no character after it, gives a null QChar.
TEST(TsrAccessKeyTest, FirstSingleAmpersandMarksTheKey) {
    // Note "A&&B&&C&D": after two doubled ampersands no key is expected, although a single one
    // stands before D. Skipping every pair in a loop would return 'd' and change this result.
    const std::pair<const char*, QChar> cases[] = {
        {"&Aplicar", QChar('a')}, {"Guardar && salir", QChar()}, {"Pesos && centavos &Cerrar", QChar('c')},
        {"Uno &&&Xtra", QChar('x')}, {"A&&B&&C&D", QChar()}, {"Salir&", QChar()},
        {"&", QChar()}, {"Sin tecla", QChar()}, {"&&", QChar()},
    };
    for (const auto& [caption, key] : cases) EXPECT_EQ(TsrAccessKey::of(QString::fromUtf8(caption)), key) << caption;
}

TEST(TsrTwipsTest, FifteenTwipsToThePixel) {
    EXPECT_EQ(TsrTwips::toPixels(1500), 100);
    // Conversion rounds to the nearest pixel and treats both signs alike: 7/15 = 0.47 gives 0,
    // 8/15 = 0.53 gives 1 and -8 gives -1. Plain integer division would give 0 for all three.
    EXPECT_EQ(TsrTwips::toPixels(7), 0);
    EXPECT_EQ(TsrTwips::toPixels(8), 1);
    EXPECT_EQ(TsrTwips::toPixels(-8), -1);
    EXPECT_EQ(TsrTwips::toPixels(120, 240, 1215, 375), QRect(8, 16, 81, 25));
    EXPECT_EQ(TsrTwips::toTwips(81), 1215);
}

// The rectangle holds left, top, right and bottom edges, so an inset of 4 on 100 x 30 reads {4, 4,
// 96, 26}. Type 14 is lopsided, 6 at the left and top but 4 at the right and bottom, and 15 has
// the same inset as type 2.
TEST(TsrButtonLayoutTest, FocusRectangleByType) {
    EXPECT_EQ(TsrButtonLayout::focusRectFor(2, 100, 30), (TsrRect{4, 4, 96, 26}));
    EXPECT_EQ(TsrButtonLayout::focusRectFor(7, 100, 30), (TsrRect{3, 3, 97, 27}));
    EXPECT_EQ(TsrButtonLayout::focusRectFor(13, 100, 30), (TsrRect{3, 3, 97, 27}));
    EXPECT_EQ(TsrButtonLayout::focusRectFor(14, 100, 30), (TsrRect{6, 6, 96, 26}));
    EXPECT_EQ(TsrButtonLayout::focusRectFor(15, 100, 30), (TsrRect{4, 4, 96, 26}));
}

TEST(TsrButtonLayoutTest, CaptionAndPictureByPosition) {
    // A caption that measures 40 x 13 wherever it is, on a 100 x 30 button with a 16 x 16 picture.
    const auto measure = [](const QString&, int) { return QSize(40, 13); };
    struct Case { int position; TsrRect text; int px, py; };
    // Centred alone, the caption would span 30 to 70. Position 0 moves it 8 right and puts the
    // picture 4 pixels before it, 38 - 4 - 16 = 18; position 1 moves it 10 left and puts the
    // picture at 60 + 4 = 64. Above and below use a gap of 2. Coordinates may go negative, as
    // content too tall for the button is not pushed back inside.
    const Case cases[] = {
        {0, {38, 9, 78, 22}, 18, 7},
        {1, {20, 9, 60, 22}, 64, 7},
        {2, {30, 17, 70, 30}, 42, -1},
        {3, {30, -1, 70, 12}, 42, 14},
        {4, {30, 9, 70, 22}, 42, 7},
        {9, {38, 9, 78, 22}, 18, 7},   // no layout of its own: as 0
    };
    for (const Case& c : cases) {
        TsrButtonLayout l;
        // The picture is measured first because layoutContent shares out the room from the size
        // stored here.
        l.measurePicture(QImage(16, 16, QImage::Format_RGB32));
        l.layoutContent(100, 30, c.position, "Aceptar", measure, true);
        EXPECT_EQ(l.TextRect, c.text) << "position " << c.position;
        // The pressed rectangle must follow the normal one at every position, one pixel right and
        // down: {38, 9, 78, 22} becomes {39, 10, 79, 23}.
        EXPECT_EQ(l.PressedTextRect, c.text.moved(1, 1)) << "position " << c.position;
        EXPECT_EQ(l.TextWidth, 40);
        EXPECT_EQ(l.TextHeight, 13);
        EXPECT_EQ(l.PictureX, c.px) << "position " << c.position;
        EXPECT_EQ(l.PictureY, c.py) << "position " << c.position;
    }
}

TEST(TsrButtonLayoutTest, BlankCaptionCentresThePicture) {
    const auto measure = [](const QString&, int) { return QSize(12, 13); };
    TsrButtonLayout l;
    l.measurePicture(QImage(16, 16, QImage::Format_RGB32));
    // The spaces measure 12 pixels wide, yet the picture is centred as if there were no text: (100
    // - 16) / 2 = 42 and (30 - 16) / 2 = 7.
    l.layoutContent(100, 30, 0, "   ", measure, true);
    EXPECT_EQ(l.PictureX, 42);
    EXPECT_EQ(l.PictureY, 7);
    l.layoutContent(100, 30, 0, QString(), measure, true);
    // The measure function would still report 12 x 13, so an empty caption has to be given zero
    // size without relying on it.
    EXPECT_EQ(l.TextWidth, 0);
    EXPECT_EQ(l.TextHeight, 0);
    EXPECT_EQ(l.TextRect, (TsrRect{58, 15, 58, 15}));
    // Without a picture nothing is placed.
    TsrButtonLayout none;
    none.layoutContent(100, 30, 0, "Ok", measure, false);
    EXPECT_EQ(none.PictureWidth, 0);
    EXPECT_EQ(none.PictureX, 0);
}

TEST(TsrButtonLayoutTest, FontMeasureWrapsWithinTheWidth) {
    QFont f;
    f.setPixelSize(12);
    const auto measure = TsrButtonLayout::fontMeasure(f);
    const QSize one = measure("Aceptar cambios", 1000);
    // Five pixels less than the one-line width forces a break between the two words, which makes
    // the result narrower and taller.
    const QSize wrapped = measure("Aceptar cambios", one.width() - 5);
    EXPECT_LT(wrapped.width(), one.width());
    EXPECT_GT(wrapped.height(), one.height());
    // The "&" marks the key and takes no room.
    EXPECT_EQ(measure("&Aceptar", 1000).width(), measure("Aceptar", 1000).width());
    // Has to be an explicit zero size: a default-constructed QSize is -1 x -1 and would upset the
    // layout sums.
    EXPECT_EQ(measure(QString(), 1000), QSize(0, 0));
}

TEST(TsrPictureComposerTest, GreyLevels) {
    // White gives 254, not 255. The results fit weights of 0.30, 0.59 and 0.11 with each product
    // rounded on its own, halves to even: 76.5 to 76, 150.45 to 150 and 28.05 to 28.
    EXPECT_EQ(TsrPictureComposer::grey(255, 255, 255), 254);
    EXPECT_EQ(TsrPictureComposer::grey(0, 0, 0), 0);
    EXPECT_EQ(TsrPictureComposer::grey(100, 0, 0), 30);
}

namespace {
QImage row(std::initializer_list<quint32> colours) {
    QImage img(int(colours.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (quint32 c : colours) img.setPixel(x++, 0, TsrColor::toQRgb(c));
    return img;
}
std::vector<std::string> pixels(const QImage& img) {
    std::vector<std::string> out;
    for (int x = 0; x < img.width(); ++x) out.push_back(show(TsrColor::fromQRgb(img.pixel(x, 0))));
    return out;
}
} // namespace

TEST(TsrPictureComposerTest, MaskSilhouettesGreyAndFade) {
    const quint32 mask = rgb(192, 192, 192), face = rgb(100, 100, 100);
    // One pixel in the mask colour, one black, and two greys whose channel sums, 384 and 385, lie
    // on either side of the darkOnly limit.
    const QImage src = row({mask, rgb(0, 0, 0), rgb(128, 128, 128), rgb(128, 128, 129)});
    // Paints over a fresh row of face pixels on every call, so results do not pile up. The options
    // come by value, so setting maskKey leaves the caller's copy unchanged.
    auto compose = [&](TsrPictureComposer::Options o) {
        QImage f = row({face, face, face, face});
        o.maskKey = mask;
        TsrPictureComposer::compose(f, 0, 0, src, 4, 1, o);
        return pixels(f);
    };
    using V = std::vector<std::string>;
    TsrPictureComposer::Options plain;
    EXPECT_EQ(compose(plain), (V{show(face), show(rgb(0, 0, 0)), show(rgb(128, 128, 128)), show(rgb(128, 128, 129))}));
    plain.useMask = false;
    EXPECT_EQ(compose(plain)[0], show(mask));

    TsrPictureComposer::Options dark;
    dark.colour = rgb(255, 0, 0);
    dark.darkOnly = true;
    const std::string red = show(rgb(255, 0, 0));
    EXPECT_EQ(compose(dark), (V{show(face), red, red, show(face)}));   // sum 384 painted, 385 not

    TsrPictureComposer::Options silhouette;
    silhouette.colour = rgb(255, 0, 0);
    EXPECT_EQ(compose(silhouette), (V{show(face), red, red, red}));

    TsrPictureComposer::Options grey;
    grey.greyscale = true;
    grey.fade = true;   // greyscale wins
    EXPECT_EQ(compose(grey)[1], show(rgb(0, 0, 0)));
    EXPECT_EQ(compose(grey)[2], show(rgb(128, 128, 128)));

    TsrPictureComposer::Options fade;
    fade.fade = true;
    // Fading mixes two parts picture with one part face and cuts the fraction: (2 x 0 + 100) / 3 =
    // 33 and (2 x 128 + 100) / 3 = 118.
    EXPECT_EQ(compose(fade)[1], show(rgb(33, 33, 33)));
    EXPECT_EQ(compose(fade)[2], show(rgb(118, 118, 118)));
}

TEST(TsrPictureComposerTest, TransparentPicturesShowTheFaceThrough) {
    QImage icon(2, 1, QImage::Format_ARGB32);
    // Fully transparent, but black underneath. If source dropped the alpha without putting the
    // mask colour in its place, compose would paint a black pixel here.
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    icon.setPixel(1, 0, qRgba(0, 0, 255, 255));
    const quint32 mask = rgb(192, 192, 192);
    const QImage src = TsrPictureComposer::source(icon, 2, 1, mask);
    QImage f = row({rgb(7, 7, 7), rgb(7, 7, 7)});
    TsrPictureComposer::Options o;
    o.maskKey = mask;
    TsrPictureComposer::compose(f, 0, 0, src, 2, 1, o);
    EXPECT_EQ(pixels(f), (std::vector<std::string>{show(rgb(7, 7, 7)), show(rgb(0, 0, 255))}));
}
