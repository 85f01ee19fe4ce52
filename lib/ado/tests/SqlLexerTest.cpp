// The SQL lexer: regions, statement splitting and marker substitution, with hostile values
// read back from the server exactly as given.
#include "AdoTestSupport.h"
#include "Recordset.h"
#include "SqlLexer.h"
#include "SqlStatementCheck.h"

using namespace telvar::ado;

namespace {

// Fixture for the tests that run their SQL on a server through db(); the plain SqlLexer tests work
// on text alone.
class SqlLexerServer : public telvar::test::ScratchDbSuite<SqlLexerServer> {};

// Writes each token as its region's name and its exact source text, with "!" after the name when
// the token is not closed. Since the text is cut by start and length, a wrong boundary shows up in
// the comparison.
QString regions(const QString& sql) {
    // Indexed by the region's integer value, so the names must stay in the order of that enum.
    static const char* names[] = {"code", "sq", "dq", "bq", "line", "block"};
    QStringList out;
    for (const SqlToken& t : sqlTokens(sql))
        out << QString::fromLatin1(names[int(t.region)]) + (t.closed ? "" : "!") + u'[' + sql.mid(t.start, t.length) +
                   u']';
    return out.join(u' ');
}

// "{Name}" as a whole word and "[Name]" bare; every name is a text parameter holding `value`.
std::optional<QString> substitute(const QString& sql, const QString& value, QString* error = nullptr) {
    SqlMarkerOptions op;
    // The true flag on the brace form puts a space on either side of a literal written in plain
    // code: "a={X} AND" becomes "a= 'o''b'  AND", while "b=[X]" becomes "b='o''b'". Inside an
    // existing literal no spaces are added.
    op.forms = {{QStringLiteral("{"), QStringLiteral("}"), true}, {QStringLiteral("["), QStringLiteral("]"), false}};
    return substituteSqlMarkers(sql, op, [&](const SqlMarker& m) {
        // Any name but X is declared not to be a marker and stays in the text as written.
        return m.name == u"X" ? SqlMarkerValue::text(value) : SqlMarkerValue::notMarker();
    }, error);
}

}  // namespace

TEST(SqlLexer, Regions) {
    struct Case {
        const char* sql;
        const char* regions;
    };
    const Case cases[] = {
        {"SELECT 'a''b', \"c\\\"d\" FROM `t``x`",
         "code[SELECT ] sq['a''b'] code[, ] dq[\"c\\\"d\"] code[ FROM ] bq[`t``x`]"},
        {"a -- it's\nb", "code[a ] line[-- it's] code[\nb]"},
        {"3--1 --\tx", "code[3--1 ] line[--\tx]"},
        {"a --", "code[a ] line[--]"},
        {"# x\n/* ' */b", "line[# x] code[\n] block[/* ' */] code[b]"},
        {"/*!50003 SET x='a' */ c", "code[/*!50003 SET x=] sq['a'] code[ */ c]"},
        {"'open \\' ", "sq!['open \\' ]"},
        {"/* open", "block![/* open]"},
    };
    for (const Case& c : cases) EXPECT_EQ(regions(QString::fromUtf8(c.sql)), QString::fromUtf8(c.regions)) << c.sql;
}

TEST(SqlLexer, LowerCaseLeavesLiteralsAndNames) {
    EXPECT_EQ(sqlLowerCode(u"SELECT Cant FROM T WHERE Cod = 'AbC' AND `Xy` = \"Q'R\" -- Keep"),
              QString::fromUtf8("select cant from t where cod = 'AbC' and `Xy` = \"Q'R\" -- Keep"));
    // If the escaped quote ended the literal, the S after it would be lowered and " OR B" would be
    // taken for quoted text.
    EXPECT_EQ(sqlLowerCode(u"WHERE A = 'It\\'S' OR B"), QStringLiteral("where a = 'It\\'S' or b"));
}

