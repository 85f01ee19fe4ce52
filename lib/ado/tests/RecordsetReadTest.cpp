/*
 * Reads result sets back through ADO-style recordsets and checks their types, values, positions
 * and errors against a real MySQL-family server. Tables are filled through the raw handle of a
 * scratch database; recordsets are then opened on separate connections and compared with literals,
 * with formulas that mirror the SQL, or with a second read of the same statement. Rows arrive by
 * three routes: the driver, a stream, and a statement kept prepared and run again. The database is
 * shared by the whole suite, so the tables made here carry distinct names and a new test needs a
 * name of its own.
 */
#include <QDateTime>

#include "AdoTestSupport.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::ado;
using namespace telvar::ado::test;

// Hides the base's static SetUpTestSuite with its own, so the table tipos is built once for the
// suite and not once per test.
class RecordsetReadTest : public telvar::test::ScratchDbSuite<RecordsetReadTest> {
protected:
    // The base set-up has to run first because it is what can fill db_. When db_ is still null
    // afterwards, the early return keeps db() from being used.
    static void SetUpTestSuite() {
        ScratchDbSuite::SetUpTestSuite();
        if (!db_) return;
        auto& raw = db().raw();
        // Nearly every column may be NULL, so one row of bare defaults can test NULL for each
        // type. vc is NOT NULL with an empty default, which lets the same row show that empty text
        // and NULL stay apart.
        raw.exec(QStringLiteral(
            "CREATE TABLE tipos (id INT NOT NULL PRIMARY KEY, ti TINYINT, tu TINYINT UNSIGNED, si SMALLINT, "
            "mi MEDIUMINT, ii INT, iu INT UNSIGNED, bi BIGINT, fl FLOAT, db DOUBLE, de DECIMAL(18,4), de0 DECIMAL(10,0), "
            "da DATE, tm TIME, dt DATETIME, ts TIMESTAMP NULL, ch CHAR(10), vc VARCHAR(50) NOT NULL DEFAULT '', tx TEXT, "
            "lt LONGTEXT, bl BLOB, vb VARBINARY(20), bt BIT(1), yr YEAR)"));
        // Several values lie where a narrower reading would spoil them: 200 is past a signed
        // byte's 127, 4000000000 is past a signed 32-bit integer's 2147483647, and
        // 9000000000000000001 is past 2^53, so a trip through a double would lose its final 1.
        raw.exec(QStringLiteral(
            "INSERT INTO tipos VALUES (1, -5, 200, -300, 70000, -2000000000, 4000000000, 9000000000000000001, 1.5, 2.25, "
            "12345678901234.5678, 42, '2024-02-29', '13:45:30', '2024-02-29 23:59:58', '2001-02-03 04:05:06', 'ab', "
            "'cañón', 'texto', REPEAT('x', 10000), x'00FF10', x'0102', b'1', 2024)"));
        // Row 2 names just the id; the other columns fall back to NULL, except vc, which takes its
        // empty default.
        raw.exec(QStringLiteral("INSERT INTO tipos (id) VALUES (2)"));
    }
};

