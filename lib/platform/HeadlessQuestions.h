#pragma once
// The answerer when none is installed: every question fails with UnansweredQuestion and a line
// on standard error.
#include "QuestionSeam.h"

namespace telvar {

class HeadlessQuestions : public QuestionSeam {
public:
    Answer ask(const Question& question) override;
};

} // namespace telvar
