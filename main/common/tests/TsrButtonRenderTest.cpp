// Offscreen renderings of the button's faces, saved as PNG under the build folder and checked by
// sampling the pixels whose colours and places the looks define. Colours are the fixed-grey scheme
// unless a test says otherwise: face 192, light 223, highlight 255, shadow 128, dark shadow 0.
#include <QDir>
#include <gtest/gtest.h>

#include "TsrButtonTestSupport.h"

using namespace telvar;
using namespace telvar::test;

namespace {
constexpr quint32 rgb(int r, int g, int b) { return TsrColor::rgb(r, g, b); }
constexpr quint32 grey(int v) { return rgb(v, v, v); }
constexpr quint32 F = grey(192), L = grey(223), HL = grey(255), S = grey(128), DS = grey(0);

// The button as the window shows it, saved for a look by eye.
QImage render(TsrButton* b, const QString& name) {
    // Grabbing makes the widget paint itself, so no real screen is needed. The fixed format
    // without alpha lets pixels and whole images be compared directly.
    const QImage img = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QDir folder(QStringLiteral(TELVAR_RENDER_DIR));
    folder.mkpath(QStringLiteral("."));
    // The result of saving is not checked: the file is for viewing, and the tests sample the image
    // in memory.
    img.save(folder.filePath(name + QStringLiteral(".png")));
    return img;
}

std::string at(const QImage& img, int x, int y) {
    const quint32 c = TsrColor::fromQRgb(img.pixel(x, y));
    return std::to_string(TsrColor::red(c)) + "," + std::to_string(TsrColor::green(c)) + "," +
           std::to_string(TsrColor::blue(c));
}
std::string col(quint32 c) { return std::to_string(TsrColor::red(c)) + "," + std::to_string(TsrColor::green(c)) + "," + std::to_string(TsrColor::blue(c)); }

int countColour(const QImage& img, const QRect& r, quint32 c) {
    int n = 0;
    // QRect's right and bottom are the last pixels inside, hence <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (TsrColor::fromQRgb(img.pixel(x, y)) == c) ++n;
    return n;
}

// Caption pixels: the text is smoothed, so its strokes count as dark rather than exactly black.
int countDark(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The face grey sums to 576 and the shadow grey to 384, so neither counts as dark at a
            // limit of 300, while black and the darker smoothed strokes do.
            if (qRed(p) + qGreen(p) + qBlue(p) < 300) ++n;
        }
    return n;
}

// Picture of 10 x 10 in magenta, the mask colour of these tests, with a 4 x 4 square of the given
// colour at (2, 2).
QImage squarePicture(QColor square) {
    // The square covers 2 to 5 in both directions. The tests below rely on this: a copy moved one
    // pixel down and right reaches 6, and one moved up and left reaches 1, where the unmoved
    // square has nothing.
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) img.setPixelColor(x, y, square);
    return img;
}
} // namespace

TEST(TsrButtonRenderTest, Standard3DRaisedDefaultAndFocused) {
    ButtonWindow w;
    const QImage normal = render(w.button, "standard3d_normal");
    EXPECT_EQ(at(normal, 0, 0), col(HL));
    EXPECT_EQ(at(normal, 50, 0), col(HL));
    // The top row is highlight but its right end is dark shadow, and so is the foot of the left
    // column. The dark edges therefore win at the shared corners, which depends on the order of
    // drawing.
    EXPECT_EQ(at(normal, 99, 0), col(DS));
    EXPECT_EQ(at(normal, 0, 29), col(DS));
    EXPECT_EQ(at(normal, 99, 29), col(DS));
    EXPECT_EQ(at(normal, 1, 1), col(L));
    EXPECT_EQ(at(normal, 98, 10), col(S));
    EXPECT_EQ(at(normal, 10, 28), col(S));
    EXPECT_EQ(at(normal, 5, 15), col(F));
    // The caption, in the text colour, inside its rectangle only.
    const QRect text = w.button->state().layout.TextRect.toQRect();
    EXPECT_GT(countDark(normal, text), 5);
    // The strip ends one pixel before the caption's rectangle, so this fails if text is drawn to
    // the left of where the layout puts it.
    EXPECT_EQ(countDark(normal, QRect(2, 2, text.left() - 3, 26)), 0);

    w.button->setDefault(true);
    w.button->setFocus();
    const QImage def = render(w.button, "standard3d_default_focused");
    // The default's black frame takes the outermost ring and pushes the bevel one pixel inward:
    // highlight moves from 0 to 1 and light from 1 to 2.
    EXPECT_EQ(at(def, 0, 0), col(DS));
    EXPECT_EQ(at(def, 1, 1), col(HL));
    EXPECT_EQ(at(def, 2, 2), col(L));
    const TsrRect focus = w.button->state().layout.FocusRect;
    EXPECT_EQ(at(def, focus.left, focus.top), col(DS));
    EXPECT_EQ(at(def, focus.left + 1, focus.top), col(F));   // dotted
    EXPECT_EQ(at(def, focus.left + 2, focus.top), col(DS));
}

