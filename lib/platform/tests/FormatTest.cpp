/*
 * Pins how values become text under a format pattern: numbers, dates and strings, with named
 * formats, sections and regional separators. Most tests are tables of value, pattern and expected
 * text run through one helper, using Colombian settings unless a test sets others. The current
 * settings are shared by the whole process, so the fixture restores them around each test. The
 * last test passes its settings explicitly and checks that the same amount gives the same text
 * through three different value types.
 */
#include "RegionalSettings.h"
#include "VbFormat.h"

#include <gtest/gtest.h>

using namespace telvar;

namespace {

// Several tests replace the current settings halfway, even if one of their checks has failed
// before. Setting them on both sides keeps the order of the tests from mattering.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { RegionalSettings::setCurrent(RegionalSettings::colombia()); }
    void TearDown() override { RegionalSettings::setCurrent(RegionalSettings::colombia()); }
};

struct Case {
    Variant value;
    const char* pattern;
    const char* expected;
};

// The message carries the value and the pattern, because all rows fail on the same line and could
// not be told apart otherwise.
void check(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(VbFormat::format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << "value " << c.value.toText().toStdString() << " pattern " << c.pattern;
}

Currency cur(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Leaves the time at midnight when it is not given, which matters for formats that omit a time of
// zero.
Variant when(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return Variant::fromDate(VbDate::join(DateParts{y, m, d, h, n, s}));
}

} // namespace

// Rounding works on decimal digits and sends ties away from zero: 2.5 gives 3, -2.5 gives -3, and
// 1.005 gives 1,01 although its binary value is slightly under the tie. A Double is first reduced
// to fifteen digits and a Single to seven, so 12345678.0f is written 12.345.680. Long integers and
// decimals keep all their digits.
TEST_F(FormatTest, DigitPatterns) {
    // In the pattern the point and comma are fixed signs, and the output uses the regional ones.
    // Digits fill the places from the right, with any surplus going to the first place: 123456
    // under 00000 stays whole. After rounding, the exponent may have to move: 9.999 becomes 10.00
    // and is written 1,00E+01. A sign is dropped when the single section rounds to zero, as with
    // -0.001.
    check({
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {1234.5, "##,##0", "1.235"},                  // half away from zero, unlike CInt
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1,01"},                      // decimal digits, not the binary fraction
        {42, "00000", "00042"},
        {123456, "00000", "123456"},
        {7, "0000000000", "0000000007"},
        {0.125, "0.00%", "12,50%"},
        {0.5, "#.##%", "50,%"},                       // the decimal mark stays, as the runtime wrote it
        {0, "#", ""},
        {0, "#,##0", "0"},
        {0.5, "#.##", ",5"},
        {1234.5, "#,###.##", "1.234,5"},
        {1234.5678, "##,###.###0", "1.234,5678"},
        {1234567, "#,##0,", "1.235"},                 // a trailing comma divides by a thousand
        {5, "$#,##0.00", "$5,00"},
        {-5, "$#,##0.00", "-$5,00"},
        {-0.001, "0.00", "0,00"},
        {123, "000-000", "000-123"},
        {123456, "000-000", "123-456"},
        {1234.5, "0.00E+00", "1,23E+03"},
        {0.00012345, "0.00E-00", "1,23E-04"},
        {1234.5, "0.00E-00", "1,23E03"},
        {9.999, "0.00E+00", "1,00E+01"},
        {Variant(9007199254740993LL), "#,##0", "9.007.199.254.740.993"},
        {Variant(*Decimal::parse(QStringLiteral("12345678901234567890.125"))), "#,##0.00",
         "12.345.678.901.234.567.890,13"},
        {Variant(cur("0.125")), "0.00", "0,13"},
        {Variant(std::int16_t(-12)), "000", "-012"},
        {Variant("1.234,5"), "#,##0.00", "1.234,50"},
        {Variant("abc"), "#,##0.00", "abc"},
        {Variant(), "0.00", "0,00"},
        {Variant(true), "0", "-1"},
        // Fifteen significant digits of a Double, seven of a Single, before the pattern rounds.
        {0.1 + 0.2, "0.0000000000000000", "0,3000000000000000"},
        {Variant(0.1f), "0.000000000", "0,100000000"},
        {1e300, "0.00E+00", "1,00E+300"},
        {-0.0, "0.00", "0,00"},
        {-0.0, "0;(0)", "(0)"},
        // Whole amounts: their digits as they are up to fifteen (seven for a Single), rounded beyond.
        {999999999999999.0, "#,##0", "999.999.999.999.999"},
        {1000000000000002.0, "#,##0", "1.000.000.000.000.000"},
        {-1000.0, "#,##0.00;(#,##0.00)", "(1.000,00)"},
        {Variant(1234567.0f), "#,##0", "1.234.567"},
        {Variant(12345678.0f), "#,##0", "12.345.680"},
        {Variant(-2147483647 - 1), "#,##0", "-2.147.483.648"},
    });
}

TEST_F(FormatTest, Sections) {
    // Sections are, in order, positive, negative, zero and null. A backslash makes the next
    // character literal, doubled here for C++, and quotes do the same for a whole word.
    const char* money = "#,##0.00;(#,##0.00);\\C\\e\\r\\o;\"Nulo\"";
    // The section is picked from the value before rounding, so -0.4 uses the negative one and
    // shows (0). The negative section writes its own sign, with none added in front. With two
    // sections zero uses the first, and a null without a fourth section gives no text.
    check({
        {1234.5, money, "1.234,50"},
        {-1234.5, money, "(1.234,50)"},
        {0, money, "Cero"},
        {Variant::null(), money, "Nulo"},
        {Variant::null(), "#,##0.00", ""},
        {-3, "0;;\\-", "-3"},                         // an empty section falls back to the first
        {0, "0;-0", "0"},
        {-0.4, "0;(0)", "(0)"},
    });
}

TEST_F(FormatTest, NamedNumberFormats) {
    // Names are matched without regard to case. Text that reads as a number in the regional form
    // is formatted as one, so "1.234,5" gives 1234,5, and other text passes through unchanged. For
    // the two-word formats zero is the second word and any other value shown is the first.
    check({
        {Variant(cur("1234.5")), "Currency", "$ 1.234,50"},
        {Variant(cur("-1234.5")), "Currency", "-$ 1.234,50"},
        {1234.5, "Standard", "1.234,50"},
        {-0.5, "standard", "-0,50"},
        {1234.5, "Fixed", "1234,50"},
        {0.1234, "Percent", "12,34%"},
        {0.1234, "PERCENT", "12,34%"},
        {1234.5, "General Number", "1234,5"},
        {Variant("1.234,5"), "General Number", "1234,5"},
        {Variant("texto"), "General Number", "texto"},
        {1234.5, "Scientific", "1,23E+03"},
        {0, "Yes/No", "No"},
        {5, "yes/no", "Yes"},
        {true, "True/False", "True"},
        {0, "On/Off", "Off"},
    });
    RegionalSettings us;
    us.decimalSeparator = QStringLiteral(".");
    us.thousandsSeparator = QStringLiteral(",");
    us.currencyPositivePattern = 0;
    us.currencyNegativePattern = 0;
    // The same patterns now have to give other separators and a bracketed negative, which shows
    // that the settings are read at the time of formatting. TearDown puts the Colombian ones back.
    RegionalSettings::setCurrent(us);
    check({
        {1234.5, "#,##0.00", "1,234.50"},
        {Variant(cur("-1234.5")), "Currency", "($1,234.50)"},
        {1.5, "", "1.5"},
    });
}

TEST_F(FormatTest, ColumnNumbersAreGroupedWithTheirScale) {
    const auto dec = [](const char* t) { return Variant(*Decimal::parse(QString::fromLatin1(t))); };
    // A scale of -1 means the column's is not known, so the value's own decides. Zeros past the
    // second decimal are dropped, as 77234.5000 gives 77.234,50, but significant digits stay, as
    // in 1,2345. Integers are left without grouping, since a year must not read 2.026, whereas a
    // decimal without places is grouped.
    const struct {
        Variant value;
        int scale;
        const char* expected;
    } cases[] = {
        {dec("77234.5000"), -1, "77.234,50"},       // an amount column of four places
        {dec("1.2345"), -1, "1,2345"},              // its further places only as the value has them
        {dec("-1234567.0000"), -1, "-1.234.567,00"},
        {dec("12.5"), -1, "12,5"},                  // a column of one place keeps one
        {dec("2500"), -1, "2.500"},                 // a sum of whole numbers
        {dec("0.0000"), -1, "0,00"},
        {dec("12345678901234567890.125"), -1, "12.345.678.901.234.567.890,125"},
        {1234.5, -1, "1.234,50"},
        {0.1 + 0.2, -1, "0,30"},                    // a double's digits stop at its precision
        {1234.5678, 2, "1.234,57"},                 // the column's scale, where it is known
        {Variant(cur("1234.5")), -1, "1.234,50"},
        {Variant(2026), -1, "2026"},                // keys, years and counts stay as they are
        {Variant(123456789LL), -1, "123456789"},
        {Variant("texto"), -1, "texto"},
        {Variant::null(), -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VbFormat::columnNumber(c.value, c.scale), QString::fromUtf8(c.expected)) << c.value.toText().toStdString();
}

TEST_F(FormatTest, DatePatterns) {
    const Variant d = when(2026, 12, 4, 15, 7, 9);   // a Friday
    // "m" is the month unless it follows an hour, where it means minutes: hh:mm:ss gives 15:07:09
    // and dd/mm/yyyy gives 04/12/2026. An AM/PM mark anywhere switches to the twelve-hour clock,
    // so 15 becomes 03 and 00:30 becomes 12:30. Text is read day first, a number is taken as a
    // serial, and text that is no date comes back unchanged.
    check({
        {d, "dd/mm/yyyy", "04/12/2026"},
        {d, "DD/MM/YYYY", "04/12/2026"},
        {d, "yyyy/mm/dd", "2026/12/04"},
        {d, "YYYY/MM/DD", "2026/12/04"},
        {d, "yyyy-mm-dd", "2026-12-04"},
        {d, "d/m/yy", "4/12/26"},
        {d, "hh:nn", "15:07"},
        {d, "hh:mm:ss", "15:07:09"},
        {d, "HH:MM:SS", "15:07:09"},
        {d, "mmmm", "diciembre"},
        {d, "DD/MMM/YYYY", "04/dic/2026"},
        {d, "dd/mmmm/yyyy", "04/diciembre/2026"},
        {d, "dddd", "viernes"},
        {d, "ddd", "vie"},
        {d, "yy", "26"},
        {d, "hh:nn AM/PM", "03:07 PM"},
        {d, "h:nn am/pm", "3:07 pm"},
        {d, "h a/p", "3 p"},
        {d, "HH:MM/SS AMPM", "03:07/09 p.m."},
        {d, "q", "4"},
        {d, "y", "338"},
        {d, "w", "6"},
        {d, "ww", "49"},
        {d, "dddd, dd \\d\\e mmmm \"de\" yyyy", "viernes, 04 de diciembre de 2026"},
        {d, "c", "04/12/2026 03:07:09 p.m."},
        {when(2026, 12, 4, 0, 30), "hh:nn am/pm", "12:30 am"},
        {Variant("04/12/2026"), "yyyy/mm/dd", "2026/12/04"},
        {Variant(46000), "dd/mm/yyyy", "09/12/2025"},
        {Variant("no es fecha"), "dd/mm/yyyy", "no es fecha"},
    });
}

TEST_F(FormatTest, NamedDateFormats) {
    const Variant d = when(2026, 12, 4, 15, 7, 9);
    // General Date, like the empty pattern, leaves out the time when it is midnight, so a pure
    // date shows no 12:00:00.
    check({
        {d, "Short Date", "04/12/2026"},
        {d, "Long Date", "viernes, 04 de diciembre de 2026"},
        {d, "Medium Date", "04-dic-26"},
        {d, "Long Time", "03:07:09 p.m."},
        {d, "Medium Time", "03:07 p.m."},
        {d, "Short Time", "15:07"},
        {d, "General Date", "04/12/2026 03:07:09 p.m."},
        {when(2026, 12, 4), "General Date", "04/12/2026"},
        {d, "", "04/12/2026 03:07:09 p.m."},
        {Variant::null(), "Short Date", ""},
    });
    // A slash in a pattern stands for the regional separator, while Short Date takes its whole
    // layout from the settings. Both rows therefore reach the same text by different ways.
    RegionalSettings other;
    other.dateSeparator = QStringLiteral("-");
    other.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    RegionalSettings::setCurrent(other);
    check({
        {d, "yyyy/mm/dd", "2026-12-04"},   // "/" is the regional date separator
        {d, "Short Date", "2026-12-04"},
    });
}

TEST_F(FormatTest, TextPatterns) {
    // Places are filled from the right: @ writes a space where no character is left and & writes
    // nothing, while a leading ! fills from the left. Characters beyond the places go in front, so
    // 1234567 under @@-@@@ gives 1234-567.
    check({
        {Variant("abc"), ">", "ABC"},
        {Variant("ABC"), "<", "abc"},
        {Variant("abc"), "@@@@@", "  abc"},
        {Variant("abc"), "!@@@@@", "abc  "},
        {Variant("abc"), "&&&&&", "abc"},
        {Variant("12345"), "@@-@@@", "12-345"},
        {Variant("1234567"), "@@-@@@", "1234-567"},
        {Variant("abc"), "", "abc"},
        {Variant(), "", ""},
        {Variant::null(), "", ""},
    });
}

// An amount gives the same text whether it comes as a currency or a decimal (their digits taken
// whole) or as regional text (its digits read from the text), for every pattern and with the
// settings changing in between, the currency's digits too (the amount's layout is kept for the last ones).
TEST_F(FormatTest, CurrencyAmountsWriteAsTheirDecimals) {
    // Chosen around the places where rounding decides: ties such as 0.005, values just short of
    // one such as 0.0049, carries such as 999.995, amounts that round to zero from below, and the
    // largest magnitudes near the limit of the type.
    const char* amounts[] = {"0", "-0.0001", "0.0001", "0.5", "-0.5", "0.005", "-0.005", "0.0049", "1.005", "-2.675",
                             "2.5", "-2.5", "9.9999", "-9.995", "999.995", "1234.5", "-1234.5", "1000000", "-999999.9999",
                             "123456789012.3456", "-922337203685477.5807", "922337203685477.5807", "12.3456", "100"};
    const char* patterns[] = {"Currency", "Standard", "Fixed", "Percent", "Scientific", "General Number", "#,##0.00",
                              "#,##0.00;(#,##0.00);\"cero\"", "0.0000", "#,##0", "0", "#.##", "$ #,##0.0;-$ #,##0.0",
                              "0.00E+00", "00000.000%"};
    RegionalSettings us;
    us.decimalSeparator = QStringLiteral(".");
    us.thousandsSeparator = QStringLiteral(",");
    us.currencyPositivePattern = 0;
    us.currencyNegativePattern = 0;
    // No decimals and four decimals, besides the usual two, change where the currency text is
    // rounded: -0.0001 shows as a zero with two digits but keeps its sign and digit with four.
    RegionalSettings whole = RegionalSettings::colombia();
    whole.currencyDigits = 0;
    RegionalSettings four = us;
    four.currencyDigits = 4;
    four.currencyNegativePattern = 8;
    // Colombia comes first and last, so a layout kept from earlier must be replaced on each change
    // and be right again on returning.
    for (const RegionalSettings& rs : {RegionalSettings::colombia(), us, whole, four, RegionalSettings::colombia()}) {
        // Builds the decimals of the pattern, ".00" for two digits. The point is the pattern's own
        // mark, so it is not taken from the settings.
        const QString digits = rs.currencyDigits > 0 ? u'.' + QString(rs.currencyDigits, u'0') : QString();
        for (const char* a : amounts) {
            const Variant asCurrency(cur(a));
            const Variant asDecimal(*Decimal::parse(QString::fromLatin1(a)));
            // The text has to carry the regional mark, as it is read back with rs: 0.5 is passed
            // as 0,5 under the Colombian settings.
            const Variant asText(QString::fromLatin1(a).replace(u'.', rs.decimalSeparator));
            for (const char* p : patterns) {
                const QString pattern = QString::fromLatin1(p);
                // Passes rs as an argument, so the current settings stay as the fixture left them.
                const QString text = VbFormat::format(asCurrency, pattern, VbDate::Sunday, VbDate::FirstJan1, rs);
                EXPECT_EQ(text, VbFormat::format(asDecimal, pattern, VbDate::Sunday, VbDate::FirstJan1, rs))
                    << a << " " << p << " digits " << rs.currencyDigits;
                if (pattern != QLatin1String("General Number")) {   // text is written back as a binary number there
                    EXPECT_EQ(text, VbFormat::format(asText, pattern, VbDate::Sunday, VbDate::FirstJan1, rs))
                        << a << " " << p << " digits " << rs.currencyDigits;
                }
            }
            // the currency text is the amount under its own pattern with the symbol around it
            const QString amount = VbFormat::formatNumber(asDecimal, QStringLiteral("#,##0") + digits, rs);
            const QString magnitude = amount.startsWith(u'-') ? amount.mid(1) : amount;
            // The sign is taken from the rounded text and not from the amount: with two digits
            // -0.0001 becomes 0,00 and must use the positive layout.
            const bool negative = amount.startsWith(u'-');
            const QString symbol = rs.currencySymbol;
            QString expected;
            // Rebuilds the expected text for the layouts in use: positive 2 is "$ 1" and 0 is
            // "$1"; negative 9 is "-$ 1", 0 is "($1)" and the last branch, for 8, is "-1 $".
            // Settings with another pattern number need a branch here first.
            if (rs.currencyPositivePattern == 2 && !negative) expected = symbol + u' ' + magnitude;
            else if (rs.currencyPositivePattern == 0 && !negative) expected = symbol + magnitude;
            else if (rs.currencyNegativePattern == 9) expected = u'-' + symbol + u' ' + magnitude;
            else if (rs.currencyNegativePattern == 0) expected = u'(' + symbol + magnitude + u')';
            else expected = u'-' + magnitude + u' ' + symbol;
            EXPECT_EQ(VbFormat::format(asCurrency, QStringLiteral("Currency"), VbDate::Sunday, VbDate::FirstJan1, rs),
                      expected)
                << a << " digits " << rs.currencyDigits;
        }
    }
}