// Through the driver and through a stream alike.
TEST_F(RecordsetReadTest, MapsEveryColumnTypeToTheTypeCodesAndValues) {
  for (bool streaming : {false, true}) {
    SCOPED_TRACE(streaming ? "stream" : "driver");
    auto cn = openConnection(db().connectionString(), streaming);
    ASSERT_EQ(cn->streaming(), streaming);
    auto rs = openRs(cn, QStringLiteral("SELECT * FROM tipos ORDER BY id"));
    // One expected column: its metadata, the type of its value and the value's text. An empty text
    // means the text is not compared here; those columns are checked by value after the loop. The
    // texts follow cStr(), which writes a decimal comma, as in "1,5".
    struct Case {
        const char* name;
        int type;
        long long size;
        int precision;
        int scale;
        VarType vt;
        QString text;
    } cases[] = {
        {"id", adInteger, 4, 10, 255, VarType::Long, "1"},
        {"ti", adTinyInt, 1, 3, 255, VarType::Integer, "-5"},
        {"tu", adUnsignedTinyInt, 1, 3, 255, VarType::Byte, "200"},
        {"si", adSmallInt, 2, 5, 255, VarType::Integer, "-300"},
        {"mi", adInteger, 4, 10, 255, VarType::Long, "70000"},
        {"ii", adInteger, 4, 10, 255, VarType::Long, "-2000000000"},
        {"iu", adUnsignedInt, 4, 10, 255, VarType::LongLong, "4000000000"},
        {"bi", adBigInt, 8, 19, 255, VarType::LongLong, "9000000000000000001"},
        {"fl", adSingle, 4, 7, 255, VarType::Single, "1,5"},
        {"db", adDouble, 8, 15, 255, VarType::Double, "2,25"},
        {"de", adNumeric, 19, 18, 4, VarType::Decimal, "12345678901234,5678"},
        {"de0", adNumeric, 19, 10, 0, VarType::Decimal, "42"},
        {"da", adDBDate, 6, 10, 0, VarType::Date, ""},
        {"tm", adDBTime, 6, 8, 0, VarType::Date, ""},
        {"dt", adDBTimeStamp, 16, 19, 0, VarType::Date, ""},
        {"ts", adDBTimeStamp, 16, 19, 0, VarType::Date, ""},
        {"ch", adChar, 10, 255, 255, VarType::String, "ab"},
        {"vc", adVarChar, 50, 255, 255, VarType::String, "cañón"},
        {"tx", adLongVarChar, 65535, 255, 255, VarType::String, "texto"},
        {"bl", adLongVarBinary, 65535, 255, 255, VarType::ByteArray, ""},
        {"vb", adVarBinary, 20, 255, 255, VarType::ByteArray, ""},
        {"bt", adBoolean, 2, 255, 255, VarType::Boolean, "Verdadero"},
        {"yr", adUnsignedSmallInt, 2, 5, 255, VarType::Integer, "2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field f = rs->Fields()[c.name];
        EXPECT_EQ(f.Type(), c.type);
        EXPECT_EQ(f.DefinedSize(), c.size);
        EXPECT_EQ(f.Precision(), c.precision);
        EXPECT_EQ(f.NumericScale(), c.scale);
        // The YEAR column is the one case whose value type is not compared; its text, "2024",
        // still is.
        if (c.type != adUnsignedSmallInt) {
            EXPECT_EQ(f.Value().type(), c.vt);
        }
        // The Boolean's text is left out of the comparison; its value is checked with boolValue()
        // further down.
        if (!c.text.isEmpty() && c.type != adBoolean) {
            EXPECT_EQ(f.Value().cStr(), c.text);
        }
        EXPECT_TRUE(f.Attributes() & adFldUpdatable);
    }
    // Nullability must follow the column definition: id is a primary key and so NOT NULL, while ti
    // was declared without that restriction.
    EXPECT_FALSE(rs->Fields()["id"].Attributes() & adFldIsNullable);
    EXPECT_TRUE(rs->Fields()["ti"].Attributes() & adFldIsNullable);
    EXPECT_TRUE(rs->Fields()["tx"].Attributes() & adFldLong);
    EXPECT_TRUE(rs->Fields()["bt"].Value().boolValue());
    // decimalValue().toString() writes a point where cStr() on the same value writes a comma, so
    // the two expected texts for this column differ on purpose.
    EXPECT_EQ(rs->Fields()["de"].Value().decimalValue().toString(), QStringLiteral("12345678901234.5678"));
    EXPECT_EQ(rs->Fields()["bi"].Value().longLongValue(), 9000000000000000001LL);
    EXPECT_EQ(VbDate::toQDateTime(rs->Fields()["dt"].Value().dateValue()), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(VbDate::toQDate(rs->Fields()["da"].Value().dateValue()), QDate(2024, 2, 29));
    EXPECT_EQ(VbDate::toQTime(rs->Fields()["tm"].Value().dateValue()), QTime(13, 45, 30));
    EXPECT_EQ(rs->Fields()["bl"].Value().bytesValue(), QByteArray::fromHex("00FF10"));
    // lt is absent from the case table, so its value is checked here. Its 10000 characters are
    // ASCII, so the size reads the same counted in characters or in bytes.
    EXPECT_EQ(rs->Fields()["lt"].Value().cStr(), QString(10000, QLatin1Char('x')));
    EXPECT_EQ(rs->Fields()["lt"].ActualSize(), 10000);

    // Moves to row 2, the row of defaults.
    rs->MoveNext();
    for (const auto& c : cases) {
        // id and vc are the two NOT NULL columns, so they cannot be NULL in this row.
        if (QLatin1String(c.name) == QLatin1String("id") || QLatin1String(c.name) == QLatin1String("vc")) continue;
        EXPECT_TRUE(rs->Fields()[c.name].Value().isNull()) << c.name;
    }
    // In Qt a null QString equals an empty one, so this comparison alone would not tell empty text
    // from NULL; the isNull() check after it does.
    EXPECT_EQ(rs->Fields()["vc"].Value().cStr(), QString());
    EXPECT_FALSE(rs->Fields()["vc"].Value().isNull());
    // A NULL value reports an actual size of -1, not 0.
    EXPECT_EQ(rs->Fields()["lt"].ActualSize(), -1);
  }
}

namespace {

// A value as its type and exact text (doubles and dates to the last bit).
QString exactly(const Variant& v) {
    // The type number leads the text, so equal-looking values of different types, such as an
    // Integer 1 and a Long 1, give different results.
    QString t = QString::number(int(v.type())) + u':';
    switch (v.type()) {
    // Null and Empty have no text to add; the type number alone keeps them distinct from each
    // other and from an empty string.
    case VarType::Null: case VarType::Empty: return t;
    // Seventeen significant digits are enough to tell any two different finite doubles apart: 0.1
    // comes out as 0.10000000000000001.
    case VarType::Single: case VarType::Double: return t + QString::number(v.cDbl(), 'g', 17);
    // Uses the number beneath the date, so a lost fraction of a second shows even where a
    // formatted date would look the same.
    case VarType::Date: return t + QString::number(v.dateValue(), 'g', 17);
    // Hex keeps zero bytes and line breaks visible: x'00FF0A0D' becomes 00ff0a0d.
    case VarType::ByteArray: return t + QString::fromLatin1(v.bytesValue().toHex());
    default: return t + v.cStr();
    }
}

}  // namespace

// The stream describes every column and reads every value as the driver does, under the
// system's own option bits too: extremes (FLOAT's text has six digits), zero dates, fractions of
// seconds, bit fields, character sets, expressions without a table.
TEST_F(RecordsetReadTest, AStreamReadsWhatTheDriverReads) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral(
        "CREATE TABLE ambos (id INT AUTO_INCREMENT PRIMARY KEY, d1 DOUBLE, f1 FLOAT, b5 BIT(5), t1 TINYINT(1), "
        "mu MEDIUMINT UNSIGNED, bu BIGINT UNSIGNED, du DECIMAL(10,3) UNSIGNED, dw DECIMAL(65,30), z DATE, "
        "zt DATETIME, ts6 TIMESTAMP(6) NULL, dt3 DATETIME(3), tn TIME, en ENUM('uno','dos'), st SET('a','b'), "
        "cb BINARY(4), la VARCHAR(10) CHARACTER SET latin1, tt TINYTEXT, tb TINYBLOB, js JSON, sx CHAR(3) NOT NULL)"));
    // Row 1 leans to the upper ends, such as 16777215 (2^24 - 1) and 18446744073709551615 (2^64 -
    // 1, beyond a signed 64-bit integer). Row 2 has zeros, empty texts and a time past 24 hours.
    // Row 3 is mostly NULL, with a subnormal double and dates whose month or day is zero. A strict
    // SQL mode that refuses zero dates would reject this insert.
    raw.exec(QStringLiteral(
        "INSERT INTO ambos VALUES (NULL, 0.1, -1e30, b'10110', 1, 16777215, 18446744073709551615, 9999999.999, "
        "-12345678901234567890.123456789012345678901234567890, '0000-00-00', '0000-00-00 00:00:00', "
        "'2024-02-29 23:59:58.123456', '1999-12-31 23:59:59.999', '-838:59:59', 'dos', 'a,b', x'00FF0A0D', 'ñandú', "
        "'tiny ñ', x'00', '{\"a\": [1, 2]}', 'x'), "
        "(NULL, 1e300, 1.17549435e-38, b'00000', 0, 0, 0, 0, 0, '2000-01-01', '1000-01-01 00:00:00', NULL, NULL, '25:00:00.5', "
        "NULL, '', '', '', '', '', NULL, ''), "
        "(NULL, -2.5e-310, 3.4028234663852886e38, NULL, NULL, NULL, NULL, NULL, NULL, '2024-00-10', '2024-05-00 10:00:00', NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, 'y')"));
    // Values longer than the binary form's buffers, zero fill, years, fractions of times.
    raw.exec(QStringLiteral(
        "CREATE TABLE ambos2 (id INT PRIMARY KEY, z INT(6) UNSIGNED ZEROFILL, dz DECIMAL(7,2) ZEROFILL, yr YEAR, "
        "t3 TIME(3), b64 BIT(64), lt MEDIUMTEXT, lb MEDIUMBLOB, vc VARCHAR(6000))"));
    // The ñ text is 9000 characters but 18000 bytes in UTF-8, so a buffer sized by characters
    // would fall short. The 64-bit value has its highest and lowest bits set, and 1901 and 2155
    // are the ends of the YEAR range.
    raw.exec(QStringLiteral(
        "INSERT INTO ambos2 VALUES (1, 42, 3.5, 1901, '-838:59:58.999', b'1000000000000000000000000000000000000000000000000000000000000001', "
        "REPEAT('ñ', 9000), REPEAT(x'00FF', 5000), REPEAT('v', 6000)), "
        "(2, NULL, NULL, 2155, '00:00:00.001', 0, '', '', ''), (3, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL)"));
    // Each query orders by id, since the two reads are compared row by row. In the last one NOW()
    // - NOW() is steady because NOW() keeps one value throughout a statement, and grouping by the
    // key leaves one row per id.
    const QString queries[] = {
        QStringLiteral("SELECT * FROM ambos2 ORDER BY id"),
        QStringLiteral("SELECT * FROM ambos ORDER BY id"),
        QStringLiteral("SELECT id AS clave, 1 + 1 AS e, NULL AS nada, CONCAT(la, '!') AS c, SUM(du) AS s, COUNT(*) AS n, "
                       "1/3 AS q, 1e0/3 AS qd, NOW() - NOW() AS cero, CAST(dw AS CHAR) AS tx FROM ambos GROUP BY id ORDER BY id"),
    };
    const QString cs = db().connectionString();
    QString own = cs;
    // The replacement takes effect only while the connection string spells "OPTION=3;" exactly;
    // QString::replace leaves the text as it is when nothing matches.
    own.replace(QStringLiteral("OPTION=3;"), QStringLiteral("OPTION=16427;"));
    // The same rows as the driver gives once more through a statement kept prepared, whose
    // second and later runs read through the columns its first one bound: from one row to
    // three and back, long values among them.
    const auto kept = [](const ConnectionPtr& cn, QString sql) {
        // WHERE has to stand before GROUP BY, so that clause is looked for first and ORDER BY is
        // used when there is none. "SELECT * FROM ambos ORDER BY id" becomes "SELECT * FROM ambos
        // WHERE id >= ? ORDER BY id".
        const QString before = sql.contains(QLatin1String(" GROUP BY")) ? QStringLiteral(" GROUP BY") : QStringLiteral(" ORDER BY");
        sql.replace(before, QStringLiteral(" WHERE id >= ?") + before);
        RecordsetPtr rs;
        // With ids 1 to 3 the four runs give 1, 3, 2 and 3 rows. The last must start from 1,
        // because its rows are compared with the unfiltered query. Each new run is opened before
        // the assignment lets go of the recordset from the run before.
        for (const int from : {3, 1, 2, 1}) rs = cn->OpenPrepared(sql, {ParamValue::of(Variant(from))});
        return rs;
    };
    for (const QString& text : {cs, own}) {
        auto driver = openConnection(text);
        auto stream = openConnection(text, true);
        ASSERT_TRUE(stream->streaming());
        // The kept variant runs on the driver connection, not on the stream, and while the
        // recordset it is compared with is open there too.
        for (const QString& sql : queries) for (const bool prepared : {false, true}) {
            SCOPED_TRACE((text.contains(QLatin1String("16427")) ? "OPTION=16427 " : "") + sql.toStdString() +
                         (prepared ? " kept" : ""));
            auto a = openRs(driver, sql);
            auto b = prepared ? kept(driver, sql) : openRs(stream, sql);
            // The counts are asserted, not just expected, because the loops below index b by a's
            // field count and watch a alone for the end of the rows.
            ASSERT_EQ(a->Fields().Count(), b->Fields().Count());
            ASSERT_EQ(a->RecordCount(), b->RecordCount());
            for (int i = 0; i < a->Fields().Count(); ++i) {
                const Field x = a->Fields()[i], y = b->Fields()[i];
                SCOPED_TRACE(x.Name().toStdString());
                EXPECT_EQ(x.Name(), y.Name());
                EXPECT_EQ(x.Type(), y.Type());
                EXPECT_EQ(x.DefinedSize(), y.DefinedSize());
                EXPECT_EQ(x.Precision(), y.Precision());
                EXPECT_EQ(x.NumericScale(), y.NumericScale());
                EXPECT_EQ(x.Attributes(), y.Attributes());
                // Looking a field up by its upper-case name must find it and still report the name
                // as the query spelled it.
                EXPECT_EQ(b->Fields()[x.Name().toUpper()].Name(), x.Name());
            }
            for (; !a->isEOF(); a->MoveNext(), b->MoveNext())
                for (int i = 0; i < a->Fields().Count(); ++i)
                    EXPECT_EQ(exactly(a->Fields()[i].Value()), exactly(b->Fields()[i].Value()))
                        << a->Fields()[i].Name().toStdString() << " of row " << a->AbsolutePosition();
        }
    }
}

