#include "SqlText.h"

namespace telvar::ado {

namespace {

void appendEscaped(QString& out, const QString& text, SqlQuote quote, QChar delimiter = u'\'') {
    out.reserve(out.size() + text.size() + 8);
    for (QChar c : text) {
        if (c == delimiter) {
            if (quote == SqlQuote::Doubled) out += c;
            else out += u'\\';
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case 0: out += QStringLiteral("\\0"); break;
        case 26: out += QStringLiteral("\\Z"); break;
        default: out += c;
        }
    }
}

}  // namespace

QString sqlEscape(const QString& text, SqlQuote quote) {
    QString out;
    appendEscaped(out, text, quote);
    return out;
}

QString sqlEscapeInside(QChar delimiter, const QString& text, SqlQuote quote) {
    QString out;
    appendEscaped(out, text, quote, delimiter);
    return out;
}

QString sqlLiteral(const QString& text, SqlQuote quote) {
    QString out;
    appendSqlLiteral(out, text, quote);
    return out;
}

void appendSqlLiteral(QString& sql, const QString& text, SqlQuote quote) {
    sql += QLatin1Char('\'');
    appendEscaped(sql, text, quote);
    sql += QLatin1Char('\'');
}

QString sqlIdentifier(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

}  // namespace telvar::ado
