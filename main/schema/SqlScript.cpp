#include "SqlScript.h"

#include "SqlLexer.h"

namespace telvar::schema {

QList<SqlStatement> splitSqlScript(const QString& script) {
    using ado::SqlRegion;
    QList<SqlStatement> out;
    int line = 1;
    qsizetype counted = 0;  // the script's line ends are counted up to here
    for (const auto& s : ado::sqlStatements(script, ado::SqlDelimiterLines::Client)) {
        // Line comments go; their line ends stay.
        QString text;
        qsizetype first = -1;  // where the statement's first character kept stands in the script
        for (const ado::SqlToken& t : ado::sqlTokens(s.text)) {
            if (t.region == SqlRegion::LineComment) continue;
            for (qsizetype i = t.start; i < t.start + t.length; ++i)
                if (first < 0 && !s.text[i].isSpace()) first = s.start + i;
            text += QStringView(s.text).mid(t.start, t.length);
        }
        text = text.trimmed();
        if (text.isEmpty()) continue;
        line += int(QStringView(script).mid(counted, first - counted).count(u'\n'));
        counted = first;
        out.append({text, line});
    }
    return out;
}

}  // namespace telvar::schema
