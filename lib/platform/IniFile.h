#pragma once
// INI files with the Windows profile rules: sections and keys in any letter case, values trimmed
// and unquoted, the default when something is missing, key-by-key writes that leave the rest of
// the file as it was. Files are read as UTF-8 when valid, else as Windows-1252, and written in
// Windows-1252 with CR LF line ends. Every call goes to the disk, as the profile calls did.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace telvar {

class IniFile {
public:
    // Buffer the system's readers pass: values come back cut to 255 characters.
    static constexpr int ProfileBufferSize = 256;

    explicit IniFile(QString path);
    const QString& path() const { return path_; }

    // Value of the key, or defaultValue (less its trailing blanks) when the file, the section or
    // the key is missing. bufferSize > 0 cuts the result to bufferSize - 1 characters, as a
    // caller's buffer of that size did; 0 means no limit.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString(), int bufferSize = 0) const;

    // The file read once, answering readString() by the same rules: for a caller that reads
    // many keys of one file in a row.
    class Snapshot {
    public:
        QString readString(const QString& section, const QString& key,
                           const QString& defaultValue = QString(), int bufferSize = 0) const;

    private:
        friend class IniFile;
        // Folded section name -> folded key -> value; the first section and key of a name win.
        QHash<QString, QHash<QString, QString>> sections_;
    };
    Snapshot snapshot() const;

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Section names in file order, as written.
    QStringList sectionNames() const;
    // Key names of a section in file order, as written; empty when the section is missing.
    QStringList keyNames(const QString& section) const;
    // Key/value pairs of a section, values as readString() gives them.
    QList<std::pair<QString, QString>> sectionEntries(const QString& section) const;

    // Writes key=value, creating the file, the section (at the end) or the key (after the
    // section's last entry) as needed. False when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Removes the key's line; true when the file is as asked afterwards.
    bool deleteKey(const QString& section, const QString& key);
    // Removes the section header and everything up to the next section.
    bool deleteSection(const QString& section);

private:
    struct Content;
    Content load() const;
    bool save(const Content& c) const;

    QString path_;
};

} // namespace telvar