TEST(SqlLexer, ValueListsReadTheirLiteralsAsTheServerDoes) {
    // Shows a quoted item as q[...] and a bare one as w[...]. A list whose quote never closes
    // gives no items at all, shown as "<open>".
    auto leer = [](const char* texto) -> QString {
        const auto items = sqlValueList(QString::fromUtf8(texto));
        if (!items) return QStringLiteral("<open>");
        QStringList r;
        for (const SqlListItem& i : *items) r << (i.quoted ? QStringLiteral("q[") : QStringLiteral("w[")) + i.text + u']';
        return r.join(u' ');
    };
    // Spaces are trimmed around an item but kept inside its quotes, and a comma inside quotes does
    // not split. Doubled quotes and backslash escapes are decoded: 'O''X' reads as O'X, and \n as
    // a newline. Text after a closing quote joins the same item, up to the next comma. An empty
    // place between commas is an empty bare item, and so is an empty list.
    const std::pair<const char*, const char*> cases[] = {
        {"'FV', 'O''X' ,12", "q[FV] q[O'X] w[12]"},
        {"' a ', \"b,c\", 'd\\'e\\n'", "q[ a ] q[b,c] q[d'e\n]"},
        {"FV, , NC", "w[FV] w[] w[NC]"},
        {"'a'); DROP TABLE x; --", "q[a); DROP TABLE x; --]"},
        {"'a, b", "<open>"},
        {"", "w[]"},
    };
    for (const auto& [texto, items] : cases) EXPECT_EQ(leer(texto), QString::fromUtf8(items)) << texto;
}

