/*
 * Exercises the layer that lets paths stored with backslashes and in any letter case work on a
 * file system that distinguishes case, and the choice of the folder where the program keeps its
 * files. The fixture builds a small tree with mixed-case names, and the tests compare resolved
 * paths, listings and deletions with what is really on disk. The folder tests change process-wide
 * state, environment variables and an explicit path, and have to put it back before ending.
 */
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "ProgramFolderChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using telvar::FileSystem;
using telvar::ProgramFolder;

namespace {

// GoogleTest makes a new fixture for each test, so each has its own temporary tree, removed with
// dir_. Deleting or adding files in one test cannot disturb another.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path();
        QDir(root_).mkpath(QStringLiteral("Reportes"));
        QDir(root_).mkpath(QStringLiteral("FotosMini"));
        for (const char* f : {"Reportes/Ventas.INI", "a.tmp", "B.TMP", "c.tmpx", "keep.txt", "FotosMini/P01-1.jpg"})
            touch(root_ + u'/' + QString::fromUtf8(f));
    }
    // Creates an empty file, closed when f goes out of scope. The ASSERT leaves only this helper,
    // so the calling test continues after a failure.
    static void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir_;
    QString root_;
};

TEST_F(FileSystemTest, ResolvesStoredPathsInAnyCase) {
    // Matching goes part by part: backslashes become slashes and existing parts take the case they
    // have on disk. From the first missing part on, the text stays as given, so
    // /reportes/Nuevo/x.ini becomes /Reportes/Nuevo/x.ini and a new file lands in the existing
    // folder. A final slash is kept.
    struct Case { QString given; QString resolved; };
    const Case cases[] = {
        {root_ + QStringLiteral("\\reportes\\ventas.ini"), root_ + QStringLiteral("/Reportes/Ventas.INI")},
        {root_ + QStringLiteral("/FOTOSMINI/p01-1.JPG"), root_ + QStringLiteral("/FotosMini/P01-1.jpg")},
        {root_ + QStringLiteral("/reportes/Nuevo/x.ini"), root_ + QStringLiteral("/Reportes/Nuevo/x.ini")},
        {root_ + QStringLiteral("/Reportes/"), root_ + QStringLiteral("/Reportes/")},
        {root_ + QStringLiteral("/b.tmp"), root_ + QStringLiteral("/B.TMP")},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSystem::resolveCase(c.given), c.resolved) << c.given.toStdString();
    EXPECT_TRUE(FileSystem::exists(root_ + QStringLiteral("\\REPORTES\\VENTAS.ini")));
    EXPECT_TRUE(FileSystem::isFolder(root_ + QStringLiteral("/fotosmini")));
    EXPECT_FALSE(FileSystem::exists(root_ + QStringLiteral("/Reportes/Compras.ini")));
    EXPECT_FALSE(FileSystem::exists(QString()));
    // Names that differ only in case: the first of the folder's sorted listing.
    touch(root_ + QStringLiteral("/dup.TXT"));
    touch(root_ + QStringLiteral("/DUP.txt"));
    // QDir name filters ignore case by default, so one pattern lists both files in the order that
    // resolveCase must follow.
    const QStringList dobles = QDir(root_).entryList({QStringLiteral("dup.txt")});
    // Needs a file system that distinguishes case; elsewhere the second touch would open the first
    // file again and the list would have one entry.
    ASSERT_EQ(dobles.size(), 2);
    EXPECT_EQ(FileSystem::resolveCase(root_ + QStringLiteral("/Dup.Txt")), root_ + u'/' + dobles.first());
}

