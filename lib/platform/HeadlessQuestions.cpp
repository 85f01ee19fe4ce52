#include "HeadlessQuestions.h"

#include "UnansweredQuestion.h"

#include <cstdio>

namespace telvar {

Answer HeadlessQuestions::ask(const Question& question) {
    const QString why = QStringLiteral("no answerer for the ") + question.describe();
    std::fprintf(stderr, "telvar: %s\n", qPrintable(why));
    throw UnansweredQuestion(why);
}

}  // namespace telvar