// A kept read run again and again with results of changing sizes (none, one, more than its kept
// buffers hold, a result of several blocks, few again) gives each run its own rows, every value
// as a plain read of the same statement gives it: the rows a block holds and their statuses are
// where the run before left them bound.
TEST_F(RecordsetReadTest, AKeptReadGivesEachRunItsOwnRows) {
    auto cn = openConnection(db().connectionString());
    // The columns change with seq so that a row left over from another run would differ: seq 2
    // gives 'v2ññ', 0.5, NULL and 2024-01-03, while seq 3 gives 'v3ñññ', NULL, x'00FF' and
    // 2024-01-04. The placeholder %1 takes either a literal number or the parameter mark, so both
    // reads share one statement text.
    const QString cuerpo = QStringLiteral(
        "SELECT seq, CONCAT('v', seq, REPEAT('ñ', seq % 7)) AS t, IF(seq % 3 = 0, NULL, seq / 4) AS d, "
        "IF(seq % 2 = 0, NULL, x'00FF') AS b, DATE('2024-01-01') + INTERVAL seq DAY AS f FROM seq_1_to_5000 WHERE seq <= %1 ORDER BY seq");
    const QString kept = cuerpo.arg(QStringLiteral("?"));
    // The order matters as much as the sizes: 0 follows a run that had a row, and 1 follows 5000,
    // so rows or counts remaining from a larger run would show up.
    for (const int n : {1, 0, 3, 40, 2, 5000, 1, 17, 16}) {
        SCOPED_TRACE(n);
        auto a = openRs(cn, cuerpo.arg(n));
        auto b = cn->OpenPrepared(kept, {ParamValue::of(Variant(n))});
        // Both counts must equal n before the walk, which stops on a's end and would otherwise
        // move b past its own.
        ASSERT_EQ(b->RecordCount(), n);
        ASSERT_EQ(a->RecordCount(), n);
        for (; !a->isEOF(); a->MoveNext(), b->MoveNext())
            for (int i = 0; i < a->Fields().Count(); ++i)
                ASSERT_EQ(exactly(a->Fields()[i].Value()), exactly(b->Fields()[i].Value()))
                    << a->Fields()[i].Name().toStdString() << " of row " << a->AbsolutePosition();
    }
}

