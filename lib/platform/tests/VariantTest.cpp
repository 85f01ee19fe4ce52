#include "RegionalSettings.h"
#include "Variant.h"
#include "VbConvert.h"
#include "VbError.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace telvar;

namespace {

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { RegionalSettings::setCurrent(RegionalSettings::colombia()); }
    void TearDown() override { RegionalSettings::setCurrent(RegionalSettings::colombia()); }
};

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

Variant date(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return Variant::fromDate(VbDate::join(DateParts{y, m, d, h, n, s}));
}

} // namespace

TEST_F(VariantTest, HoldsScalarsInline) {
    static_assert(sizeof(Variant) <= 32);
    EXPECT_EQ(Variant().type(), VarType::Empty);
    EXPECT_EQ(Variant::null().type(), VarType::Null);
    EXPECT_EQ(Variant(true).type(), VarType::Boolean);
    EXPECT_EQ(Variant(std::uint8_t(7)).type(), VarType::Byte);
    EXPECT_EQ(Variant(std::int16_t(7)).type(), VarType::Integer);
    EXPECT_EQ(Variant(7).type(), VarType::Long);
    EXPECT_EQ(Variant(7LL).type(), VarType::LongLong);
    EXPECT_EQ(Variant(1.5f).type(), VarType::Single);
    EXPECT_EQ(Variant(1.5).type(), VarType::Double);
    EXPECT_EQ(Variant(Currency::fromInt(1)).type(), VarType::Currency);
    EXPECT_EQ(Variant(Decimal::fromInt(1)).type(), VarType::Decimal);
    EXPECT_EQ(Variant("x").type(), VarType::String);
    EXPECT_EQ(Variant(QByteArray("x")).type(), VarType::ByteArray);
    EXPECT_EQ(Variant(QDate(2026, 12, 14)).type(), VarType::Date);
    EXPECT_EQ(int(VarType::ByteArray), 8209);

    Variant a(QStringLiteral("texto"));
    Variant b = a;
    Variant c = std::move(a);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(b, c);
    b = Variant(3);
    EXPECT_EQ(b.longValue(), 3);
    c = b;
    EXPECT_EQ(c, Variant(3));
}

TEST_F(VariantTest, CStrUsesRegionalSettings) {
    struct Case { Variant v; const char* text; };
    const Case cases[] = {
        {Variant(), ""},
        {Variant(true), "Verdadero"},
        {Variant(false), "Falso"},
        {Variant(std::int16_t(-12)), "-12"},
        {Variant(1234567), "1234567"},
        {Variant(1.5), "1,5"},
        {Variant(-0.25), "-0,25"},
        {Variant(1.0 / 3.0), "0,333333333333333"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1e15), "1E+15"},
        {Variant(0.00001), "1E-05"},
        {Variant(0.0001), "0,0001"},
        {Variant(1.5e20), "1,5E+20"},
        {Variant(0.1f), "0,1"},
        {Variant(*Currency::parse(QStringLiteral("1234.5"))), "1234,5"},
        {Variant(*Decimal::parse(QStringLiteral("-2.500"))), "-2,5"},
        {date(2026, 12, 4), "04/12/2026"},
        {date(2026, 12, 4, 15, 7, 9), "04/12/2026 03:07:09 p.m."},
        {date(1899, 12, 30, 8, 30, 0), "08:30:00 a.m."},
        {Variant("abc"), "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.cStr(), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(errorOf([] { (void)Variant::null().cStr(); }), 94);
    EXPECT_EQ(Variant::null().toText(), QString());

    RegionalSettings us;
    us.decimalSeparator = QStringLiteral(".");
    us.thousandsSeparator = QStringLiteral(",");
    us.shortDateFormat = QStringLiteral("M/d/yyyy");
    RegionalSettings::setCurrent(us);
    EXPECT_EQ(Variant(1.5).cStr(), QStringLiteral("1.5"));
    EXPECT_EQ(date(2026, 2, 4).cStr(), QStringLiteral("2/4/2026"));
}

TEST_F(VariantTest, NumbersFromTextFollowTheRegionalSeparators) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"1,5", 1.5},
        {"1.234,56", 1234.56},
        {"1.5", 15},                 // "." groups thousands here
        {"  -7 ", -7},
        {"7-", -7},
        {"(7)", -7},
        {"$ 1.000", 1000},
        {"-$1.000,5", -1000.5},
        {"1,5E3", 1500},
        {"2D2", 200},
        {",5", 0.5},
        {"&HFF", 255},
        {"&HFFFF", -1},
        {"&O17", 15},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Variant(c.text).cDbl(), c.value) << c.text;
    for (const char* bad : {"", " ", "abc", "1,5,5", "1e", "--1", "1 2", ".5", "$", "12abc"})
        EXPECT_EQ(errorOf([&] { (void)Variant(bad).cDbl(); }), 13) << bad;
}

