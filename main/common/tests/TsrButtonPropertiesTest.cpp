// Stored properties, design-time defaults, refresh control and registration of the button.
#include <QWidget>
#include <gtest/gtest.h>

#include "ClassFactory.h"
#include "button/TsrButton.h"
#include "button/TsrButtonRegistration.h"
#include "button/TsrColor.h"
#include "button/TsrPropertyBag.h"

using namespace telvar;

namespace {
constexpr quint32 rgb(int r, int g, int b) { return TsrColor::rgb(r, g, b); }

QImage picture(QColor c) {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(c);
    return img;
}
} // namespace

// Fills one button with values, stores it, reads the bag into a second and compares the two.
// Enabled, ShowFocusRect and UseMaskColor are set to false because a missing key reads as true, so
// a key lost on the way would show.
TEST(TsrButtonPropertiesTest, WriteStoresAllKeysInOrderAndReadGivesThemBack) {
    QWidget host;
    TsrButton a(&host);
    a.setButtonType(TsrButton::Gradient);
    a.setCaption(QString());
    a.setColorScheme(TsrButton::CustomColors);
    a.setShowFocusRect(false);
    a.setBackColor(rgb(10, 20, 30));
    a.setBackOver(rgb(40, 50, 60));
    a.setForeColor(rgb(1, 2, 3));
    a.setForeOver(rgb(4, 5, 6));
    a.setMaskColor(rgb(255, 0, 255));
    QFont f("DejaVu Sans", 11);
    f.setItalic(true);
    a.setFont(f);
    a.setPictureNormal(picture(Qt::red));
    a.setPictureOver(picture(Qt::blue));
    a.setUseMaskColor(false);
    a.setSoftBevel(true);
    a.setPicturePosition(0);
    a.setUseGreyscale(true);
    a.setSpecialEffect(2);
    a.setCheckBoxBehaviour(true);
    a.setValue(true);
    a.setEnabled(false);
    a.setHandPointer(false);   // reading applies it last, over the pointer code

    TsrPropertyBag bag;
    a.WriteProperties(bag);
    // The order is compared too, so a new property changes this list even if reading goes by key.
    EXPECT_EQ(bag.keys(), (QStringList{"BTYPE", "TX", "ENAB", "FONT", "COLTYPE", "FOCUSR", "BCOL", "BCOLO", "FCOL",
                                       "FCOLO", "MCOL", "MPTR", "MICON", "PICN", "PICH", "UMCOL", "SOFT", "PICPOS",
                                       "NGREY", "FX", "HAND", "CHECK", "VALUE"}));

    TsrButton b(&host);
    // Starts with another caption to prove that a stored empty one replaces it and is not taken
    // for a missing key.
    b.setCaption("Otro");
    b.ReadProperties(bag);
    for (const char* name : {"ButtonType", "Caption", "Enabled", "ColorScheme", "ShowFocusRect", "BackColor",
                             "BackOver", "ForeColor", "ForeOver", "MaskColor", "MousePointer", "UseMaskColor",
                             "SoftBevel", "PicturePosition", "UseGreyscale", "SpecialEffect", "HandPointer",
                             "CheckBoxBehaviour", "value", "FontItalic", "FontSize", "FontName"})
        EXPECT_EQ(b.property(name), a.property(name)) << name;
    EXPECT_EQ(b.PictureNormal(), a.PictureNormal());
    EXPECT_EQ(b.PictureOver(), a.PictureOver());
    EXPECT_TRUE(b.Caption().isEmpty());
    // Reading must measure the picture as well as store it: the layout knows the width of 8 before
    // anything is painted.
    EXPECT_EQ(b.state().layout.PictureWidth, 8);
}

// The over colours have no fixed default. When their keys are missing they take the stored BCOL
// and FCOL, so those have to be known first.
TEST(TsrButtonPropertiesTest, MissingKeysTakeTheirDefaults) {
    TsrPropertyBag bag;
    bag.write("BCOL", qlonglong(rgb(1, 1, 1)));
    bag.write("FCOL", qlonglong(rgb(2, 2, 2)));
    TsrButton b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.BackOver(), rgb(1, 1, 1));
    EXPECT_EQ(b.ForeOver(), rgb(2, 2, 2));
    EXPECT_EQ(b.ButtonType(), 2);
    EXPECT_EQ(b.ColorScheme(), 1);
    EXPECT_EQ(b.MaskColor(), rgb(192, 192, 192));
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(b.ShowFocusRect());
    EXPECT_TRUE(b.UseMaskColor());
    EXPECT_TRUE(b.Caption().isEmpty());
    EXPECT_EQ(b.Version(), "2.0.6 B");
    // Stored as the signed value of a system colour reference.
    bag.write("BCOL", qlonglong(qint32(TsrColor::ButtonFace)));
    b.ReadProperties(bag);
    EXPECT_EQ(b.BackColor(), TsrColor::ButtonFace);
}

