#pragma once
// The program's start procedure.
class QWidget;

namespace telvar::shell {

class Principal;

namespace Cifrar {
// Creates the main window (Initialize), loads it and shows it. Answers the window, or nullptr
// when start-up ended the program (the window is gone then).
Principal* Main();
} // namespace Cifrar

} // namespace telvar::shell