TEST_F(VariantTest, TypedNumbersFitTheRegionalPatternOrAreRefused) {
    struct Case { const char* text; const char* value; };
    const Case cases[] = {
        {"3456,78", "3456.78"}, {"3.456,78", "3456.78"}, {"1.000", "1000"}, {"1.234.567", "1234567"},
        {" -2,5 ", "-2.5"},     {"$ 1.234,50", "1234.5"}, {"-$ 1.000", "-1000"}, {"$ -7", "-7"},
        {",5", "0.5"},          {"12,", "12"},            {"0", "0"},
    };
    for (const auto& c : cases) {
        const auto n = VbConvert::readTypedNumber(QString::fromUtf8(c.text));
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(*n, *Decimal::parse(QString::fromLatin1(c.value))) << c.text;
    }
    // What the lenient reader takes as another number is refused here.
    for (const char* bad : {"3456.78", "1.5", "1.23.4", "12.34,5", "1,5,5", "1,000.5", "1E3", "abc", "", " ", "-", "$", "(7)", "7-"})
        EXPECT_FALSE(VbConvert::readTypedNumber(QString::fromUtf8(bad))) << bad;

    RegionalSettings us = RegionalSettings::colombia();
    us.decimalSeparator = QStringLiteral(".");
    us.thousandsSeparator = QStringLiteral(",");
    EXPECT_EQ(*VbConvert::readTypedNumber(QStringLiteral("3456.78"), us), *Decimal::parse(QStringLiteral("3456.78")));
    EXPECT_EQ(*VbConvert::readTypedNumber(QStringLiteral("1,000"), us), Decimal::fromInt(1000));
    EXPECT_FALSE(VbConvert::readTypedNumber(QStringLiteral("3456,78"), us));
}

// A number box shows what was typed ("1.000" stays a thousand, "1,2,3" and "1e3" stay
// refusable); only the keypad's decimal key is made the regional separator.
TEST_F(VariantTest, NumberBoxKeysTypeThemselvesAndTheKeypadDecimalTheRegionalOne) {
    RegionalSettings us = RegionalSettings::colombia();
    us.decimalSeparator = QStringLiteral(".");
    us.thousandsSeparator = QStringLiteral(",");
    const std::tuple<char16_t, bool, char16_t, char16_t> cases[] = {
        {u'7', false, u'7', u'7'}, {u'-', false, u'-', u'-'}, {u'.', false, u'.', u'.'}, {u',', false, u',', u','},
        {u'.', true, u',', u'.'},  {u',', true, u',', u'.'},  {u'5', true, u'5', u'5'},  {u'e', false, u'e', u'e'},
        {u'$', false, u'$', u'$'},
    };
    for (const auto& [key, keypad, colombian, american] : cases) {
        EXPECT_EQ(VbConvert::numberBoxKey(QChar(key), keypad).unicode(), colombian) << char(key) << keypad;
        EXPECT_EQ(VbConvert::numberBoxKey(QChar(key), keypad, us).unicode(), american) << char(key) << keypad;
    }
}

