#include "ProgramFolder.h"

#include "FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace telvar {

namespace {
QMutex gMutex;
QString gOverride;

QString clean(const QString& folder) {
    QString p = QDir::cleanPath(FileSystem::localSeparators(folder));
    if (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    return p;
}
}  // namespace

QString ProgramFolder::path() {
    {
        QMutexLocker lock(&gMutex);
        if (!gOverride.isEmpty()) return gOverride;
    }
    const QString home = qEnvironmentVariable("TELVAR_HOME");
    if (!home.isEmpty()) return clean(home);
    if (QCoreApplication::instance()) return clean(QCoreApplication::applicationDirPath());
    return clean(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).section(u'/', 0, -2);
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
