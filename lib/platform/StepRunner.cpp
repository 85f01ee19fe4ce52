#include "StepRunner.h"

#include "Ask.h"
#include "ErrObject.h"
#include "UnansweredQuestion.h"

namespace telvar {

bool StepRunner::step(const QString& name, const std::function<void()>& body, Ignorable ignorable) {
    if (aborted_) return false;
    if (debugMode_) {
        body();
        return true;
    }
    for (;;) {
        try {
            body();
            return true;
        } catch (const UnansweredQuestion&) {
            throw;
        } catch (const std::exception& e) {
            Err().set(e);
        } catch (...) {
            Err().setNumber(51);
            Err().setDescription(ErrObject::standardDescription(51));
        }
        const StepError error{name, Err().number(), Err().description()};
        const QString text = prefix_ + QString::number(error.number) + QStringLiteral(": ") + error.description;
        const int answer = Ask::msgBox(text, ignorable == Ignorable::Yes ? vbAbortRetryIgnore : vbRetryCancel, title_);
        if (answer == vbRetry) continue;
        if (answer == vbIgnore) {
            ignored_ << error;
            Err().clear();
            return true;
        }
        aborted_ = true;
        abortError_ = error;
        if (rollback_) rollback_();
        return false;
    }
}

void StepRunner::reset() {
    aborted_ = false;
    ignored_.clear();
    abortError_ = StepError();
}

}  // namespace telvar
