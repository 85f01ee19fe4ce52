#include "RegionalSettings.h"
#include "VbMath.h"

#include <gtest/gtest.h>

using namespace telvar;

TEST(VbMath, RoundIntFixAbsSgn) {
    RegionalSettings::setCurrent(RegionalSettings::colombia());
    const Variant money(*Currency::parse(QStringLiteral("-2.345")));
    struct Case { Variant result; VarType type; const char* text; };
    const Case cases[] = {
        {VbMath::round(Variant(2.5)), VarType::Double, "2"},
        {VbMath::round(Variant(3.5)), VarType::Double, "4"},
        {VbMath::round(Variant(-2.5)), VarType::Double, "-2"},
        {VbMath::round(Variant(1.015), 2), VarType::Double, "1,01"},    // the binary value is below half
        {VbMath::round(Variant(0.125), 2), VarType::Double, "0,12"},
        {VbMath::round(money, 2), VarType::Currency, "-2,34"},
        {VbMath::round(Variant(*Decimal::parse(QStringLiteral("0.125"))), 2), VarType::Decimal, "0,12"},
        {VbMath::round(Variant("2,5")), VarType::Double, "2"},
        {VbMath::round(Variant(7)), VarType::Long, "7"},
        {VbMath::intPart(Variant(-1.5)), VarType::Double, "-2"},
        {VbMath::fix(Variant(-1.5)), VarType::Double, "-1"},
        {VbMath::intPart(money), VarType::Currency, "-3"},
        {VbMath::fix(money), VarType::Currency, "-2"},
        {VbMath::intPart(Variant(*Decimal::parse(QStringLiteral("-0.5")))), VarType::Decimal, "-1"},
        {VbMath::abs(money), VarType::Currency, "2,345"},
        {VbMath::abs(Variant(-3)), VarType::Long, "3"},
        {VbMath::abs(Variant("-1,5")), VarType::Double, "1,5"},
        {VbMath::sgn(money), VarType::Integer, "-1"},
        {VbMath::sgn(Variant(0.0)), VarType::Integer, "0"},
        {VbMath::sgn(Variant("3")), VarType::Integer, "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.type(), c.type) << c.text;
        EXPECT_EQ(c.result.toText(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(VbMath::round(Variant::null()).isNull());
    EXPECT_TRUE(VbMath::intPart(Variant::null()).isNull());
    EXPECT_TRUE(VbMath::abs(Variant::null()).isNull());
}
