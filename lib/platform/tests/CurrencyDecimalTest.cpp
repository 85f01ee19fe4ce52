/*
 * Pins the number types and their text forms: a four-decimal fixed-point amount held as an
 * integer, a scaled decimal with a normal and a wide form, and the text written for doubles. Most
 * checks parse a literal, compute on it and compare the stored integer or the text, so parsing and
 * writing are exercised together with the arithmetic. Failures come in two ways: parsing gives
 * back an empty result, while arithmetic and conversions throw an error whose number is compared.
 * The double tests check the fast routines against a slower reference computed by the standard
 * library or Qt, over chosen edges and repeatable pseudo-random values.
 */
#include <QLocale>

#include "Currency.h"
#include "Decimal.h"
#include "InvariantText.h"
#include "VbError.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>

using namespace telvar;

namespace {

// Dereferences the parse result unchecked, so pass a literal that parses; rejected inputs are
// tested by calling parse directly.
Currency cur(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// Turns an expected throw into a number that can be compared. It returns 0 when nothing is thrown,
// so an expectation of 6 or 11 also fails if the operation quietly succeeds. An exception of
// another type is not caught here and fails the test by itself.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Currency, ParsesAndWritesInvariantText) {
    // raw is the stored integer, the amount times 10000: 12.5 is held as 125000 and 0.0001 as 1.
    struct Case { const char* in; const char* out; std::int64_t raw; };
    const Case cases[] = {
        {"0", "0", 0},
        {"12.5", "12.5", 125000},
        {"-3", "-3", -30000},
        {"0.0001", "0.0001", 1},
        {"-0.00005", "0", 0},          // half to even at the fourth decimal
        {"0.00015", "0.0002", 2},
        {"0.00025", "0.0002", 2},
        {"1.23456", "1.2346", 12346},
        {"922337203685477.5807", "922337203685477.5807", INT64_MAX},
        {"1.5e3", "1500", 15000000},
    };
    for (const auto& c : cases) {
        auto v = Currency::parse(QString::fromLatin1(c.in));
        // Has to be an ASSERT: the next lines dereference v, which is empty when the text was
        // refused.
        ASSERT_TRUE(v) << c.in;
        EXPECT_EQ(v->raw(), c.raw) << c.in;
        EXPECT_EQ(v->toString(), QString::fromLatin1(c.out)) << c.in;
    }
    // The largest amount is INT64_MAX ten-thousandths, so one more unit in the last place is
    // refused rather than wrapped or clamped. The decimal mark is the point whatever the regional
    // settings, hence the comma fails too.
    EXPECT_FALSE(Currency::parse(QStringLiteral("922337203685477.5808")));
    EXPECT_FALSE(Currency::parse(QStringLiteral("12,5")));
    EXPECT_FALSE(Currency::parse(QStringLiteral("")));
    // With a number of decimals given, the text is padded to it and rounded half to even: 2.345 is
    // 234.5 hundredths and goes to the even 234, and 0.5 with no decimals becomes 0.
    EXPECT_EQ(cur("-1.5").toString(2), QStringLiteral("-1.50"));
    EXPECT_EQ(cur("2.345").toString(2), QStringLiteral("2.34"));
    EXPECT_EQ(cur("0.5").toString(0), QStringLiteral("0"));
    EXPECT_EQ(cur("0.05").toString(2), QStringLiteral("0.05"));
}

TEST(Currency, ArithmeticStaysExactAndRoundsHalfToEven) {
    EXPECT_EQ(cur("0.1") + cur("0.2"), cur("0.3"));
    EXPECT_EQ(cur("10") - cur("0.0001"), cur("9.9999"));
    EXPECT_EQ(cur("1.0001") * cur("1.0001"), cur("1.0002"));        // 1.00020001
    EXPECT_EQ(cur("0.0001") * cur("0.5"), cur("0"));                 // 0.00005 -> even 0
    EXPECT_EQ(cur("0.0003") * cur("0.5"), cur("0.0002"));            // 0.00015 -> even 0.0002
    // A quotient is rounded at the fourth decimal, not truncated: 2 / 3 gives 0.6667 while 10 / 3
    // gives 3.3333, and the sign does not change the size of the result.
    EXPECT_EQ(cur("10") / cur("3"), cur("3.3333"));
    EXPECT_EQ(cur("-10") / cur("3"), cur("-3.3333"));
    EXPECT_EQ(cur("2") / cur("3"), cur("0.6667"));
    EXPECT_EQ(cur("100") * 3, cur("300"));
    EXPECT_EQ(cur("1") / 8, cur("0.125"));
    EXPECT_EQ(cur("2.5").round(0), cur("2"));
    EXPECT_EQ(cur("3.5").round(0), cur("4"));
    EXPECT_EQ(cur("-2.5").round(0), cur("-2"));
    // The value is exact here, so 1.005 is a true tie: 100.5 hundredths go to the even 100, and
    // 101.5 in the next line go to 102. A double would not hold either number exactly.
    EXPECT_EQ(cur("1.005").round(2), cur("1"));
    EXPECT_EQ(cur("1.015").round(2), cur("1.02"));
    EXPECT_EQ(cur("1234.5678").round(1), cur("1234.6"));
    EXPECT_LT(cur("-1"), cur("0.0001"));
    // Error 6 is overflow and 11 is division by zero. The maximum already has the largest raw
    // integer, so adding the smallest unit has to raise instead of wrapping round to a negative
    // amount.
    EXPECT_EQ(errorOf([] { (void)(Currency::maximum() + cur("0.0001")); }), 6);
    EXPECT_EQ(errorOf([] { (void)(cur("1") / cur("0")); }), 11);
    EXPECT_EQ(errorOf([] { (void)Currency::fromDouble(1e300); }), 6);
}

TEST(Currency, DoubleConversionRoundsHalfToEven) {
    EXPECT_EQ(Currency::fromDouble(1.23455).raw(), 12346);   // 12345.5 in binary is just above half
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 0);
    EXPECT_EQ(Currency::fromDouble(-7.5).raw(), -75000);
    EXPECT_DOUBLE_EQ(cur("1234.5678").toDouble(), 1234.5678);
    EXPECT_EQ(Currency::fromInt(-5).toString(), QStringLiteral("-5"));
}

