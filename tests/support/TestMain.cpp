// Entry point of every test executable: an offscreen Qt application around GoogleTest.
#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "QuestionSeam.h"
#include "ScriptedAnswers.h"

namespace telvar::test {

ScriptedQuestions& answers() {
    static const auto scripted = std::make_shared<ScriptedQuestions>();
    return *scripted;
}

namespace {

std::shared_ptr<QuestionSeam> scriptedSeam() {
    // The same object as answers(), shared without owning it twice.
    return std::shared_ptr<QuestionSeam>(std::shared_ptr<void>(), &answers());
}

class AnswersListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        answers().reset();
        QuestionSeam::install(scriptedSeam());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (!answers().allConsumed()) ADD_FAILURE() << "scripted answers left over:\n" << answers().report().toStdString();
        answers().reset();
    }
};

}  // namespace
}  // namespace telvar::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never touch the real user's settings.
    QTemporaryDir settingsDir;
    if (qEnvironmentVariableIsEmpty("TELVAR_SETTINGS_DIR")) qputenv("TELVAR_SETTINGS_DIR", settingsDir.path().toUtf8());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
    ::testing::InitGoogleTest(&argc, argv);
    telvar::test::answers().setFailureHook([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    telvar::QuestionSeam::install(telvar::test::scriptedSeam());
    // End events go to listeners in reverse order: appended after the printer, the check runs
    // before the printer reports the test.
    ::testing::UnitTest::GetInstance()->listeners().Append(new telvar::test::AnswersListener);
    const int result = RUN_ALL_TESTS();
    telvar::test::stopLoopbackServers();
    return result;
}
