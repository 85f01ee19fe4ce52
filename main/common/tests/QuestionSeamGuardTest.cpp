// Modal questions go through the question seam: only its GUI answerer may open Qt's standard
// dialogs. Tests may name them to drive the answerer.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Reads the .cpp and .h files under lib, main and installer and lists those whose text holds a
// dialog class as a whole word, so an #include or a comment naming one counts too.
TEST(QuestionSeamGuard, NoStandardDialogsOutsideTheGuiAnswerer) {
    const QString root = QStringLiteral(TELVAR_SOURCE_DIR);
    const QRegularExpression dialogs(QStringLiteral("\\b(QMessageBox|QFileDialog|QInputDialog|QColorDialog|QPrintDialog)\\b"));
    QStringList offenders;
    for (const char* top : {"lib", "main", "installer"}) {
        QDirIterator it(root + u'/' + QString::fromUtf8(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Dropping the root and its slash leaves a path such as main/common/GuiQuestions.cpp,
            // which the prefixes below can match.
            const QString rel = path.mid(root.size() + 1);
            // The dot ending each prefix takes in both header and source, but not a longer name
            // such as GuiQuestionsX.cpp.
            if (rel.contains(QStringLiteral("/tests/")) || rel.startsWith(QStringLiteral("main/common/GuiQuestions.")) ||
                rel.startsWith(QStringLiteral("main/common/DialogosEstandar.")))
                continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && dialogs.match(QString::fromUtf8(f.readAll())).hasMatch()) offenders << rel;
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << "ask through telvar::Ask instead: " << offenders.join(u' ').toStdString();
}
