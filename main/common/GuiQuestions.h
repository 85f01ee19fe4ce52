#pragma once
// The question seam answered by the user through Qt dialogs, with the program's own button box.
// The program installs it at start-up: QuestionSeam::install(std::make_shared<GuiQuestions>()).
#include "DialogosEstandar.h"

namespace telvar {

class GuiQuestions : public DialogosEstandar {
public:
    GuiQuestions();

protected:
    Answer buttons(const Question& q) override;
};

} // namespace telvar