// A kept read's next run leaves the rows of the last one to whoever still holds them (the
// recordset, its clone, a taken set of rows), and reads into the last run's room once nothing
// does, a split's rows gone elsewhere included.
TEST_F(RecordsetReadTest, AKeptReadLeavesHeldRowsAlone) {
    auto cn = openConnection(db().connectionString());
    // Row 2 has a NULL text, and row 3 has a 22-digit decimal where its neighbours are small. Runs
    // of one or two rows therefore never meet the wide value, and longer ones do.
    const QString cuerpo = QStringLiteral(
        "SELECT seq, IF(seq = 2, NULL, CONCAT('v', REPEAT('ñ', seq))) AS t, seq / 4 AS d, "
        "IF(seq = 3, 123456789012345678901.5, seq / 8) AS w FROM seq_1_to_50 WHERE seq <= %1 ORDER BY seq");
    const QString kept = cuerpo.arg(QStringLiteral("?"));
    // Every call uses the same connection and the same SQL text, so successive calls are runs of
    // one kept statement.
    const auto run = [&](int n) { return cn->OpenPrepared(kept, {ParamValue::of(Variant(n))}); };
    // Starts with MoveFirst and ends at EOF, so the same recordset can be read again later. A
    // nonzero from skips the leading fields, for comparison with a split part.
    const auto rows = [](const RecordsetPtr& rs, int from = 0) {
        QStringList out;
        for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext())
            for (int i = from; i < rs->Fields().Count(); ++i) out << exactly(rs->Fields()[i].Value());
        return out.join(u'|');
    };
    // The reference: the same query with its number written in, read by an ordinary open instead
    // of the kept statement.
    const auto plain = [&](int n, int from = 0) { return rows(openRs(cn, cuerpo.arg(n)), from); };
    // Gives the same joined text as rows(), but by row and column index, since a taken set has no
    // cursor to move.
    const auto taken = [](const ViewRows& v) {
        QStringList out;
        for (long long r = 0; r < v.count(); ++r)
            for (int i = 0; i < v.fieldCount(); ++i) out << exactly(v.value(r, i));
        return out.join(u'|');
    };

    // The holders are all created before anything is compared, so each has outlived the runs that
    // came after it. The recordsets behind clone and set are temporaries gone by the end of their
    // statements, leaving the clone and the taken rows as the holders.
    auto held = run(3);
    auto clone = run(4)->Clone();
    const ViewRows set = run(5)->GetRowsShared();
    auto next = run(2);
    EXPECT_EQ(rows(held), plain(3));
    EXPECT_EQ(rows(clone), plain(4));
    EXPECT_EQ(taken(set), plain(5));
    EXPECT_EQ(rows(next), plain(2));
    // Let go of one by one: each run after reads its own rows, the held ones stay.
    held.reset();
    // The recordset of this run is a temporary, released once its rows have been turned into text.
    EXPECT_EQ(rows(run(1)), plain(1));
    clone.reset();
    EXPECT_EQ(rows(run(6)), plain(6));
    // set and next are still held after two more runs and must read as they did before.
    EXPECT_EQ(taken(set), plain(5));
    EXPECT_EQ(rows(next), plain(2));

    // A split takes the last fields' columns away; the next runs read every field again.
    auto like = openRs(cn, QStringLiteral("SELECT seq / 4 AS d, IF(seq = 3, 123456789012345678901.5, seq / 8) AS w "
                                          "FROM seq_1_to_50 WHERE seq = 0"));
    auto whole = run(4);
    // The part must hold what fields 2 and 3 (d and w) of a plain four-row read hold, hence
    // plain(4, 2).
    auto part = whole->splitOff(2, {0, 1, 2, 3}, *like, {0, 1, 2, 3});
    ASSERT_TRUE(part);
    EXPECT_EQ(rows(part), plain(4, 2));
    // With both halves released, the runs that follow must again deliver four fields, although two
    // columns of this run's rows had been moved to the part.
    whole.reset();
    part.reset();
    for (const int n : {3, 4, 1}) EXPECT_EQ(rows(run(n)), plain(n)) << n;
}

