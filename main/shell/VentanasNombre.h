#pragma once
// Windows of other parts of the program opened by class name through the ClassFactory. A
// window whose part is not in this build is not registered: the user is told so, nothing opens.
#include <QString>

class QWidget;

namespace telvar::shell {

// Creates the window registered as `nombre`. A dialog asked `modal` is run to its end and
// deleted (nullptr comes back); any other window becomes a child of the main window (when there
// is one) and is answered. Unregistered: the "not available" box, nullptr.
QWidget* AbrirVentana(const QString& nombre, bool modal = false);

// The message shown for a window of this build that is not available yet.
QString MensajeNoDisponible(const QString& nombre);

} // namespace telvar::shell
