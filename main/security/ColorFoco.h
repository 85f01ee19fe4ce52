#pragma once
// The focus colours of the users and permissions windows: a box or mark that takes the focus
// shows the system's info background; on leaving a box turns white and a mark takes the button
// face.
#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace telvar::security {

inline void ColorFoco(QWidget* w, bool dentro) {
    QPalette p = w->palette();
    const QPalette app = QApplication::palette();
    const auto rol = qobject_cast<QLineEdit*>(w) ? QPalette::Base : QPalette::Window;
    p.setColor(rol, dentro ? app.color(QPalette::ToolTipBase)
                           : (rol == QPalette::Base ? QColor(Qt::white) : app.color(QPalette::Button)));
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

}  // namespace telvar::security