// Value lengths grow with the row number, so a length or offset carried over from a neighbouring
// row gives a wrong value.
TEST_F(RecordsetReadTest, LongValuesOfManyRowsComeBackWhole) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE largos (id INT PRIMARY KEY, t MEDIUMTEXT, b MEDIUMBLOB)"));
    // Row 1 has 301 characters and 500 bytes; row 40 has 12040 characters, which are 24080 bytes
    // in UTF-8, and 20000 bytes.
    for (int i = 1; i <= 40; ++i)
        raw.exec(QStringLiteral("INSERT INTO largos VALUES (%1, REPEAT('ñ', %2), REPEAT(x'AB', %3))").arg(i).arg(i * 301).arg(i * 500));
    auto cn = openConnection(db().connectionString());
    auto rs = openRs(cn, QStringLiteral("SELECT id, t, b FROM largos ORDER BY id"));
    ASSERT_EQ(rs->RecordCount(), 40);
    for (int i = 1; !rs->isEOF(); ++i, rs->MoveNext()) {
        EXPECT_EQ(rs->Fields()["id"].Value().cLng(), i);
        // 0xF1 is the code point of ñ. The length counts characters, not encoded bytes.
        EXPECT_EQ(rs->Fields()["t"].Value().cStr(), QString(i * 301, QChar(0xF1)));
        EXPECT_EQ(rs->Fields()["b"].Value().bytesValue(), QByteArray(i * 500, char(0xAB)));
    }
}

TEST_F(RecordsetReadTest, DecimalsComeBackExactAtEveryWidthAndScale) {
    auto& raw = db().raw();
    // The three columns grow from 20 to 65 digits. In d2, row 3 has 18 digits and row 4 has 20, so
    // the wide value arrives after narrower rows have been read.
    raw.exec(QStringLiteral("CREATE TABLE decimales (id INT PRIMARY KEY, d2 DECIMAL(20,2), d10 DECIMAL(38,10), "
                            "d65 DECIMAL(65,30))"));
    // Zeros and signs, 18 digits, past 18 digits (the column then keeps wide values), NULL, and the
    // widest column's largest, smallest and mixed values.
    raw.exec(QStringLiteral(
        "INSERT INTO decimales VALUES (1, 0, 0, 0), (2, -0.05, -0.0000000001, -0.000000000000000000000000000001), "
        "(3, 9999999999999999.99, 12345678.9, 99999999999999999999999999999999999.999999999999999999999999999999), "
        "(4, 999999999999999999.99, -99999999.9999999999, -99999999999999999999999999999999999.999999999999999999999999999999), "
        "(5, NULL, NULL, NULL), (6, -123.4, 123456789012345678.0123456789, "
        "12345678901234567890123456789012345.123456789012345678901234567890), (7, 7, -1, -1)"));
    // SUM widens the type: a view's sums are read as the same decimals.
    raw.exec(QStringLiteral("CREATE VIEW sumas AS SELECT id % 2 AS id, SUM(d2) AS d2, SUM(d10) AS d10, SUM(d65) AS d65 "
                            "FROM decimales GROUP BY id % 2"));
    for (const bool stream : {false, true}) {
        auto cn = openConnection(db().connectionString(), stream);
        for (const char* table : {"decimales", "sumas"}) {
            // The server's own CAST to CHAR supplies the expected text beside each decimal, so no
            // list of expected values has to be kept in step with the inserts.
            auto rs = openRs(cn, QStringLiteral("SELECT id, d2, CAST(d2 AS CHAR) t2, d10, CAST(d10 AS CHAR) t10, d65, "
                                                "CAST(d65 AS CHAR) t65 FROM %1 ORDER BY id").arg(QLatin1String(table)));
            // The first letter tells the table from the view: decimales has seven rows, and sumas
            // has two, one for each value of id % 2.
            ASSERT_EQ(rs->RecordCount(), table[0] == 'd' ? 7 : 2);
            for (; !rs->isEOF(); rs->MoveNext()) {
                for (const char* f : {"d2", "d10", "d65"}) {
                    const Variant v = rs->Fields()[f].Value();
                    // f + 1 skips the leading d, so "d10" leads to the text column "t10".
                    const Variant text = rs->Fields()[QStringLiteral("t") + QString::fromLatin1(f + 1)].Value();
                    SCOPED_TRACE(QStringLiteral("%1 of %2 row %3%4").arg(QString::fromLatin1(f), QLatin1String(table))
                                     .arg(rs->Fields()["id"].Value().cLng()).arg(stream ? " streamed" : "").toStdString());
                    // The cast of a NULL is NULL as well, as in row 5; there is then no decimal to
                    // compare.
                    if (text.isNull()) {
                        EXPECT_TRUE(v.isNull());
                        continue;
                    }
                    ASSERT_EQ(v.type(), VarType::Decimal);
                    EXPECT_EQ(v.cDec().toString().toStdString(), text.cStr().toStdString());
                }
            }
        }
    }
}

