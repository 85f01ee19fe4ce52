#include "SqlScript.h"

#include <QRegularExpression>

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

TriggerReplacement triggerReplacement(const QList<SqlStatement>& file) {
    static const QRegularExpression create(QStringLiteral("^(\\s*CREATE\\s+(?:DEFINER\\s*=\\s*\\S+\\s+)?TRIGGER\\s+)`?(\\w+)`?"),
                                           QRegularExpression::CaseInsensitiveOption);
    TriggerReplacement r;
    for (const SqlStatement& s : file) {
        const QRegularExpressionMatch m = create.match(s.text);
        if (!m.hasMatch()) continue;
        const QString second = QLatin1Char('`') + m.captured(2) + QStringLiteral("_nuevo`");
        // One left by a run that stopped half-way is made again.
        r.before.append({QStringLiteral("DROP TRIGGER IF EXISTS ") + second, s.line});
        r.before.append({m.captured(1) + second + s.text.mid(m.capturedEnd(0)), s.line});
        r.after.append({QStringLiteral("DROP TRIGGER IF EXISTS ") + second, s.line});
    }
    return r;
}

}  // namespace telvar::schema
