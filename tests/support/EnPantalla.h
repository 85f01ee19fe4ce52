#pragma once
// A window as its backing store holds it: painted in parts as changes came, where a grab() of
// the widget paints it whole again. Comparing the two tells whether a partial repaint left the
// screen as a whole painting would. Header only.
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace telvar::test {

inline QImage EnPantalla(QWidget& w) {
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace telvar::test
