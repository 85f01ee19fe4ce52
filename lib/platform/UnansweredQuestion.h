#pragma once
// A question that nobody could answer: no answerer installed (a headless run), or a test script
// that did not expect it. Never trapped by the step runner: it ends the operation loudly.
#include <QString>
#include <stdexcept>

namespace telvar {

class UnansweredQuestion : public std::runtime_error {
public:
    explicit UnansweredQuestion(const QString& why) : std::runtime_error(why.toStdString()), why_(why) {}
    const QString& why() const noexcept { return why_; }

private:
    QString why_;
};

} // namespace telvar