TEST(SqlLexer, SplitsStatementsInPlainCodeOnly) {
    struct Case {
        const char* script;
        QStringList expected;
    };
    // Statements come back trimmed and without their ";". A leading comment stays with the
    // statement that follows it, while pieces with nothing but white space or a comment, such as
    // the final "-- fin" or the run of ";;", are dropped.
    const Case cases[] = {
        {"SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
        {"INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`, 'x\\';y');", {"INSERT INTO t VALUES ('a;b', \"c;d\", `e;f`, 'x\\';y')"}},
        // A comment before a statement on the same line never hides it.
        {"/* uno; */ SELECT 1; /* dos */ SELECT 2;", {"/* uno; */ SELECT 1", "/* dos */ SELECT 2"}},
        {"-- it's; here\nSELECT 1;\n# y;\nSELECT 2; -- fin", {"-- it's; here\nSELECT 1", "# y;\nSELECT 2"}},
        {"SELECT 3--1; ;;\n", {"SELECT 3--1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitSqlStatements(QString::fromUtf8(c.script)), c.expected) << c.script;

    const auto s = sqlStatements(QStringLiteral("SELECT 1;\n  SELECT 2"));
    ASSERT_EQ(s.size(), 2);
    // The start is that of the trimmed text: nine characters of "SELECT 1;", a newline and two
    // spaces put the second SELECT at 12.
    EXPECT_EQ(s[1].start, 12);
    EXPECT_TRUE(s[0].terminated);
    EXPECT_FALSE(s[1].terminated);
    // Only code left open is unfinished: an open quote is, a trailing open comment is not.
    EXPECT_FALSE(sqlStatements(QStringLiteral("SELECT 1; SELECT 'x;")).last().terminated);
    EXPECT_TRUE(sqlStatements(QStringLiteral("SELECT 1; /* x;")).last().terminated);

    // The client's DELIMITER lines, as a server dump writes a trigger: read only between
    // statements at a line's start, never sent; a ";" inside is the body's.
    const QString dump = QStringLiteral(
        "/*!50003 SET sql_mode = '' */ ;\n"
        "DELIMITER ;;\n"
        "/*!50003 CREATE*/ /*!50003 TRIGGER t BEFORE INSERT ON a FOR EACH ROW BEGIN SET NEW.x = ';;'; SET @d = 1; END */;;\n"
        "SELECT 'DELIMITER x' ;;\n"
        "  delimiter ;\n"
        "SELECT 2;\n");
    QStringList textos;
    // Once ";;" is the delimiter, the single ";" in the trigger body no longer splits, nor does
    // the quoted ';;'. The indented lower-case line sets it back to ";". Read without these lines,
    // the dump splits at every ";" in code: the SET, "DELIMITER", three pieces of the trigger, the
    // quoted SELECT, "delimiter" and SELECT 2 make eight, with the empty pieces between paired
    // semicolons dropped.
    for (const auto& t : sqlStatements(dump, SqlDelimiterLines::Client)) textos << t.text;
    EXPECT_EQ(textos, (QStringList{"/*!50003 SET sql_mode = '' */",
                                   "/*!50003 CREATE*/ /*!50003 TRIGGER t BEFORE INSERT ON a FOR EACH ROW BEGIN SET NEW.x "
                                   "= ';;'; SET @d = 1; END */",
                                   "SELECT 'DELIMITER x'", "SELECT 2"}));
    // Without them a DELIMITER line is only text.
    EXPECT_EQ(sqlStatements(dump).size(), 8);
}

TEST(SqlLexer, MarkersBecomeOneLiteralWhereverTheyStand) {
    struct Case {
        const char* sql;
        const char* value;
        const char* expected;
    };
    // A marker in plain code gets quotes of its own; one inside a literal is escaped for the
    // quotes already there. Within double quotes a double quote is doubled and an apostrophe is
    // left alone, so "[X]" holding " OR 1=1 OR " in double quotes becomes """ OR 1=1 OR """, still
    // one literal. Backslashes are doubled too. Substitution is a single pass, which is why the
    // value "[X]" stays as it is once written.
    const Case cases[] = {
        {"WHERE a={X} AND b=[X]", "o'b", "WHERE a= 'o''b'  AND b='o''b'"},
        {"WHERE a='%{X}%'", "' OR 1=1 -- ", "WHERE a='%'' OR 1=1 -- %'"},
        {"WHERE a=\"[X]\"", "\" OR 1=1 OR \"", "WHERE a=\"\"\" OR 1=1 OR \"\"\""},
        {"WHERE a=\"{X}\"", "it's \\", "WHERE a=\"it's \\\\\""},
        // An escaped character is never a marker's start; the one after an escaped backslash is.
        {"WHERE a='\\{X}' AND b='x\\\\{X}'", "v", "WHERE a='\\{X}' AND b='x\\\\v'"},
        // Comments and back-quoted names keep their markers; an apostrophe there changes nothing.
        {"-- it's {X}\nSELECT {X} # [X]", "v", "-- it's {X}\nSELECT  'v'  # [X]"},
        {"SELECT `{X}`, /* [X] */ 1", "v", "SELECT `{X}`, /* [X] */ 1"},
        // Unknown names stay; a value holding a marker is not read again.
        {"[a [X] {Y}", "[X]", "[a '[X]' {Y}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(substitute(QString::fromUtf8(c.sql), QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
            << c.sql;
}

TEST(SqlLexer, MarkerRefusals) {
    SqlMarkerOptions op;
    // With no closing mark the name ends where its characters do: "@N+1" is the marker N followed
    // by "+1".
    op.forms = {{QStringLiteral("@"), QString(), false}};
    auto run = [&](const QString& sql, const SqlMarkerValue& v, QString* error) {
        return substituteSqlMarkers(sql, op, [&](const SqlMarker& m) {
            return m.name == u"N" ? v : SqlMarkerValue::notMarker();
        }, error);
    };
    QString error;
    EXPECT_EQ(run(QStringLiteral("x=@N+1"), SqlMarkerValue::number(QStringLiteral("-12.5")), &error),
              QStringLiteral("x=-12.5+1"));
    // A number is written without quotes, so its text must be a plain decimal: at most one sign,
    // digits, and digits after the point if there is one. Exponents and an empty text are refused,
    // and the error names the marker as it stands in the SQL.
    for (const char* bad : {"1 OR 1=1", "1e5", "", "1.", "--1"}) {
        EXPECT_FALSE(run(QStringLiteral("x=@N"), SqlMarkerValue::number(QString::fromUtf8(bad)), &error)) << bad;
        EXPECT_EQ(error, QStringLiteral("El valor de @N no es un numero valido"));
    }
    // A clause is written as given, with its own quotes, so it fits only in code. Inside '@N'
    // those quotes would end the literal around it.
    const auto clause = SqlMarkerValue::programClause(QStringLiteral("(N LIKE '%a%')"));
    EXPECT_EQ(run(QStringLiteral("WHERE @N"), clause, &error), QStringLiteral("WHERE (N LIKE '%a%')"));
    EXPECT_FALSE(run(QStringLiteral("WHERE x='@N'"), clause, &error));
    EXPECT_EQ(error, QStringLiteral("La condicion de @N no puede ir dentro de un texto"));
    // A value can carry its own refusal; its message is passed on unchanged.
    EXPECT_FALSE(run(QStringLiteral("@N"), SqlMarkerValue::refused(QStringLiteral("no")), &error));
    EXPECT_EQ(error, QStringLiteral("no"));
}

// Every hostile value comes back from the server as it was given, wherever its marker stands.
TEST_F(SqlLexerServer, HostileValuesReadBackUnchanged) {
    // These cover both kinds of quote, backslashes before a quote, a comment opener, characters of
    // up to four UTF-8 bytes, the control characters 0 and 26, and text that looks like markers.
    const QString values[] = {
        QStringLiteral("\" OR 1=1 OR \""), QStringLiteral("'"), QStringLiteral("\\"), QStringLiteral("-- x"),
        QStringLiteral("a\\' OR 1=1 -- "), QStringLiteral("\\\""), QString::fromUtf8("ñandú 漢字 😀"),
        QStringLiteral("fin") + QChar(0) + QChar(26), QStringLiteral("[X]{X}"),
    };
    // HEX makes the reply plain digits, so the comparison is byte by byte and no character is lost
    // or altered on its way back. The apostrophes in comments and the escaped quote before a
    // marker check that the lexer still knows which region it is in.
    const char* forms[] = {
        "SELECT HEX({X})",
        "SELECT HEX('{X}')",
        "SELECT HEX(\"[X]\")",
        "-- it's\nSELECT HEX(CONCAT('<', [X], \">\"))",
        "SELECT /* ' */ HEX(\"a''\\\"{X}\")",
    };
    for (const char* f : forms) {
        // For the CONCAT form the frame is 3C3E, the "<" and ">"; for the last form it is
        // 61272722, the text a''" before the marker.
        const QString form = QString::fromUtf8(f);
        // What the literal around the marker adds, read with an empty value.
        const QString frame = db().raw().scalar(*substitute(form, QString()));
        for (const QString& v : values) {
            const auto sql = substitute(form, v);
            ASSERT_TRUE(sql) << f;
            const QString hex = QString::fromLatin1(v.toUtf8().toHex().toUpper());
            QString expected = frame;
            // In the CONCAT form the value stands between the two signs, after the first two hex
            // digits: an apostrophe gives 3C273E. In the other forms it comes last, so its digits
            // are appended.
            if (form.contains(u'<')) expected.insert(2, hex);
            else expected += hex;
            EXPECT_EQ(db().raw().scalar(*sql), expected) << qPrintable(*sql);
        }
    }
}

namespace {

// The marked text and its values, "t:" a text and "n:" a number.
QString marked(const QString& sql) {
    QList<ParamValue> values;
    const std::optional<QString> r = sqlValuesAsMarkers(sql, values);
    // No result means the SQL cannot be marked, as when it already has a "?" in its code and the
    // new markers could not be told from it.
    if (!r) return QStringLiteral("<none>");
    QStringList out{*r};
    for (const ParamValue& v : values)
        out << (v.value.type() == telvar::VarType::String ? QStringLiteral("t:") : QStringLiteral("n:")) + v.value.toText();
    return out.join(u'|');
}

}  // namespace

// Only the values a write writes as whole literals become markers; what a function takes, how a
// pattern or a text is written, and every text of its own stay.
TEST(SqlLexer, WrittenValuesBecomeMarkers) {
    // A value must be the whole item or the whole right side of a plain "=". So 1 + 2, adjacent
    // literals, a COLLATE or charset prefix, other comparisons and function arguments stay, though
    // z = 'k' in a subquery inside a function is marked. Decimals, exponents, hex, NULL and
    // double-quoted texts stay as well. Numbers are passed by value, 007 as 7, while quoted digits
    // remain a text with their zeros; an integer of 21 digits is left in place. A quoted '?' is a
    // value like any other.
    const std::pair<const char*, const char*> cases[] = {
        {"INSERT INTO t (a, b, c) VALUES ('x', 10, -2), ('O''Y', 007, NULL)",
         "INSERT INTO t (a, b, c) VALUES (?, ?, ?), (?, ?, NULL)|t:x|n:10|n:-2|t:O'Y|n:7"},
        {"INSERT INTO t (a, b, c) VALUES (NOW(), IFNULL((SELECT x FROM y WHERE z = 'k'), 0) / 100, 2.5)",
         "INSERT INTO t (a, b, c) VALUES (NOW(), IFNULL((SELECT x FROM y WHERE z = ?), 0) / 100, 2.5)|t:k"},
        {"UPDATE t SET s = -1, `o` = 'N1'  WHERE id = 'Q1' AND IFNULL(s, 0) = 0 AND (o IS NULL OR o = '')",
         "UPDATE t SET s = ?, `o` = ?  WHERE id = ? AND IFNULL(s, 0) = 0 AND (o IS NULL OR o = ?)|n:-1|t:N1|t:Q1|t:"},
        {"CALL TotalesDocSalida('0000000010')", "CALL TotalesDocSalida(?)|t:0000000010"},
        {"UPDATE t SET a = 'x' COLLATE utf8mb4_bin, b = 'p' 'q', c = _latin1'r', d = 1 + 2, e = 1e3, f = 0x1F WHERE g LIKE 'h%'",
         "UPDATE t SET a = 'x' COLLATE utf8mb4_bin, b = 'p' 'q', c = _latin1'r', d = 1 + 2, e = 1e3, f = 0x1F WHERE g LIKE 'h%'"},
        {"DELETE FROM t WHERE a <= 'x' OR b <=> 2 OR c != 3 OR d = \"y\" -- e = 'z'",
         "DELETE FROM t WHERE a <= 'x' OR b <=> 2 OR c != 3 OR d = \"y\" -- e = 'z'"},
        {"INSERT INTO t (v) VALUES ('a\\'b'), ('12345678901234567890')",
         "INSERT INTO t (v) VALUES (?), (?)|t:a'b|t:12345678901234567890"},
        {"INSERT INTO t (v) VALUES (123456789012345678901)", "INSERT INTO t (v) VALUES (123456789012345678901)"},
        {"UPDATE t SET a = ? WHERE b = 'x'", "<none>"},
        {"UPDATE t SET a = '?' WHERE b = 1", "UPDATE t SET a = ? WHERE b = ?|t:?|n:1"},
        // Keywords in any case; words beyond ASCII are names.
        {"insert into t (a) values ('x'), (2)", "insert into t (a) values (?), (?)|t:x|n:2"},
        {"call p('x', -3)", "call p(?, ?)|t:x|n:-3"},
        {"update t set año = 3, b = 'x' and c = 1 where d = 4 or e = 5 order by f limit 2",
         "update t set año = ?, b = ? and c = ? where d = ? or e = ? order by f limit 2|n:3|t:x|n:1|n:4|n:5"},
        {"UPDATE t SET ñ = 'x' WHERE ORDERS = 1", "UPDATE t SET ñ = ? WHERE ORDERS = ?|t:x|n:1"},
    };
    for (const auto& [sql, expected] : cases) EXPECT_EQ(marked(QString::fromUtf8(sql)), QString::fromUtf8(expected)) << sql;
}

// The marked statement writes what the written one wrote, a row of each kind of value.
TEST_F(SqlLexerServer, MarkedValuesWriteWhatTheLiteralsWrote) {
    auto cn = telvar::ado::test::openConnection(db().connectionString());
    cn->Execute(QStringLiteral("CREATE TABLE lx (k INT, a VARCHAR(20), n INT, d DECIMAL(9,2), f FLOAT, c VARCHAR(20), "
                               "t DATE)"));
    // The values cross types on purpose: integers go into DECIMAL, FLOAT and VARCHAR columns and a
    // text into a DATE, so a marker bound with another type or spelling, such as 007 for 7, would
    // store something different.
    const QString written = QStringLiteral("INSERT INTO lx (k, a, n, d, f, c, t) VALUES (%1, 'a\\'b''c', -7, 12, 3, 007, "
                                           "'2026/03/21')");
    cn->Execute(written.arg(1));
    QList<ParamValue> values;
    const std::optional<QString> sql = sqlValuesAsMarkers(written.arg(2), values);
    ASSERT_TRUE(sql);
    // With no apostrophe left, every text in the statement has become a marker.
    EXPECT_FALSE(sql->contains(u'\''));
    cn->executePrepared(*sql, values);
    // The two rows differ in k, which is left out of the DISTINCT list, so "2|1" means two rows
    // with one set of values. The listed columns must not be NULL, because COUNT(DISTINCT ...)
    // skips a row with a NULL in any of them.
    auto rs = telvar::ado::test::openRs(cn, QStringLiteral("SELECT CONCAT(COUNT(*), '|', COUNT(DISTINCT a, n, d, f, c, t)) AS n FROM lx"));
    EXPECT_EQ(rs->Fields()[QStringLiteral("n")].Value().toText(), QStringLiteral("2|1"));
}
