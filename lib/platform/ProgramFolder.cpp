#include "ProgramFolder.h"

#include "FileSystem.h"
#include "ProgramFolderChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace telvar {

namespace {
QMutex gMutex;
QString gOverride;

QString clean(const QString& folder) {
    QString p = QDir::cleanPath(FileSystem::localSeparators(folder));
    if (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return p;
}

// Permissions alone do not tell (root passes them, a read-only mount does not): a file is tried.
bool writable(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.telvar-XXXXXX"));
    return probe.open();
}

// The package's own folder: whoever runs the installed program, root included, its data go to the
// user's folder, never beside the program.
bool packageFolder(const QString& exeFolder) {
#ifdef TELVAR_PACKAGE_PREFIX
    const QString prefix = QStringLiteral(TELVAR_PACKAGE_PREFIX);
    return exeFolder == prefix || exeFolder.endsWith(prefix);
#else
    Q_UNUSED(exeFolder);
    return false;
#endif
}

QString executableFolder() {
    if (QCoreApplication::instance()) return clean(QCoreApplication::applicationDirPath());
    return clean(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).section(u'/', 0, -2);
}
}  // namespace

QString chooseProgramFolder(const QString& home, const QString& exeFolder) {
    if (!home.isEmpty()) return clean(home);
    static QMutex probed;
    static QHash<QString, QString> chosen;  // one probe per folder
    QMutexLocker lock(&probed);
    const auto known = chosen.constFind(exeFolder);
    if (known != chosen.cend()) return *known;
    QString folder = exeFolder;
    if (packageFolder(exeFolder) || !writable(exeFolder)) {
        // Installed system-wide: the user's own data folder.
        folder = clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TelvarSQL"));
        QDir().mkpath(folder);
        // The tips the package puts beside the program are read from the program folder.
        const QString tips = QStringLiteral("/TIPOFDAY.TXT");
        if (!QFileInfo::exists(folder + tips)) QFile::copy(exeFolder + tips, folder + tips);
    }
    chosen.insert(exeFolder, folder);
    return folder;
}

QString ProgramFolder::path() {
    {
        QMutexLocker lock(&gMutex);
        if (!gOverride.isEmpty()) return gOverride;
    }
    const QString home = qEnvironmentVariable("TELVAR_HOME");
    return chooseProgramFolder(home, home.isEmpty() ? executableFolder() : QString());
}

void ProgramFolder::setPath(const QString& folder) {
    QMutexLocker lock(&gMutex);
    gOverride = folder.isEmpty() ? QString() : clean(folder);
}

QString ProgramFolder::filePath(const QString& relative) {
    QString rel = FileSystem::localSeparators(relative);
    while (rel.startsWith(u'/')) rel.remove(0, 1);
    const QString base = path();
    return FileSystem::resolveCase(rel.isEmpty() ? base : base + u'/' + rel);
}

}  // namespace telvar