TEST(TsrButtonRenderTest, GradientRampRimsAndPressedRamp) {
    ButtonWindow w(TsrButton::Gradient, QSize(100, 20));
    w.button->setCaption("Ok");
    // Focused: the blue rim.
    ASSERT_TRUE(w.button->hasFocus());
    const QImage focused = render(w.button, "gradient_focused");
    EXPECT_EQ(at(focused, 50, 1), col(rgb(206, 231, 255)));
    EXPECT_EQ(at(focused, 1, 5), col(rgb(140, 174, 231)));
    // The focus rim covers the same pixels as the plain one, so the focus has to go before the
    // normal rim can be sampled.
    w.button->clearFocus();
    const QImage normal = render(w.button, "gradient_normal");
    // Lift is (240, 240, 240); row y is shifted by the nearest even integer to -1.25 y, blue relative.
    EXPECT_EQ(at(normal, 6, 5), col(rgb(234, 234, 233)));
    // Blue loses 240 x 12 / 192 = 15 here, hence 225 beside 228.
    EXPECT_EQ(at(normal, 6, 10), col(rgb(228, 228, 225)));   // -12.5 goes to -12
    EXPECT_EQ(at(normal, 50, 0), col(rgb(0, 60, 115)));
    EXPECT_EQ(at(normal, 1, 1), col(rgb(16, 77, 123)));
    EXPECT_EQ(at(normal, 50, 1), col(rgb(255, 255, 255)));   // Lift+16 relative, limited
    move(w.button, {50, 10});
    const QImage over = render(w.button, "gradient_over");
    EXPECT_EQ(at(over, 1, 5), col(rgb(255, 178, 49)));
    EXPECT_EQ(at(over, 50, 18), col(rgb(231, 150, 0)));
    EXPECT_EQ(at(over, 50, 1), col(rgb(255, 243, 206)));
    press(w.button, {50, 10});
    const QImage pressed = render(w.button, "gradient_pressed");
    // From the bottom on B = Lift-32 = (208, 208, 200): four rows up, a shift of -5.
    EXPECT_EQ(at(pressed, 6, 16), col(rgb(203, 203, 195)));
    // 208 - 32 = 176, and blue loses 200 x 32 / 192 = 33.3, cut to 33, which leaves 167.
    EXPECT_EQ(at(pressed, 1, 10), col(rgb(176, 176, 167)));   // B-32 on the left edge
}

TEST(TsrButtonRenderTest, ThinBevelPressedAndFlatPanelFocusFrame) {
    ButtonWindow w(TsrButton::ThinBevel);
    press(w.button, {50, 15});
    const QImage thin = render(w.button, "thinbevel_pressed");
    // The pressed bevel turns the light around: dark on the left and top, highlight on the right
    // and bottom.
    EXPECT_EQ(at(thin, 0, 5), col(DS));
    EXPECT_EQ(at(thin, 1, 1), col(S));
    EXPECT_EQ(at(thin, 2, 2), col(S));
    EXPECT_EQ(at(thin, 98, 28), col(HL));
    EXPECT_EQ(at(thin, 97, 27), col(HL));
    // Released before the type changes, so that the flat panel is drawn raised and not pressed.
    release(w.button, {50, 15});

    w.button->setButtonType(TsrButton::FlatPanel);
    w.button->setFocus();
    const QImage flat = render(w.button, "flatpanel_focused");
    EXPECT_EQ(at(flat, 0, 0), col(grey(102)));
    EXPECT_EQ(at(flat, 99, 29), col(HL));
    EXPECT_EQ(at(flat, 5, 5), col(grey(204)));
    const TsrRect t = w.button->state().layout.TextRect;
    // The flat panel marks the focus with a frame just outside the caption, two pixels to the left
    // and one above, so it moves with the text.
    EXPECT_EQ(at(flat, t.left - 2, t.top - 1), col(rgb(153, 153, 204)));
    // The panel's outline cuts off the top right corner but keeps the top left one, so a
    // symmetrical mask would fail here.
    EXPECT_FALSE(w.button->mask().contains(QPoint(99, 0)));
    EXPECT_TRUE(w.button->mask().contains(QPoint(0, 0)));
}