// A stored HAND of false overrides the pointer code and the icon read beside it: 99 becomes 1 and
// the icon is dropped. Writing the button again stores the 1, so the earlier code does not come
// back.
TEST(TsrButtonPropertiesTest, StoredHandFalseResetsACustomPointer) {
    TsrPropertyBag bag;
    bag.write("MPTR", 99);
    bag.write("MICON", picture(Qt::green));
    bag.write("HAND", false);
    TsrButton b;
    b.ReadProperties(bag);
    EXPECT_EQ(b.MousePointer(), 1);
    EXPECT_TRUE(b.MouseIcon().isNull());
    TsrPropertyBag out;
    b.WriteProperties(out);
    EXPECT_EQ(out.read("MPTR").toInt(), 1);
    b.setHandPointer(true);
    EXPECT_EQ(b.MousePointer(), 99);
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
}

TEST(TsrButtonPropertiesTest, DesignTimeColoursFollowIntoTheOverColours) {
    TsrButton b;
    b.setBackOver(rgb(9, 9, 9));
    b.setBackColor(rgb(100, 0, 0));
    EXPECT_EQ(b.BackOver(), rgb(9, 9, 9));   // at run time the over colour keeps its value
    // In design mode a new back or fore colour is copied to its over colour, and choosing the flat
    // panel turns the font bold. A host that sets colours at run time must set the over colours
    // itself.
    b.setDesignMode(true);
    b.setBackColor(rgb(0, 100, 0));
    b.setForeColor(rgb(0, 0, 100));
    EXPECT_EQ(b.BackOver(), rgb(0, 100, 0));
    EXPECT_EQ(b.ForeOver(), rgb(0, 0, 100));
    b.setButtonType(TsrButton::FlatPanel);
    EXPECT_TRUE(b.FontBold());
}

TEST(TsrButtonPropertiesTest, NewInstanceTakesTheHostsNameFontAndPlainColours) {
    QWidget host;
    QFont f("DejaVu Sans", 13);
    host.setFont(f);
    TsrButton b(&host);
    b.InitProperties("TsrButton1");
    EXPECT_EQ(b.Caption(), "TsrButton1");
    EXPECT_EQ(b.FontSize(), 13);
    // The system references are resolved against the palette once, at creation, so the new button
    // holds plain colour values.
    EXPECT_FALSE(TsrColor::isSystemColor(b.BackColor()));
    EXPECT_EQ(b.BackColor(), TsrColor::translateColor(TsrColor::ButtonFace, b.palette()));
    EXPECT_EQ(b.BackOver(), b.BackColor());
    EXPECT_EQ(b.ForeColor(), TsrColor::translateColor(TsrColor::ButtonText, b.palette()));
}

TEST(TsrButtonPropertiesTest, StoredChangesAreReportedExceptFontParts) {
    TsrButton b;
    QStringList keys;
    QObject::connect(&b, &TsrButton::storedPropertyChanged, &b, [&](const QString& k) { keys << k; });
    b.setCaption("x");
    b.setFontBold(true);
    b.setFontSize(14);
    b.setMouseIcon(QImage());
    b.setValue(true);
    // Changes to the font's parts send nothing, while setting a null icon is still reported. A
    // host that saves on this signal does not hear of font edits made this way.
    EXPECT_EQ(keys, (QStringList{"TX", "MICON", "VALUE"}));
}

TEST(TsrButtonPropertiesTest, DisableRefreshKeepsTheFaceUntilRefresh) {
    QWidget host;
    host.resize(200, 100);
    auto* b = new TsrButton("Uno", &host);
    b->setColorScheme(TsrButton::FixedGrey);
    b->setGeometry(0, 0, 120, 30);
    host.show();
    // A deep copy, so the picture kept for comparison cannot change when the button repaints its
    // face.
    const QImage before = b->face().copy();
    const TsrRect oldText = b->state().layout.TextRect;
    b->DisableRefresh();
    b->setCaption("Un texto mucho mas largo");
    // Only the painting is held back. The layout is worked out at once, so for a while it
    // describes a caption the face does not show yet.
    EXPECT_NE(b->state().layout.TextRect, oldText);
    EXPECT_EQ(b->face(), before);
    b->Refresh();
    EXPECT_NE(b->face(), before);
}

TEST(TsrButtonPropertiesTest, TwipsPlaceTheButton) {
    QWidget host;
    auto* b = new TsrButton("Ok", &host);
    b->moveTwips(150, 300, 1215, 375);
    // Qt holds back the resize event of a hidden widget until it is shown, so the client size in
    // the state is checked after this.
    host.show();
    EXPECT_EQ(b->geometry(), QRect(10, 20, 81, 25));
    EXPECT_EQ(b->state().ClientWidth, 81);
    EXPECT_EQ(b->state().ClientHeight, 25);
}

TEST(TsrButtonPropertiesTest, CreatedByClassName) {
    // Has to run before create, which can build only classes the factory has been told about.
    registerTsrButton();
    std::unique_ptr<QWidget> w = ClassFactory::create<QWidget>("tsrbutton");
    ASSERT_TRUE(w);
    EXPECT_TRUE(qobject_cast<TsrButton*>(w.get()));
}
