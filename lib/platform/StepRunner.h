#pragma once
// The error trap of a user operation. The operation runs as named steps; when a step fails the
// user is asked, through the question seam, "Ocurrio el error " + number + ": " + description,
// titled "Error inesperado":
//   Abort  - the operation ends; the rollback hook runs (it rolls back an open transaction);
//   Retry  - the failing step runs again;
//   Ignore - the operation goes on with the next step.
// A step marked Ignorable::No (inside a transaction whose state would be corrupt after it) is
// asked with Retry and Cancel only; Cancel aborts. In debug mode no trap is installed: errors
// reach the caller. A question nobody can answer (UnansweredQuestion) is never trapped.
// Silent retries run a failing step again that many times before the user is asked. With the
// OK-only box the error is only told: the step counts as ignored (aborted when not ignorable).
// The Cancel/Ignore set asks with the program's button box ("Cancelar; Ignorar", or "Cancelar"
// alone when not ignorable), in the window `setWindow` names.
//
//   StepRunner run;
//   run.setRollback([&] { if (ado.inTransaction()) ado.rollback(); });
//   if (!run.step("cabecera", [&] { ... })) return;
//   if (!run.step("items", [&] { ... }, StepRunner::Ignorable::No)) return;
#include <QList>
#include <QString>
#include <functional>

namespace telvar {

class StepRunner {
public:
    enum class Ignorable { Yes, No };

    struct StepError {
        QString step;
        int number = 0;
        QString description;
    };

    explicit StepRunner(bool debugMode = false) : debugMode_(debugMode) {}

    void setDebugMode(bool on) { debugMode_ = on; }
    bool debugMode() const { return debugMode_; }
    void setRollback(std::function<void()> rollback) { rollback_ = std::move(rollback); }
    // Start of the message; some routines word it "Ocurrió el error ".
    void setMessagePrefix(const QString& prefix) { prefix_ = prefix; }
    // Text after the description, such as a closing question.
    void setMessageSuffix(const QString& suffix) { suffix_ = suffix; }
    void setTitle(const QString& title) { title_ = title; }
    enum class Buttons { AbortRetryIgnore, OkOnly, CancelIgnore };
    void setButtons(Buttons buttons) { buttons_ = buttons; }
    void setWindow(const QString& window) { window_ = window; }
    // An icon flag (vbCritical...) added to the box's style.
    void setIcon(int icon) { icon_ = icon; }
    void setSilentRetries(int times) { silentRetries_ = times; }
    // Errors with a remedy or a message of their own are met before the user is asked: the
    // handler answers Retry (it mended the cause), Abort or Ignore (it told the user itself, or
    // nothing needs telling), or Ask for the usual box.
    enum class Reaction { Ask, Retry, Abort, Ignore };
    void setErrorHandler(std::function<Reaction(const StepError&)> handler) { handler_ = std::move(handler); }

    // Runs one step under the trap. True when it ran or its error was ignored; false when the
    // user aborted, now or at an earlier step (the step then does not run).
    bool step(const QString& name, const std::function<void()>& body, Ignorable ignorable = Ignorable::Yes);

    bool aborted() const { return aborted_; }
    // Errors the user chose to ignore, in order.
    const QList<StepError>& ignoredErrors() const { return ignored_; }
    // The error that made the user abort.
    const StepError& abortError() const { return abortError_; }

    // Starts over: not aborted, no errors remembered.
    void reset();

    // The boundary of a Qt event handler, where nothing may cross the event loop: an error (in
    // debug mode too) is told with OK and the handler ends there. False when one was told.
    static bool guardEvent(const QString& name, const std::function<void()>& body);

    // A step passed over when it fails, with nobody asked: true when it ran. In debug mode its
    // errors reach the caller; UnansweredQuestion always does.
    static bool skipOnError(bool debugMode, const std::function<void()>& body);

private:
    bool debugMode_ = false;
    bool aborted_ = false;
    std::function<void()> rollback_;
    std::function<Reaction(const StepError&)> handler_;
    QString prefix_ = QStringLiteral("Ocurrio el error ");
    QString suffix_;
    QString title_ = QStringLiteral("Error inesperado");
    Buttons buttons_ = Buttons::AbortRetryIgnore;
    int icon_ = 0;
    QString window_;
    int silentRetries_ = 0;
    QList<StepError> ignored_;
    StepError abortError_;
};

} // namespace telvar
