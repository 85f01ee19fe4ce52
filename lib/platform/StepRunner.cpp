/*
 * Runs the steps of an operation under an error trap and settles a failure by silent retry, then
 * the error handler, then the question box. runTrapped() turns an exception into Err(), from which
 * step() builds the StepError it passes on. An abort sticks: later steps return false without
 * running until reset(). A body may run several times, so it has to bear starting again from its
 * top.
 */
#include "StepRunner.h"

#include "Ask.h"
#include "ErrObject.h"
#include "UnansweredQuestion.h"

namespace telvar {

namespace {

// Runs the body; false, with its error in Err(), when it failed. A question nobody could answer
// always goes on to the caller.
bool runTrapped(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const UnansweredQuestion&) {
        // Has to come before the wider handlers, which would otherwise turn it into an ordinary
        // error.
        throw;
    } catch (const std::exception& e) {
        Err().set(e);
    } catch (...) {
        Err().setNumber(51);
        Err().setDescription(ErrObject::standardDescription(51));
    }
    return false;
}

}  // namespace

bool StepRunner::step(const QString& name, const std::function<void()>& body, Ignorable ignorable) {
    if (aborted_) return false;
    if (debugMode_) {
        body();
        return true;
    }
    int failures = 0;
    for (;;) {
        if (runTrapped(body)) return true;
        // With silentRetries_ 2, failures 1 and 2 repeat the body and the third goes on. A Retry
        // does not reset the count, so later failures go straight on.
        if (++failures <= silentRetries_) continue;
        const StepError error{name, Err().number(), Err().description()};
        const Reaction reaction = handler_ ? handler_(error) : Reaction::Ask;
        if (reaction == Reaction::Retry) continue;
        if (reaction == Reaction::Ignore) {
            ignored_ << error;
            Err().clear();
            return true;
        }
        if (reaction == Reaction::Abort) {
            // Set before the rollback runs, so the hook already sees aborted() and abortError().
            aborted_ = true;
            abortError_ = error;
            if (rollback_) rollback_();
            return false;
        }
        const QString text = prefix_ + QString::number(error.number) + QStringLiteral(": ") + error.description + suffix_;
        const bool canIgnore = ignorable == Ignorable::Yes;
        int answer = vbAbort;
        if (buttons_ == Buttons::CancelIgnore) {
            const int pressed = Ask::buttons(title_, text, canIgnore ? QStringLiteral("Cancelar; Ignorar") : QStringLiteral("Cancelar"),
                                             0, canIgnore ? 1 : 0, 3000, QString(), window_);
            // Only position 1, Ignorar, ignores, and only where it was offered; another result
            // aborts.
            answer = canIgnore && pressed == 1 ? vbIgnore : vbAbort;
        } else {
            const int style = buttons_ == Buttons::OkOnly ? vbOKOnly : canIgnore ? vbAbortRetryIgnore : vbRetryCancel;
            answer = Ask::msgBox(text, style | icon_, title_);
            if (answer == vbRetry) continue;  // asked again at once if it fails again
            // One button leaves the user no choice, so ignorable decides the outcome.
            if (buttons_ == Buttons::OkOnly) answer = canIgnore ? vbIgnore : vbAbort;
        }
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

bool StepRunner::guardEvent(const QString& name, const std::function<void()>& body) {
    StepRunner run(false);
    run.setButtons(Buttons::OkOnly);
    run.step(name, body);
    return run.ignoredErrors().isEmpty();
}

bool StepRunner::skipOnError(bool debugMode, const std::function<void()>& body) {
    if (debugMode) {
        body();
        return true;
    }
    return runTrapped(body);
}

void StepRunner::reset() {
    // Handler, rollback, texts and retry count stay as set.
    aborted_ = false;
    ignored_.clear();
    abortError_ = StepError();
}

}  // namespace telvar
