/*
 * Turns cell values into display text under a number format code, and converts between date
 * serials and QDateTime. formatNumber fills in the regional short date, splits the code into
 * sections, picks one by the sign of the value, and lets bareCode decide whether it is General, a
 * date or a plain number. The matching formatter then walks the section and mixes its literal text
 * with the value's digits or date parts. formatText does the same for strings. Nothing is kept
 * between calls; regional names and separators come in through DisplaySettings.
 */
#include "NumberFormat.h"

#include <QDateTime>
#include <cmath>

namespace telvar::xl {

// The byte \x01 before "shortdate" is a marker, not display text: expandShortDate replaces it with
// the regional pattern. An unlisted id gives an empty string, which formatNumber treats as
// General.
QString builtinNumberFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"$\"#,##0_);(\"$\"#,##0)");
    case 6: return QStringLiteral("\"$\"#,##0_);[Red](\"$\"#,##0)");
    case 7: return QStringLiteral("\"$\"#,##0.00_);(\"$\"#,##0.00)");
    case 8: return QStringLiteral("\"$\"#,##0.00_);[Red](\"$\"#,##0.00)");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?" "?/?" "?");
    case 14: return QStringLiteral("\x01shortdate");   // the regional short date
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("\x01shortdate h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

namespace {

// Splits a code into its sections at ";" outside quotes, escapes and brackets.
QStringList sections(const QString& code)
{
    // The result has at least one entry, even for an empty code, so callers may read the first
    // section without a check.
    QStringList out;
    QString cur;
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            cur += c;
            if (c == u'"')
                quoted = false;
            continue;
        }
        // An escaped character is copied together with its backslash, so "\;" does not split and
        // the formatter still sees the escape.
        if (c == u'\\' && i + 1 < code.size()) {
            cur += c;
            cur += code[++i];
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'[')
            ++bracket;
        else if (c == u']' && bracket > 0)
            --bracket;
        else if (c == u';' && bracket == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// The code with quoted text, escapes, fill and padding characters and brackets removed,
// lower-cased: what is left decides the kind of the section.
QString bareCode(const QString& code)
{
    QString out;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            // Quoted text is dropped because its letters say nothing about the kind: in 0" days"
            // the d and the y must not make it a date.
            while (++i < code.size() && code[i] != u'"') {}
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // These three take the next character with them, so a letter used as padding or fill
            // is not read as a date part.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Elapsed time [h], [mm], [ss] counts as a time part.
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')
                && inner.count(inner[0]) == inner.size())
                out += inner;
            // Without a closing bracket the rest of the code counts as bracket content and the
            // loop ends.
            i = end < 0 ? code.size() : end;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

bool sectionIsDate(const QString& bare)
{
    if (bare.contains(QStringLiteral("general")))
        return false;
    for (QChar c : bare) {
        // The marker byte is tested too, since isDateFormat looks at codes whose short date has
        // not been expanded.
        if (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u's' || c == u'\x01')
            return true;
    }
    return false;
}

QString expandShortDate(QString code, const DisplaySettings& ds)
{
    // The regional pattern becomes part of the code, so its day, month and year letters are later
    // read like those of any other date format.
    code.replace(QStringLiteral("\x01shortdate"), ds.shortDate);
    return code;
}

// Digits of a non-negative number rounded half away from zero to `decimals` (as the
// display rounds, on the fifteen significant digits a cell holds), split into integer and
// fraction.
void splitDigits(double v, int decimals, QString& intPart, QString& fracPart)
{
    QString digits;
    const double scaled = v * std::pow(10.0, decimals);
    if (scaled < 1e15) {
        // Going through fifteen digits removes binary noise before rounding: 1.005 with two
        // decimals scales to 100.49999999999999, is read back as 100.5 and rounds to 101, giving
        // "1" and "01".
        const double r = std::round(QString::number(scaled, 'g', 15).toDouble());
        digits = QString::number(r, 'f', 0);
        // Small values need leading zeros before the split: 0.05 with two decimals gives "5",
        // padded to "005", so the fraction becomes "05".
        if (digits.size() <= decimals)
            digits = digits.rightJustified(decimals + 1, u'0');
        intPart = digits.left(digits.size() - decimals);
        fracPart = digits.right(decimals);
    } else {
        const QString s = QString::number(v, 'f', decimals);
        const qsizetype dot = s.indexOf(u'.');
        intPart = dot < 0 ? s : s.left(dot);
        fracPart = dot < 0 ? QString() : s.mid(dot + 1);
    }
    // A zero integer part is returned empty, so "#.##" can show .5 without a leading zero. Codes
    // with a 0 before the point get it back when formatNumericSection pads.
    if (intPart == u"0")
        intPart.clear();
}

QString groupThousands(const QString& digits, QChar sep)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        out += digits[i];
        const qsizetype left = n - i - 1;
        // A separator follows a digit when a multiple of three digits remains: in 1234567 after
        // the 1 (six left) and after the 4 (three left). The left > 0 test keeps one from
        // trailing.
        if (left > 0 && left % 3 == 0)
            out += sep;
    }
    return out;
}

QString formatGeneral(double v, const DisplaySettings& ds)
{
    if (v == 0)
        return QStringLiteral("0");
    const double a = std::fabs(v);
    QString s;
    // Outside this span the value is shown with an exponent: 1200000000000 becomes 1.2E+12.
    if (a >= 1e11 || a < 1e-9) {
        s = QString::number(v, 'E', 5);   // 1.23457E+011 -> trim below
        // Excel writes at most two exponent digits when they suffice, and trims zeros.
        const qsizetype e = s.indexOf(u'E');
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        // Trimming runs only while there is a point, so 1.00000 loses its zeros and then the
        // point, but the zeros of a whole number would stay.
        while (mant.contains(u'.') && (mant.endsWith(u'0') || mant.endsWith(u'.')))
            mant.chop(1);
        const QChar sign = exp[0];
        QString digits = exp.mid(1);
        while (digits.size() > 2 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        s = mant + u'E' + sign + digits;
    } else {
        // Ten significant digits in all, as a cell of standard width shows them.
        const int intDigits = a >= 1 ? int(std::floor(std::log10(a))) + 1 : 1;
        // The integer digits use up part of the ten: 1234.5 has four and leaves six decimals, a
        // value below 1 counts its zero and leaves nine. From eleven integer digits on, no
        // decimals remain.
        const int decimals = std::max(0, 10 - intDigits);
        s = QString::number(v, 'f', decimals);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        if (s == u"-0")
            s = QStringLiteral("0");
    }
    // The regional sign goes in last, because the trimming above looks for a plain point.
    s.replace(u'.', ds.decimal);
    return s;
}

// Formats a number with one numeric section (sign already handled by the caller).
QString formatNumericSection(double v, const QString& code, const DisplaySettings& ds)
{
    // Locate the placeholder run and gather its shape.
    int intZeros = 0, intPlaces = 0, decPlaces = 0, decZeros = 0;
    // Works in three steps: scan the code for the shape of its placeholders, build the digits,
    // then copy the code with the digits in place of the placeholders. The value must not be
    // negative, since the exponent is taken from its logarithm.
    bool thousands = false, inDecimals = false, percent = false, scientific = false;
    int scale = 0;   // trailing commas divide by 1000
    // The first and last positions of the placeholder run, which the layout replaces as a whole.
    // First stays -1 when the section has no placeholder, and then only its literals are printed.
    qsizetype first = -1, last = -1;
    QString expPart;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') {}
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            i = end < 0 ? code.size() : end;
            continue;
        }
        // Only the flag is set here. The sign itself is printed by the layout when it stands
        // outside the placeholder run.
        if (c == u'%')
            percent = true;
        if (scientific)
            continue;
        if (c == u'0' || c == u'#' || c == u'?') {
            if (first < 0)
                first = i;
            last = i;
            if (inDecimals) {
                ++decPlaces;
                if (c != u'#')
                    ++decZeros;
            } else {
                ++intPlaces;
                if (c != u'#')
                    ++intZeros;
            }
            // A comma is counted as scaling until another placeholder follows. "#,##0" therefore
            // groups, while the comma in "0," stays a divisor and shows 1234567 as 1235.
            if (scale > 0) {   // a comma between placeholders groups thousands
                thousands = true;
                scale = 0;
            }
        } else if (c == u'.' && first >= 0 && !inDecimals) {
            inDecimals = true;
            last = i;
        } else if (c == u'.' && first < 0) {
            inDecimals = true;
            first = last = i;
        } else if (c == u',' && first >= 0) {
            ++scale;
            // Moving last over the comma keeps it inside the run, so the layout does not print it
            // as a literal.
            last = i;
        } else if ((c == u'E' || c == u'e') && first >= 0 && i + 1 < code.size()
                   && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            scientific = true;
            qsizetype j = i + 2;
            while (j < code.size() && (code[j] == u'0' || code[j] == u'#'))
                ++j;
            // Holds the exponent as written, for instance "E+00"; its letter, sign and length
            // shape the output below.
            expPart = code.mid(i, j - i);
            last = j - 1;
            i = j - 1;
        }
    }
    // One multiplication however many percent signs there are: 0.125 under "0.0%" becomes 12.5.
    if (percent)
        v *= 100;
    for (int k = 0; k < scale; ++k)
        v /= 1000;

    QString number;
    if (first >= 0) {
        QString ip, fp;
        if (scientific) {
            // The exponent is chosen to leave one digit before the point: 12345 gives 4 and
            // 1.2345, shown as 1.23E+04 under "0.00E+00". Zero is handled apart because it has no
            // logarithm.
            int exponent = v == 0 ? 0 : int(std::floor(std::log10(v)));
            double mant = v == 0 ? 0 : v / std::pow(10.0, exponent);
            splitDigits(mant, decPlaces, ip, fp);
            // For example, 9.999 with two decimals rounds to 10.00, so the exponent goes up by one
            // and the digits are taken again, giving 1.00E+01.
            if (ip.size() > 1) {   // rounding reached 10
                ++exponent;
                splitDigits(v / std::pow(10.0, exponent), decPlaces, ip, fp);
            }
            // The two characters taken off are the E and its sign; what is left is the minimum
            // number of exponent digits.
            const int expDigits = std::max<int>(1, expPart.size() - 2);
            QString e = QString::number(std::abs(exponent)).rightJustified(expDigits, u'0');
            // A minus is shown for a negative exponent under either form, a plus only when the
            // code says "E+".
            const QString sign = exponent < 0 ? QStringLiteral("-") : (expPart[1] == u'+' ? QStringLiteral("+") : QString());
            expPart = expPart.left(1).toUpper() + sign + e;
        } else {
            splitDigits(v, decPlaces, ip, fp);
        }
        // Each 0 before the point guarantees a digit: 7 under "000" gives 007, while a lone "#"
        // leaves zero empty.
        ip = ip.rightJustified(intZeros, u'0');
        // Optional decimals (#) drop trailing zeros beyond the required ones.
        while (fp.size() > decZeros && fp.endsWith(u'0'))
            fp.chop(1);
        // Grouping comes after the padding so that padded zeros are grouped too: 12 under "0,000"
        // gives 0,012.
        if (thousands)
            ip = groupThousands(ip, ds.thousands);
        number = ip;
        if (decPlaces > 0 || inDecimals) {
            // The decimal sign stays even when all optional decimals were dropped: 5 under "#.##"
            // shows as "5.".
            if (!fp.isEmpty() || decZeros > 0 || decPlaces == 0)
                number += ds.decimal + fp;
            else if (inDecimals && decPlaces > 0 && fp.isEmpty())
                number += ds.decimal;
        }
        if (scientific)
            number += expPart;
        if (number.isEmpty())
            number = QString();
    }

    // Lay out: literals around the placeholder run.
    QString out;
    // This pass must skip quotes, escapes and brackets just as the scan above does, so that it
    // arrives at first and replaces the same run.
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (i == first) {
            out += number;
            i = last;
            continue;
        }
        const QChar c = code[i];
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"')
                out += code[i];
        } else if (c == u'\\') {
            if (i + 1 < code.size())
                out += code[++i];
        } else if (c == u'_') {
            ++i;
            // The character after the underscore stands for a width; one plain space takes its
            // place.
            out += u' ';
        } else if (c == u'*') {
            // The repeat-to-fill character is skipped, because plain text has no cell width to
            // fill.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
            if (inner.startsWith(u'$')) {   // [$US$-409]: a currency symbol
                const qsizetype dash = inner.indexOf(u'-');
                out += inner.mid(1, dash < 0 ? -1 : dash - 1);
            }
            i = end < 0 ? code.size() : end;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatDateSection(double serial, const QString& code, bool date1904, const DisplaySettings& ds)
{
    // Round to the second as the display does.
    const QDateTime dt = serialToDateTime(serial, date1904);
    const QDate d = dt.date();
    const QTime t = dt.time();
    // In the 1900 system serial 60 is 29 February 1900, a day QDate cannot hold. serialToDateTime
    // returns the 28th for it, so day, month and weekday are overridden in this function.
    const bool leapQuirk = !date1904 && serial >= 60 && serial < 61;
    const int day = leapQuirk ? 29 : d.day();

    // Does the code carry AM/PM? Then hours run 1..12.
    const QString lower = code.toLower();
    const bool ampm = lower.contains(QStringLiteral("am/pm")) || lower.contains(QStringLiteral("a/p"));

    QString out;
    bool lastWasHour = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar lc = c.toLower();
        // Counts how often a letter repeats from i on and leaves i on the last one, so the loop's
        // own step moves to the next part.
        auto runOf = [&](QChar ch) {
            qsizetype j = i;
            while (j < code.size() && code[j].toLower() == ch)
                ++j;
            const int n = int(j - i);
            i = j - 1;
            return n;
        };
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"')
                out += code[i];
        } else if (c == u'\\') {
            if (i + 1 < code.size())
                out += code[++i];
        } else if (c == u'_') {
            ++i;
            out += u' ';
        } else if (c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            // Elapsed units count from the whole serial and do not wrap at a day: 1.5 under [h]
            // gives 36. The tiny addend keeps a product just under a whole number from losing a
            // unit.
            if (!inner.isEmpty() && inner[0] == u'h')
                out += QString::number(qint64(std::floor(serial * 24 + 1e-9))).rightJustified(inner.size(), u'0');
            else if (!inner.isEmpty() && inner[0] == u'm')
                out += QString::number(qint64(std::floor(serial * 1440 + 1e-9))).rightJustified(inner.size(), u'0');
            else if (!inner.isEmpty() && inner[0] == u's')
                out += QString::number(qint64(std::floor(serial * 86400 + 0.5))).rightJustified(inner.size(), u'0');
            // This makes the m in "[h]:mm" mean minutes, as it does after a plain h.
            if (!inner.isEmpty() && inner[0] == u'h')
                lastWasHour = true;
            i = end < 0 ? code.size() : end;
            continue;
        } else if (lc == u'y') {
            const int n = runOf(u'y');
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0') : QString::number(d.year());
        } else if (lc == u'd') {
            const int n = runOf(u'd');
            // Three is Wednesday in Qt's numbering, which starts with Monday as 1; the name lists
            // are therefore indexed with dow - 1.
            const int dow = leapQuirk ? 3 : d.dayOfWeek();
            if (n == 1) out += QString::number(day);
            else if (n == 2) out += QString::number(day).rightJustified(2, u'0');
            else if (n == 3) out += ds.daysShort.value(dow - 1);
            else out += ds.daysLong.value(dow - 1);
        } else if (lc == u'm') {
            // The same letter means month or minute. One or two count as minutes right after an
            // hour, as in "h:mm", or when the next letter is an s, as in "mm:ss"; three or more
            // are a month name.
            const int n = runOf(u'm');
            // Minutes when it follows an hour or precedes seconds.
            bool minutes = lastWasHour && n <= 2;
            if (!minutes && n <= 2) {
                // i stands on the last m of the run, so the search for the next letter starts just
                // after it.
                qsizetype j = i + 1;
                while (j < code.size() && !code[j].isLetter())
                    ++j;
                minutes = j < code.size() && code[j].toLower() == u's';
            }
            if (minutes) {
                out += n == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            } else {
                const int m = leapQuirk ? 2 : d.month();
                if (n == 1) out += QString::number(m);
                else if (n == 2) out += QString::number(m).rightJustified(2, u'0');
                else if (n == 3) out += ds.monthsShort.value(m - 1);
                else if (n == 4) out += ds.monthsLong.value(m - 1);
                else out += ds.monthsLong.value(m - 1).left(1);
            }
            // The hour has been used up, so a later m in the same code can be a month again.
            lastWasHour = false;
            continue;
        } else if (lc == u'h') {
            const int n = runOf(u'h');
            int h = t.hour();
            if (ampm) {
                // On the 12-hour clock 13 becomes 1, and both midnight and noon become 12.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : QString::number(h).rightJustified(2, u'0');
            lastWasHour = true;
            continue;
        } else if (lc == u's') {
            const int n = runOf(u's');
            out += n == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, u'0');
        } else if (lc == u'a' && lower.mid(i, 5) == u"am/pm") {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            // Four here plus the loop's own step pass over all five characters of "am/pm".
            i += 4;
        } else if (lc == u'a' && lower.mid(i, 3) == u"a/p") {
            out += t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            i += 2;
        } else if (c == u'.' && i + 1 < code.size() && code[i + 1] == u'0') {
            const int n = [&] { qsizetype j = i + 1; while (j < code.size() && code[j] == u'0') ++j; const int k = int(j - i - 1); i = j - 1; return k; }();
            out += ds.decimal + QString::number(t.msec()).rightJustified(3, u'0').left(n);
        } else {
            out += c;
        }
        // Only a letter ends the hour's influence; the colon in "h:mm" leaves it in force until
        // the m is reached.
        if (c.isLetter())
            lastWasHour = false;
    }
    return out;
}

} // namespace

