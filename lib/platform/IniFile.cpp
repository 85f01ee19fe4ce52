#include "IniFile.h"

#include "Cp1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace telvar {

struct IniFile::Content {
    QStringList lines;
    bool exists = false;
    bool codePage = false;  // the file holds code-page bytes (an earlier system's)

    // Section name of a header line, or a null string for any other line.
    static QString header(const QString& line) {
        const QString t = line.trimmed();
        if (!t.startsWith(u'[')) return QString();
        const qsizetype close = t.indexOf(u']');
        QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        if (name.isNull()) name = QStringLiteral("");
        return name;
    }
    static bool isEntry(const QString& line) {
        const QString t = line.trimmed();
        return !t.isEmpty() && !t.startsWith(u';') && header(line).isNull();
    }
    static QString keyOf(const QString& line) {
        const qsizetype eq = line.indexOf(u'=');
        return (eq < 0 ? line : line.left(eq)).trimmed();
    }
    static QString valueOf(const QString& line) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) return QString();
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        return v;
    }
    static bool same(const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    // [first, end) of the first section of that name: first is its header line.
    bool findSection(const QString& name, int* first, int* end) const {
        for (int i = 0; i < lines.size(); ++i) {
            const QString h = header(lines[i]);
            if (h.isNull() || !same(h, name.trimmed())) continue;
            int j = i + 1;
            while (j < lines.size() && header(lines[j]).isNull()) ++j;
            *first = i;
            *end = j;
            return true;
        }
        return false;
    }
    int findKey(int first, int end, const QString& key) const {
        for (int i = first + 1; i < end; ++i)
            if (isEntry(lines[i]) && same(keyOf(lines[i]), key.trimmed())) return i;
        return -1;
    }
};

IniFile::IniFile(QString path) : path_(std::move(path)) {}

IniFile::Content IniFile::load() const {
    Content c;
    QFile f(path_);
    c.exists = f.open(QIODevice::ReadOnly);
    if (!c.exists) return c;
    const QByteArray bytes = f.readAll();
    c.codePage = !Cp1252::isValidUtf8(bytes);
    QString text = Cp1252::decodeText(bytes);
    if (text.isEmpty()) return c;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    c.lines = text.split(u'\n');
    if (c.lines.back().isEmpty()) c.lines.removeLast();
    return c;
}

bool IniFile::save(const Content& c) const {
    QString text;
    for (const QString& line : c.lines) text += line + QStringLiteral("\r\n");
    // Files are written in UTF-8; one an earlier system wrote in its code page keeps it, unless a
    // character the code page lacks would be lost. The reader takes either back.
    const QByteArray bytes = c.codePage && Cp1252::canEncode(text) ? Cp1252::encode(text) : text.toUtf8();
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return f.commit();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue,
                            int bufferSize) const {
    const Content c = load();
    int first = 0, end = 0;
    QString value;
    int k = -1;
    if (c.findSection(section, &first, &end)) k = c.findKey(first, end, key);
    if (k >= 0) {
        value = Content::valueOf(c.lines[k]);
    } else {
        value = defaultValue;
        while (value.endsWith(u' ')) value.chop(1);
    }
    if (bufferSize > 0 && value.size() > bufferSize - 1) value.truncate(bufferSize - 1);
    return value;
}

IniFile::Snapshot IniFile::snapshot() const {
    Snapshot snap;
    QHash<QString, QString>* current = nullptr;
    for (const QString& line : load().lines) {
        const QString h = Content::header(line);
        if (!h.isNull()) {
            const QString name = h.toCaseFolded();
            current = snap.sections_.contains(name) ? nullptr : &snap.sections_[name];
            continue;
        }
        if (!current || !Content::isEntry(line)) continue;
        const QString key = Content::keyOf(line).toCaseFolded();
        if (!current->contains(key)) current->insert(key, Content::valueOf(line));
    }
    return snap;
}

QString IniFile::Snapshot::readString(const QString& section, const QString& key, const QString& defaultValue,
                                      int bufferSize) const {
    QString value;
    const auto s = sections_.constFind(section.trimmed().toCaseFolded());
    const auto k = s == sections_.cend() ? QHash<QString, QString>::const_iterator()
                                         : s->constFind(key.trimmed().toCaseFolded());
    if (s != sections_.cend() && k != s->cend()) {
        value = *k;
    } else {
        value = defaultValue;
        while (value.endsWith(u' ')) value.chop(1);
    }
    if (bufferSize > 0 && value.size() > bufferSize - 1) value.truncate(bufferSize - 1);
    return value;
}

bool IniFile::hasSection(const QString& section) const {
    int first = 0, end = 0;
    return load().findSection(section, &first, &end);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const Content c = load();
    int first = 0, end = 0;
    return c.findSection(section, &first, &end) && c.findKey(first, end, key) >= 0;
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    for (const QString& line : load().lines) {
        const QString h = Content::header(line);
        if (!h.isNull()) names << h;
    }
    return names;
}

QStringList IniFile::keyNames(const QString& section) const {
    QStringList keys;
    for (const auto& [k, v] : sectionEntries(section)) keys << k;
    return keys;
}

QList<std::pair<QString, QString>> IniFile::sectionEntries(const QString& section) const {
    const Content c = load();
    QList<std::pair<QString, QString>> out;
    int first = 0, end = 0;
    if (!c.findSection(section, &first, &end)) return out;
    for (int i = first + 1; i < end; ++i)
        if (Content::isEntry(c.lines[i]))
            out.append({Content::keyOf(c.lines[i]), Content::valueOf(c.lines[i])});
    return out;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Content c = load();
    const QString name = section.trimmed();
    const QString k = key.trimmed();
    int first = 0, end = 0;
    if (!c.findSection(name, &first, &end)) {
        c.lines << QStringLiteral("[%1]").arg(name) << k + u'=' + value;
        return save(c);
    }
    const int at = c.findKey(first, end, k);
    if (at >= 0) {
        c.lines[at] = Content::keyOf(c.lines[at]) + u'=' + value;
    } else {
        int last = end - 1;  // after the last non-blank line of the section
        while (last > first && c.lines[last].trimmed().isEmpty()) --last;
        c.lines.insert(last + 1, k + u'=' + value);
    }
    return save(c);
}

bool IniFile::deleteKey(const QString& section, const QString& key) {
    Content c = load();
    int first = 0, end = 0;
    if (!c.findSection(section, &first, &end)) return true;
    const int at = c.findKey(first, end, key);
    if (at < 0) return true;
    c.lines.removeAt(at);
    return save(c);
}

bool IniFile::deleteSection(const QString& section) {
    Content c = load();
    int first = 0, end = 0;
    if (!c.findSection(section, &first, &end)) return true;
    c.lines.remove(first, end - first);
    return save(c);
}

}  // namespace telvar