// Follows one cursor through its boundaries, so the steps depend on one another: each move starts
// from where the last one ended.
TEST_F(RecordsetReadTest, NavigatesWithExactCountsAndPositions) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE nav (id INT PRIMARY KEY, nombre VARCHAR(20))"));
    raw.exec(QStringLiteral("INSERT INTO nav VALUES (1,'uno'),(2,'dos'),(3,'tres'),(4,'cuatro'),(5,'cinco')"));
    auto cn = openConnection(db().connectionString());
    auto rs = openRs(cn, QStringLiteral("SELECT id, nombre FROM nav ORDER BY id"));
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_FALSE(rs->isBOF());
    EXPECT_EQ(rs->Source(), QStringLiteral("SELECT id, nombre FROM nav ORDER BY id"));
    EXPECT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(rs->Fields()[1].Name(), QStringLiteral("nombre"));
    // Field names are found whatever their case.
    EXPECT_EQ(rs->Fields()["NOMBRE"].Value().cStr(), QStringLiteral("uno"));

    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    rs->MoveNext();
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
    // Moving off the last row is allowed and lands on EOF; a further move, or reading a value
    // there, raises an error. The same holds at the other end with BOF.
    EXPECT_EQ(errorNumber([&] { rs->MoveNext(); }), adErrNoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { rs->Fields()["id"].Value(); }), adErrNoCurrentRecord);
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->isBOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosBOF);
    EXPECT_EQ(errorNumber([&] { rs->MovePrevious(); }), adErrNoCurrentRecord);
    rs->setAbsolutePosition(3);
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 3);
    // From position 3, two back is row 1.
    rs->Move(-2);
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 1);
    // Move stops at EOF without an error when the step overshoots (1 + 10 with five rows), whereas
    // setAbsolutePosition refuses a position past the last row.
    rs->Move(10);
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(errorNumber([&] { rs->setAbsolutePosition(6); }), adErrInvalidArgument);

    EXPECT_EQ(errorNumber([&] { rs->Fields()["no_existe"]; }), adErrItemNotFound);
    EXPECT_EQ(errorNumber([&] { rs->Fields()[7]; }), adErrItemNotFound);
    // indexOf answers -1 for an unknown name, where the subscript raises an error.
    EXPECT_EQ(rs->Fields().indexOf(QStringLiteral("no_existe")), -1);

    rs->MoveFirst();
    auto rows = rs->GetRows(2);
    // The outer index is the field and the inner one the row, so rows[1][1] is nombre of the
    // second row. Both sizes are 2 here; the later call, with three rows left, shows which is
    // which.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[1][1].cStr(), QStringLiteral("dos"));
    // GetRows leaves the cursor on the first row it did not take, and without a count it reads on
    // to EOF.
    EXPECT_EQ(rs->Fields()["id"].Value().cLng(), 3);
    auto rest = rs->GetRows();
    EXPECT_EQ(rest[0].size(), 3u);
    EXPECT_TRUE(rs->isEOF());

    auto empty = openRs(cn, QStringLiteral("SELECT id FROM nav WHERE id > 100"));
    EXPECT_EQ(empty->RecordCount(), 0);
    // An empty result is at BOF and EOF at once. MoveFirst is accepted there, but GetRows raises
    // an error.
    EXPECT_TRUE(empty->isBOF());
    EXPECT_TRUE(empty->isEOF());
    EXPECT_EQ(empty->AbsolutePosition(), adPosUnknown);
    empty->MoveFirst();
    EXPECT_EQ(errorNumber([&] { empty->GetRows(); }), adErrNoCurrentRecord);

    rs->Close();
    // State can still be asked after Close, while the calls below raise the closed-object error.
    // The same object can then be opened again, this time by table name.
    EXPECT_EQ(rs->State(), adStateClosed);
    EXPECT_EQ(errorNumber([&] { rs->RecordCount(); }), adErrObjectClosed);
    EXPECT_EQ(errorNumber([&] { rs->MoveFirst(); }), adErrObjectClosed);
    rs->Open(QStringLiteral("nav"), cn, adOpenStatic, adLockReadOnly, adCmdTable);
    EXPECT_EQ(rs->RecordCount(), 5);
}