TEST(Decimal, ParsesAndWritesWithScale) {
    struct Case { const char* in; const char* out; };
    // The number of decimals written is part of the value, so 1.50 keeps its zero and -0.0 keeps
    // its place but loses its sign. An exponent is folded into the scale: 1.5e-2 is 15 with three
    // decimals, and 1E3 is written out as 1000.
    const Case cases[] = {
        {"0", "0"},
        {"1.50", "1.50"},
        {"-0.0", "0.0"},
        {"123456789012345678901234567.8", "123456789012345678901234567.8"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"0.1234567890123456789012345678", "0.1234567890123456789012345678"},
        {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},   // 29th decimal: half to even
        {"0.12345678901234567890123456775", "0.1234567890123456789012345678"},
        {"1E3", "1000"},
        {"1.5e-2", "0.015"},
        {"  -42  ", "-42"},
    };
    for (const auto& c : cases) {
        auto d = Decimal::parse(QString::fromLatin1(c.in));
        ASSERT_TRUE(d) << c.in;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.out)) << c.in;
    }
    // 2^96, one more than the largest magnitude accepted above; the integer part cannot be
    // shortened by rounding, so the text is refused.
    EXPECT_FALSE(Decimal::parse(QStringLiteral("79228162514264337593543950336")));
    EXPECT_FALSE(Decimal::parse(QStringLiteral("1.2.3")));
    EXPECT_FALSE(Decimal::parse(QStringLiteral("abc")));
    EXPECT_FALSE(Decimal::parse(QStringLiteral("1e")));
}