bool isDateFormat(const QString& code)
{
    const QStringList s = sections(code);
    // The first section alone decides, whatever the other sections hold.
    return !s.isEmpty() && sectionIsDate(bareCode(s[0]));
}

QDateTime serialToDateTime(double serial, bool date1904)
{
    // Rounding down keeps the fraction at zero or above for negative serials too: -0.25 becomes
    // day -1 and 0.75 of a day.
    double days = std::floor(serial);
    double fraction = serial - days;
    qint64 ms = qint64(std::llround(fraction * 86400000.0));
    // Round to whole seconds as the display does, carrying into the day.
    ms = (ms + 500) / 1000 * 1000;
    // Rounding can reach midnight: 23:59:59.6 becomes 86400000 ms, which QTime cannot hold as a
    // time of day, so it turns into 0:00 of the next day.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += 1;
    }
    QDate base;
    if (date1904) {
        base = QDate(1904, 1, 1);
    } else if (days < 60) {
        // Serial 1 is 1 January 1900, so day 0 is the last day of 1899.
        base = QDate(1899, 12, 31);
    } else if (days < 61) {
        base = QDate(1899, 12, 31);   // 29 Feb 1900 does not exist: show the 28th
        days = 59;
    } else {
        // Later serials include the 29 February 1900 that never was, so the base lies one day
        // earlier: 61 gives 1 March 1900.
        base = QDate(1899, 12, 30);
    }
    // UTC has no daylight saving gaps, so each time of day exists on each date.
    return QDateTime(base.addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)), Qt::UTC);
}

