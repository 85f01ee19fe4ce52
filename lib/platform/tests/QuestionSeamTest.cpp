#include "Ask.h"
#include "HeadlessQuestions.h"
#include "ScriptedAnswers.h"
#include "UnansweredQuestion.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

using namespace telvar;
using telvar::test::answers;

namespace {

// A private script without the test failure hook, for checking how the script fails.
class LocalScript : public ::testing::Test {
protected:
    void SetUp() override { QuestionSeam::install(script_); }
    void TearDown() override { QuestionSeam::install(nullptr); }
    std::shared_ptr<ScriptedQuestions> script_ = std::make_shared<ScriptedQuestions>();
};

TEST(QuestionSeam, ButtonCaptionsSplitLikeTheProgramsBox) {
    struct Case { QString text; QStringList labels; };
    const Case cases[] = {
        {"Abortar; Reintentar; Ignorar", {"Abortar", " Reintentar", " Ignorar"}},
        {"Guardar;Descartar;Volver", {"Guardar", "Descartar", "Volver"}},
        {"Aceptar", {"Aceptar"}},
        {"a;b;c;d;e;f;g;h", {"a", "b", "c", "d", "e", "f", "g;h"}},
        {"a;;b", {"a"}},
        {"a;b;", {"a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Question::splitButtons(c.text), c.labels) << c.text.toStdString();
}

TEST(QuestionSeam, ScriptedAnswersReachTheCaller) {
    answers().answerMessage(vbNo).title("Confirmar").text("¿Desea continuar?");
    answers().answerButton(1).textContains("tipo de empresa");
    answers().cancel(Question::Kind::Buttons);
    answers().answerInput("telvar2027").title("Nombre para crear nueva Base de Datos");
    answers().cancel(Question::Kind::Input);
    answers().answerOpenFile("/tmp/libro.xlsx");
    answers().cancel(Question::Kind::SaveFile);
    answers().answerFolder("/tmp");
    answers().answerColour(0x0000FF);
    answers().cancel(Question::Kind::Colour);
    answers().answerPrinter("PDF");
    answers().answerPick(2);
    answers().cancel(Question::Kind::Message);

    EXPECT_EQ(Ask::msgBox("¿Desea continuar?", vbYesNo | vbQuestion, "Confirmar"), vbNo);
    EXPECT_EQ(Ask::buttons("Configurando Parametro General", "¿Que tipo de empresa es?",
                           "Comercial; Consolidador de Carga; SIA; Multinivel; Cancelar", 0, 4, 2000),
              1);
    EXPECT_EQ(Ask::buttons("t", "closed", "Si; No", 0, 1), 1);  // closing gives the cancel position
    bool cancelled = true;
    EXPECT_EQ(Ask::inputBox("Digite un nombre para la Base de Datos", "Nombre para crear nueva Base de Datos",
                            "telvar2026", &cancelled),
              QStringLiteral("telvar2027"));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Ask::inputBox("Digite Posicion Inicial", "PosIni", {}, &cancelled), QString());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Ask::openFile("Abrir", "Libros de Excel|*.xlsx"), QStringLiteral("/tmp/libro.xlsx"));
    EXPECT_EQ(Ask::saveFile("Guardar", "Libros de Excel|*.xls"), QString());
    EXPECT_EQ(Ask::folder("Carpeta"), QStringLiteral("/tmp"));
    EXPECT_EQ(Ask::colour(0, true), 0x0000FF);
    EXPECT_EQ(Ask::colour(), -1);
    EXPECT_EQ(Ask::printer(), QStringLiteral("PDF"));
    EXPECT_EQ(Ask::pick("Vendedor", "", {{"01", "Ana"}, {"02", "Luis"}, {"03", "Eva"}}, {800, 4000}), 2);
    EXPECT_EQ(Ask::msgBox("Proceso terminado", vbOKOnly), vbOK);  // closing an OK box is OK

    const QList<Question> asked = answers().asked();
    ASSERT_EQ(asked.size(), 13);
    EXPECT_EQ(asked[1].labels.size(), 5);
    EXPECT_EQ(asked[1].cancelIndex, 4);
    EXPECT_EQ(asked[1].buttonWidth, 2000);
    EXPECT_EQ(asked[3].defaultText, QStringLiteral("telvar2026"));
}

TEST(QuestionSeam, SaveDialogTellsTheFilterLeftChosen) {
    answers().answerSaveFile("/tmp/informe", 3);
    answers().answerSaveFile("/tmp/otro");
    answers().cancel(Question::Kind::SaveFile);
    int elegido = 0;
    EXPECT_EQ(Ask::saveFile("Guardar", "A|*.a|B|*.b|C|*.c", 1, {}, {}, &elegido), QStringLiteral("/tmp/informe"));
    EXPECT_EQ(elegido, 3);
    EXPECT_EQ(Ask::saveFile("Guardar", "A|*.a|B|*.b", 2, {}, {}, &elegido), QStringLiteral("/tmp/otro"));
    EXPECT_EQ(elegido, 2);  // not told: the one asked
    EXPECT_EQ(Ask::saveFile("Guardar", "A|*.a", 1, {}, {}, &elegido), QString());
}

TEST_F(LocalScript, UnexpectedQuestionsFailLoudly) {
    struct Case {
        const char* what;
        std::function<void()> queue;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"nothing queued", [] {}, [] { Ask::msgBox("Hola"); }},
        {"other kind", [&] { script_->answerInput("x"); }, [] { Ask::msgBox("Hola"); }},
        {"other title", [&] { script_->answerMessage(vbOK).title("Aviso"); }, [] { Ask::msgBox("Hola", vbOKOnly, "Error"); }},
        {"other text", [&] { script_->answerMessage(vbOK).text("Adios"); }, [] { Ask::msgBox("Hola"); }},
        {"text lacks", [&] { script_->answerMessage(vbOK).textContains("Adios"); }, [] { Ask::msgBox("Hola"); }},
        {"answer not offered", [&] { script_->answerMessage(vbIgnore); }, [] { Ask::msgBox("Hola", vbRetryCancel); }},
        {"button past the end", [&] { script_->answerButton(3); }, [] { Ask::buttons("t", "x", "A; B", 0, 1); }},
        {"closing a Yes/No box", [&] { script_->cancel(Question::Kind::Message); }, [] { Ask::msgBox("x", vbYesNo); }},
    };
    for (const auto& c : cases) {
        script_->reset();
        c.queue();
        EXPECT_THROW(c.ask(), UnansweredQuestion) << c.what;
        EXPECT_TRUE(script_->allConsumed()) << c.what;
    }
    script_->reset();
    script_->answerMessage(vbOK).title("Aviso");
    EXPECT_FALSE(script_->allConsumed());
    EXPECT_EQ(script_->report(), QStringLiteral("unused answer for a message box titled \"Aviso\""));
    EXPECT_THROW(Ask::msgBox("Hola", vbOKOnly, "Otro"), UnansweredQuestion);
    EXPECT_EQ(script_->failures().size(), 1);
    EXPECT_TRUE(script_->failures()[0].contains("Otro"));
}

TEST(QuestionSeam, WithNoAnswererAQuestionFailsInsteadOfWaiting) {
    QuestionSeam::install(std::make_shared<HeadlessQuestions>());
    EXPECT_THROW(Ask::msgBox("¿Desea continuar?", vbYesNo), UnansweredQuestion);
    EXPECT_THROW(Ask::openFile("Abrir"), UnansweredQuestion);
    QuestionSeam::install(nullptr);  // nothing installed: the same
    EXPECT_THROW(Ask::inputBox("x"), UnansweredQuestion);
}

}  // namespace
