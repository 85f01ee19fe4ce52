#pragma once
// The question seam answered through Qt's standard dialogs. Programs install it (or the main
// program's GuiQuestions, which shows its own button box); this and GuiQuestions are the only
// places that open message boxes, input boxes and file, folder, colour and printer dialogs.
#include "QuestionSeam.h"

class QWidget;

namespace telvar {

class DialogosEstandar : public QuestionSeam {
public:
    Answer ask(const Question& question) override;

    // Window title when the question has none.
    static QString defaultTitle();
    // "Libros de Excel|*.xls;*.xlsx|Todos|*.*" as Qt's "Libros de Excel (*.xls *.xlsx);;Todos (*)".
    static QString qtFilter(const QString& filter);
    // The width a dialog needs for its title to show whole in a window manager's title bar
    // (the title at the dialog's font, plus room for the bar's icon and buttons), at least its
    // own minimum.
    static int AnchoParaTitulo(const QWidget& dialogo);

protected:
    static QWidget* owner();
    virtual Answer buttons(const Question& q);

private:
    Answer message(const Question& q);
    Answer input(const Question& q);
    Answer openFile(const Question& q);
    Answer saveFile(const Question& q);
    Answer folder(const Question& q);
    Answer colour(const Question& q);
    Answer printer(const Question& q);
    Answer pick(const Question& q);
};

} // namespace telvar