double dateTimeToSerial(const QDateTime& dt, bool date1904)
{
    // The reverse of serialToDateTime, using the date and time as dt states them, without a zone
    // conversion. Serial 60 is not produced in the 1900 system: 28 February 1900 gives 59 and 1
    // March gives 61, so a 60 that went through QDateTime returns as 59.
    const QDate d = dt.date();
    double days;
    if (date1904)
        days = double(QDate(1904, 1, 1).daysTo(d));
    else if (d < QDate(1900, 3, 1))
        days = double(QDate(1899, 12, 31).daysTo(d));
    else
        days = double(QDate(1899, 12, 30).daysTo(d));
    const QTime t = dt.time();
    return days + (t.msecsSinceStartOfDay()) / 86400000.0;
}

QString formatNumber(double value, const QString& rawCode, bool date1904, const DisplaySettings& ds)
{
    // The expansion must come before the split and the tests below, so that they see the regional
    // pattern instead of the marker.
    const QString code = expandShortDate(rawCode, ds);
    if (code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
        return formatGeneral(value, ds);
    QStringList s = sections(code);
    QString section = s[0];
    bool negativeSection = false;
    // The second section serves negative values and the third serves zero. If either is missing,
    // or the second is empty for a negative value, the first section is used.
    if (value < 0 && s.size() >= 2 && !s[1].isEmpty()) {
        section = s[1];
        negativeSection = true;
    } else if (value == 0 && s.size() >= 3) {
        section = s[2];
    }
    const QString bare = bareCode(section);
    if (bare.contains(QStringLiteral("general"))) {
        // A negative section brings its own sign or brackets, so General gets the magnitude there;
        // otherwise it writes the minus itself.
        QString g = formatGeneral(negativeSection ? std::fabs(value) : value, ds);
        QString copy = section;
        const qsizetype at = copy.toLower().indexOf(QStringLiteral("general"));
        // The text before and after the seven letters of "General" goes through the numeric
        // formatter for its literals only: 5 under General" kg" gives "5 kg". The zero passed in
        // is not shown where no placeholder stands.
        return formatNumericSection(0, copy.left(at), ds) + g + formatNumericSection(0, copy.mid(at + 7), ds);
    }
    if (sectionIsDate(bare)) {
        if (value < 0)
            return QString(11, u'#');   // a negative date cannot be shown
        return formatDateSection(value, section, date1904, ds);
    }
    // The numeric formatter sees only the magnitude. For -5, "0.00;(0.00)" gives (5.00) from the
    // second section, while "0.00" gives 5.00 and gets its minus below.
    const double a = std::fabs(value);
    QString out = formatNumericSection(a, section, ds);
    // A negative number under a code without a negative section gets its minus sign.
    if (value < 0 && !negativeSection)
        out.prepend(u'-');
    return out;
}

QString formatText(const QString& value, const QString& code)
{
    // Text uses the fourth section, or a single section that contains "@". Under other codes it is
    // returned unchanged.
    const QStringList s = sections(code);
    QString section;
    if (s.size() >= 4)
        section = s[3];
    else if (s.size() == 1 && s[0].contains(u'@'))
        section = s[0];
    else
        return value;
    QString out;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        // The text replaces the "@" and literals stay around it: A7 under "Ref. "@ gives "Ref.
        // A7". A fourth section without "@" shows its literals alone.
        if (c == u'@')
            out += value;
        else if (c == u'"') {
            while (++i < section.size() && section[i] != u'"')
                out += section[i];
        } else if (c == u'\\') {
            if (i + 1 < section.size())
                out += section[++i];
        } else if (c == u'_') {
            ++i;
            out += u' ';
        } else if (c == u'*') {
            ++i;
        } else if (c != u'[' ) {
            out += c;
        } else {
            // Bracketed parts such as colours print nothing; with no closing bracket the rest of
            // the section is skipped.
            const qsizetype end = section.indexOf(u']', i);
            i = end < 0 ? section.size() : end;
        }
    }
    return out;
}

} // namespace telvar::xl