TEST_F(FileSystemTest, CreatesListsAndDeletesByPattern) {
    EXPECT_TRUE(FileSystem::createPath(root_ + QStringLiteral("\\LOGs\\2026\\12")));
    EXPECT_TRUE(QDir(root_ + QStringLiteral("/LOGs/2026/12")).exists());
    EXPECT_TRUE(FileSystem::createPath(root_ + QStringLiteral("/reportes")));  // exists in another case
    // Finding the folder under another case must not leave a second one beside it, which would
    // split the files between the two.
    EXPECT_FALSE(QDir(root_ + QStringLiteral("/reportes")).exists());

    // The pattern ignores case but must match the whole name: B.TMP is listed and c.tmpx is not.
    EXPECT_EQ(FileSystem::listByPattern(root_, QStringLiteral("*.tmp")), QStringList({"a.tmp", "B.TMP"}));
    EXPECT_EQ(FileSystem::listByPattern(root_ + QStringLiteral("/fotosmini"), QStringLiteral("p01-?.JPG")),
              QStringList({"P01-1.jpg"}));
    // Returns how many files were deleted; the folder part of the argument is a path and the last
    // part the pattern. Repeating it below finds nothing and gives 0.
    EXPECT_EQ(FileSystem::deleteByPattern(root_ + QStringLiteral("\\*.TMP")), 2);
    EXPECT_EQ(QDir(root_).entryList(QDir::Files), QStringList({"c.tmpx", "keep.txt"}));
    EXPECT_EQ(FileSystem::deleteByPattern(root_ + QStringLiteral("/*.tmp")), 0);
}

TEST_F(FileSystemTest, ProgramFolderComesFromTheEnvironmentOrTheExecutable) {
    // The variable belongs to the whole process, so its value is kept here and put back at the end
    // for the tests that follow.
    const QByteArray saved = qgetenv("TELVAR_HOME");
    qputenv("TELVAR_HOME", (root_ + u'/').toUtf8());
    // The final slash given in the variable is removed, so that joining a file name does not
    // double it.
    EXPECT_EQ(ProgramFolder::path(), root_);
    EXPECT_EQ(ProgramFolder::filePath(QStringLiteral("\\REPORTES\\ventas.ini")), root_ + QStringLiteral("/Reportes/Ventas.INI"));
    EXPECT_EQ(ProgramFolder::filePath(QStringLiteral("vbTelvarMnu.ini")), root_ + QStringLiteral("/vbTelvarMnu.ini"));
    // A path set explicitly wins over the variable, which still points to root_ at this moment.
    ProgramFolder::setPath(root_ + QStringLiteral("/Reportes"));
    EXPECT_EQ(ProgramFolder::path(), root_ + QStringLiteral("/Reportes"));
    // An empty path withdraws the explicit choice. Without this and the unsetenv below, the
    // executable's folder would not be reached as the last resort.
    ProgramFolder::setPath(QString());
    qunsetenv("TELVAR_HOME");
    EXPECT_EQ(ProgramFolder::path(), QCoreApplication::applicationDirPath());
    if (!saved.isEmpty()) qputenv("TELVAR_HOME", saved);
}

}  // namespace

// Installed system-wide the executable's folder is read-only: the user's data folder takes its
// place, made on first use. /proc stands for such a folder (no file can be made there, even by root);
// the package's own folder is never written, whoever runs the program.
TEST(ProgramFolderChoice, TelvarHomeThenExecutableFolderThenUserDataFolder) {
    QTemporaryDir exe, data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // Sends the user data folder to a temporary one, so the test neither depends on nor touches
    // the real folder of whoever runs it.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // A configured folder is taken before the others are considered, even with an executable
    // folder that cannot be written.
    EXPECT_EQ(telvar::chooseProgramFolder(QStringLiteral("/srv/telvar/"), QStringLiteral("/proc")), QStringLiteral("/srv/telvar"));
    EXPECT_EQ(telvar::chooseProgramFolder(QString(), exe.path()), exe.path());
    EXPECT_EQ(telvar::chooseProgramFolder(QString(), QStringLiteral("/proc")), data.path() + QStringLiteral("/TelvarSQL"));
    EXPECT_TRUE(QDir(data.path() + QStringLiteral("/TelvarSQL")).exists());
    // Deciding whether a folder can be written involves trying it, and the trial file has to be
    // gone afterwards, hidden ones included.
    EXPECT_TRUE(QDir(exe.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the probe leaves nothing behind";
    // The package's folder, even where it can be written (root, or the package unpacked by hand).
    const QString paquete = exe.path() + QStringLiteral("/raiz/opt/telvarsql");
    // This folder is writable, so a choice based only on a write trial would accept it; the ending
    // of its path is what must send the choice to the user's data folder.
    ASSERT_TRUE(QDir().mkpath(paquete));
    EXPECT_EQ(telvar::chooseProgramFolder(QString(), paquete), data.path() + QStringLiteral("/TelvarSQL"));
    EXPECT_TRUE(QDir(paquete).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    if (before.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", before);
}
