#pragma once

#include "Decimal.h"
#include "RegionalSettings.h"

#include <QString>
#include <optional>

namespace telvar {

class Variant;

// Text <-> number and date conversions of the runtime, under the regional settings.
class VbConvert {
public:
    // Reads a number written the regional way: blanks around, a sign before or after, or
    // parentheses, the currency symbol, thousands separators in the whole part, the decimal
    // separator, an exponent ("E" or "D"), or "&H"/"&O" whole numbers. Returns the number as
    // invariant text ("-1234.5E3") or nullopt when the text is not a number.
    static std::optional<QString> normalizeNumber(const QString& text,
                                                  const RegionalSettings& rs = RegionalSettings::current());
    static std::optional<double> parseDouble(const QString& text,
                                             const RegionalSettings& rs = RegionalSettings::current());
    // Reads an amount, quantity or price a user typed: blanks around, a sign, the currency
    // symbol, the whole part plain or grouped in threes by the thousands separator, then the
    // decimal separator and its digits. Text that does not fit ("3456.78" where "." groups
    // thousands, "1.23.4", letters, an exponent) is nullopt: it is refused, never read as
    // another number.
    static std::optional<Decimal> readTypedNumber(const QString& text,
                                                  const RegionalSettings& rs = RegionalSettings::current());
    // The character a number box takes for a typed key: the key's own, so the box shows what
    // readTypedNumber will read or refuse (a separator or a letter is never moved, dropped or
    // swallowed into another number); only the numeric keypad's decimal key (`keypad`) types the
    // regional decimal separator, whatever the keyboard layout gives it.
    static QChar numberBoxKey(QChar key, bool keypad, const RegionalSettings& rs = RegionalSettings::current());
    // Reads a date and/or time: day, month and year in the regional order (year first when
    // the first number has four digits), month names, two-digit years (00-29 = 2000s),
    // "h:m[:s]" with an optional a.m./p.m. marker. nullopt when the text is no date.
    static std::optional<double> parseDate(const QString& text,
                                           const RegionalSettings& rs = RegionalSettings::current());

    // Text of a Double (15 significant digits) or a Single (7), the regional decimal
    // separator, exponent form outside 1E-5 .. 1E15 as the runtime writes it ("1,5E+20").
    static QString doubleToString(double value, int significantDigits = 15,
                                  const RegionalSettings& rs = RegionalSettings::current());
    // Text of a date value: short date, long time; a zero date part or a zero time is left out.
    static QString dateToString(double serial, const RegionalSettings& rs = RegionalSettings::current());
    // Val: reads the leading number of a text with "." as the decimal point whatever the
    // region, skipping blanks, tabs and line breaks anywhere; "&H"/"&O" prefixes; 0 when none.
    static double val(const QString& text);
    // IsNumeric: numeric subtypes, Empty, and text that converts to a number. Dates and Null do not.
    static bool isNumeric(const Variant& value);
    // IsDate: a date, or text that converts to a date.
    static bool isDate(const Variant& value);

    // Replaces "." by the regional decimal separator in an invariant number text.
    static QString localizeDecimal(QString invariant, const RegionalSettings& rs = RegionalSettings::current());
};

} // namespace telvar