TEST_F(VariantTest, IntegerConversionsRoundHalfToEvenAndCheckRange) {
    struct Case { Variant v; long long lng; };
    const Case cases[] = {
        {Variant(2.5), 2}, {Variant(3.5), 4}, {Variant(-2.5), -2}, {Variant(-3.5), -4},
        {Variant(2.4999), 2}, {Variant("2,5"), 2}, {Variant("3,5"), 4},
        {Variant(*Currency::parse(QStringLiteral("6.5"))), 6},
        {Variant(*Decimal::parse(QStringLiteral("7.5"))), 8},
        {Variant(true), -1}, {Variant(), 0},
        {date(1900, 1, 1, 18, 0, 0), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.cLng(), c.lng) << c.v.toText().toStdString();
        EXPECT_EQ(c.v.cInt(), c.lng) << c.v.toText().toStdString();
    }
    EXPECT_EQ(Variant(32767.4).cInt(), 32767);
    EXPECT_EQ(errorOf([] { (void)Variant(32767.5).cInt(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant(-32768.6).cInt(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant(2147483648.0).cLng(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant(256).cByte(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant(-1).cByte(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant("x").cLng(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant::null().cLng(); }), 94);
    EXPECT_EQ(errorOf([] { (void)Variant::null().cDbl(); }), 94);
}

TEST_F(VariantTest, CurrencyAndDecimalFromTextAvoidBinaryFractions) {
    EXPECT_EQ(Variant("0,1").cCur().raw(), 1000);
    EXPECT_EQ(Variant("1.234.567,12345").cCur().raw(), 12345671234);   // half to even at 4 decimals
    EXPECT_EQ(Variant("1.234.567,12355").cCur().raw(), 12345671236);
    EXPECT_EQ(Variant(0.1).cCur().raw(), 1000);
    EXPECT_EQ(Variant(7).cCur().raw(), 70000);
    EXPECT_EQ(Variant("12345678901234567890,123").cDec().toString(), QStringLiteral("12345678901234567890.123"));
    EXPECT_EQ(errorOf([] { (void)Variant("1000000000000000").cCur(); }), 6);
    EXPECT_EQ(errorOf([] { (void)Variant("uno").cCur(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant::null().cCur(); }), 94);
}

TEST_F(VariantTest, BooleanConversions) {
    struct Case { Variant v; bool value; };
    const Case cases[] = {
        {Variant("True"), true}, {Variant("false"), false}, {Variant("Verdadero"), true},
        {Variant(" FALSO "), false}, {Variant("-1"), true}, {Variant("0"), false}, {Variant("0,5"), true},
        {Variant(0.0), false}, {Variant(2), true}, {Variant(), false},
        {Variant(Currency::fromRaw(1)), true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.cBool(), c.value) << c.v.toText().toStdString();
    EXPECT_EQ(errorOf([] { (void)Variant("si").cBool(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant::null().cBool(); }), 94);
}

TEST_F(VariantTest, DatesFromText) {
    struct Case { const char* text; int y, m, d, h, n, s; };
    const Case cases[] = {
        {"14/12/2026", 2026, 12, 14, 0, 0, 0},
        {"4/1/26", 2026, 1, 4, 0, 0, 0},
        {"4/1/30", 1930, 1, 4, 0, 0, 0},
        {"12/25/2026", 2026, 12, 25, 0, 0, 0},     // impossible month: day and month swap
        {"2026/12/14", 2026, 12, 14, 0, 0, 0},
        {"2026-12-14 08:30:05", 2026, 12, 14, 8, 30, 5},
        {"14-dic-2026", 2026, 12, 14, 0, 0, 0},
        {"14 de diciembre de 2026", 2026, 12, 14, 0, 0, 0},
        {"lunes, 14 de diciembre de 2026", 2026, 12, 14, 0, 0, 0},
        {"December 14, 2026", 2026, 12, 14, 0, 0, 0},
        {"14/12/2026 3:05 p.m.", 2026, 12, 14, 15, 5, 0},
        {"14/12/2026 12:00:00 a. m.", 2026, 12, 14, 0, 0, 0},
        {"10:15 PM", 1899, 12, 30, 22, 15, 0},
        {"29/02/2024", 2024, 2, 29, 0, 0, 0},
        {"2026-12-14T08:30:05", 2026, 12, 14, 8, 30, 5},
    };
    for (const auto& c : cases) {
        auto v = VbConvert::parseDate(QString::fromUtf8(c.text));
        ASSERT_TRUE(v) << c.text;
        DateParts p = VbDate::split(*v);
        EXPECT_EQ((std::array<int, 6>{p.year, p.month, p.day, p.hour, p.minute, p.second}),
                  (std::array<int, 6>{c.y, c.m, c.d, c.h, c.n, c.s})) << c.text;
    }
    for (const char* bad : {"", "abc", "31/02/2026", "13/13/2026", "25:00", "14/12/2026 x", "1,5", "45000"})
        EXPECT_FALSE(VbConvert::parseDate(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(Variant("14/12/2026").cDate(), VbDate::dateSerial(2026, 12, 14));
    for (const Variant& v : {date(2026, 12, 14), date(2026, 12, 14, 23, 59, 59), date(1899, 12, 30, 12, 0, 1), date(1850, 3, 1, 6, 0, 0)})
        EXPECT_EQ(Variant(v.cStr()).cDate(), v.dateValue()) << v.cStr().toStdString();
    EXPECT_EQ(errorOf([] { (void)Variant("no es fecha").cDate(); }), 13);
    EXPECT_EQ(errorOf([] { (void)Variant(3e6).cDate(); }), 6);
    EXPECT_EQ(Variant(46000).cDate(), 46000.0);
}

TEST_F(VariantTest, ComparisonFollowsTheRuntimeRules) {
    struct Case { Variant a, b; int result; };
    const Case cases[] = {
        {Variant(1), Variant(1.0), 0},
        {Variant(std::int16_t(2)), Variant(1.5), 1},
        {Variant(Currency::fromRaw(5000)), Variant(0.5), 0},
        {Variant(Currency::fromRaw(5000)), Variant(*Decimal::parse(QStringLiteral("0.50001"))), -1},
        {Variant(true), Variant(-1), 0},
        {Variant(), Variant(0), 0},
        {Variant(), Variant(""), 0},
        {Variant(), Variant(), 0},
        {Variant(), Variant(-1), 1},
        {Variant("a"), Variant("b"), -1},
        {Variant("B"), Variant("a"), -1},          // binary: capitals first
        {Variant(5), Variant("4"), -1},            // a number is less than a string
        {Variant("4"), Variant(5), 1},
        {date(2026, 1, 1), Variant(VbDate::dateSerial(2026, 1, 1)), 0},
        {Variant(9007199254740993LL), Variant(9007199254740992LL), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Variant::compare(c.a, c.b), c.result) << c.a.toText().toStdString() << " vs " << c.b.toText().toStdString();
    EXPECT_EQ(Variant::compare(Variant("B"), Variant("a"), true), 1);
    EXPECT_EQ(Variant::compare(Variant("abc"), Variant("ABC"), true), 0);
    EXPECT_FALSE(Variant::compare(Variant::null(), Variant::null()));
    EXPECT_FALSE(Variant::compare(Variant(1), Variant::null()));
    EXPECT_FALSE(Variant::equals(Variant::null(), Variant::null()));
    EXPECT_TRUE(Variant::equals(Variant(1), Variant(1.0)));
    EXPECT_EQ(Variant::compareToString(Variant(5), QStringLiteral("5")), 0);
    EXPECT_EQ(Variant::compareToString(Variant(1.5), QStringLiteral("1,5")), 0);
    EXPECT_EQ(Variant::compareToString(Variant(), QString()), 0);
    EXPECT_EQ(Variant::compareToString(Variant("abc"), QStringLiteral("ABC"), true), 0);
    EXPECT_FALSE(Variant::compareToString(Variant::null(), QString()));
    EXPECT_EQ(Variant::compareToNumber(Variant("10"), 9), 1);
    EXPECT_EQ(Variant::compareToNumber(Variant(), 0), 0);
    EXPECT_EQ(errorOf([] { (void)Variant::compareToNumber(Variant("diez"), 10); }), 13);
    EXPECT_TRUE(Variant::null() == Variant::null());       // identity, not the runtime's "="
    EXPECT_FALSE(Variant(1) == Variant(1.0));
}

TEST_F(VariantTest, QVariantRoundTrip) {
    const Variant values[] = {
        Variant(), Variant::null(), Variant(true), Variant(42), Variant(42LL), Variant(2.5),
        Variant(Currency::fromRaw(12345)), Variant(*Decimal::parse(QStringLiteral("1.25"))),
        date(2026, 12, 14, 10, 0, 0), Variant("texto"), Variant(QByteArray("\x01\x02", 2)),
    };
    for (const auto& v : values) EXPECT_EQ(Variant::fromQVariant(v.toQVariant()), v) << v.typeName().toStdString();
    EXPECT_EQ(Variant::fromQVariant(QVariant(QDate(2026, 12, 14))), date(2026, 12, 14));
    EXPECT_EQ(Variant::fromQVariant(QVariant(QMetaType::fromType<int>())).type(), VarType::Null);
    EXPECT_EQ(date(2026, 12, 14, 10, 0, 0).toQVariant().toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
}

TEST_F(VariantTest, ValIsNumericIsDate) {
    struct ValCase { const char* text; double value; };
    const ValCase vals[] = {
        {"", 0}, {"abc", 0}, {"12abc", 12}, {" 1 2 3", 123}, {"1.234,5", 1.234}, {"-3.5e2x", -350},
        {"&H10", 16}, {"&HFFFF", -1}, {"&O10", 8}, {"\t-\n7", -7}, {"1e", 1}, {"+.5", 0.5}, {"2D3", 2000},
    };
    for (const auto& c : vals) EXPECT_DOUBLE_EQ(VbConvert::val(QString::fromLatin1(c.text)), c.value) << c.text;

    EXPECT_TRUE(VbConvert::isNumeric(Variant()));
    EXPECT_TRUE(VbConvert::isNumeric(Variant(true)));
    EXPECT_TRUE(VbConvert::isNumeric(Variant(" 1.234,5 ")));
    EXPECT_TRUE(VbConvert::isNumeric(Variant("$ 1.000")));
    EXPECT_FALSE(VbConvert::isNumeric(Variant("")));
    EXPECT_FALSE(VbConvert::isNumeric(Variant("12a")));
    EXPECT_FALSE(VbConvert::isNumeric(Variant::null()));
    EXPECT_FALSE(VbConvert::isNumeric(date(2026, 1, 1)));

    EXPECT_TRUE(VbConvert::isDate(date(2026, 1, 1)));
    EXPECT_TRUE(VbConvert::isDate(Variant("31/12/2026")));
    EXPECT_FALSE(VbConvert::isDate(Variant("31/02/2026")));
    EXPECT_FALSE(VbConvert::isDate(Variant(46000)));
    EXPECT_FALSE(VbConvert::isDate(Variant::null()));
}

TEST_F(VariantTest, ArithmeticTypesAndNulls) {
    struct Case { Variant result; VarType type; const char* text; };
    const Currency price = *Currency::parse(QStringLiteral("1234.5678"));
    const Case cases[] = {
        {Variant(std::int16_t(30000)) + Variant(std::int16_t(30000)), VarType::Long, "60000"},
        {Variant(2000000000) + Variant(2000000000), VarType::Double, "4000000000"},
        {Variant(std::uint8_t(200)) + Variant(std::uint8_t(100)), VarType::Integer, "300"},
        {Variant(true) + Variant(true), VarType::Integer, "-2"},
        {Variant() + Variant(), VarType::Integer, "0"},
        {Variant(1) + Variant(1.5f), VarType::Double, "2,5"},
        {Variant(std::int16_t(1)) + Variant(1.5f), VarType::Single, "2,5"},
        {Variant(price) * Variant(3), VarType::Currency, "3703,7034"},
        {Variant(price) * Variant(price), VarType::Currency, "1524157,6528"},
        {Variant(price) + Variant(0.1), VarType::Currency, "1234,6678"},
        {Variant(*Decimal::parse(QStringLiteral("0.1"))) + Variant(price), VarType::Decimal, "1234,6678"},
        {Variant("1,5") + Variant(1), VarType::Double, "2,5"},
        {Variant("ab") + Variant("cd"), VarType::String, "abcd"},
        {Variant("ab") + Variant(), VarType::String, "ab"},
        {date(2026, 12, 31) + Variant(1), VarType::Date, "01/01/2027"},
        {date(2026, 12, 31) - Variant(0.5), VarType::Date, "30/12/2026 12:00:00 p.m."},
        {date(2026, 12, 31) - date(2026, 12, 1), VarType::Double, "30"},
        {Variant(7) / Variant(2), VarType::Double, "3,5"},
        {Variant(std::int16_t(7)) / Variant(std::int16_t(2)), VarType::Single, "3,5"},
        {Variant(*Decimal::parse(QStringLiteral("1"))) / Variant(3), VarType::Decimal, "0,3333333333333333333333333333"},
        {Variant::intDivide(Variant(7.5), Variant(2)), VarType::Long, "4"},      // 7.5 rounds to 8 first
        {Variant::intDivide(Variant(-7), Variant(2)), VarType::Long, "-3"},
        {Variant::mod(Variant(-7), Variant(3)), VarType::Long, "-1"},
        {Variant::mod(Variant(std::int16_t(10)), Variant(2.5)), VarType::Long, "0"},
        {Variant::concat(Variant("a"), Variant::null()), VarType::String, "a"},
        {Variant::concat(Variant(1), Variant(1.5)), VarType::String, "11,5"},
        {-Variant(price), VarType::Currency, "-1234,5678"},
        {-Variant(std::uint8_t(5)), VarType::Integer, "-5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.type(), c.type) << c.text;
        EXPECT_EQ(c.result.toText(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE((Variant::null() + Variant(1)).isNull());
    EXPECT_TRUE((Variant(1) * Variant::null()).isNull());
    EXPECT_TRUE((Variant(1) / Variant::null()).isNull());
    EXPECT_TRUE(Variant::concat(Variant::null(), Variant::null()).isNull());
    EXPECT_EQ(errorOf([] { (void)(Variant(1) / Variant(0)); }), 11);
    EXPECT_EQ(errorOf([] { (void)Variant::mod(Variant(1), Variant(0.4)); }), 11);
    EXPECT_EQ(errorOf([] { (void)(Variant("x") + Variant(1)); }), 13);
    EXPECT_EQ(errorOf([] { (void)(Variant(INT64_MAX) + Variant(1)); }), 6);
}
