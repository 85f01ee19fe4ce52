#include "SqlText.h"

#include <algorithm>

namespace telvar::ado {

namespace {

void appendEscaped(QString& out, const QString& text, SqlQuote quote, QChar delimiter = u'\'') {
    // Growing by doubling: a long statement built value by value must not be copied per value.
    const qsizetype needed = out.size() + text.size() + 8;
    if (out.capacity() < needed) out.reserve(std::max(needed, 2 * out.capacity()));
    // Runs of plain characters go in one append: most values hold nothing to escape.
    const QChar* run = text.constData();
    const QChar* const end = run + text.size();
    for (const QChar* p = run; p < end; ++p) {
        const QChar c = *p;
        if (c != delimiter && c != u'\\' && c.unicode() != 0 && c.unicode() != 26) continue;
        out.append(run, p - run);
        run = p + 1;
        if (c == delimiter) {
            if (quote == SqlQuote::Doubled) out += c;
            else out += u'\\';
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case 0: out += QStringLiteral("\\0"); break;
        default: out += QStringLiteral("\\Z"); break;
        }
    }
    out.append(run, end - run);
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
    out.reserve(text.size() + 10);
    appendSqlLiteral(out, text, quote);
    return out;
}

void appendSqlLiteral(QString& sql, const QString& text, SqlQuote quote) {
    sql += QLatin1Char('\'');
    appendEscaped(sql, text, quote);
    sql += QLatin1Char('\'');
}

QString sqlIdentifier(const QString& name) {
    // Written at once into a text of its final size: names are quoted in every statement the
    // program writes.
    QString out(name.size() + name.count(QLatin1Char('`')) + 2, Qt::Uninitialized);
    QChar* d = out.data();
    *d++ = QLatin1Char('`');
    for (const QChar c : name) {
        *d++ = c;
        if (c == u'`') *d++ = c;
    }
    *d = QLatin1Char('`');
    return out;
}

QString sqlCommentText(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) c = u'?';
    }
    return text;
}

}  // namespace telvar::ado
