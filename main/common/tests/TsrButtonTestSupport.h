/*
 * Drives a button with synthetic events and records what it emits. ButtonWindow shows and
 * activates a window that owns the button, EventLog turns the button's signals into text lines,
 * and the free functions build Qt events and deliver them with sendEvent. Delivery is synchronous,
 * so lines logged during an event are there when the helper returns. Attach the log before sending
 * events, or their signals go unrecorded.
 */
#pragma once
// A shown window holding buttons, and helpers that drive them with mouse and key events.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "button/TsrButton.h"
#include "button/TsrColor.h"

namespace telvar::test {

// Records the button's events in order, as text.
struct EventLog {
    QStringList lines;
    // The lambdas hold a pointer to this log, so it must stay at the same address for as long as
    // the button can emit.
    void attach(TsrButton* b) {
        // Button 1, shift 0 at (5, 7) gives "MouseDown 1 0 5 7".
        auto mouse = [this](const char* name) {
            return [this, name](short& button, short& shift, float& x, float& y) {
                lines << QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(button).arg(shift).arg(x).arg(y);
            };
        };
        QObject::connect(b, &TsrButton::MouseDown, b, mouse("MouseDown"));
        QObject::connect(b, &TsrButton::MouseUp, b, mouse("MouseUp"));
        QObject::connect(b, &TsrButton::Click, b, [this] { lines << "Click"; });
        QObject::connect(b, &TsrButton::MouseOver, b, [this] { lines << "MouseOver"; });
        QObject::connect(b, &TsrButton::MouseOut, b, [this] { lines << "MouseOut"; });
        QObject::connect(b, &TsrButton::KeyDown, b,
                         [this](short& code, short& shift) { lines << QStringLiteral("KeyDown %1 %2").arg(code).arg(shift); });
        QObject::connect(b, &TsrButton::KeyUp, b,
                         [this](short& code, short& shift) { lines << QStringLiteral("KeyUp %1 %2").arg(code).arg(shift); });
        QObject::connect(b, &TsrButton::KeyPress, b, [this](short& ascii) { lines << QStringLiteral("KeyPress %1").arg(ascii); });
    }
    // Empties the log as it returns it, so the next check sees only what came after this call.
    QStringList take() {
        QStringList out = lines;
        lines.clear();
        return out;
    }
};

// A window of 300 x 200 pixels with a button at (10, 10) of 100 x 30, in fixed grey colours.
struct ButtonWindow {
    QWidget window;
    TsrButton* button;
    explicit ButtonWindow(int type = TsrButton::Standard3D, QSize size = QSize(100, 30)) {
        window.resize(300, 200);
        // The window is the parent and deletes the button, so the raw pointer is valid only while
        // this struct lives.
        button = new TsrButton(QStringLiteral("Aceptar"), &window);
        button->setColorScheme(TsrButton::FixedGrey);
        button->setButtonType(type);
        button->setGeometry(QRect(QPoint(10, 10), size));
        window.show();
        activate();
    }
    void activate() {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

inline void sendMouse(TsrButton* b, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Qt wants both positions; the global one is derived from the local one so the two agree.
    QMouseEvent e(type, QPointF(local), QPointF(b->mapToGlobal(local)), button, buttons, mods);
    QApplication::sendEvent(b, &e);
}
inline void press(TsrButton* b, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(b, QEvent::MouseButtonPress, p, button, button);
}
inline void release(TsrButton* b, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons still held after the event, hence none on a release.
    sendMouse(b, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}
inline void move(TsrButton* b, QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
    // A move is caused by no button; held ones go in buttons, as for a drag.
    sendMouse(b, QEvent::MouseMove, p, Qt::NoButton, buttons);
}
inline void key(QWidget* w, QEvent::Type type, int k, const QString& text = QString(),
                Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, k, mods, text);
    QApplication::sendEvent(w, &e);
}

inline quint32 facePixel(const TsrButton* b, int x, int y) { return TsrColor::fromQRgb(b->face().pixel(x, y)); }

} // namespace telvar::test
