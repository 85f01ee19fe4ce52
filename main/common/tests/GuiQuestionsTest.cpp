/*
 * Asks questions through Ask with the GUI's answerer installed, and checks both the dialog that
 * comes up and the value that goes back to the caller. A modal dialog blocks the call that opens
 * it, so a test first queues an action with whenShown and then asks; the action runs inside the
 * dialog's event loop, reads what is shown and closes it, and then the call returns. The answerer
 * is shared state, set before each fixture test and removed after it. Questions from a worker
 * thread or for an installed window must open no dialog, and the file filter conversion is checked
 * without any.
 */
#include "Ask.h"
#include "DlgPersonal.h"
#include "GuiQuestions.h"
#include "frmMostrarTexto.h"
#include "UnansweredQuestion.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <TestSupport.h>
#include <gtest/gtest.h>

#include <thread>

using namespace telvar;

namespace {

// Real dialogs, shown offscreen; the test acts on the modal window once it is up.
class GuiQuestionsTest : public ::testing::Test {
protected:
    void SetUp() override { QuestionSeam::install(std::make_shared<GuiQuestions>()); }
    void TearDown() override { QuestionSeam::install(nullptr); }

    // Call it before the question. The zero timer fires once an event loop runs, and queues itself
    // again until a modal window is up. Each call serves one dialog; an action whose dialog never
    // opens stays queued and would act on the next one. Locals captured by reference stay valid
    // because the asking call does not return before the dialog closes.
    static void whenShown(std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            if (QWidget* w = QApplication::activeModalWidget())
                act(w);
            else
                whenShown(act);
        });
    }
    // Sorted because the order of the buttons in a box depends on the platform's style; the
    // expected lists are therefore written in sorted order too.
    static QStringList captions(QMessageBox* box) {
        QStringList out;
        for (QAbstractButton* b : box->buttons()) out << b->text();
        out.sort();
        return out;
    }
    static QAbstractButton* button(QWidget* w, const QString& text) {
        for (auto* b : w->findChildren<QAbstractButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
};

// A worker cannot show a box: a question with Cancel is cancelled, one without it fails loudly
// (its caller's catch decides), and no window opens.
TEST_F(GuiQuestionsTest, WorkerThreadGetsTheBoxClosed) {
    // Starts at a value that is no button's answer, so a call that never returned one cannot pass
    // for vbCancel.
    int withCancel = -1;
    bool unanswered = false;
    std::thread t([&] {
        withCancel = Ask::msgBox(QStringLiteral("¿Seguir?"), vbYesNoCancel);
        try {
            Ask::msgBox(QStringLiteral("¿Desea intentar la reconexión?"), vbYesNo);
        } catch (const UnansweredQuestion&) {
            unanswered = true;
        }
    });
    // The results are read after the join, so the two threads never touch them at once. The main
    // thread runs no event loop while it waits, so an answerer that handed the question over to it
    // and waited for the reply would hang here.
    t.join();
    EXPECT_EQ(withCancel, vbCancel);
    EXPECT_TRUE(unanswered);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(GuiQuestionsTest, MessageBoxButtonSets) {
    // `press` names the button to click; when it is null, `key` is sent to the box instead.
    struct Case { int style; const char* press; int key; int expected; QStringList captions; };
    // The keys test the implied answers: Escape gives Cancel where there is one and OK in a box
    // with OK alone, while vbDefaultButton2 moves the default from Sí to No, so Return gives vbNo.
    const Case cases[] = {
        {vbAbortRetryIgnore, "Reintentar", 0, vbRetry, {"Anular", "Omitir", "Reintentar"}},
        {vbYesNoCancel | vbQuestion, nullptr, Qt::Key_Escape, vbCancel, {"Cancelar", "No", "Sí"}},
        {vbYesNo | vbDefaultButton2, nullptr, Qt::Key_Return, vbNo, {"No", "Sí"}},
        {vbOKOnly, nullptr, Qt::Key_Escape, vbOK, {"Aceptar"}},
        {vbRetryCancel, "Cancelar", 0, vbCancel, {"Cancelar", "Reintentar"}},
    };
    for (const auto& c : cases) {
        QStringList seen;
        QString title;
        whenShown([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            // Captions and title are read before the click or key, which closes the box.
            seen = captions(box);
            title = box->windowTitle();
            if (c.press)
                button(box, QString::fromUtf8(c.press))->click();
            else
                QTest::keyClick(box, Qt::Key(c.key));
        });
        EXPECT_EQ(Ask::msgBox("Ocurrio el error 11: Division by zero", c.style, "Error inesperado"), c.expected)
            << c.style;
        EXPECT_EQ(seen, c.captions);
        EXPECT_EQ(title, QStringLiteral("Error inesperado"));
    }
}

TEST_F(GuiQuestionsTest, ButtonListBox) {
    // The answer is the label's position counted from 0: Comercial is 0, SIA is 2 and Cancelar is
    // 4. Labels are split at the semicolon alone, so the space after it stays in the caption, and
    // the search below needs " SIA".
    const QString labels = QStringLiteral("Comercial; Consolidador de Carga; SIA; Multinivel; Cancelar");
    whenShown([&](QWidget* w) { button(w, QStringLiteral(" SIA"))->click(); });
    EXPECT_EQ(Ask::buttons("Configurando Parametro General", "¿Que tipo de empresa es?", labels, 0, 4, 2000), 2);
    whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(Ask::buttons("t", "x", labels, 0, 4), 4);
    // Return takes the default position, here 1, and Escape above takes the cancel position, 4.
    whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(Ask::buttons("t", "x", labels, 1, 4), 1);
}

TEST_F(GuiQuestionsTest, QuestionNamingAnInstalledWindowGoesToIt) {
    QString seen;
    // No action is queued for this question, so a dialog opened by mistake would have nobody to
    // close it.
    QuestionSeam::installWindow(QStringLiteral("prueba.Caja"), [&](const Question& q) {
        seen = q.text;
        return Answer{1, {}, false};
    });
    Question q;
    q.kind = Question::Kind::Buttons;
    q.text = QStringLiteral("x");
    q.labels = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    q.window = QStringLiteral("prueba.Caja");
    EXPECT_EQ(Ask::ask(q).code, 1);
    EXPECT_EQ(seen, "x");
    // An empty function removes the window from the seam.
    QuestionSeam::installWindow(QStringLiteral("prueba.Caja"), {});
    // Without the window the program's own box answers.
    whenShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Escape then answers 0, which cannot be mistaken for the 1 the installed window gave.
    q.cancelIndex = 0;
    EXPECT_EQ(Ask::ask(q).code, 0);
}

// The text viewer of business code that loads no widgets opens through the GUI's answerer.
TEST_F(GuiQuestionsTest, ShownTextOpensTheViewer) {
    QString titulo, texto;
    whenShown([&](QWidget* w) {
        auto* visor = qobject_cast<frmMostrarTexto*>(w);
        ASSERT_TRUE(visor);
        titulo = visor->windowTitle();
        texto = visor->TxtSQL()->toPlainText();
        visor->OKButton(0)->click();
    });
    DlgPersonal::MostrarTexto(QStringLiteral("# Tablas restauradas\r\nterceros"), QStringLiteral("Informe"));
    EXPECT_EQ(titulo, QStringLiteral("Informe"));
    // Looks for a word of the second line, so the check does not depend on how the viewer shows
    // the heading or the line break.
    EXPECT_TRUE(texto.contains(QStringLiteral("terceros"))) << texto.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(GuiQuestionsTest, InputBoxAndPickList) {
    whenShown([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("telvar2026"));
        edit->setText(QStringLiteral("telvar2027"));
        qobject_cast<QDialog*>(w)->accept();
    });
    EXPECT_EQ(Ask::inputBox("Digite un nombre", "Nombre", "telvar2026"), QStringLiteral("telvar2027"));
    // The text is empty on cancel, but it would also be empty if the user accepted a blank box, so
    // the flag is what tells them apart.
    bool cancelled = false;
    whenShown([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(Ask::inputBox("Digite Posicion Inicial", "PosIni", {}, &cancelled), QString());
    EXPECT_TRUE(cancelled);

    whenShown([](QWidget* w) {
        auto* list = w->findChild<QTreeWidget*>(QStringLiteral("pickList"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->topLevelItemCount(), 3);
        list->setCurrentItem(list->topLevelItem(2));
        qobject_cast<QDialog*>(w)->accept();
    });
    // The answer is the row's position, not its key: the third row, with key "03", gives 2.
    // Cancelling gives -1, since 0 is the first row.
    EXPECT_EQ(Ask::pick("Vendedor", "", {{"01", "Ana"}, {"02", "Luis"}, {"03", "Eva"}}, {800, 4000}), 2);
    whenShown([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(Ask::pick("Vendedor", "", {{"01", "Ana"}}), -1);
}

TEST(GuiQuestions, FiltersInQtForm) {
    struct Case { QString given; QString qt; };
    // In the last case the pattern inside the label's parentheses is replaced, not repeated, the
    // semicolon between patterns becomes a space, "*.*" becomes "*", and the closing bar adds no
    // empty filter.
    const Case cases[] = {
        {"", "Todos los archivos (*)"},
        {"Libros de Excel|*.xls", "Libros de Excel (*.xls)"},
        {"Libros de Excel (*.xls)|*.xls;*.xlsx|Todos los archivos (*.*)|*.*|", "Libros de Excel (*.xls *.xlsx);;Todos los archivos (*)"},
    };
    for (const auto& c : cases) EXPECT_EQ(GuiQuestions::qtFilter(c.given), c.qt) << c.given.toStdString();
}

}  // namespace