TEST(Decimal, ArithmeticAndComparison) {
    // A sum takes the larger scale of the two operands: 1.10 becomes 1.100 and 1.100 + 2.205 is
    // 3.305.
    EXPECT_EQ((dec("1.10") + dec("2.205")).toString(), QStringLiteral("3.305"));
    EXPECT_EQ((dec("1") - dec("1.001")).toString(), QStringLiteral("-0.001"));
    EXPECT_EQ((dec("1.5") * dec("-2.25")).toString(), QStringLiteral("-3.375"));
    EXPECT_EQ((dec("1") / dec("4")).toString(), QStringLiteral("0.25"));
    EXPECT_EQ((dec("1") / dec("3")).toString(), QStringLiteral("0.3333333333333333333333333333"));
    EXPECT_EQ((dec("2") / dec("3")).toString(), QStringLiteral("0.6666666666666666666666666667"));
    EXPECT_EQ((dec("10") / dec("0.0001")).toString(), QStringLiteral("100000"));
    // The exact product has 29 decimals and ends in 5678; dropping the last digit rounds 567 up to
    // 568 to fit the 28 allowed.
    EXPECT_EQ((dec("0.1234567890123456789012345678") * dec("0.1")).toString(),
              QStringLiteral("0.0123456789012345678901234568"));
    EXPECT_EQ((dec("1") / dec("7")).toString(), QStringLiteral("0.1428571428571428571428571429"));
    // The exact quotient ends in 167.5, but 29 integer digits of this size leave no room for a
    // decimal in 96 bits. The tie goes to the even 168.
    EXPECT_EQ((dec("79228162514264337593543950335") / dec("2")).toString(), QStringLiteral("39614081257132168796771975168"));
    EXPECT_EQ((dec("123456789.123456789") / dec("0.000001")).toString(), QStringLiteral("123456789123456.789"));
    EXPECT_EQ((dec("-100") / dec("8")).toString(), QStringLiteral("-12.5"));
    // 10^-29 lies below the smallest step of 10^-28, so the quotient becomes a plain 0 without
    // raising an error.
    EXPECT_EQ((dec("0.0000000000000000000000000001") / dec("10")).toString(), QStringLiteral("0"));
    // The digits multiplied as integers give the maximum with an extra trailing zero, which does
    // not fit in 96 bits. The scale has to be reduced before overflow is decided, or this valid
    // result would raise error 6.
    EXPECT_EQ((dec("7922816251426433759354395033.5") * dec("10")).toString(), QStringLiteral("79228162514264337593543950335"));
    EXPECT_EQ(errorOf([] { (void)(dec("79228162514264337593543950335") / dec("0.5")); }), 6);
    EXPECT_EQ(errorOf([] { (void)(dec("79228162514264337593543950335") + dec("1")); }), 6);
    // A zero divisor is recognised by its magnitude, whatever its scale.
    EXPECT_EQ(errorOf([] { (void)(dec("1") / dec("0.00")); }), 11);
    // Comparison goes by value and ignores the scale, so a test that cares about trailing zeros
    // has to compare the texts instead.
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_LT(dec("-2"), dec("-1.99"));
    EXPECT_GT(dec("0.0000000000000000000000000001"), dec("0"));
    EXPECT_EQ(dec("2.5").round(0).toString(), QStringLiteral("2"));
    EXPECT_EQ(dec("-3.5").round(0).toString(), QStringLiteral("-4"));
    EXPECT_EQ(dec("1.2345").round(3).toString(), QStringLiteral("1.234"));
    // fix cuts toward zero and floor goes toward minus infinity, so they differ for negative
    // values with a fraction: -1.5 gives -1 and -2.
    EXPECT_EQ(dec("-1.5").fix().toString(), QStringLiteral("-1"));
    EXPECT_EQ(dec("-1.5").floor().toString(), QStringLiteral("-2"));
    EXPECT_EQ(dec("12.3456789").toCurrency(), cur("12.3457"));
    EXPECT_EQ(dec("2.5").toInt64(), 2);
    EXPECT_DOUBLE_EQ(dec("0.1").toDouble(), 0.1);
    // The sum is 0.30000000000000004 as a double; taking fifteen significant digits gives back the
    // 0.3 a person expects.
    EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(Decimal::fromDouble(-1234.5).toString(), QStringLiteral("-1234.5"));
    // Whole numbers, at and past the 15 digits a double prints, are what their printed form reads.
    for (const double v : {1.0, -1.0, 1234.0, -250000.0, 999999999999999.0, -999999999999999.0, 1e15, 1234567890123456.0,
                           9.5e17, 0.0, -0.0, 120.000000000001}) {
        SCOPED_TRACE(v);
        // Format 'e' with 14 decimals prints fifteen significant digits, the same precision that
        // fromDouble keeps. For 1234567890123456 it prints 1.23456789012346e+15, so the expected
        // value is 1234567890123460. normalized() removes the padding zeros that this format adds.
        const Decimal leido = Decimal::parse(QString::number(v, 'e', 14))->normalized();
        const Decimal d = Decimal::fromDouble(v);
        EXPECT_EQ(d.toString(), leido.toString());
        // Scale and sign are compared on their own because the sign of a zero might not show in
        // its text.
        EXPECT_EQ(d.scale(), leido.scale());
        EXPECT_EQ(d.isNegative(), leido.isNegative());
    }
}

