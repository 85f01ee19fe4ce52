/*
 * Plays back queued answers to the program's questions, first in, first out. The answer makers and
 * cancel() go through queue(), which hands back the stored entry so that the caller can chain
 * title and text checks onto it. ask() then records the question, takes the front entry and
 * compares the two; a difference goes to fail(), which does not return. Script, failures, asked
 * questions and hook share one mutex, which is not recursive, so a method holding it must not call
 * another that locks it.
 */
#include "ScriptedQuestions.h"

#include "UnansweredQuestion.h"

namespace telvar {

ScriptedQuestions::Expectation& ScriptedQuestions::queue(Question::Kind kind, const Answer& answer) {
    QMutexLocker lock(&mutex_);
    Expectation e;
    e.kind_ = kind;
    e.answer_ = answer;
    script_.push_back(e);
    // A deque does not move its elements on push_back, so this reference stays valid while more
    // answers are queued. It dies when ask() pops the entry or reset() clears the script.
    return script_.back();
}

ScriptedQuestions::Expectation& ScriptedQuestions::answer(Question::Kind kind, const Answer& answer) {
    return queue(kind, answer);
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerMessage(int vbAnswer) {
    return queue(Question::Kind::Message, Answer{vbAnswer, {}, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerButton(int position) {
    return queue(Question::Kind::Buttons, Answer{position, {}, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerInput(const QString& text) {
    return queue(Question::Kind::Input, Answer{0, text, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerOpenFile(const QString& path) {
    return queue(Question::Kind::OpenFile, Answer{0, path, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerSaveFile(const QString& path, int filterIndex) {
    // The filter index travels in the answer's number and the path in its text.
    return queue(Question::Kind::SaveFile, Answer{filterIndex, path, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerFolder(const QString& path) {
    return queue(Question::Kind::Folder, Answer{0, path, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerColour(int colour) {
    return queue(Question::Kind::Colour, Answer{colour, {}, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerPrinter(const QString& name) {
    return queue(Question::Kind::Printer, Answer{0, name, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::answerPick(int row) {
    return queue(Question::Kind::Pick, Answer{row, {}, false});
}
ScriptedQuestions::Expectation& ScriptedQuestions::cancel(Question::Kind kind) {
    return queue(kind, Answer{0, {}, true});
}

void ScriptedQuestions::fail(const QString& why) {
    std::function<void(const QString&)> hook;
    {
        QMutexLocker lock(&mutex_);
        failures_ << why;
        // The hook is copied here and called with the mutex free, so it may itself call report()
        // or failures() without a deadlock.
        hook = hook_;
    }
    if (hook) hook(why);
    // Thrown even when the hook returns normally; ask() relies on this so as not to hand back an
    // answer that failed a check.
    throw UnansweredQuestion(why);
}

Answer ScriptedQuestions::ask(const Question& question) {
    Expectation e;
    {
        QMutexLocker lock(&mutex_);
        // Recorded before the checks, so asked() also lists a question that failed.
        asked_ << question;
        if (!script_.empty()) {
            e = script_.front();
            // The entry is used up even if a check below fails; the next question meets the next
            // entry.
            script_.pop_front();
        } else {
            // fail() locks the same mutex, so it must be released first.
            lock.unlock();
            fail(QStringLiteral("unexpected ") + question.describe());
        }
    }
    if (e.kind_ != question.kind)
        fail(QStringLiteral("expected a ") + Question::kindName(e.kind_) + QStringLiteral(", got the ") +
             question.describe());
    // Null means no check, while an empty but non-null title is compared and demands a question
    // without one.
    if (!e.title_.isNull() && e.title_ != question.title)
        fail(QStringLiteral("expected the title \"") + e.title_ + QStringLiteral("\", got the ") + question.describe());
    if (!e.text_.isNull() && e.text_ != question.text)
        fail(QStringLiteral("expected the text \"") + e.text_ + QStringLiteral("\", got the ") + question.describe());
    if (!e.textContains_.isNull() && !question.text.contains(e.textContains_))
        fail(QStringLiteral("expected a text with \"") + e.textContains_ + QStringLiteral("\", got the ") +
             question.describe());
    return e.answer_;
}

bool ScriptedQuestions::allConsumed() const {
    QMutexLocker lock(&mutex_);
    return script_.empty();
}

int ScriptedQuestions::pending() const {
    QMutexLocker lock(&mutex_);
    return static_cast<int>(script_.size());
}

QStringList ScriptedQuestions::failures() const {
    QMutexLocker lock(&mutex_);
    return failures_;
}

QList<Question> ScriptedQuestions::asked() const {
    QMutexLocker lock(&mutex_);
    return asked_;
}

QString ScriptedQuestions::report() const {
    QMutexLocker lock(&mutex_);
    QStringList lines;
    for (const Expectation& e : script_) {
        QString line = QStringLiteral("unused answer for a ") + Question::kindName(e.kind_);
        if (!e.title_.isNull()) line += QStringLiteral(" titled \"") + e.title_ + u'"';
        if (!e.text_.isNull()) line += QStringLiteral(" with the text \"") + e.text_ + u'"';
        if (!e.textContains_.isNull()) line += QStringLiteral(" with a text containing \"") + e.textContains_ + u'"';
        lines << line;
    }
    lines << failures_;
    return lines.join(u'\n');
}

void ScriptedQuestions::reset() {
    QMutexLocker lock(&mutex_);
    script_.clear();
    failures_.clear();
    asked_.clear();
}

void ScriptedQuestions::setFailureHook(std::function<void(const QString&)> hook) {
    QMutexLocker lock(&mutex_);
    hook_ = std::move(hook);
}

}  // namespace telvar
