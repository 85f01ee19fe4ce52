#pragma once
// Lets the windows that create their controls by class name create the owner-drawn button.
#include <QString>

namespace telvar {

// The class name the button is created by.
inline QString tsrButtonClassName() { return QStringLiteral("TsrButton"); }
// Registers the button with the class factory under "TsrButton", created as a QWidget without
// parent (the window that asks for it places it). The program calls this once at start.
void registerTsrButton();

} // namespace telvar
