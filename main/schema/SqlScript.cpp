#include "SqlScript.h"

namespace telvar::schema {
namespace {

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

// "DELIMITER x" at the start of a line (case-insensitive); returns the new delimiter.
bool delimiterCommand(const QString& line, QString* delimiter) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1String("DELIMITER"), Qt::CaseInsensitive)) return false;
    if (t.size() <= 9 || !t.at(9).isSpace()) return false;
    const QString d = t.mid(10).trimmed();
    if (d.isEmpty()) return false;
    *delimiter = d;
    return true;
}

}  // namespace

QList<SqlStatement> splitSqlScript(const QString& script) {
    QList<SqlStatement> out;
    QString delimiter = QStringLiteral(";");
    QString current;
    int currentLine = 0;
    int line = 1;
    enum { Code, Single, Double, Back, Block } state = Code;

    auto finish = [&]() {
        if (!isBlank(current)) out.append({current.trimmed(), currentLine});
        current.clear();
        currentLine = 0;
    };

    const int n = script.size();
    int i = 0;
    bool lineStart = true;
    while (i < n) {
        // A DELIMITER command is only recognised between statements.
        if (lineStart && state == Code && isBlank(current)) {
            int end = script.indexOf(QLatin1Char('\n'), i);
            if (end < 0) end = n;
            QString d;
            if (delimiterCommand(script.mid(i, end - i), &d)) {
                delimiter = d;
                current.clear();
                i = end < n ? end + 1 : n;
                ++line;
                continue;
            }
        }
        lineStart = false;
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('#') ||
                (c == QLatin1Char('-') && next == QLatin1Char('-') &&
                 (i + 2 >= n || script.at(i + 2).isSpace()))) {
                // Line comment: skip to the end of the line.
                while (i < n && script.at(i) != QLatin1Char('\n')) ++i;
                continue;
            }
            if (script.mid(i, delimiter.size()) == delimiter) {
                finish();
                i += delimiter.size();
                continue;
            }
            if (!c.isSpace() && currentLine == 0) currentLine = line;
            if (c == QLatin1Char('\'')) state = Single;
            else if (c == QLatin1Char('"')) state = Double;
            else if (c == QLatin1Char('`')) state = Back;
            else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                current += c;
                current += next;
                i += 2;
                continue;
            }
            break;
        case Single:
        case Double: {
            const QChar quote = state == Single ? QLatin1Char('\'') : QLatin1Char('"');
            if (c == QLatin1Char('\\') && i + 1 < n) {
                current += c;
                current += next;
                if (next == QLatin1Char('\n')) ++line;
                i += 2;
                continue;
            }
            if (c == quote) {
                if (next == quote) {  // doubled quote stays inside the literal
                    current += c;
                    current += next;
                    i += 2;
                    continue;
                }
                state = Code;
            }
            break;
        }
        case Back:
            if (c == QLatin1Char('`')) state = Code;
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                current += c;
                current += next;
                i += 2;
                state = Code;
                continue;
            }
            break;
        }
        current += c;
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = true;
        }
        ++i;
    }
    finish();
    return out;
}

}  // namespace telvar::schema