// At rest the type shows no border or fill, just the face and the focus mark. Hovering adds a dark
// blue border and a light fill, and pressing deepens the fill.
TEST(TsrButtonRenderTest, HoverHighlightFillsOnlyWhileOver) {
    ButtonWindow w(TsrButton::HoverHighlight);
    const QImage plain = render(w.button, "hoverhighlight_normal");
    EXPECT_EQ(at(plain, 0, 0), col(F));
    EXPECT_EQ(at(plain, 2, 2), col(F));
    EXPECT_EQ(at(plain, 3, 3), col(DS));   // the dotted focus mark
    move(w.button, {50, 15});
    const QImage over = render(w.button, "hoverhighlight_over");
    EXPECT_EQ(at(over, 0, 0), col(rgb(0, 0, 128)));
    EXPECT_EQ(at(over, 2, 2), col(rgb(173, 173, 209)));
    press(w.button, {50, 15});
    EXPECT_EQ(at(render(w.button, "hoverhighlight_pressed"), 2, 2), col(rgb(128, 128, 191)));
}

TEST(TsrButtonRenderTest, EllipticFaceWithinItsOutline) {
    ButtonWindow w(TsrButton::Elliptic);
    const QImage normal = render(w.button, "elliptic_normal");
    EXPECT_EQ(at(normal, 10, 15), col(F));
    press(w.button, {50, 15});
    const QImage pressed = render(w.button, "elliptic_pressed");
    // Pressing darkens the elliptic face by 32, from 192 to 160. The sample at x = 10 lies inside
    // the outline and clear of the centred caption.
    EXPECT_EQ(at(pressed, 10, 15), col(grey(160)));
    EXPECT_EQ(at(pressed, 50, 0), col(DS));
    EXPECT_FALSE(w.button->mask().contains(QPoint(2, 2)));
}

TEST(TsrButtonRenderTest, GradientFramedRampHoverAndBoldDefault) {
    ButtonWindow w(TsrButton::GradientFramed);
    const QImage normal = render(w.button, "gradientframed_normal");
    EXPECT_EQ(at(normal, 50, 0), col(grey(78)));
    EXPECT_EQ(at(normal, 50, 1), col(grey(183)));
    EXPECT_EQ(at(normal, 50, 2), col(HL));
    EXPECT_EQ(at(normal, 2, 10), col(HL));
    EXPECT_EQ(at(normal, 10, 10), col(grey(236)));   // highlight shifted by -19.33 rounded
    // Widened by a few pixels because bold strokes can reach past the rectangle measured for the
    // normal weight.
    const QRect text = w.button->state().layout.TextRect.toQRect().adjusted(-3, -1, 3, 1);
    const int thin = countDark(normal, text);
    w.button->setDefault(true);
    const QImage def = render(w.button, "gradientframed_default");
    EXPECT_GT(countDark(def, text), thin);   // bold caption
    // The bold weight is used for painting the default only and must not leak into the stored
    // font, where it would outlast the role.
    EXPECT_FALSE(w.button->FontBold());
    move(w.button, {50, 15});
    EXPECT_EQ(at(render(w.button, "gradientframed_over"), 10, 10), col(L));
}

