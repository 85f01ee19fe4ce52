/*
 * Checks how splitSqlScript cuts a script into statements: a table of scripts covers quotes,
 * comments and empty statements through texts(), which drops the line numbers, and a second case
 * covers DELIMITER lines on the whole result, where those numbers count too.
 */
#include <gtest/gtest.h>

#include "SqlScript.h"

using telvar::schema::splitSqlScript;

namespace {

QStringList texts(const QString& script) {
    QStringList out;
    for (const auto& s : splitSqlScript(script)) out << s.text;
    return out;
}

}  // namespace

TEST(SqlScriptTest, SplitsAtTheDelimiterOutsideQuotesAndComments) {
    struct Case {
        const char* script;
        QStringList expected;
    } cases[] = {
        {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"SELECT 1", {"SELECT 1"}},
        {"INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`);", {"INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`)"}},
        {"SELECT 'it''s; fine'; SELECT 2;", {"SELECT 'it''s; fine'", "SELECT 2"}},
        {"SELECT 'back\\'slash;'; SELECT 2;", {"SELECT 'back\\'slash;'", "SELECT 2"}},
        {"-- a comment; with a semicolon\nSELECT 1;\n# another;\n", {"SELECT 1"}},
        {"SELECT 1 /* block; comment */ ;", {"SELECT 1 /* block; comment */"}},
        {"SELECT 1;;  ;\n\n", {"SELECT 1"}},
        {"SELECT 3--1;", {"SELECT 3--1"}},
    };
    // One assertion serves the whole table, so the script goes into the message to tell which row
    // failed.
    for (const auto& c : cases) EXPECT_EQ(texts(QString::fromUtf8(c.script)), c.expected) << c.script;
}

TEST(SqlScriptTest, DelimiterLinesChangeTheDelimiterForRoutines) {
    const QString script = QStringLiteral(
        "CREATE TABLE a (x INT);\n"
        "DELIMITER $$\n"
        "CREATE TRIGGER t BEFORE INSERT ON a\n"
        "FOR EACH ROW BEGIN\n"
        "  SET NEW.x = 1;\n"
        "END $$\n"
        "delimiter ;\n"
        "SELECT 1;\n");
    const auto statements = splitSqlScript(script);
    ASSERT_EQ(statements.size(), 3);
    EXPECT_EQ(statements[1].text,
              QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON a\nFOR EACH ROW BEGIN\n  SET NEW.x = 1;\nEND"));
    EXPECT_EQ(statements[2].text, QStringLiteral("SELECT 1"));
    // Lines are counted for error messages.
    EXPECT_EQ(statements[0].line, 1);
    EXPECT_EQ(statements[1].line, 3);
    EXPECT_EQ(statements[2].line, 8);
}
