#pragma once
// The one road of every modal question. The GUI installs an answerer that shows dialogs, tests
// install a script, and with nothing installed a question fails loudly (UnansweredQuestion)
// instead of waiting for a user who is not there. Business code asks through Ask.
#include "Question.h"

#include <memory>

namespace telvar {

class QuestionSeam {
public:
    virtual ~QuestionSeam() = default;
    virtual Answer ask(const Question& question) = 0;

    // The installed answerer; HeadlessQuestions when none is.
    static std::shared_ptr<QuestionSeam> current();
    // nullptr goes back to HeadlessQuestions.
    static void install(std::shared_ptr<QuestionSeam> seam);
};

} // namespace telvar