// What a DECIMAL(65,30) or (65,38) column holds comes back digit for digit, compares and computes
// exactly; the runtime's own parse keeps its 28 decimals and 96 bits.
TEST(Decimal, ColumnValuesKeepEveryDigit) {
    // 65 nines, 35 before the point and 30 after: the largest magnitude a DECIMAL(65,30) can hold.
    // Adding one unit in any place would need a 66th digit.
    const std::string max = "99999999999999999999999999999999999.999999999999999999999999999999";
    const std::string min = "-" + max;
    const std::string mixed = "12345678901234567890123456789012345.123456789012345678901234567890";
    const auto txt = [](const Decimal& d) { return d.toString().toStdString(); };
    const auto col = [](const std::string& t) { return *Decimal::parseColumn(QString::fromStdString(t)); };
    for (const std::string& text : {max, min, mixed, std::string("0.000000000000000000000000000001"),
                                    std::string("0.000000000000000000000000000000"),
                                    std::string("-0.12345678901234567890123456789012345678"), std::string(65, '9')}) {
        const Decimal d = col(text);
        // Being wide depends on the scale as well as on the size: the zero with thirty decimals is
        // in this list, since 28 is the limit of the normal form.
        EXPECT_TRUE(d.isWide()) << text;
        EXPECT_EQ(txt(d), text);
        // Four 64-bit words carry the magnitude alone, enough for 65 digits, which need 216 bits.
        // Scale and sign travel separately, so fromWords must be given all three to rebuild the
        // value.
        std::uint64_t words[4];
        d.words(words);
        Decimal back;
        ASSERT_TRUE(Decimal::fromWords(words, d.scale(), d.isNegative(), back)) << text;
        EXPECT_EQ(txt(back), text);
        // Covers the copy, the move and both ways of assigning: copy is given a value again after
        // being moved from, and is then assigned to itself. The digits must survive all of it.
        Decimal copy = d, moved = std::move(copy);
        copy = moved;
        copy = copy;
        EXPECT_EQ(txt(copy), text);
    }
    // A column value that fits the normal form uses it, so the wide form is kept for those that
    // need it.
    EXPECT_FALSE(col("1.50").isWide());
    EXPECT_EQ(txt(col("1.50")), "1.50");
    // A one and 65 zeros make 66 digits, one past the limit.
    EXPECT_FALSE(Decimal::parseColumn(QStringLiteral("1") + QString(65, QLatin1Char('0'))));
    // The 5 stands in the 39th decimal and 38 are kept; it is an exact tie, so the even 0 before
    // it stays.
    EXPECT_EQ(txt(col("1.000000000000000000000000000000000000005")), "1.00000000000000000000000000000000000000");
    EXPECT_FALSE(Decimal::parse(QString::fromStdString(mixed)));   // beyond the runtime's 96 bits

    // From here on wide values meet normal ones, so the scales must be aligned before comparing or
    // computing. Equal amounts compare equal across the two forms, as 1.5 with thirty decimals and
    // 1.5 with one.
    EXPECT_GT(col(max), col(mixed));
    EXPECT_LT(col(min), dec("-79228162514264337593543950335"));
    EXPECT_EQ(col("0.000000000000000000000000000000"), Decimal());
    EXPECT_EQ(col("1.500000000000000000000000000000"), dec("1.5"));
    EXPECT_GT(col("0.000000000000000000000000000001"), Decimal());
    // Opposite values cancel to a zero that keeps the thirty decimals and carries no sign.
    EXPECT_EQ(txt(col(max) + col(min)), "0.000000000000000000000000000000");
    EXPECT_EQ(txt(col(mixed) - col("0.12345678901234567890123456789")),
              "12345678901234567890123456789012345.000000000000000000000000000000");
    EXPECT_EQ(txt(col(mixed) * dec("2")), "24691357802469135780246913578024690.246913578024691357802469135780");
    EXPECT_EQ(txt(col(mixed) / dec("10")), "1234567890123456789012345678901234.512345678901234567890123456789");
    EXPECT_EQ(txt(col(mixed).round(2)), "12345678901234567890123456789012345.12");
    EXPECT_EQ(txt(col(min).fix()), "-99999999999999999999999999999999999");
    // Rounding away from zero here carries through all 35 nines and gives 10^35, a number with 36
    // integer digits.
    EXPECT_EQ(txt(col(min).floor()), "-100000000000000000000000000000000000");
    EXPECT_EQ(txt(col("2.500000000000000000000000000000").normalized()), "2.5");
    // Without its trailing zeros the value fits the normal form again, and normalizing has to move
    // it back there.
    EXPECT_FALSE(col("2.500000000000000000000000000000").normalized().isWide());
    EXPECT_EQ(col("2.500000000000000000000000000000").toInt64(), 2);
    // -12.34565 lies halfway between -12.3456 and -12.3457, and the even last digit wins.
    EXPECT_EQ(col("-12.345650000000000000000000000000").toCurrency(), cur("-12.3456"));
    EXPECT_DOUBLE_EQ(col(mixed).toDouble(), 1.2345678901234568e34);
    EXPECT_EQ(errorOf([&] { (void)col(mixed).toInt64(); }), 6);
    // The product is close to 10^70, beyond 65 digits even with no decimals left, so it has to
    // raise overflow.
    EXPECT_EQ(errorOf([&] { (void)(col(max) * col(max)); }), 6);
}

