// Criterion literals: each value finds its own record, and a value the field cannot take finds
// nothing instead of breaking the criterion.
#include <QDate>

#include "AdoTestSupport.h"
#include "CriteriaText.h"
#include "VbDate.h"

using namespace telvar;
using namespace telvar::ado;

TEST(CriteriaText, LiteralsByFieldType) {
    const double dia = VbDate::fromQDate(QDate(2024, 2, 29)) + 0.5;
    struct Case {
        Variant value;
        int type;
        const char* literal;  // nullptr: the field cannot take it
    };
    const Case cases[] = {
        {Variant("o'b \"x\" \\"), adVarChar, "'o''b \"x\" \\'"},
        {Variant(12), adVarChar, "'12'"},
        {Variant(" 12.5 "), adDouble, "12.5"},
        {Variant(-7), adInteger, "-7"},
        {Variant(0.1), adDouble, "0.10000000000000001"},
        {Variant("12x"), adInteger, nullptr},
        {Variant("1;0"), adNumeric, nullptr},
        {Variant("'"), adInteger, nullptr},
        {Variant::fromDate(dia), adDate, "#2024/02/29 12:00:00#"},
        {Variant("no es fecha"), adDBTimeStamp, nullptr},
        {Variant(true), adBoolean, "True"},
        {Variant("quizas"), adBoolean, nullptr},
        {Variant("x"), adLongVarBinary, nullptr},
        {Variant::null(), adVarChar, nullptr},
    };
    for (const Case& c : cases) {
        const auto l = criterionLiteral(c.value, c.type);
        if (!c.literal) EXPECT_FALSE(l) << c.value.toText().toStdString() << " " << c.type;
        else EXPECT_EQ(l.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.literal)) << c.type;
    }
    EXPECT_EQ(criterionField(QStringLiteral("Nombre")), QStringLiteral("Nombre"));
    EXPECT_EQ(criterionField(QStringLiteral("Mi campo")), QStringLiteral("[Mi campo]"));
    EXPECT_EQ(criterionField(QStringLiteral("a]b")), QStringLiteral("`a]b`"));
}

TEST(CriteriaText, FindsTheValueOrNothing) {
    auto rs = Recordset::create();
    rs->Fields().Append(QStringLiteral("Nombre"), adVarChar, 30);
    rs->Fields().Append(QStringLiteral("Numero"), adInteger);
    rs->setLockType(adLockOptimistic);
    rs->Open();
    const QString hostiles[] = {QStringLiteral("O'Brien"), QStringLiteral("\" OR 1=1 OR \""), QStringLiteral("\\'"),
                                QString::fromUtf8("ñandú 漢字")};
    int n = 0;
    for (const QString& h : hostiles) {
        rs->AddNew({QStringLiteral("Nombre"), QStringLiteral("Numero")}, {Variant(h), Variant(++n)});
    }
    n = 0;
    for (const QString& h : hostiles) {
        ++n;
        rs->MoveFirst();
        rs->Find(criterionCompare(QStringLiteral("Nombre"), QStringLiteral("="), Variant(h), adVarChar));
        ASSERT_FALSE(rs->isEOF()) << qPrintable(h);
        EXPECT_EQ(rs->Fields()["Numero"].Value().cLng(), n);
    }
    for (const char* typed : {"x", "1'", "1 OR 1=1"}) {
        rs->MoveFirst();
        rs->Find(criterionCompare(QStringLiteral("Numero"), QStringLiteral("="), Variant(typed), adInteger));
        EXPECT_TRUE(rs->isEOF()) << typed;
        rs->setFilter(criterionCompare(QStringLiteral("Numero"), QStringLiteral("="), Variant(typed), adInteger));
        EXPECT_EQ(rs->RecordCount(), 0);
        rs->setFilter(int(adFilterNone));
    }
}
