#pragma once
// The one road of every modal question. The GUI installs an answerer that shows dialogs, tests
// install a script, and with nothing installed a question fails loudly (UnansweredQuestion)
// instead of waiting for a user who is not there. Business code asks through Ask.
#include "Question.h"

#include <QString>
#include <functional>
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

    // A library's own dialog for the questions that name it (Question::window). Only a GUI
    // answerer shows it; scripts and headless runs answer such questions as any other.
    using Window = std::function<Answer(const Question&)>;
    // An empty function removes the window.
    static void installWindow(const QString& name, Window window);
    // The window installed under the name; an empty function when there is none.
    static Window window(const QString& name);
};

} // namespace telvar
