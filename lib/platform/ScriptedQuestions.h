#pragma once
// Answers questions from a script queued in advance, in order; for tests. Each queued answer
// names the kind of question it is for and may check its title and text. A question that the
// script does not expect (none queued, another kind, another title or text) is recorded as a
// failure, reported to the failure hook and thrown as UnansweredQuestion.
//
//   answers.answerMessage(vbRetry).title("Error inesperado").textContains("Ocurrio el error 5");
//   answers.answerButton(1).text("¿Que tipo de empresa es?");
//   answers.answerInput("telvar2027");
//   answers.cancel(Question::Kind::OpenFile);
#include "QuestionSeam.h"

#include <QMutex>
#include <deque>
#include <functional>

namespace telvar {

class ScriptedQuestions : public QuestionSeam {
public:
    class Expectation {
    public:
        Expectation& title(const QString& t) { title_ = t; return *this; }
        Expectation& text(const QString& t) { text_ = t; return *this; }
        Expectation& textContains(const QString& t) { textContains_ = t; return *this; }

    private:
        friend class ScriptedQuestions;
        Question::Kind kind_ = Question::Kind::Message;
        Answer answer_;
        QString title_;  // null: not checked
        QString text_;
        QString textContains_;
    };

    Expectation& answer(Question::Kind kind, const Answer& answer);
    Expectation& answerMessage(int vbAnswer);
    Expectation& answerButton(int position);
    Expectation& answerInput(const QString& text);
    Expectation& answerOpenFile(const QString& path);
    // filterIndex: the filter the user leaves chosen, from 1; 0 keeps the one asked.
    Expectation& answerSaveFile(const QString& path, int filterIndex = 0);
    Expectation& answerFolder(const QString& path);
    Expectation& answerColour(int colour);
    Expectation& answerPrinter(const QString& name);
    Expectation& answerPick(int row);
    // The dialog or box closed without an answer.
    Expectation& cancel(Question::Kind kind);

    Answer ask(const Question& question) override;

    bool allConsumed() const;
    int pending() const;
    QStringList failures() const;
    // Every question put, in order.
    QList<Question> asked() const;
    // Queued answers and failures, for a test's message.
    QString report() const;
    // Forgets queued answers, failures and the questions asked.
    void reset();
    void setFailureHook(std::function<void(const QString&)> hook);

private:
    Expectation& queue(Question::Kind kind, const Answer& answer);
    [[noreturn]] void fail(const QString& why);

    mutable QMutex mutex_;
    std::deque<Expectation> script_;
    QStringList failures_;
    QList<Question> asked_;
    std::function<void(const QString&)> hook_;
};

} // namespace telvar
