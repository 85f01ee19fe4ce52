#pragma once
// The one quoting function for text put into SQL statements. Connections keep the server's
// backslash escapes on, so backslash, NUL and Ctrl-Z are escaped; the single quote is written
// doubled ('') or escaped (\') as each caller's statement texts have always shown it. Both read
// back as the same text on the server.
#include <QString>

namespace telvar::ado {

enum class SqlQuote { Doubled, Escaped };

// The text escaped, without surrounding quotes.
QString sqlEscape(const QString& text, SqlQuote quote = SqlQuote::Doubled);
// The text escaped for a literal between `delimiter` quotes (' or "): that quote doubled or
// escaped as `quote` says, the other one left as it is.
QString sqlEscapeInside(QChar delimiter, const QString& text, SqlQuote quote = SqlQuote::Doubled);
// The text escaped, between single quotes.
QString sqlLiteral(const QString& text, SqlQuote quote = SqlQuote::Doubled);
// Appends the quoted literal to `sql` (statements built in bulk).
void appendSqlLiteral(QString& sql, const QString& text, SqlQuote quote = SqlQuote::Doubled);
// A table or column name between back-quotes, inner back-quotes doubled.
QString sqlIdentifier(const QString& name);
// Text put on a comment line ("# ..." or "-- ..."): control characters and line separators
// become "?", so a name can never end the comment and start a statement.
QString sqlCommentText(QString text);

}  // namespace telvar::ado
