#include "SqlScript.h"

#include "SqlLexer.h"

namespace telvar::schema {
namespace {

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

// "DELIMITER x" at the start of a line (case-insensitive); returns the new delimiter.
bool delimiterCommand(QStringView line, QString* delimiter) {
    const QStringView t = line.trimmed();
    if (!t.startsWith(QLatin1String("DELIMITER"), Qt::CaseInsensitive)) return false;
    if (t.size() <= 9 || !t.at(9).isSpace()) return false;
    const QStringView d = t.mid(10).trimmed();
    if (d.isEmpty()) return false;
    *delimiter = d.toString();
    return true;
}

}  // namespace

QList<SqlStatement> splitSqlScript(const QString& script) {
    using ado::SqlRegion;
    QList<SqlStatement> out;
    QString delimiter = QStringLiteral(";");
    QString current;
    int currentLine = 0;
    int line = 1;
    bool lineStart = true;

    auto finish = [&]() {
        if (!isBlank(current)) out.append({current.trimmed(), currentLine});
        current.clear();
        currentLine = 0;
    };
    // Appends script text to the statement, counting lines.
    auto take = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = script[i];
            if (!c.isSpace() && currentLine == 0) currentLine = line;
            current += c;
            if (c == u'\n') ++line;
        }
        if (to > from) lineStart = script[to - 1] == u'\n';
    };

    ado::SqlLexer lx(script);
    while (!lx.atEnd()) {
        const ado::SqlToken tok = lx.next();
        const qsizetype end = tok.start + tok.length;
        if (tok.region == SqlRegion::LineComment) continue;  // dropped; its line end follows as code
        if (tok.region != SqlRegion::Code) {
            take(tok.start, end);
            continue;
        }
        qsizetype i = tok.start;
        while (i < end) {
            // A DELIMITER command is only recognised between statements.
            if (lineStart && isBlank(current)) {
                qsizetype eol = script.indexOf(u'\n', i);
                if (eol < 0) eol = script.size();
                QString d;
                if (delimiterCommand(QStringView(script).mid(i, eol - i), &d)) {
                    delimiter = d;
                    current.clear();
                    ++line;
                    i = std::min<qsizetype>(eol + 1, script.size());
                    lx.setPosition(i);
                    break;
                }
            }
            if (QStringView(script).mid(i, end - i).startsWith(delimiter)) {
                finish();
                i += delimiter.size();
                lineStart = false;
                continue;
            }
            take(i, i + 1);
            ++i;
        }
    }
    finish();
    return out;
}

}  // namespace telvar::schema
