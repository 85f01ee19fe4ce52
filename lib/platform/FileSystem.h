#pragma once
// File helpers for paths the system stores or builds the Windows way: "\" separators and names
// whose letter case need not match the disk.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace telvar {

class FileSystem {
public:
    // "\" becomes "/"; nothing else changes.
    static QString localSeparators(const QString& path);
    // The path with "\" as "/" and every part that exists on the disk in another letter case
    // spelled as on the disk; parts that match nothing are kept as given.
    static QString resolveCase(const QString& path);

    // File or folder, found in any letter case.
    static bool exists(const QString& path);
    static bool isFolder(const QString& path);
    // Creates the folder and every missing parent; true when it exists afterwards.
    static bool createPath(const QString& folder);
    // Names of the files of a folder matching a wildcard ("*.tmp", "ABC-?.jpg") in any letter
    // case, sorted; folders are not listed.
    static QStringList listByPattern(const QString& folder, const QString& pattern);
    // Deletes the files a pattern path names ("/x/y/*.tmp"); answers how many went.
    static int deleteByPattern(const QString& patternPath);

    // One listing of a folder for finding many names in it, each as resolveCase(folder + name)
    // would: the name when it exists, else the entry that differs from it only in letter case,
    // else the name as given. resolveCase lists the folder for every name it does not find.
    class CaseIndex {
    public:
        explicit CaseIndex(const QString& folder);
        // Of a folder already spelled as on the disk (resolveCase's answer); `listed` false
        // when it is known not to be there: nothing is read.
        static CaseIndex ofResolved(const QString& folder, bool listed = true);
        QString path(const QString& name) const;
        // The path of `name` in any letter case; empty when the folder did not hold it.
        QString find(const QString& name) const;
        // The folder held nothing, or was not there.
        bool isEmpty() const { return names_.isEmpty(); }

    private:
        CaseIndex() = default;
        void take(const QString& resolved, bool listed);
        QString folder_;  // "/" at the end
        QSet<QString> names_;
        QHash<QString, QString> byLowerCase_;
    };
};

} // namespace telvar