TEST(TsrButtonRenderTest, PicturesNormalDisabledGreyAndTypesWithoutFace) {
    ButtonWindow w;
    w.button->setCaption(QString());
    w.button->setMaskColor(rgb(255, 0, 255));
    w.button->setPictureNormal(squarePicture(Qt::black));
    // Without a caption the 10 x 10 picture is centred: (100 - 10) / 2 = 45 and (30 - 10) / 2 =
    // 10. The asserts below stop the test if that changes, as the samples count from here.
    const int X = 45, Y = 10;
    ASSERT_EQ(w.button->state().layout.PictureX, X);
    ASSERT_EQ(w.button->state().layout.PictureY, Y);
    const QImage normal = render(w.button, "picture_normal");
    EXPECT_EQ(at(normal, X + 2, Y + 2), col(DS));
    EXPECT_EQ(at(normal, X, Y), col(F));   // the mask colour is transparent
    w.button->setUseMaskColor(false);
    EXPECT_EQ(at(render(w.button, "picture_nomask"), X, Y), col(rgb(255, 0, 255)));
    w.button->setUseMaskColor(true);

    w.button->setEnabled(false);
    const QImage disabled = render(w.button, "picture_disabled");
    // A disabled picture is engraved: its silhouette in shadow colour, over a highlight copy one
    // pixel down and right. Position 6 lies outside the square and inside the copy, so highlight
    // shows there.
    EXPECT_EQ(at(disabled, X + 2, Y + 2), col(S));
    EXPECT_EQ(at(disabled, X + 6, Y + 6), col(HL));
    EXPECT_EQ(at(disabled, X + 1, Y + 1), col(F));
    w.button->setEnabled(true);

    w.button->setPictureNormal(squarePicture(Qt::red));
    w.button->setUseGreyscale(true);
    // Red gives 255 x 0.30 = 76.5, which rounds to the even 76.
    EXPECT_EQ(at(render(w.button, "picture_grey"), X + 3, Y + 3), col(grey(76)));

    // A type outside 1 to 14 paints the face colour and the picture only.
    w.button->setUseGreyscale(false);
    w.button->setCaption("Ok");
    w.button->setButtonType(15);
    const QImage bare = render(w.button, "type15");
    EXPECT_EQ(at(bare, 0, 0), col(F));
    EXPECT_EQ(at(bare, 99, 29), col(F));
    // 4 x 4 = 16 red pixels: the square is complete, with no part hidden by a caption or repeated
    // elsewhere.
    EXPECT_EQ(countColour(bare, QRect(0, 0, 100, 30), rgb(255, 0, 0)), 16);

    // The picture-only type shows its caption only over a picture behind it.
    w.button->setButtonType(TsrButton::PictureOnly);
    // Once the picture is gone, the caption's rectangle still exists in the layout, but this type
    // must leave it unpainted.
    w.button->setPictureNormal(QImage());
    const QRect text = w.button->state().layout.TextRect.toQRect();
    EXPECT_EQ(countDark(render(w.button, "pictureonly_nopicture"), text), 0);
    w.button->setPictureNormal(squarePicture(Qt::yellow));
    w.button->setPicturePosition(TsrButton::PictureBehind);
    EXPECT_GT(countDark(render(w.button, "pictureonly_behind"), w.button->state().layout.TextRect.toQRect()), 0);
}

// A button shown disabled and enabled later (the month close's "PreAprobar Documentos") looks as
// one shown enabled, in the host's colours: not with the greyed text it was shown with.
TEST(TsrButtonRenderTest, EnabledAfterBeingShownDisabledLooksEnabled) {
    QWidget window;
    window.resize(340, 60);
    auto* despues = new TsrButton(QStringLiteral("PreAprobar Documentos"), &window);
    auto* siempre = new TsrButton(QStringLiteral("PreAprobar Documentos"), &window);
    // Without focus neither button gets a focus mark, so being enabled is all that can make the
    // two faces differ.
    for (TsrButton* b : {despues, siempre}) b->setFocusPolicy(Qt::NoFocus);
    despues->setGeometry(10, 10, 150, 40);
    siempre->setGeometry(170, 10, 150, 40);
    despues->setEnabled(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage gris = render(despues, "enabled_later_before");
    const QImage habilitado = render(siempre, "enabled_always");
    // Proves first that the disabled face looks different. If the two were equal already, the last
    // comparison would pass without showing anything.
    ASSERT_NE(gris, habilitado);
    despues->setEnabled(true);
    EXPECT_EQ(render(despues, "enabled_later"), habilitado);
}

TEST(TsrButtonRenderTest, SeeThroughShowsTheContainer) {
    QWidget window;
    window.resize(200, 100);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(160, 230, 160));
    window.setPalette(p);
    auto* b = new TsrButton("Ver", &window);
    b->setColorScheme(TsrButton::FixedGrey);
    b->setGeometry(10, 10, 80, 30);
    window.show();
    // Shown first as another type: no copy of the background yet.
    b->setButtonType(TsrButton::SeeThrough);
    EXPECT_EQ(at(render(b, "seethrough_before_show"), 3, 3), col(F));
    // Hiding and showing the window sends the button a new show event, which is when it takes the
    // copy.
    window.hide();
    window.show();
    const QImage img = render(b, "seethrough");
    EXPECT_EQ(at(img, 3, 3), col(rgb(160, 230, 160)));
    EXPECT_GT(countDark(img, b->state().layout.TextRect.toQRect()), 0);
}

TEST(TsrButtonRenderTest, CustomColoursUseTheOverColourWhileOver) {
    ButtonWindow w(TsrButton::SingleRaised);
    w.button->setColorScheme(TsrButton::CustomColors);
    w.button->setBackColor(rgb(200, 0, 0));
    w.button->setBackOver(rgb(0, 0, 200));
    EXPECT_EQ(at(render(w.button, "custom_normal"), 5, 15), col(rgb(200, 0, 0)));
    move(w.button, {50, 15});
    const QImage over = render(w.button, "custom_over");
    EXPECT_EQ(at(over, 5, 15), col(rgb(0, 0, 200)));
    // The shades must come from the over colour too: (0, 0, 200) plus 47 on each channel is (47,
    // 47, 247).
    EXPECT_EQ(at(over, 0, 5), col(rgb(47, 47, 247)));   // highlight of the over colour
    // Hovering swaps the colour for painting only, and the stored property keeps its value.
    EXPECT_EQ(w.button->BackColor(), rgb(200, 0, 0));
}

