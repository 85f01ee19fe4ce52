#include "GuiQuestions.h"

#include "FrmMsgBox.h"
#include "SeamWindows.h"

namespace telvar {

// A user sees these dialogs: the program's own windows show too.
GuiQuestions::GuiQuestions() { markSeamShowsWindows(this); }

Answer GuiQuestions::buttons(const Question& q) {
    FrmMsgBox box(owner());
    box.Tomar(q);
    return Answer{box.Mostrar(), {}, false};
}

}  // namespace telvar
