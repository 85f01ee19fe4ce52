#pragma once
// Modal questions for business code, each sent through the installed QuestionSeam. An answer
// the question cannot have (a button not offered) throws UnansweredQuestion.
#include "Question.h"

namespace telvar {

class Ask {
public:
    // Message box: answers vbOK, vbCancel, vbAbort, vbRetry, vbIgnore, vbYes or vbNo.
    static int msgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
    // An OK box that closes itself after `seconds`.
    static void popup(const QString& prompt, int seconds, int style = vbOKOnly, const QString& title = QString());

    // The program's button-list box: captions as one text separated by ";"
    // ("Abortar; Reintentar; Ignorar"); answers the pressed position from 0, or cancelIndex when
    // the box is closed. buttonWidth in twips, 0 for 1500; sql is shown when the logo is clicked;
    // window names a library's own box for the GUI to show (Question::window).
    static int buttons(const QString& title, const QString& text, const QString& buttonsText,
                       int defaultIndex, int cancelIndex, int buttonWidth = 0,
                       const QString& sql = QString(), const QString& window = QString());

    // Input box: the typed text; empty text when cancelled (*cancelled tells the two apart).
    static QString inputBox(const QString& prompt, const QString& title = QString(),
                            const QString& defaultText = QString(), bool* cancelled = nullptr);

    // File dialogs: filter as descriptions and patterns joined by "|"
    // ("Libros de Excel|*.xls|Todos|*.*"); empty text when cancelled.
    static QString openFile(const QString& title, const QString& filter = QString(),
                            const QString& folder = QString());
    // *chosenFilter (when given) receives the filter the user left chosen, from 1.
    static QString saveFile(const QString& title, const QString& filter, int filterIndex = 1,
                            const QString& folder = QString(), const QString& fileName = QString(),
                            int* chosenFilter = nullptr);
    static QString folder(const QString& title, const QString& startFolder = QString());
    // Colour as a number with red in the low byte; -1 when cancelled.
    static int colour(int initialColour = 0, bool full = false);
    // Printer name; empty when cancelled.
    static QString printer(const QString& current = QString());
    // Row chosen from 0; -1 when cancelled. widths: column widths in twips.
    static int pick(const QString& title, const QString& text, const QList<QStringList>& rows,
                    const QList<int>& widths = {});

    // Any question as it stands.
    static Answer ask(const Question& question);
};

} // namespace telvar