TEST(TsrButtonRenderTest, NothingIsPaintedWithoutHeight) {
    ButtonWindow w;
    press(w.button, {5, 5});
    release(w.button, {5, 5});
    // The width stays at 100, so a height of zero alone has to stop the painting. LastState then
    // stays 0 although a press follows.
    w.button->resize(100, 0);
    press(w.button, {5, 5});
    EXPECT_EQ(w.button->state().LastState, 0);
}

TEST(TsrButtonRenderTest, PictureEffectsEmbossEngraveAndShadow) {
    // Copies of the picture's silhouette in the face shifted by 40, one pixel down-right and, for
    // raised and sunken, one pixel up-left.
    struct Case { int effect; quint32 downRight; quint32 upLeft; };
    // The face of 192 shifted by 40 gives 152 and 232. Raised has the dark copy down and right and
    // the light one up and left, and sunken swaps them. Effect 5 looks like 3, with a shadow only,
    // while -1 and 0 draw no copies.
    const Case cases[] = {
        {-1, F, F}, {0, F, F}, {1, grey(152), grey(232)}, {2, grey(232), grey(152)}, {3, grey(152), F},
        {5, grey(152), F},
    };
    ButtonWindow w;
    w.button->setCaption(QString());
    w.button->setMaskColor(rgb(255, 0, 255));
    w.button->setPictureNormal(squarePicture(Qt::black));
    w.button->clearFocus();
    const int X = w.button->state().layout.PictureX, Y = w.button->state().layout.PictureY;
    for (const Case& c : cases) {
        w.button->setSpecialEffect(c.effect);
        const QImage img = render(w.button, QStringLiteral("picture_effect_%1").arg(c.effect));
        EXPECT_EQ(at(img, X + 6, Y + 6), col(c.downRight)) << "effect " << c.effect;
        EXPECT_EQ(at(img, X + 1, Y + 1), col(c.upLeft)) << "effect " << c.effect;
        // The picture itself must be painted after its copies: they overlap it at this pixel, and
        // it still has to be black.
        EXPECT_EQ(at(img, X + 3, Y + 3), col(DS)) << "effect " << c.effect;
    }
}

TEST(TsrButtonRenderTest, SystemAndContainerColoursFollowTheHost) {
    ButtonWindow w(TsrButton::SingleRaised);
    w.button->setColorScheme(TsrButton::SystemColors);
    QPalette p = w.window.palette();
    p.setColor(QPalette::Button, QColor(10, 120, 30));
    p.setColor(QPalette::Window, QColor(90, 60, 30));
    // Qt passes the window's palette on to its children, and the button must rebuild its colours
    // when that happens. The system scheme takes the Button role and the container scheme the
    // Window role.
    w.window.setPalette(p);   // an ambient change: the face follows at once
    EXPECT_EQ(at(render(w.button, "system_colours"), 5, 15), col(rgb(10, 120, 30)));
    w.button->setColorScheme(TsrButton::ContainerColors);
    EXPECT_EQ(at(render(w.button, "container_colours"), 5, 15), col(rgb(90, 60, 30)));
}

TEST(TsrButtonRenderTest, HoverHighlightPictureFadesAndLiftsOverItsShadow) {
    ButtonWindow w(TsrButton::HoverHighlight);
    w.button->setCaption(QString());
    w.button->setMaskColor(rgb(255, 0, 255));
    w.button->setPictureNormal(squarePicture(Qt::black));
    const int X = w.button->state().layout.PictureX, Y = w.button->state().layout.PictureY;
    const QImage faded = render(w.button, "hoverhighlight_picture");
    EXPECT_EQ(at(faded, X + 3, Y + 3), col(grey(64)));   // (2 x 0 + 192) / 3
    move(w.button, {X + 3, Y + 3});
    const QImage lifted = render(w.button, "hoverhighlight_picture_over");
    // On hover the picture moves one pixel up and left, so the square starts at 1. Its shadow lies
    // one pixel the other way and shows at 6, where the picture no longer covers it.
    EXPECT_EQ(at(lifted, X + 1, Y + 1), col(DS));   // the picture, up and left
    EXPECT_EQ(at(lifted, X + 6, Y + 6), col(S));    // its shadow, down and right
}
