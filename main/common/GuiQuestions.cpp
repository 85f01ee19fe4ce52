#include "GuiQuestions.h"

#include "FrmMsgBox.h"

namespace telvar {

Answer GuiQuestions::buttons(const Question& q) {
    FrmMsgBox box(owner());
    box.Tomar(q);
    return Answer{box.Mostrar(), {}, false};
}

}  // namespace telvar
