// Mouse, keys, focus, hover, roles and check-box behaviour of the owner-drawn button.
#include <QCursor>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "TsrButtonTestSupport.h"

using namespace telvar;
using namespace telvar::test;

namespace {
constexpr quint32 White = TsrColor::rgb(255, 255, 255);   // raised corner of the fixed-grey face
constexpr quint32 Black = TsrColor::rgb(0, 0, 0);         // sunken corner

// Reads the outer corner pixel, which is enough to tell raised from sunken. An enabled default
// button of the standard type has a dark outer corner even when raised, so this check does not
// suit one.
bool looksPressed(const TsrButton* b) { return facePixel(b, 0, 0) == Black; }
} // namespace

// Positions are logged in twips, 15 to the pixel, so (5, 6) reads 75 90. The two numbers before
// them are the button code and the shift state. Click has to come after MouseUp.
TEST(TsrButtonInputTest, LeftClickRaisesDownUpClickInTwips) {
    ButtonWindow w;
    EventLog log;
    log.attach(w.button);
    press(w.button, {5, 6});
    EXPECT_TRUE(looksPressed(w.button));
    release(w.button, {5, 6});
    EXPECT_FALSE(looksPressed(w.button));
    EXPECT_EQ(log.take(), (QStringList{"MouseDown 1 0 75 90", "MouseUp 1 0 75 90", "Click"}));
}