// A decimal's double is the reading of its text, to the last bit: at the edges of the exact
// quotient (2^53, ten to the 22nd) and past them, for either sign and every scale.
TEST(Decimal, DoubleIsTheReadingOfItsText) {
    const auto leido = [](const Decimal& d) {
        const QByteArray t = d.toString().toLatin1();
        double v = 0;
        std::from_chars(t.constData(), t.constData() + t.size(), v);
        return v;
    };
    // The fixed cases surround 2^53 = 9007199254740992, where whole numbers stop being exact in a
    // double: 9007199254740993 has no double of its own and must be rounded as the text reader
    // does.
    std::vector<Decimal> casos;
    for (const char* t : {"0", "-0.000", "0.1", "-7.05", "12.5000", "9007199254740992", "9007199254740993",
                          "-9007199254740993", "900719925474099.3", "0.9007199254740992", "0.0000000000000000000001",
                          "0.0000000000000000000000000001", "1.7976931348623157", "79228162514264337593543950335",
                          "7922816251426433759354395033.5", "123456789012345678.123456789"})
        casos.push_back(dec(t));
    std::uint64_t x = 88172645463325252ULL;  // xorshift: the same values on every run
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // The shift runs from 0 to 19. With 11 or more the magnitude is under 2^53 and exact as a
        // double; with less it can lie above, so both sides of the limit are visited.
        const std::uint64_t m = x >> (x % 20);  // magnitudes of every size, many below 2^53
        Decimal d;
        // Scales run from 0 to 28, the whole range of the normal form, and bit 7 picks the sign.
        ASSERT_TRUE(Decimal::make(m, int(x % 29), (x >> 7) % 2 == 1, d));
        casos.push_back(d);
    }
    for (const Decimal& d : casos) {
        const double a = d.toDouble(), b = leido(d);
        // Compares the bytes, because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << qPrintable(d.toString());
    }
}

