#pragma once
// Key codes, shift masks and mouse-button masks in the numbering the program's handlers expect
// (Space 32, arrows 37 to 40, letters their capital's code; Shift 1, Ctrl 2, Alt 4;
// left button 1, right 2, middle 4).
#include <Qt>

namespace telvar {

class TsrKeyCodes {
public:
    static constexpr int Backspace = 8, Tab = 9, Enter = 13, Escape = 27, Space = 32, End = 35, Home = 36,
                         Delete = 46;
    static constexpr int F3 = 114, F4 = 115, F6 = 117, F7 = 118, F8 = 119, F9 = 120, F11 = 122, F12 = 123;
    static constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;
    static int keyCode(int qtKey);
    static int shiftMask(Qt::KeyboardModifiers modifiers);
    static int buttonMask(Qt::MouseButtons buttons);
    static int button(Qt::MouseButton button) { return buttonMask(Qt::MouseButtons(button)); }
};

} // namespace telvar
