/*
 * Turns each kind of modal question into a Question record, passes it to the current QuestionSeam
 * and reduces the Answer to a plain value. Every helper goes through ask, which rejects codes the
 * question does not accept. Cancelled answers bypass that check, so the helpers that return a
 * value each choose their own result for them. Nothing is kept between calls.
 */
#include "Ask.h"

#include "QuestionSeam.h"
#include "UnansweredQuestion.h"

namespace telvar {

Answer Ask::ask(const Question& question) {
    const Answer a = QuestionSeam::current()->ask(question);
    if (!a.cancelled && !question.accepts(a.code))
        throw UnansweredQuestion(QStringLiteral("answer %1 is not one of the ").arg(a.code) + question.describe());
    return a;
}

int Ask::msgBox(const QString& prompt, int style, const QString& title) {
    Question q;
    q.kind = Question::Kind::Message;
    q.text = prompt;
    q.title = title;
    q.style = style;
    const Answer a = ask(q);
    if (a.cancelled) {
        // Closing the box counts as Cancel if that button is offered, and as OK if OK is the only
        // one. A Yes/No box has neither, so closing it throws instead of picking an answer for the
        // user.
        const QList<int> answers = Question::answersOf(style);
        if (answers.contains(vbCancel)) return vbCancel;
        if (answers == QList<int>{vbOK}) return vbOK;
        throw UnansweredQuestion(QStringLiteral("a box without Cancel was closed: ") + q.describe());
    }
    return a.code;
}

// The answer is dropped, so a caller cannot tell a timeout from a press, but ask can still throw
// on a code that is not accepted.
void Ask::popup(const QString& prompt, int seconds, int style, const QString& title) {
    Question q;
    q.kind = Question::Kind::Message;
    q.text = prompt;
    q.title = title;
    // The low three bits of the style select the button set. They are replaced by OK only and the
    // rest, such as the icon, stays: vbYesNo + vbCritical, 4 + 16 = 20, becomes 16.
    q.style = (style & ~0x7) | vbOKOnly;
    q.closeAfterSeconds = seconds;
    ask(q);
}

int Ask::buttons(const QString& title, const QString& text, const QString& buttonsText, int defaultIndex,
                 int cancelIndex, int buttonWidth, const QString& sql, const QString& window) {
    Question q;
    q.kind = Question::Kind::Buttons;
    q.title = title;
    q.text = text;
    q.buttonsText = buttonsText;
    q.labels = Question::splitButtons(buttonsText);
    q.defaultIndex = defaultIndex;
    q.cancelIndex = cancelIndex;
    q.buttonWidth = buttonWidth;
    q.sql = sql;
    q.window = window;
    const Answer a = ask(q);
    // cancelIndex is returned unchecked, so a caller can pass -1 to tell closing the box from
    // pressing a button.
    return a.cancelled ? cancelIndex : a.code;
}

QString Ask::inputBox(const QString& prompt, const QString& title, const QString& defaultText, bool* cancelled) {
    Question q;
    q.kind = Question::Kind::Input;
    q.text = prompt;
    q.title = title;
    q.defaultText = defaultText;
    const Answer a = ask(q);
    // Written on both outcomes, so the caller's flag needs no initial value.
    if (cancelled) *cancelled = a.cancelled;
    return a.cancelled ? QString() : a.text;
}

QString Ask::openFile(const QString& title, const QString& filter, const QString& folder) {
    Question q;
    q.kind = Question::Kind::OpenFile;
    q.title = title;
    q.filter = filter;
    q.folder = folder;
    const Answer a = ask(q);
    return a.cancelled ? QString() : a.text;
}

QString Ask::saveFile(const QString& title, const QString& filter, int filterIndex, const QString& folder,
                      const QString& fileName, int* chosenFilter) {
    Question q;
    q.kind = Question::Kind::SaveFile;
    q.title = title;
    q.filter = filter;
    q.filterIndex = filterIndex;
    q.folder = folder;
    q.defaultText = fileName;
    const Answer a = ask(q);
    // A code of 0 or less means no filter was reported, so the caller's own index is returned:
    // filterIndex 2 with code 0 gives 2. This is also set when the dialog is cancelled.
    if (chosenFilter) *chosenFilter = a.code > 0 ? a.code : filterIndex;
    return a.cancelled ? QString() : a.text;
}

QString Ask::folder(const QString& title, const QString& startFolder) {
    Question q;
    q.kind = Question::Kind::Folder;
    q.title = title;
    q.folder = startFolder;
    const Answer a = ask(q);
    return a.cancelled ? QString() : a.text;
}

int Ask::colour(int initialColour, bool full) {
    Question q;
    q.kind = Question::Kind::Colour;
    q.initialColour = initialColour;
    q.fullColour = full;
    const Answer a = ask(q);
    // Black is 0, so cancelling needs a value outside the colour range.
    return a.cancelled ? -1 : a.code;
}

QString Ask::printer(const QString& current) {
    Question q;
    q.kind = Question::Kind::Printer;
    q.defaultText = current;
    const Answer a = ask(q);
    // Cancelling gives empty text, not the current printer, so the caller must keep its own value.
    return a.cancelled ? QString() : a.text;
}

int Ask::pick(const QString& title, const QString& text, const QList<QStringList>& rows, const QList<int>& widths) {
    Question q;
    q.kind = Question::Kind::Pick;
    q.title = title;
    q.text = text;
    q.rows = rows;
    q.widths = widths;
    const Answer a = ask(q);
    return a.cancelled ? -1 : a.code;
}

}  // namespace telvar
