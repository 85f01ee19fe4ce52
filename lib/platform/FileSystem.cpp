#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>

namespace telvar {

namespace {

// The entries of `folder` equal to `name` in any letter case, in one pass of the folder without
// the file information a listing builds for every entry: counted up to two, the first one met in
// *match. -1 when the folder cannot be read.
int caseMatches(const QString& folder, const QString& name, QString* match) {
    DIR* d = opendir(QFile::encodeName(folder).constData());
    if (!d) return -1;
    int n = 0;
    while (n < 2) {
        const dirent* e = readdir(d);
        if (!e) break;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        const QString entry = QFile::decodeName(e->d_name);
        if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
        if (n++ == 0) *match = entry;
    }
    closedir(d);
    return n;
}

}  // namespace

QString FileSystem::localSeparators(const QString& path) {
    return QString(path).replace(u'\\', u'/');
}

QString FileSystem::resolveCase(const QString& path) {
    const QString p = localSeparators(path);
    if (p.isEmpty() || QFileInfo::exists(p)) return p;
    const bool absolute = p.startsWith(u'/');
    const QStringList parts = p.split(u'/');
    QString done = absolute ? QStringLiteral("/") : QString();
    int i = absolute ? 1 : 0;
    for (; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const QString base = done.isEmpty() ? QStringLiteral(".") : done;
        QString found = part;
        if (!part.isEmpty() && part != u'.' && part != QStringLiteral("..") &&
            !QFileInfo::exists(QDir(base).filePath(part))) {
            // Mostly nothing or one entry matches; between several the sorted listing's first wins.
            QString only;
            const int matches = caseMatches(base, part, &only);
            found = QString();
            if (matches == 1) {
                found = only;
            } else if (matches > 1) {
                const QStringList names =
                    QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& n : names)
                    if (n.compare(part, Qt::CaseInsensitive) == 0) { found = n; break; }
            }
            if (found.isNull()) break;  // nothing there: the rest stays as given
        }
        if (!done.isEmpty() && !done.endsWith(u'/')) done += u'/';
        done += found;
    }
    for (; i < parts.size(); ++i) {
        if (!done.isEmpty() && !done.endsWith(u'/')) done += u'/';
        done += parts[i];
    }
    return done;
}

FileSystem::CaseIndex::CaseIndex(const QString& folder) { take(resolveCase(folder), true); }

FileSystem::CaseIndex FileSystem::CaseIndex::ofResolved(const QString& folder, bool listed) {
    CaseIndex i;
    i.take(folder, listed);
    return i;
}

void FileSystem::CaseIndex::take(const QString& resolved, bool listed) {
    folder_ = resolved;
    if (!folder_.isEmpty() && !folder_.endsWith(u'/')) folder_ += u'/';
    if (!listed) return;
    // The listing's order is resolveCase's: the first entry matching in any case wins.
    const QStringList names = QDir(folder_.isEmpty() ? QStringLiteral(".") : folder_)
                                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : names) names_.insert(n);
    for (auto it = names.crbegin(); it != names.crend(); ++it) byLowerCase_.insert(it->toLower(), *it);
}

QString FileSystem::CaseIndex::path(const QString& name) const {
    const QString hallada = find(name);
    return hallada.isEmpty() ? folder_ + name : hallada;
}

QString FileSystem::CaseIndex::find(const QString& name) const {
    if (name.isEmpty()) return QString();
    if (names_.contains(name)) return folder_ + name;
    const auto it = byLowerCase_.constFind(name.toLower());
    return it == byLowerCase_.cend() ? QString() : folder_ + *it;
}

bool FileSystem::exists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(resolveCase(path));
}

bool FileSystem::isFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(resolveCase(path)).isDir();
}

bool FileSystem::createPath(const QString& folder) {
    const QString p = resolveCase(folder);
    return QDir().mkpath(p) && QFileInfo(p).isDir();
}

QStringList FileSystem::listByPattern(const QString& folder, const QString& pattern) {
    QDir dir(resolveCase(folder));
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setNameFilters({pattern});  // QDir matches name filters in any letter case
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryList();
}

int FileSystem::deleteByPattern(const QString& patternPath) {
    const QString p = localSeparators(patternPath);
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : p.left(slash));
    const QString pattern = p.mid(slash + 1);
    if (pattern.isEmpty()) return 0;
    const QDir dir(resolveCase(folder));
    int n = 0;
    for (const QString& name : listByPattern(dir.path(), pattern))
        if (QFile::remove(dir.filePath(name))) ++n;
    return n;
}

}  // namespace telvar
