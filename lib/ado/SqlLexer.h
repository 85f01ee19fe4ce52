#pragma once
// The one SQL lexer: cuts statement text into quoted text ('...', "..."), back-quoted names,
// comments (--, #, /* */) and plain code, read the way the server reads it with backslash
// escapes on. Statement splitting and marker substitution stand on it, so a ";" or a marker
// counts only where the server reads code, and a value put at a marker always stays one
// whole literal.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

#include "SqlText.h"

namespace telvar::ado {

enum class SqlRegion { Code, SingleQuoted, DoubleQuoted, BackQuoted, LineComment, BlockComment };

struct SqlToken {
    SqlRegion region = SqlRegion::Code;
    qsizetype start = 0;
    qsizetype length = 0;
    bool closed = true;  // false: a quote or block comment the text leaves open
};

// Reads a text region by region. "--" starts a comment only when a blank, a control character
// or the end follows; "/*!...*/" and "/*M!...*/" hold code the server runs, so their contents
// are read as code. Quoted text keeps doubled quotes and backslash escapes inside; line
// comments end before the line end.
class SqlLexer {
public:
    explicit SqlLexer(QStringView text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }
    qsizetype position() const { return pos_; }
    // Goes on reading from `pos` in plain code (the caller has consumed what lies before).
    void setPosition(qsizetype pos) { pos_ = pos; }
    SqlToken next();

private:
    QStringView text_;
    qsizetype pos_ = 0;
    bool inExecutableComment_ = false;
};

// The whole text as regions, in order, covering every character.
QList<SqlToken> sqlTokens(QStringView text);

// The text with its code in lower case; quoted text, back-quoted names and comments stay as
// they are, so a value written as a literal keeps its letters.
QString sqlLowerCode(QStringView text);

// A statement of a script: its text (trimmed, without the ";"), where it starts in the script,
// and whether a ";" ends it (only the last one can run to the end of the text, or into a quote
// or comment the text leaves open).
struct SqlStatementText {
    QString text;
    qsizetype start = 0;
    bool terminated = true;
    qsizetype end = 0;  // where its ";" is (the text's length when none ends it)
};

// How a script's statements end: at ";" only, or as the command-line client reads a file, where
// a "DELIMITER x" line between statements makes "x" the end of the ones that follow.
enum class SqlDelimiterLines { Ignored, Client };

// The statements of a script, cut at the delimiter in plain code; blank ones are left out and
// comments stay with their statement.
QList<SqlStatementText> sqlStatements(QStringView script, SqlDelimiterLines lines = SqlDelimiterLines::Ignored);
QStringList splitSqlStatements(QStringView script);

// What a marker looks like: `open` then a name then `close`; with `close` empty the name is
// the run of letters, digits and "_" after `open` ("@Name"). `pad` puts a blank either side of
// a replacement in plain code (markers that stand as a word of their own).
struct SqlMarkerForm {
    QString open;
    QString close;
    bool pad = false;
};

// A marker found in the text: which form, the name as written, and whether it stands in plain
// code or inside a quoted literal (SingleQuoted or DoubleQuoted).
struct SqlMarker {
    int form = 0;
    QString name;
    SqlRegion region = SqlRegion::Code;
    bool inLiteral() const { return region != SqlRegion::Code; }
};

// What a marker stands for. A text becomes one literal (in plain code a whole literal, inside
// a literal escaped for its quote); a number must read as one (digits, an optional sign and
// decimal point). A program clause is SQL the program built itself from quoted words, never
// typed text: it goes in as it is, in plain code only.
struct SqlMarkerValue {
    enum class Kind { NotMarker, Text, Number, ProgramClause, Refused };
    Kind kind = Kind::NotMarker;
    QString value;  // for Refused: why

    static SqlMarkerValue notMarker() { return {}; }
    static SqlMarkerValue text(const QString& v) { return {Kind::Text, v}; }
    static SqlMarkerValue number(const QString& v) { return {Kind::Number, v}; }
    static SqlMarkerValue programClause(const QString& sql) { return {Kind::ProgramClause, sql}; }
    static SqlMarkerValue refused(const QString& why) { return {Kind::Refused, why}; }
};

struct SqlMarkerOptions {
    QList<SqlMarkerForm> forms;
    SqlQuote quote = SqlQuote::Doubled;  // how single quotes are written in the values
};

using SqlMarkerResolver = std::function<SqlMarkerValue(const SqlMarker&)>;

// The text with its markers replaced in one pass (a value is never scanned again). Markers are
// looked for in plain code and inside quoted literals, never in comments or back-quoted names.
// nullopt when the resolver refuses a marker or a value cannot stand where its marker is
// (`error` tells why).
std::optional<QString> substituteSqlMarkers(QStringView text, const SqlMarkerOptions& options,
                                            const SqlMarkerResolver& resolver, QString* error = nullptr);

// The text a quoted literal ('...' or "...", its quotes included) stands for: doubled quotes
// and backslash escapes read as the server reads them.
QString sqlLiteralText(QStringView literal);

// One item of a comma-separated list of literals and bare words: its literals' texts and its
// bare words as written (blanks at its ends dropped); `quoted` when it holds a literal.
struct SqlListItem {
    QString text;
    bool quoted = false;
    bool empty() const { return !quoted && text.isEmpty(); }
};

// The items of a list such as "'FV', 'O''X', 12" (commas count only in plain code). nullopt
// when a literal is left open.
std::optional<QList<SqlListItem>> sqlValueList(QStringView text);

// Whether the text reads as a plain decimal number ("-12", "3.50").
bool isSqlNumber(QStringView text);

}  // namespace telvar::ado