TEST_F(RecordsetReadTest, KeepsItsRowsWhenDetachedAndRequeriesWhenAttached) {
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE req (id INT PRIMARY KEY)"));
    raw.exec(QStringLiteral("INSERT INTO req VALUES (1),(2)"));
    auto cn = openConnection(db().connectionString());
    auto rs = openRs(cn, QStringLiteral("SELECT id FROM req"));
    // Detaching comes before the connection is closed, and the rows then stay readable without it.
    rs->setActiveConnection(nullptr);
    cn->Close();
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(errorNumber([&] { rs->Requery(); }), adErrInvalidConnection);
    // Added while the recordset is detached, so the count can go from 2 to 3 only through the
    // Requery on the new connection.
    raw.exec(QStringLiteral("INSERT INTO req VALUES (3)"));
    auto cn2 = openConnection(db().connectionString());
    rs->setActiveConnection(cn2);
    rs->Requery();
    EXPECT_EQ(rs->RecordCount(), 3);
}

// Several megabytes in blocks: every value kind, NULLs spread over the rows and long values that
// leave their block buffer in the middle of the result; then sort, filter and edits on it.
TEST_F(RecordsetReadTest, ALargeResultKeepsEveryValueOfEveryRow) {
    constexpr int Rows = 60000;
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE grande (id INT PRIMARY KEY, n INT, g BIGINT, d DECIMAL(14,2), f DOUBLE, "
                            "fe DATE, dt DATETIME, t VARCHAR(40), l TEXT, b VARBINARY(8))"));
    // seq is unsigned, so without the cast to SIGNED the subtraction would go out of range for
    // rows below 30000. Row 1 gives (1 - 30000) / 100 = -299.99. Long texts fall on rows 17, 5017,
    // 10017 and so on; row 5017 has 5000 + 5 characters.
    raw.exec(QStringLiteral(
        "INSERT INTO grande SELECT seq, IF(seq % 7 = 0, NULL, seq * 3), seq * 1000003, IF(seq % 11 = 0, NULL, (CAST(seq AS SIGNED) - 30000) / 100), "
        "seq / 4, DATE '2020-01-01' + INTERVAL seq % 3000 DAY, TIMESTAMP '2020-01-01 00:00:00' + INTERVAL seq MINUTE, "
        "IF(seq % 13 = 0, NULL, CONCAT('fila ', seq, ' ñ')), IF(seq % 5000 = 17, REPEAT('x', 5000 + seq % 7), REPEAT('a', seq % 50)), "
        "IF(seq % 17 = 0, NULL, UNHEX(LPAD(HEX(seq), 8, '0'))) FROM seq_1_to_%1").arg(Rows));
    auto cn = openConnection(db().connectionString());
    // The optimistic lock is needed for the edits at the end of the test.
    auto rs = openRs(cn, QStringLiteral("SELECT * FROM grande ORDER BY id"), adLockOptimistic);
    ASSERT_EQ(rs->RecordCount(), Rows);
    const QDateTime epoch(QDate(2020, 1, 1), QTime(0, 0));
    // Fetched once and used throughout: reads through it follow the recordset's cursor, also after
    // sorting and filtering.
    auto f = rs->Fields();
    for (int i = 1; !rs->isEOF(); ++i, rs->MoveNext()) {
        SCOPED_TRACE(i);
        ASSERT_EQ(f["id"].Value().cLng(), i);
        if (i % 7 == 0) EXPECT_TRUE(f["n"].Value().isNull());
        else EXPECT_EQ(f["n"].Value().cLng(), i * 3);
        // The LL suffix matters, since 60000 * 1000003 does not fit in 32 bits.
        EXPECT_EQ(f["g"].Value().cLngLng(), i * 1000003LL);
        if (i % 11 == 0) {
            EXPECT_TRUE(f["d"].Value().isNull());
        } else {
            // The sign is written separately because integer division would drop it: row 29995 has
            // 5 cents, giving "-", 0 and "05", which is -0.05.
            const int cents = std::abs(i - 30000);
            EXPECT_EQ(f["d"].Value().cDec().toString(),
                      QStringLiteral("%1%2.%3").arg(i < 30000 ? "-" : "").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0')));
        }
        // Quarters are exact in binary, so plain equality is enough.
        EXPECT_EQ(f["f"].Value().cDbl(), i / 4.0);
        EXPECT_EQ(f["fe"].Value().toDateTime().date(), QDate(2020, 1, 1).addDays(i % 3000));
        EXPECT_EQ(f["dt"].Value().toDateTime(), epoch.addSecs(i * 60LL));
        if (i % 13 == 0) EXPECT_TRUE(f["t"].Value().isNull());
        else EXPECT_EQ(f["t"].Value().cStr(), QStringLiteral("fila %1 ñ").arg(i));
        EXPECT_EQ(f["l"].Value().cStr(), i % 5000 == 17 ? QString(5000 + i % 7, u'x') : QString(i % 50, u'a'));
        if (i % 17 == 0) EXPECT_TRUE(f["b"].Value().isNull());
        else EXPECT_EQ(f["b"].Value().bytesValue(), QByteArray::fromHex(QByteArray::number(i, 16).rightJustified(8, '0')));
    }

    rs->setSort(QStringLiteral("d DESC"));
    rs->MoveFirst();
    // d grows with id and row 60000 is no multiple of 11, so it holds the largest value, 300.00.
    // NULLs sort last in descending order.
    EXPECT_EQ(f["id"].Value().cLng(), Rows);
    rs->MoveLast();
    EXPECT_TRUE(f["d"].Value().isNull());
    rs->setSort(QString());
    rs->setFilter(QStringLiteral("t LIKE 'fila 5999*'"));
    EXPECT_EQ(rs->RecordCount(), 11 - 1);   // 5999 and 59990-59999, less 59995 (a multiple of 13)
    rs->setFilter(int(adFilterNone));

    // With the sort and the filter gone, positions match ids again, so this is the row with id
    // 59999 that the query below reads back.
    rs->setAbsolutePosition(Rows - 1);
    f["t"].setValue(Variant(QStringLiteral("cambiada")));
    rs->Update();
    rs->MoveFirst();
    // Delete takes effect without an Update, while the new row below is sent by its Update.
    rs->Delete();
    rs->AddNew();
    f["id"].setValue(Variant(Rows + 1));
    f["g"].setValue(Variant::fromLongLong(-1));
    rs->Update();
    // One row deleted and one added leave the count where it was.
    EXPECT_EQ(rs->RecordCount(), Rows);
    // Read through raw and not through the recordset, so the checks see what reached the table:
    // the changed text, and row 60001 present while row 1 is gone.
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT t FROM grande WHERE id = %1").arg(Rows - 1)), QStringLiteral("cambiada"));
    EXPECT_EQ(raw.scalar(QStringLiteral("SELECT COUNT(*) FROM grande WHERE id = 1 OR id = %1").arg(Rows + 1)), QStringLiteral("1"));
}

