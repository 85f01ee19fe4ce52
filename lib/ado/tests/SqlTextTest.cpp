// The one quoting function: its texts, and that both forms read back unchanged on the server.
#include "AdoTestSupport.h"
#include "SqlText.h"

using namespace telvar::ado;

namespace {

// Kept apart from the SqlText suite because GoogleTest refuses TEST and TEST_F under one suite
// name, and the pure text tests need no server.
class SqlTextServer : public telvar::test::ScratchDbSuite<SqlTextServer> {};

}  // namespace

// The two forms differ at the apostrophe alone, '' or \', and Doubled is the default. Both double
// a backslash: in a\' OR 1=1, doubling just the apostrophe would give \'', where the server takes
// \' as a character and the last quote closes the literal early.
TEST(SqlText, QuoteForms) {
    struct Case {
        QString text;
        const char* doubled;
        const char* escaped;
    };
    const Case cases[] = {
        {QString(), "", ""},
        {QStringLiteral("sin comillas"), "sin comillas", "sin comillas"},
        {QStringLiteral("it's"), "it''s", "it\\'s"},
        {QStringLiteral("a\\' OR 1=1"), "a\\\\'' OR 1=1", "a\\\\\\' OR 1=1"},
        {QStringLiteral("n") + QChar(0) + QChar(26), "n\\0\\Z", "n\\0\\Z"},
        {QStringLiteral("\"doble\" ñ"), "\"doble\" ñ", "\"doble\" ñ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sqlEscape(c.text), QString::fromUtf8(c.doubled));
        EXPECT_EQ(sqlEscape(c.text, SqlQuote::Escaped), QString::fromUtf8(c.escaped));
        EXPECT_EQ(sqlLiteral(c.text), u'\'' + QString::fromUtf8(c.doubled) + u'\'');
    }
    // The literal is appended with its own quotes to text already there; the closing parenthesis
    // stays with the caller.
    QString sql = QStringLiteral("VALUES (");
    appendSqlLiteral(sql, QStringLiteral("x'y"), SqlQuote::Escaped);
    EXPECT_EQ(sql, QStringLiteral("VALUES ('x\\'y'"));
}

// A name in back quotes, its back quotes doubled.
TEST(SqlText, IdentifierForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "``"}, {"IdSalida", "`IdSalida`"}, {"a`b", "`a``b`"}, {"``", "``````"}, {"año `x", "`año ``x`"},
    };
    for (const auto& [name, quoted] : cases) EXPECT_EQ(sqlIdentifier(QString::fromUtf8(name)), QString::fromUtf8(quoted)) << name;
}

TEST_F(SqlTextServer, BothFormsReadBackTheSame) {
    // The final backslash, if left single, would escape the closing quote.
    const QString hard = QStringLiteral("O'Brien \\' OR 1=1 -- ") + QChar(0) + QStringLiteral("fin") + QChar(26) +
                         QStringLiteral("\\");
    // Hex compares the bytes, NUL included; upper case matches what HEX() returns.
    const QString hex = QString::fromLatin1(hard.toUtf8().toHex().toUpper());
    for (auto quote : {SqlQuote::Doubled, SqlQuote::Escaped})
        EXPECT_EQ(db().raw().scalar(QStringLiteral("SELECT HEX(") + sqlLiteral(hard, quote) + u')'), hex);
}
