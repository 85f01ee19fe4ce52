#pragma once

#include "RegionalSettings.h"
#include "Variant.h"

#include <QString>

namespace telvar {

// The runtime's Format function under the regional settings: named formats ("General
// Number", "Currency", "Fixed", "Standard", "Percent", "Scientific", "Yes/No", "True/False",
// "On/Off", "General Date", "Long Date", "Medium Date", "Short Date", "Long Time",
// "Medium Time", "Short Time"; any case) and user patterns for numbers ("#,##0.00",
// "00000", "0.00%", "0.00E+00", up to four sections split by ";"), dates ("dd/mm/yyyy",
// "hh:nn", "mmmm", "dddd", "AM/PM", ...) and text ("@", "&", "<", ">", "!").
// In patterns "." and "," stand for the regional decimal and thousands separators, "/" and
// ":" for the regional date and time separators. Numbers round half away from zero.
class VbFormat {
public:
    static QString format(const Variant& value, const QString& pattern = {}, int firstDayOfWeek = VbDate::Sunday,
                          int firstWeekOfYear = VbDate::FirstJan1,
                          const RegionalSettings& rs = RegionalSettings::current());

    // The named format's own function, for callers that know the kind of their value.
    static QString formatNumber(const Variant& value, const QString& pattern,
                                const RegionalSettings& rs = RegionalSettings::current());
    static QString formatDate(double serial, const QString& pattern, int firstDayOfWeek = VbDate::Sunday,
                              int firstWeekOfYear = VbDate::FirstJan1,
                              const RegionalSettings& rs = RegionalSettings::current());

    // A number as a grid column that carries no format of its own shows it: thousands grouped,
    // two decimals (fewer only when the column's scale has fewer), more only as far as the value
    // has them, up to the scale. `scale` is the column's; -1 takes the value's own (a decimal's
    // scale, a currency's four, a binary number's significant digits). Whole-number types (keys,
    // counts, years) and anything that is not a number come back as their text.
    static QString columnNumber(const Variant& value, int scale = -1,
                                const RegionalSettings& rs = RegionalSettings::current());
};

} // namespace telvar