// Button codes are 1 for left, 2 for right and 4 for middle. The middle button pushes the face in
// as the left one does, the right one does not, and neither raises Click.
TEST(TsrButtonInputTest, RightAndMiddleButtonsNeverClick) {
    ButtonWindow w;
    EventLog log;
    log.attach(w.button);
    press(w.button, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(looksPressed(w.button));
    release(w.button, {5, 5}, Qt::RightButton);
    EXPECT_EQ(log.take(), (QStringList{"MouseDown 2 0 75 75", "MouseUp 2 0 75 75"}));
    press(w.button, {5, 5}, Qt::MiddleButton);
    EXPECT_TRUE(looksPressed(w.button));
    release(w.button, {5, 5}, Qt::MiddleButton);
    EXPECT_FALSE(looksPressed(w.button));
    EXPECT_EQ(log.take(), (QStringList{"MouseDown 4 0 75 75", "MouseUp 4 0 75 75"}));
}

TEST(TsrButtonInputTest, PressMoveOffAndBackThenReleaseOutside) {
    ButtonWindow w;
    EventLog log;
    log.attach(w.button);
    press(w.button, {5, 5});
    EXPECT_TRUE(looksPressed(w.button));
    // x = 150 lies beyond the 100-pixel width. While the left button is held, the pressed look
    // follows the pointer out and back in.
    move(w.button, {150, 5}, Qt::LeftButton);
    EXPECT_FALSE(looksPressed(w.button));
    move(w.button, {6, 5}, Qt::LeftButton);
    EXPECT_TRUE(looksPressed(w.button));
    EXPECT_FALSE(w.button->state().IsOver);   // the held button ends the hover state
    move(w.button, {150, 5}, Qt::LeftButton);
    release(w.button, {150, 5});
    EXPECT_FALSE(looksPressed(w.button));
    // The button still gets its MouseUp when released outside, with 150 x 15 = 2250, but no Click
    // follows.
    EXPECT_EQ(log.take(), (QStringList{"MouseDown 1 0 75 75", "MouseUp 1 0 2250 75"}));
}

TEST(TsrButtonInputTest, DoubleClickGivesOneClickAndAPressedSecondPress) {
    ButtonWindow w;
    EventLog log;
    log.attach(w.button);
    press(w.button, {5, 5});
    release(w.button, {5, 5});
    // Qt sends a double-click event in place of the second press, so the button has to treat it as
    // a press itself. The MouseDown it raises then carries 0 0 and not the position, and the
    // release after it adds no second Click.
    sendMouse(w.button, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(looksPressed(w.button));
    release(w.button, {5, 5});
    EXPECT_EQ(log.take(), (QStringList{"MouseDown 1 0 75 75", "MouseUp 1 0 75 75", "Click", "MouseDown 1 0 0 0",
                                       "MouseUp 1 0 75 75"}));
}

TEST(TsrButtonInputTest, HoverEntersOnMoveAndLeavesOnTheTimerTick) {
    ButtonWindow w;
    EventLog log;
    log.attach(w.button);
    // The real cursor is placed as well as the event sent, because the timer tick judges by where
    // the pointer is and gets no position of its own.
    QCursor::setPos(w.button->mapToGlobal(QPoint(5, 5)));
    move(w.button, {5, 5});
    EXPECT_TRUE(w.button->state().IsOver);
    move(w.button, {7, 5});   // already over: nothing new
    EXPECT_EQ(log.take(), QStringList{"MouseOver"});
    // Calls the slot by name and at once, so the test neither waits for the timer nor depends on
    // its interval.
    QMetaObject::invokeMethod(w.button, "overTimerTick");   // pointer still over
    EXPECT_TRUE(w.button->state().IsOver);
    QCursor::setPos(w.window.mapToGlobal(QPoint(250, 150)));
    QMetaObject::invokeMethod(w.button, "overTimerTick");
    EXPECT_FALSE(w.button->state().IsOver);
    EXPECT_EQ(log.take(), QStringList{"MouseOut"});
}

// The move events go straight to the button, so it must look up for itself which widget lies under
// the point before it takes the hover state.
TEST(TsrButtonInputTest, ACoveringChildIsNotOverTheButton) {
    ButtonWindow w;
    // Created after the button in the same window, so it is stacked above it. It hides the point
    // (5, 5) but leaves (50, 5) free.
    auto* cover = new QWidget(&w.window);
    cover->setGeometry(10, 10, 20, 30);
    cover->show();
    move(w.button, {5, 5});
    EXPECT_FALSE(w.button->state().IsOver);
    move(w.button, {50, 5});
    EXPECT_TRUE(w.button->state().IsOver);
}

TEST(TsrButtonInputTest, SpaceClicksOnReleaseAndAHandlerCanCancelIt) {
    ButtonWindow w;
    EventLog log;
    log.attach(w.button);
    // Pressing the space bar only pushes the face in. Click waits for the release and comes after
    // KeyUp, in the same order as with the mouse.
    key(w.button, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_TRUE(looksPressed(w.button));
    key(w.button, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_FALSE(looksPressed(w.button));
    EXPECT_EQ(log.take(), (QStringList{"KeyDown 32 0", "KeyPress 32", "KeyUp 32 0", "Click"}));
    // Released without having been pressed here: no click.
    key(w.button, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_EQ(log.take(), QStringList{"KeyUp 32 0"});
    // A host that sets KeyCode to 0 cancels what the key would do.
    auto c = QObject::connect(w.button, &TsrButton::KeyDown, w.button, [](short& code, short&) { code = 0; });
    key(w.button, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_FALSE(looksPressed(w.button));
    key(w.button, QEvent::KeyRelease, Qt::Key_Space, " ");
    QObject::disconnect(c);
    EXPECT_FALSE(log.take().contains("Click"));
}

// With two focusable widgets, next and previous lead to the same place. The test therefore proves
// that each arrow moves the focus, not in which direction.
TEST(TsrButtonInputTest, EveryArrowMovesTheFocusOn) {
    ButtonWindow w;
    auto* second = new TsrButton("Cancelar", &w.window);
    second->setGeometry(120, 10, 100, 30);
    second->show();
    for (int arrow : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
        w.button->setFocus();
        ASSERT_TRUE(w.button->hasFocus());
        key(w.button, QEvent::KeyPress, arrow);
        EXPECT_TRUE(second->hasFocus()) << arrow;
    }
    EXPECT_TRUE(second->state().HasFocus);
    EXPECT_FALSE(w.button->state().HasFocus);
}

TEST(TsrButtonInputTest, DisabledButtonTakesNoInput) {
    ButtonWindow w;
    // Made the default first, so that the Return key sent to the window below would click it if
    // being disabled did not prevent that.
    w.button->setDefault(true);
    EventLog log;
    log.attach(w.button);
    w.button->setEnabled(false);
    EXPECT_FALSE(w.button->state().Enabled);
    press(w.button, {5, 5});
    release(w.button, {5, 5});
    QTest::keyClick(&w.window, Qt::Key_Return);
    EXPECT_TRUE(log.take().isEmpty());
    // The disabled face: engraved caption, no pressed look.
    EXPECT_FALSE(looksPressed(w.button));
}

// The keys go to the line edit, which holds the focus, so the buttons must react to window-wide
// keys. Comparing the whole log with a single Click also proves that no mouse or key events are
// raised along the way.
TEST(TsrButtonInputTest, EnterClicksTheDefaultEscapeTheCancelAltTheAccessKey) {
    ButtonWindow w;
    auto* edit = new QLineEdit(&w.window);
    edit->setGeometry(10, 100, 100, 20);
    auto* cancel = new TsrButton("&Cancelar", &w.window);
    cancel->setGeometry(120, 10, 100, 30);
    edit->show();
    cancel->show();
    edit->setFocus();
    w.button->setCaption("&Aceptar");
    w.button->setDefault(true);
    cancel->setCancel(true);
    EventLog ok, no;
    ok.attach(w.button);
    no.attach(cancel);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(ok.take(), QStringList{"Click"});
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(no.take(), QStringList{"Click"});
    QTest::keyClick(edit, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(no.take(), QStringList{"Click"});
    QTest::keyClick(edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(ok.take(), QStringList{"Click"});
    // take() empties the log, so this shows that the access key clicked once and not twice.
    EXPECT_TRUE(ok.take().isEmpty());
    // One default per window: a new default takes the role.
    cancel->setDefault(true);
    EXPECT_FALSE(w.button->isDefault());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(no.take(), QStringList{"Click"});
    EXPECT_TRUE(ok.take().isEmpty());
}

TEST(TsrButtonInputTest, CheckBoxBehaviourTogglesAndStaysDown) {
    ButtonWindow w;
    w.button->setCheckBoxBehaviour(true);
    QList<bool> seen;
    // Records the value inside the handler: it must already be switched when Click is raised,
    // hence true and then false.
    QObject::connect(w.button, &TsrButton::Click, w.button, [&] { seen << w.button->value(); });
    press(w.button, {5, 5});
    release(w.button, {5, 5});
    EXPECT_TRUE(looksPressed(w.button));
    move(w.button, {6, 5});   // hovering keeps it down
    EXPECT_TRUE(looksPressed(w.button));
    press(w.button, {5, 5});
    release(w.button, {5, 5});
    EXPECT_FALSE(looksPressed(w.button));
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    // Space toggles too.
    key(w.button, QEvent::KeyPress, Qt::Key_Space, " ");
    key(w.button, QEvent::KeyRelease, Qt::Key_Space, " ");
    EXPECT_TRUE(w.button->value());
    EXPECT_TRUE(looksPressed(w.button));
}

// The value is stored either way but changes the face only under check-box behaviour. Switching
// that on later has to repaint from the value already held.
TEST(TsrButtonInputTest, ValueShowsOnlyWithCheckBoxBehaviour) {
    ButtonWindow w;
    w.button->setValue(true);
    EXPECT_FALSE(looksPressed(w.button));
    w.button->setCheckBoxBehaviour(true);
    EXPECT_TRUE(looksPressed(w.button));
}

TEST(TsrButtonInputTest, ClickOutsideTheOutlineGoesToTheContainer) {
    ButtonWindow w(TsrButton::Elliptic);
    EXPECT_FALSE(w.button->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(w.button->mask().contains(QPoint(50, 15)));
    // Asks the application which widget is hit at a screen position, so the mask is shown to pass
    // the mouse through and not merely to clip the painting.
    EXPECT_EQ(QApplication::widgetAt(w.button->mapToGlobal(QPoint(1, 1))), &w.window);
    EXPECT_EQ(QApplication::widgetAt(w.button->mapToGlobal(QPoint(50, 15))), w.button);
    w.button->setButtonType(TsrButton::ThinBevel);
    // The thin bevel loses the corner pixel itself but keeps the one beside it, so changing the
    // type must also rebuild the mask.
    EXPECT_FALSE(w.button->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(w.button->mask().contains(QPoint(1, 0)));
}