// A double counts as exact when its shortest text has at most 15 digits (and it lies in the
// range written without an exponent); whole values and a few decimals are decided without
// writing the text, so both ways must agree.
TEST(InvariantText, ExactDoubleMeansAShortestTextOfFifteenDigits) {
    // 1e15 and 0.00001 have a single significant digit but lie outside the range written without
    // an exponent, so they count as not exact. 0.1 + 0.2 is inside the range and fails for its 17
    // digits.
    struct Case {
        double value;
        bool exact;
    } cases[] = {
        {0, true}, {1.5, true}, {-7.25, true}, {2.675, true}, {0.0001, true}, {0.00012, true},
        {123456789012345.0, true}, {99999999999999.9, true}, {12345678901.2345, true},
        {0.1 + 0.2, false}, {1.0 / 3, false}, {1234567890123456.0, false}, {0.00001, false},
        {123456789012.34567, false}, {1e15, false},
    };
    for (const auto& c : cases) EXPECT_EQ(invariant::exactDouble(c.value), c.exact) << c.value;

    // The slow reference answer, obtained by writing the number and counting its digits.
    auto byText = [](double v) {
        const double a = std::fabs(v);
        if (v != 0 && (a < 1e-4 || a >= 1e15)) return false;
        char buf[40];
        // Without a precision to_chars writes the fewest digits that read back as the same double.
        // The scientific form adds no padding zeros, so what is counted are significant digits:
        // 2.675 is written 2.675e+00 and counts four.
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
        int digits = 0;
        // Stops at the 'e' so that the digits of the exponent are not counted.
        for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
        return digits <= 15;
    };
    // The fixed seed makes a failure repeat with the same values.
    std::mt19937_64 gen(36);
    std::uniform_int_distribution<long long> whole(-999999999999999LL, 999999999999999LL);
    for (int i = 0; i < 20000; ++i) {
        const long long w = whole(gen);
        // Whole values and divisions by powers of ten mostly give short texts, while dividing by 7
        // mostly gives long ones, so both answers are well represented.
        for (double v : {double(w), double(w) / 10, double(w) / 100, double(w) / 1000, double(w) / 10000,
                         double(w % 100000) * 1.5, double(w % 1000000) / 7, double(w % 100000) * 0.01}) {
            ASSERT_EQ(invariant::exactDouble(v), byText(v)) << v;
        }
    }
}

// Written without a QString, the shortest text must be Qt's to the byte: the dump files of old
// and new builds are compared as bytes. Edges of the fixed/exponent choice, zeros, large whole
// values (shortest digits then zeros), subnormals and random bit patterns.
TEST(InvariantText, ShortestDoubleIsQtsShortestText) {
    // shortestDouble returns the end of what it wrote, so the length is that pointer minus buf.
    // The ASSERT leaves only this lambda, which means the loops below go on after a mismatch.
    auto check = [](double v) {
        char buf[40];
        const QByteArray ours(buf, int(invariant::shortestDouble(buf, v) - buf));
        ASSERT_EQ(ours, QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1()) << v;
    };
    for (double v : {0.0, -0.0, 1.0, -1.0, 0.1, 0.0001, 0.00012, 0.00001, 1.2e-5, 10000.0, 100000.0, 1200000.0, 12000000.0,
                     123456789012345680.0, 1.5262957142857142e+19, 1e21, 1e100, -1e-100, 5e-324, 2.2250738585072014e-308,
                     1.7976931348623157e308, 1.0 / 7, -2.0 / 3, double(0.1f), double(3.4028235e38f)})
        check(v);
    std::mt19937_64 gen(49);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t bits = gen();
        double v;
        // Copies the random bits into a double, reaching exponents and subnormals that arithmetic
        // on ordinary numbers would seldom produce. Infinities and NaN are skipped on the next
        // line.
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) check(v);
        // Three more shapes follow: integers up to 10^9 of either sign with the point moved up to
        // twelve places, long fractions scaled from 10^-20 to 10^20, and floats widened to double.
        check(double(std::int64_t(bits % 2000000001) - 1000000000) / std::pow(10.0, int(bits % 13)));
        check(double(bits % 100000000) / 7.0 * std::pow(10.0, int(bits % 41) - 20));
        // A widened float usually needs many more digits than it did as a float: 0.1f becomes
        // 0.10000000149011612. The divisor runs from 1 to 997 and so is not zero.
        check(double(float(double(bits % 1000000) / double(1 + bits % 997))));
    }
}
