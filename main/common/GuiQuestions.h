#pragma once
// The question seam answered by the user through Qt dialogs. The program installs it at
// start-up: QuestionSeam::install(std::make_shared<GuiQuestions>()). This is the one place of
// the program that opens message boxes, input boxes and file, folder, colour and printer dialogs.
#include "QuestionSeam.h"

class QWidget;

namespace telvar {

class GuiQuestions : public QuestionSeam {
public:
    Answer ask(const Question& question) override;

    // Window title when the question has none.
    static QString defaultTitle();
    // "Libros de Excel|*.xls;*.xlsx|Todos|*.*" as Qt's "Libros de Excel (*.xls *.xlsx);;Todos (*)".
    static QString qtFilter(const QString& filter);

private:
    static QWidget* owner();
    Answer message(const Question& q);
    Answer buttons(const Question& q);
    Answer input(const Question& q);
    Answer openFile(const Question& q);
    Answer saveFile(const Question& q);
    Answer folder(const Question& q);
    Answer colour(const Question& q);
    Answer printer(const Question& q);
    Answer pick(const Question& q);
};

} // namespace telvar
