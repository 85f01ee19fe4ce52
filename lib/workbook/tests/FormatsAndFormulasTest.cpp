#include "FormulaRefs.h"
#include "NumberFormat.h"

#include <gtest/gtest.h>

using namespace telvar::xl;

TEST(NumberFormats, ShowTheTextACellShows)
{
    const DisplaySettings co;   // Colombian separators and names
    struct Case { double v; const char* code; const char* text; };
    const Case cases[] = {
        {1234.5, "General", "1234,5"},
        {0.1 + 0.2, "General", "0,3"},
        {-7, "General", "-7"},
        {1e12, "General", "1E+12"},
        {123456789012.0, "General", "1,23457E+11"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1,01"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {1234567.891, "#,##0", "1.234.568"},
        {0, "#,##0.00", "0,00"},
        {-0.004, "0.00", "-0,00"},
        {0.256, "0%", "26%"},
        {0.25678, "0.00%", "25,68%"},
        {-1234, "#,##0;(#,##0)", "(1.234)"},
        {0, "#,##0;(#,##0);\"cero\"", "cero"},
        {12345.678, "0.00E+00", "1,23E+04"},
        {42, "\"Total: \"0", "Total: 42"},
        {5, "00000", "00005"},
        {45292, "dd/mm/yyyy", "01/01/2024"},
        {45292, "d/m/yyyy", "1/1/2024"},
        {45292.75, "dd/mm/yyyy hh:mm", "01/01/2024 18:00"},
        {45292.75, "h:mm AM/PM", "6:00 PM"},
        {45292, "dd-mmm-yyyy", "01-ene-2024"},
        {45292, "dddd d \\de mmmm", "lunes 1 de enero"},
        {45292, "\x01shortdate", "1/01/2024"},
        {59, "dd/mm/yyyy", "28/02/1900"},
        {60, "dd/mm/yyyy", "29/02/1900"},   // the day the 1900 system counts but never was
        {61, "dd/mm/yyyy", "01/03/1900"},
        {1.5, "[h]:mm", "36:00"},
        {0.5, "mm:ss", "00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.v, QString::fromUtf8(c.code), false, co), QString::fromUtf8(c.text))
            << c.code << " " << c.v;
    // 1904 system: serial 0 is 1 January 1904.
    EXPECT_EQ(formatNumber(0, QStringLiteral("dd/mm/yyyy"), true, co), QStringLiteral("01/01/1904"));
    EXPECT_EQ(formatText(QStringLiteral("abc"), QStringLiteral("0;0;0;\"<\"@\">\"")), QStringLiteral("<abc>"));
    EXPECT_EQ(formatText(QStringLiteral("abc"), QStringLiteral("0.00")), QStringLiteral("abc"));
}

TEST(NumberFormats, DateFormatsAreRecognised)
{
    for (const char* code : {"dd/mm/yyyy", "d-mmm-yy", "h:mm", "[h]:mm:ss", "yyyy\\-mm", "[$-240A]d/m/yyyy"})
        EXPECT_TRUE(isDateFormat(QString::fromUtf8(code))) << code;
    for (const char* code : {"General", "0.00", "#,##0", "\"day\"0", "0%", "@", "[Red]0.00"})
        EXPECT_FALSE(isDateFormat(QString::fromUtf8(code))) << code;
}

TEST(NumberFormats, SerialsFollowBothDateSystems)
{
    EXPECT_EQ(serialToDateTime(1, false).date(), QDate(1900, 1, 1));
    EXPECT_EQ(serialToDateTime(61, false).date(), QDate(1900, 3, 1));
    EXPECT_EQ(serialToDateTime(45292.5, false), QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(serialToDateTime(0, true).date(), QDate(1904, 1, 1));
    EXPECT_DOUBLE_EQ(dateTimeToSerial(QDateTime(QDate(2024, 1, 1), QTime(12, 0)), false), 45292.5);
    EXPECT_DOUBLE_EQ(dateTimeToSerial(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), false), 1);
    EXPECT_DOUBLE_EQ(dateTimeToSerial(QDateTime(QDate(2024, 1, 1), QTime(0, 0)), true), 45292 - 1462);
}

TEST(FormulaReferences, RowDeleteMovesAndInvalidatesReferences)
{
    using telvar::xl::detail::formulaAfterRowDelete;
    struct Case { const char* in; const char* out; };
    // Rows 3 and 4 of "Datos" are deleted.
    const Case own[] = {
        {"A1+B2", "A1+B2"},
        {"A5*2", "A3*2"},
        {"$A$6+A$7", "$A$4+A$5"},
        {"A3", "#REF!"},
        {"SUM(A1:A10)", "SUM(A1:A8)"},
        {"SUM(A3:A4)", "SUM(#REF!)"},
        {"SUM(A4:A9)", "SUM(A3:A7)"},
        {"SUM(A1:A3)", "SUM(A1:A2)"},
        {"Datos!B5+'Otra hoja'!B5", "Datos!B3+'Otra hoja'!B5"},
        {"\"A5 stays\"&A5", "\"A5 stays\"&A3"},
        {"LOG10(A5)+SUM(5:6)", "LOG10(A3)+SUM(3:4)"},
        {"VLOOKUP(A5,C:D,2,FALSE)", "VLOOKUP(A3,C:D,2,FALSE)"},
        {"Tasa*A9", "Tasa*A7"},
    };
    for (const auto& c : own)
        EXPECT_EQ(formulaAfterRowDelete(QString::fromUtf8(c.in), QStringLiteral("Datos"), true, 3, 4), QString::fromUtf8(c.out))
            << c.in;
    // On another sheet only references named "Datos" move.
    EXPECT_EQ(formulaAfterRowDelete(QStringLiteral("A5+datos!A5"), QStringLiteral("Datos"), false, 3, 4),
              QStringLiteral("A5+datos!A3"));
}

TEST(FormulaReferences, SharedFormulasTranslateRelativeParts)
{
    using telvar::xl::detail::translateFormula;
    EXPECT_EQ(translateFormula(QStringLiteral("A2*$B$1+C$1"), 3, 1), QStringLiteral("B5*$B$1+D$1"));
    EXPECT_EQ(translateFormula(QStringLiteral("SUM(A1:A3)"), 1, 0), QStringLiteral("SUM(A2:A4)"));
    EXPECT_EQ(translateFormula(QStringLiteral("A1"), -1, 0), QStringLiteral("#REF!"));
}