// A large read-only open returns with its first rows and reads the rest meanwhile: a walk sees
// every row in order whatever it does halfway (the connection used again, a jump to the end, a
// close), including rows whose arrival moves the stored ones (texts longer than the first rows
// foretold, long values, a NULL decimal).
TEST_F(RecordsetReadTest, ALargeResultIsWalkedWhileItsRestIsStillRead) {
    constexpr int Rows = 60000;
    auto& raw = db().raw();
    raw.exec(QStringLiteral("CREATE TABLE vuelo (id INT PRIMARY KEY, d DECIMAL(12,2), t VARCHAR(60), l TEXT)"));
    // The uneven rows are spread out: long texts at 3, 7003, 14003 and so on, NULL decimals at
    // 9000, 18000 and so on, and t lengthens as the number gains digits.
    raw.exec(QStringLiteral("INSERT INTO vuelo SELECT seq, IF(seq % 9000 = 0, NULL, seq / 100), CONCAT('fila número ', seq), "
                            "IF(seq % 7000 = 3, REPEAT('x', 6000), 'c') FROM seq_1_to_%1")
                 .arg(Rows));
    const QString sql = QStringLiteral("SELECT * FROM vuelo ORDER BY id");
    auto cn = openConnection(db().connectionString());
    // Recomputes row i from the insert's formulas: row 123 has d 1.23 and l "c", while row 7003
    // has 6000 x's.
    const auto rowIsRight = [](Recordset& rs, int i) {
        auto f = rs.Fields();
        if (f["id"].Value().cLng() != i) return false;
        const Variant d = f["d"].Value();
        if (i % 9000 == 0 ? !d.isNull() : d.cDec().toString() != QStringLiteral("%1.%2").arg(i / 100).arg(i % 100, 2, 10, QChar(u'0')))
            return false;
        return f["t"].Value().cStr() == QStringLiteral("fila número %1").arg(i) &&
               f["l"].Value().cStr() == (i % 7000 == 3 ? QString(6000, u'x') : QStringLiteral("c"));
    };
    // Returns to when every row in the range was right, the last row seen when the data ended
    // early, and -i at the first wrong row. Callers pass Rows + 1 and expect Rows, which also
    // proves that EOF follows the last row. A full walk leaves the cursor on row to + 1, so the
    // next call can carry on from there.
    const auto walk = [&](Recordset& rs, int from, int to) {
        for (int i = from; i <= to; ++i, rs.MoveNext()) {
            if (rs.isEOF()) return i - 1;
            if (!rowIsRight(rs, i)) return -i;
        }
        return to;
    };

    auto rs = openRs(cn, sql);
    EXPECT_EQ(walk(*rs, 1, Rows + 1), Rows);
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
    EXPECT_EQ(errorNumber([&] { rs->MoveNext(); }), adErrNoCurrentRecord);
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT MAX(id) FROM vuelo")), QString::number(Rows));
    EXPECT_EQ(rs->RecordCount(), Rows);
    // Ended at once, the driver maybe still letting go: the connection goes on with its next statement.
    rs = openRs(cn, sql);
    EXPECT_EQ(walk(*rs, 1, Rows + 1), Rows);
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT MIN(id) FROM vuelo")), QStringLiteral("1"));
    EXPECT_TRUE(rs->isEOF());
    // Stepping back from EOF lands on the last row.
    rs->MovePrevious();
    EXPECT_TRUE(rowIsRight(*rs, Rows));

    rs = openRs(cn, sql);
    EXPECT_EQ(walk(*rs, 1, 1000), 1000);
    // Another statement on the same connection, with the walk at row 1001. The walk must then go
    // on from there, with no row lost or repeated.
    EXPECT_EQ(cn->scalar(QStringLiteral("SELECT COUNT(*) FROM vuelo")), QString::number(Rows));
    EXPECT_EQ(walk(*rs, 1001, Rows + 1), Rows);

    rs = openRs(cn, sql);
    EXPECT_EQ(walk(*rs, 1, 10), 10);
    // Jumping to the end after ten rows needs the whole result, and the position must be the true
    // last one.
    rs->MoveLast();
    EXPECT_TRUE(rowIsRight(*rs, Rows));
    EXPECT_EQ(rs->AbsolutePosition(), Rows);

    rs = openRs(cn, sql);
    EXPECT_EQ(walk(*rs, 1, 10), 10);
    // Closed ten rows in; the same connection must still be able to run the next open.
    rs->Close();
    rs = openRs(cn, sql);
    auto other = openRs(cn, sql);   // the first is read to its end before the second runs
    EXPECT_EQ(walk(*other, 1, 5), 5);
    EXPECT_EQ(walk(*rs, 1, Rows + 1), Rows);
    // Only five rows of other have been walked when the connection closes, yet its full count must
    // remain available.
    cn->Close();
    EXPECT_EQ(other->RecordCount(), Rows);
}
