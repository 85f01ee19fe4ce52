#pragma once

#include <QString>
#include <QStringView>

// Numbers and dates as invariant text, made without the regional settings or a locale: for
// values that are written many at a time (statements, totals) where the regional text would
// only be written to be read again.
namespace telvar::invariant {

// Whether a Double's 15-digit text has no exponent and reads back as that very Double. Then
// that text is what doubleText gives, with "." as the decimal point.
bool exactDouble(double value);
QString doubleText(double value);  // for values exactDouble accepts

// The shortest text that reads back as `value`, as QString::number(value, 'g',
// QLocale::FloatingPointShortest) writes it (fixed unless the exponent form is shorter, "0" for
// either zero), written at `out` (room for 32 characters); returns its end. Finite values only.
char* shortestDouble(char* out, double value);

// The date part of a date value as year, month and day of 4, 2 and 2 digits between
// `separator`s ("2024-05-01").
QString dateText(double serial, QStringView separator = u"-");

// Names and keys are mostly ASCII: lowered without the case tables. `text` itself (no copy)
// when it has no capital, else `buffer` (its room reused) holding the lowered text; null for
// text that is not ASCII, where the caller's own case rule applies.
const QString* lowerAscii(const QString& text, QString& buffer);

}  // namespace telvar::invariant
