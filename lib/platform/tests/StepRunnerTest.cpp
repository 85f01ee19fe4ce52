/*
 * Runs StepRunner through a small three-step operation whose second step fails a set number of
 * times, and checks which steps ran, whether the operation completed and how often it was rolled
 * back. The message boxes are answered from a script, so a test queues its answers first, runs the
 * steps and then looks at what was asked. Handlers, silent retries, debug mode and the static
 * guards change the route an error takes before, or instead of, the box. The last test covers
 * Err(), whose state outlives a raise and is therefore cleared at the end.
 */
#include "ErrObject.h"
#include "ScriptedAnswers.h"
#include "StepRunner.h"
#include "UnansweredQuestion.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

using namespace telvar;
using telvar::test::answers;

namespace {

const QString kTitle = QStringLiteral("Error inesperado");

// An operation of three steps; the second fails `failures` times with error 11.
struct Operation {
    StepRunner run;
    QStringList done;
    int failures = 1;
    int rollbacks = 0;

    explicit Operation(bool debug = false) : run(debug) {
        // The callback holds `this`, so an Operation has to stay where it was built: a copy's
        // runner would still count rollbacks in the original.
        run.setRollback([this] { ++rollbacks; });
    }
    // Stops at the first step that returns false, so `done` shows how far the operation got.
    // `second` tells the runner whether the failing step may be skipped.
    bool go(StepRunner::Ignorable second = StepRunner::Ignorable::Yes) {
        if (!run.step("uno", [&] { done << "uno"; })) return false;
        if (!run.step("dos", [&] {
                // The count drops on each attempt, not on each call of go(): with failures = 1 the
                // first attempt throws and the repeated one finds 0 and succeeds.
                if (failures-- > 0) throw VbError::divisionByZero();
                done << "dos";
            }, second))
            return false;
        return run.step("tres", [&] { done << "tres"; });
    }
};

TEST(StepRunner, TheThreeAnswers) {
    struct Case {
        const char* what;
        int answer;
        bool completed;
        QStringList done;
        int rollbacks;
    };
    // Abort leaves only "uno" and rolls back once; Retry runs "dos" again, which now works; Ignore
    // goes on to "tres" without "dos" and still counts as completed.
    const Case cases[] = {
        {"Abort", vbAbort, false, {"uno"}, 1},
        {"Retry", vbRetry, true, {"uno", "dos", "tres"}, 0},
        {"Ignore", vbIgnore, true, {"uno", "tres"}, 0},
    };
    for (const auto& c : cases) {
        // The answer also carries the title and text expected of the box, and is queued before
        // go() because the question comes up inside the failing step.
        answers().answerMessage(c.answer).title(kTitle).text("Ocurrio el error 11: Division by zero");
        Operation op;
        EXPECT_EQ(op.go(), c.completed) << c.what;
        EXPECT_EQ(op.done, c.done) << c.what;
        EXPECT_EQ(op.rollbacks, c.rollbacks) << c.what;
        EXPECT_EQ(op.run.aborted(), !c.completed) << c.what;
        EXPECT_ALL_ANSWERED() << c.what;
    }
    EXPECT_EQ(answers().asked().back().style, vbAbortRetryIgnore);
}

TEST(StepRunner, RetryUntilTheStepWorksAndRememberWhatWasIgnored) {
    answers().answerMessage(vbRetry);
    answers().answerMessage(vbRetry);
    Operation op;
    // Two failures use up both Retry answers; the third attempt adds "dos", once only.
    op.failures = 2;
    EXPECT_TRUE(op.go());
    EXPECT_EQ(op.done, QStringList({"uno", "dos", "tres"}));

    answers().answerMessage(vbIgnore);
    StepRunner run;
    // Raised without a description, so the box shows the standard text for number 5. step()
    // returns true although its body threw, and the error is kept in ignoredErrors().
    EXPECT_TRUE(run.step("a", [] { Err().raise(5, "Principal"); }));
    ASSERT_EQ(run.ignoredErrors().size(), 1);
    EXPECT_EQ(run.ignoredErrors()[0].step, QStringLiteral("a"));
    EXPECT_EQ(run.ignoredErrors()[0].number, 5);
    EXPECT_EQ(answers().asked().back().text, QStringLiteral("Ocurrio el error 5: Invalid procedure call or argument"));
}

TEST(StepRunner, IgnoreIsNotOfferedWhereItWouldCorruptState) {
    // With Ignore ruled out the box offers Retry and Cancel, and Cancel does what Abort does
    // elsewhere: one rollback, and the error stays readable with its step's name.
    answers().answerMessage(vbCancel).title(kTitle).text("Ocurrio el error 11: Division by zero");
    Operation op;
    EXPECT_FALSE(op.go(StepRunner::Ignorable::No));
    EXPECT_EQ(answers().asked().back().style, vbRetryCancel);
    EXPECT_EQ(op.rollbacks, 1);
    EXPECT_EQ(op.run.abortError().number, 11);
    EXPECT_EQ(op.run.abortError().step, QStringLiteral("dos"));
    // An aborted runner stays aborted: a later step returns false and its body is never entered.
    EXPECT_FALSE(op.run.step("later", [] { ADD_FAILURE() << "ran after abort"; }));
}

TEST(StepRunner, AnIgnoreAnswerToARetryCancelBoxIsRefused) {
    // A script of the test's own takes the bad answer, and the seam is given nullptr at the end so
    // that this script does not stay installed.
    auto script = std::make_shared<ScriptedQuestions>();
    QuestionSeam::install(script);
    script->answerMessage(vbIgnore);
    Operation op;
    // vbIgnore is not a button of a Retry/Cancel box. The refusal must leave step() as an
    // exception; were it trapped like a step's error, a wrongly scripted test would go unnoticed.
    EXPECT_THROW(op.go(StepRunner::Ignorable::No), UnansweredQuestion);
    EXPECT_EQ(op.done, QStringList({"uno"}));
    QuestionSeam::install(nullptr);
}

TEST(StepRunner, DebugModeInstallsNoTrap) {
    Operation op(true);
    // The error goes straight through step() to the caller, so the runner neither rolls back nor
    // reaches "tres".
    EXPECT_THROW(op.go(), VbError);  // no question asked: the script is empty
    EXPECT_EQ(op.done, QStringList({"uno"}));
    EXPECT_EQ(op.rollbacks, 0);
}

TEST(StepRunner, OtherExceptionsAndMessageWording) {
    // An exception that is not a VbError is reported as number 51 with its what() as the
    // description. The text is prefix, number, colon and description, so the prefix has to bring
    // its own trailing blank.
    answers().answerMessage(vbIgnore).text("Ocurrió el error 51: disco lleno");
    StepRunner run;
    run.setMessagePrefix(QStringLiteral("Ocurrió el error "));
    EXPECT_TRUE(run.step("x", [] { throw std::runtime_error("disco lleno"); }));
}

TEST(StepRunner, SilentRetriesThenTheBoxWithItsIcon) {
    // Two quiet repetitions, then the question; a Retry that fails again asks at once.
    answers().answerMessage(vbRetry).text("Ocurrio el error 11: Division by zero");
    answers().answerMessage(vbRetry);
    Operation op;
    // Five attempts in all: the first and two silent repetitions fail, the first box's Retry fails
    // as the fourth, and the second box's Retry succeeds. If a Retry renewed the silent ones, the
    // fifth attempt would pass unasked and leave an answer over.
    op.failures = 4;
    op.run.setSilentRetries(2);
    op.run.setIcon(vbCritical);
    EXPECT_TRUE(op.go());
    EXPECT_EQ(op.done, QStringList({"uno", "dos", "tres"}));
    EXPECT_EQ(answers().asked().back().style, vbAbortRetryIgnore | vbCritical);
    EXPECT_ALL_ANSWERED();
}

TEST(StepRunner, AnErrorHandlerMeetsItsErrorsBeforeTheBox) {
    // Retry after mending, Abort and Ignore without a box; Ask falls back to the box.
    struct Case {
        const char* what;
        StepRunner::Reaction reaction;
        bool completed;
        QStringList done;
        int rollbacks;
    };
    const Case cases[] = {
        {"Retry", StepRunner::Reaction::Retry, true, {"uno", "dos", "tres"}, 0},
        {"Abort", StepRunner::Reaction::Abort, false, {"uno"}, 1},
        {"Ignore", StepRunner::Reaction::Ignore, true, {"uno", "tres"}, 0},
    };
    for (const auto& c : cases) {
        Operation op;
        QList<int> seen;
        // The handler captures `seen` and `c` by reference; both outlive the go() call that uses
        // it.
        op.run.setErrorHandler([&](const StepRunner::StepError& e) {
            seen << e.number;
            return c.reaction;
        });
        EXPECT_EQ(op.go(), c.completed) << c.what;
        EXPECT_EQ(op.done, c.done) << c.what;
        EXPECT_EQ(op.rollbacks, c.rollbacks) << c.what;
        // One call per failure: after Retry the second attempt works, so the handler sees 11 just
        // once.
        EXPECT_EQ(seen, QList<int>{11}) << c.what;
    }
    // Checked before any answer is queued: the three reactions above settled the error without a
    // box.
    EXPECT_TRUE(answers().asked().isEmpty());

    answers().answerMessage(vbIgnore).text("Ocurrio el error 11: Division by zero");
    Operation op;
    op.run.setErrorHandler([](const StepRunner::StepError&) { return StepRunner::Reaction::Ask; });
    EXPECT_TRUE(op.go());
    EXPECT_ALL_ANSWERED();
}

TEST(StepRunner, AnEventHandlerOnlyTellsTheError) {
    // OK only: an ignorable step goes on, one that is not aborts.
    for (const auto ignorable : {StepRunner::Ignorable::Yes, StepRunner::Ignorable::No}) {
        answers().answerMessage(vbOK).title(kTitle).text("Ocurrio el error 11: Division by zero");
        Operation op;
        op.run.setButtons(StepRunner::Buttons::OkOnly);
        // OK leaves the user no choice, so the step's own Ignorable value decides between going on
        // and aborting.
        EXPECT_EQ(op.go(ignorable), ignorable == StepRunner::Ignorable::Yes);
        EXPECT_EQ(answers().asked().back().style, vbOKOnly);
    }
    answers().answerMessage(vbOK).text("Ocurrio el error 51: caja rota");
    // guardEvent returns false once the error has been told, and true when the body ends normally,
    // in which case no answer is used.
    EXPECT_FALSE(StepRunner::guardEvent("tecla", [] { throw std::runtime_error("caja rota"); }));
    EXPECT_TRUE(StepRunner::guardEvent("tecla", [] {}));
    // A missing answer is a fault of the test, not of the event, so it has to escape the guard.
    EXPECT_THROW(StepRunner::guardEvent("tecla", [] { throw UnansweredQuestion(QStringLiteral("x")); }), UnansweredQuestion);
    EXPECT_ALL_ANSWERED();
}

TEST(StepRunner, SkipOnErrorAsksNobody) {
    EXPECT_TRUE(StepRunner::skipOnError(false, [] {}));
    // False means the body threw. A VbError leaves its number in Err() for the caller to look at,
    // as after On Error Resume Next.
    EXPECT_FALSE(StepRunner::skipOnError(false, [] { throw VbError::divisionByZero(); }));
    EXPECT_EQ(Err().number(), 11);
    EXPECT_FALSE(StepRunner::skipOnError(false, [] { throw std::runtime_error("x"); }));
    // With true as first argument the error is not swallowed but reaches the caller.
    EXPECT_THROW(StepRunner::skipOnError(true, [] { throw VbError::divisionByZero(); }), VbError);
    EXPECT_THROW(StepRunner::skipOnError(false, [] { throw UnansweredQuestion(QStringLiteral("x")); }), UnansweredQuestion);
    Err().clear();
}

TEST(ErrObject, RaiseSetsTheFieldsAndThrows) {
    struct Case { int number; QString description; QString expected; };
    // An empty description is filled in from the number: 13 has a text of its own, 30001 gets the
    // general one. A description that is given, as for 30002, is kept.
    const Case cases[] = {
        {13, {}, QStringLiteral("Type mismatch")},
        {30001, {}, QStringLiteral("Application-defined or object-defined error")},
        {30002, QStringLiteral("Sin conexion"), QStringLiteral("Sin conexion")},
    };
    for (const auto& c : cases) {
        try {
            Err().raise(c.number, "cFormulario", c.description);
            ADD_FAILURE() << "no throw";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), c.expected);
            EXPECT_EQ(e.source(), QStringLiteral("cFormulario"));
        }
        // Err() still holds the error after the exception has been caught, with the same number
        // and text as the exception.
        EXPECT_EQ(Err().number(), c.number);
        EXPECT_EQ(Err().description(), c.expected);
    }
    Err().clear();
    EXPECT_EQ(Err().number(), 0);
    EXPECT_TRUE(Err().description().isEmpty());
}

}  // namespace
