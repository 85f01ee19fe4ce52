/*
 * Turns text into numbers and dates, and numbers and dates back into text, following the regional
 * settings passed in. Loose number text goes through normalizeNumber, which rewrites it with a
 * plain point and no grouping so that parseDouble can read it without a locale; readTypedNumber is
 * the strict counterpart for typed amounts and yields a Decimal. parseDate first splits the text
 * into numbers, words and a time, then decides which number is day, month or year. The parsers
 * answer nullopt for text they can't read, while val ignores the settings, reads as far as it can
 * and throws only on overflow. Nothing is kept between calls.
 */
#include "VbConvert.h"

#include "Variant.h"

#include <QDate>
#include "VbError.h"

#include <cctype>
#include <charconv>
#include <string>
#include <cmath>

namespace telvar {

namespace {

// The no-break space (0xA0) counts as a blank because formatted amounts often carry one between
// symbol and digits. Line breaks don't count.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xA0); }

// An empty text to look for is refused first, since startsWith("") is true everywhere and an unset
// currency symbol would then count as found.
bool startsWithAt(const QString& s, int pos, const QString& what) {
    return !what.isEmpty() && QStringView(s).mid(pos).startsWith(what, Qt::CaseInsensitive);
}

// Reads the digits from pos to the end of s and returns them as signed decimal text; a single
// foreign character, or no digit at all, gives nullopt.
std::optional<QString> radixNumber(const QString& s, int pos, int radix, bool negative) {
    qint64 v = 0;
    int digits = 0;
    for (int i = pos; i < s.size(); ++i) {
        int d = s[i].isDigit() ? s[i].digitValue()
                : (radix == 16 && s[i].toLower() >= u'a' && s[i].toLower() <= u'f') ? s[i].toLower().unicode() - 'a' + 10
                : -1;
        // Also refuses 8 and 9 in octal, which pass the digit test above.
        if (d < 0 || d >= radix) return std::nullopt;
        v = v * radix + d;
        // Checked after each digit, so v never grows past 32 bits by more than one digit and the
        // qint64 can't overflow.
        if (v > 0xFFFFFFFFLL) return std::nullopt;
        ++digits;
    }
    // The sign depends on the number of digits written, leading zeros included: &HFFFF gives 65535
    // - 65536 = -1, but &H0FFFF has five digits and stays 65535. &HFFFFFFFF gives -1 through the
    // 32-bit step.
    if (digits == 0) return std::nullopt;
    // Four hex digits or fewer read as a 16-bit, eight as a 32-bit signed number.
    if (radix == 16 && digits <= 4 && v > 0x7FFF) v -= 0x10000;
    else if (v > 0x7FFFFFFF) v -= 0x100000000LL;
    if (negative) v = -v;
    return QString::number(v);
}

// Returns 1 to 12, or 0 when the word is no month. Local names and English ones are both accepted,
// also shortened to three letters or more ("sept" gives 9), with or without a closing dot.
int monthFromWord(const QString& w, const RegionalSettings& rs) {
    static const char* english[] = {"january", "february", "march", "april", "may", "june", "july",
                                    "august", "september", "october", "november", "december"};
    QString word = w;
    if (word.endsWith(u'.')) word.chop(1);
    if (word.size() < 3) return 0;
    // Every form of one month is tried before the next month, so a beginning shared by two months
    // goes to the earlier one.
    for (int m = 0; m < 12; ++m) {
        if (rs.monthNames.value(m).compare(word, Qt::CaseInsensitive) == 0) return m + 1;
        if (rs.abbreviatedMonthNames.value(m).compare(word, Qt::CaseInsensitive) == 0) return m + 1;
        QString en = QString::fromLatin1(english[m]);
        if (en.compare(word, Qt::CaseInsensitive) == 0 || (word.size() >= 3 && en.startsWith(word, Qt::CaseInsensitive)))
            return m + 1;
        if (word.size() >= 3 && rs.monthNames.value(m).startsWith(word, Qt::CaseInsensitive)) return m + 1;
    }
    return 0;
}

// Tells whether a word may be skipped as a weekday. parseDate doesn't check that the weekday
// agrees with the date.
bool isDayName(const QString& w, const RegionalSettings& rs) {
    static const char* english[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    QString word = w;
    if (word.endsWith(u'.')) word.chop(1);
    if (word.size() < 3) return false;
    for (int d = 0; d < 7; ++d) {
        if (rs.dayNames.value(d).compare(word, Qt::CaseInsensitive) == 0) return true;
        if (rs.abbreviatedDayNames.value(d).compare(word, Qt::CaseInsensitive) == 0) return true;
        if (QString::fromLatin1(english[d]).startsWith(word, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// 1 = a.m., 2 = p.m., 0 = neither.
int meridian(const QString& w, const RegionalSettings& rs) {
    // Dots and blanks go from both the word and the designators, so "p. m.", "p.m." and "PM"
    // compare equal.
    QString plain = w;
    plain.remove(u'.').remove(u' ');
    plain = plain.toLower();
    QString am = rs.amDesignator, pm = rs.pmDesignator;
    am.remove(u'.').remove(u' ');
    pm.remove(u'.').remove(u' ');
    if (plain == u"am" || plain == u"a" || (!am.isEmpty() && plain == am.toLower())) return 1;
    if (plain == u"pm" || plain == u"p" || (!pm.isEmpty() && plain == pm.toLower())) return 2;
    return 0;
}

// m must be 1 to 12, as it indexes the table. February has 29 days in 2000 (divisible by 400) but
// 28 in 1900.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

// A run of digits from a date text. The length as typed is kept because "0026" and "26" have the
// same value but only the second is a two-digit year.
struct Num {
    int value;
    int length;
};

// Two-digit years fall between 1930 and 2029: 29 gives 2029 and 30 gives 1930. With three digits
// or more the year is taken as written.
int windowYear(const Num& n) {
    if (n.length <= 2 && n.value < 100) return n.value < 30 ? 2000 + n.value : 1900 + n.value;
    return n.value;
}

// The month is tested before daysInMonth is called, which keeps its table index in range.
bool validDate(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m); }

} // namespace

// Rewrites a number as optional "-", digits, "." and exponent, or returns nullopt if anything is
// left unread. With a comma as decimal and a point as thousands character, "$ 1.234,50-" becomes
// "-1234.50". One sign and one currency symbol are allowed, each before or after the digits.
std::optional<QString> VbConvert::normalizeNumber(const QString& text, const RegionalSettings& rs) {
    int b = 0, e = int(text.size());
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    QString s = text.mid(b, e - b);

    // Radix text leaves here, so it takes no sign, currency symbol or parentheses.
    if (s.size() > 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h')) return radixNumber(s, 2, 16, false);
    if (s.size() > 2 && s[0] == u'&' && (s[1] == u'O' || s[1] == u'o')) return radixNumber(s, 2, 8, false);

    bool negative = false, signSeen = false, currencySeen = false;
    int i = 0, n = int(s.size());
    auto skipBlanks = [&] { while (i < n && isBlank(s[i])) ++i; };
    // Called at each place where the symbol may stand; currencySeen makes a second symbol stay
    // unread, which fails the final check.
    auto takeCurrency = [&] {
        if (!currencySeen && startsWithAt(s, i, rs.currencySymbol)) {
            i += int(rs.currencySymbol.size());
            currencySeen = true;
            skipBlanks();
        }
    };
    // Parentheses mean a negative amount: "(12)" gives "-12". Setting signSeen refuses a further
    // sign inside, and lowering n hides the closing one from the scan.
    if (s[0] == u'(' && s[n - 1] == u')') {
        negative = true;
        signSeen = true;
        i = 1;
        --n;
        skipBlanks();
    }
    takeCurrency();
    if (!signSeen && i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        signSeen = true;
        ++i;
        skipBlanks();
    }
    takeCurrency();

    QString out;
    out.reserve(n + 4);
    if (negative) out += u'-';
    const QChar dec = rs.decimalChar(), thou = rs.thousandsChar();
    bool anyDigit = false, seenDecimal = false;
    for (; i < n; ++i) {
        QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            out += c;
            anyDigit = true;
        } else if (c == dec && !seenDecimal) {
            seenDecimal = true;
            // The local decimal character becomes a point whatever the settings, since from_chars
            // knows no other.
            out += u'.';
        } else if (!thou.isNull() && c == thou && !seenDecimal && anyDigit) {
            // grouping is not checked, as the runtime did not check it
        } else {
            break;
        }
    }
    // Refuses a lone separator, sign or symbol, such as "." or "-".
    if (!anyDigit) return std::nullopt;
    // D is accepted as an exponent letter like E and is written as E, so "1d3" becomes "1E3".
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        int j = i + 1;
        QString exp = QStringLiteral("E");
        if (j < n && (s[j] == u'-' || s[j] == u'+')) exp += s[j++];
        int expDigits = 0;
        while (j < n && s[j] >= u'0' && s[j] <= u'9') { exp += s[j++]; ++expDigits; }
        // Without exponent digits i stays on the letter, which lets a symbol such as "EUR" in
        // "5EUR" still be taken below.
        if (expDigits > 0) {
            out += exp;
            i = j;
        }
    }
    skipBlanks();
    takeCurrency();
    // A trailing sign counts only when none came before, so "5-" gives "-5" while "-5-" is
    // refused.
    if (!signSeen && i < n && (s[i] == u'-' || s[i] == u'+')) {
        if (s[i] == u'-') out.prepend(u'-');
        signSeen = true;
        ++i;
        skipBlanks();
    }
    takeCurrency();
    // Whatever was not consumed makes the text no number at all, unlike val, which would keep the
    // part already read.
    if (i != n) return std::nullopt;
    return out;
}

// Gives nullopt for text that is no number and also for one beyond the range of a Double, such as
// "1E400".
std::optional<double> VbConvert::parseDouble(const QString& text, const RegionalSettings& rs) {
    auto norm = normalizeNumber(text, rs);
    if (!norm) return std::nullopt;
    QByteArray latin = norm->toLatin1();
    double v = 0;
    auto res = std::from_chars(latin.constData(), latin.constData() + latin.size(), v);
    if (res.ec == std::errc::result_out_of_range) return std::nullopt;
    // Both no match and a partial match leave ptr short of the end, so this one test covers the
    // two.
    if (res.ptr != latin.constData() + latin.size()) return std::nullopt;
    return v;
}

// Reads an amount strictly: grouping must be correct, and exponents, parentheses and trailing
// signs or symbols are refused. With a point for thousands, "1.234" is 1234 but "1.23" is nullopt,
// where normalizeNumber would read 123. The digits go to Decimal as text, so no Double rounding
// comes between.
std::optional<Decimal> VbConvert::readTypedNumber(const QString& text, const RegionalSettings& rs) {
    QString s = text;
    int b = 0, e = int(s.size());
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    s = s.mid(b, e - b);
    bool negative = false;
    auto takeSign = [&] {
        if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
            negative = s[0] == u'-';
            s.remove(0, 1);
            return true;
        }
        return false;
    };
    auto takeCurrency = [&] {
        if (!rs.currencySymbol.isEmpty() && s.startsWith(rs.currencySymbol)) {
            s.remove(0, rs.currencySymbol.size());
            while (!s.isEmpty() && isBlank(s[0])) s.remove(0, 1);
        }
    };
    // "-$ 1.234,50" and "$ -1.234,50", as the currency format writes them and as typed.
    if (!takeSign()) {
        // The second takeSign runs only when no sign led the text, so two signs are never both
        // taken.
        takeCurrency();
        takeSign();
    } else {
        takeCurrency();
    }
    const QChar dec = rs.decimalChar(), thou = rs.thousandsChar();
    // Splits at the first decimal character; a second one lands in the fraction and fails its
    // digit check, as does a thousands character there.
    const qsizetype punto = s.indexOf(dec);
    const QString entero = punto < 0 ? s : s.left(punto);
    const QString fraccion = punto < 0 ? QString() : s.mid(punto + 1);
    // One side may be missing: ",5" reads as 0.5 and "5," as 5, but a bare "," or "-" is refused.
    if (entero.isEmpty() && fraccion.isEmpty()) return std::nullopt;
    for (QChar c : fraccion)
        if (c < u'0' || c > u'9') return std::nullopt;
    QString digitos;
    if (!thou.isNull() && entero.contains(thou)) {
        // Grouped: one to three digits, then groups of exactly three.
        const QStringList grupos = entero.split(thou);
        for (int g = 0; g < grupos.size(); ++g) {
            const QString& x = grupos[g];
            if (x.isEmpty() || x.size() > 3 || (g > 0 && x.size() != 3)) return std::nullopt;
            digitos += x;
        }
    } else {
        digitos = entero;
    }
    for (QChar c : digitos)
        if (c < u'0' || c > u'9') return std::nullopt;
    // The integer part gets a 0 when it was left out, so Decimal::parse sees "0.5" and not ".5".
    QString invariante = (negative ? QStringLiteral("-") : QString()) + (digitos.isEmpty() ? QStringLiteral("0") : digitos);
    if (!fraccion.isEmpty()) invariante += u'.' + fraccion;
    return Decimal::parse(invariante);
}

// The keypad's point or comma types the decimal character of the settings; the same keys on the
// main keyboard stay as they are.
QChar VbConvert::numberBoxKey(QChar key, bool keypad, const RegionalSettings& rs) {
    return keypad && (key == u'.' || key == u',') ? rs.decimalChar() : key;
}

// Returns the date serial, a bare fraction of a day for a time alone, or nullopt. The loop only
// collects tokens; their order matters afterwards, when the numbers are assigned to day, month and
// year.
std::optional<double> VbConvert::parseDate(const QString& text, const RegionalSettings& rs) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return std::nullopt;
    std::vector<Num> nums;
    int monthWord = 0;
    bool hasTime = false;
    int hms[3] = {0, 0, 0};
    int merid = 0;
    const int n = int(s.size());
    // Only the first character of a separator is used, with ":" and "/" standing in for empty
    // settings.
    const QChar timeSep = rs.timeSeparator.isEmpty() ? QChar(u':') : rs.timeSeparator[0];
    const QChar dateSep = rs.dateSeparator.isEmpty() ? QChar(u'/') : rs.dateSeparator[0];
    for (int i = 0; i < n;) {
        QChar c = s[i];
        if (c.isDigit()) {
            int j = i;
            long long v = 0;
            // The limit keeps the value within an int and refuses unseparated dates such as
            // "20261214".
            while (j < n && s[j].isDigit()) { v = v * 10 + s[j].digitValue(); if (v > 99999) return std::nullopt; ++j; }
            // A number followed by the time separator is an hour, so it never enters nums. A
            // second time in the text is refused.
            if (j < n && s[j] == timeSep) {
                if (hasTime) return std::nullopt;
                // h:m[:s]
                hasTime = true;
                hms[0] = int(v);
                int part = 1;
                i = j;
                while (i < n && s[i] == timeSep && part < 3) {
                    ++i;
                    int k = i;
                    long long w = 0;
                    while (k < n && s[k].isDigit()) { w = w * 10 + s[k].digitValue(); if (w > 99999) return std::nullopt; ++k; }
                    // A separator must have digits after it: "8:" is refused.
                    if (k == i) return std::nullopt;
                    hms[part++] = int(w);
                    i = k;
                }
                // fractions of a second are dropped
                if (i < n && (s[i] == u'.' || s[i] == rs.decimalChar()) && part == 3) {
                    ++i;
                    while (i < n && s[i].isDigit()) ++i;
                }
                // i already stands past the whole time, so the number must not be stored below.
                continue;
            }
            nums.push_back({int(v), j - i});
            i = j;
        } else if (c.isLetter()) {
            int j = i;
            while (j < n && (s[j].isLetter() || (s[j] == u'.' && j + 1 < n && s[j + 1].isLetter()) ||
                             (s[j] == u'.' && j > i))) ++j;
            // Dots belong to the word, which keeps "p.m." in one piece and lets "dic." reach
            // monthFromWord, where the dot is cut.
            QString word = s.mid(i, j - i);
            // "a. m." written with a blank
            if (j + 2 < n && s[j] == u' ' && s[j + 1].isLetter() && meridian(word + s.mid(j + 1, 2), rs)) {
                // Takes in the second letter and its dot, then moves j so that the "m." isn't read
                // again as a word of its own.
                int k = j + 2;
                if (k < n && s[k] == u'.') ++k;
                QString both = word + s.mid(j + 1, k - j - 1);
                if (meridian(both, rs)) { word = both; j = k; }
            }
            if (word.compare(u"t", Qt::CaseInsensitive) == 0 && !nums.empty() && j < n && s[j].isDigit()) {
                // "2026-12-14T08:30:00"
            } else if (word.compare(u"de", Qt::CaseInsensitive) == 0 || word.compare(u"del", Qt::CaseInsensitive) == 0) {
                // "14 de diciembre de 2026"
            } else if (int m = meridian(word, rs); m && hasTime) merid = m;
            else if (int mw = monthFromWord(word, rs); mw && !monthWord) monthWord = mw;
            else if (!isDayName(word, rs)) return std::nullopt;
            i = j;
        } else if (c == u',' && i + 1 < n && !isBlank(s[i + 1])) {
            return std::nullopt;   // "1,5" is a number, not a date
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || isBlank(c) || c == dateSep) {
            // Separators only divide tokens, so they may be mixed or repeated, and "-" never makes
            // a number negative.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    double timeFraction = 0;
    if (hasTime) {
        int h = hms[0];
        // With a.m. or p.m. the hour must be 1 to 12: 12 a.m. becomes 0, 12 p.m. stays 12, and
        // 8:30 p.m. becomes 20:30, or 73800 / 86400 = 0.854 of a day.
        if (merid) {
            if (h < 1 || h > 12) return std::nullopt;
            if (merid == 1 && h == 12) h = 0;
            if (merid == 2 && h != 12) h += 12;
        }
        if (h > 23 || hms[1] > 59 || hms[2] > 59) return std::nullopt;
        timeFraction = (h * 3600 + hms[1] * 60 + hms[2]) / 86400.0;
    }
    // No number and no month leaves only a time; a weekday by itself isn't enough.
    if (nums.empty() && !monthWord) {
        if (!hasTime) return std::nullopt;
        return timeFraction;
    }
    int y = 0, m = 0, d = 0;
    // Only a date without its year asks the clock (each asking reads the time zone again).
    auto currentYear = [] { return QDate::currentDate().year(); };
    // Three digits or more, or a value no day can have, mark a year: "45" and "026" do, "12"
    // doesn't.
    auto looksYear = [](const Num& x) { return x.length >= 3 || x.value > 31; };
    if (monthWord) {
        m = monthWord;
        // A single number beside a month name is a year or a day: "dic 2026" means the first of
        // December, "14 dic" a day in the current year.
        if (nums.size() == 1) {
            if (looksYear(nums[0])) { y = windowYear(nums[0]); d = 1; }
            else { d = nums[0].value; y = currentYear(); }
        } else if (nums.size() == 2) {
            // The year comes first only when the first number alone looks like one; otherwise the
            // order is day, year, as in "14 dic 26" or "dic 14, 2026".
            if (looksYear(nums[0]) && !looksYear(nums[1])) { y = windowYear(nums[0]); d = nums[1].value; }
            else { d = nums[0].value; y = windowYear(nums[1]); }
        } else {
            return std::nullopt;
        }
    } else if (nums.size() == 3) {
        if (looksYear(nums[0]) || rs.yearFirst()) {
            y = windowYear(nums[0]); m = nums[1].value; d = nums[2].value;
            // The exchanged arguments ask whether the date works with day and month swapped.
            if (!validDate(y, m, d) && validDate(y, d, m)) std::swap(m, d);
        } else {
            if (rs.monthBeforeDay()) { m = nums[0].value; d = nums[1].value; }
            else { d = nums[0].value; m = nums[1].value; }
            y = windowYear(nums[2]);
            // The order of the settings wins whenever it gives a real date. With day first,
            // "12/25/2026" has no month 25 and is read as 25 December, while "05/06/2026" stays 5
            // June.
            if (!validDate(y, m, d) && validDate(y, d, m)) std::swap(m, d);
        }
    } else if (nums.size() == 2) {
        // Two numbers are year and month when one looks like a year, giving the first of that
        // month; otherwise they are day and month of the current year.
        if (looksYear(nums[0])) { y = windowYear(nums[0]); m = nums[1].value; d = 1; }
        else if (looksYear(nums[1])) { m = nums[0].value; y = windowYear(nums[1]); d = 1; }
        else {
            if (rs.monthBeforeDay()) { m = nums[0].value; d = nums[1].value; }
            else { d = nums[0].value; m = nums[1].value; }
            y = currentYear();
            if (!validDate(y, m, d) && validDate(y, d, m)) std::swap(m, d);
        }
    } else {
        // A lone number without a month name is no date, nor are four or more.
        return std::nullopt;
    }
    // Catches what no swap could mend, such as 30 February, and the branches that don't check for
    // themselves.
    if (!validDate(y, m, d)) return std::nullopt;
    return VbDate::join(VbDate::daysFromCivil(y, m, d), timeFraction);
}

QString VbConvert::doubleToString(double value, int significantDigits, const RegionalSettings& rs) {
    // Negative zero equals 0 too, so it prints as "0" and not "-0".
    if (value == 0) return QStringLiteral("0");
    // The "%.*G" text, without printf's locale and format parsing (every double shown or saved).
    char buf[64];
    // The buffer must hold the sign, point, leading zeros and exponent besides the digits, so
    // significantDigits has to stay well below 64. With 15 digits, 1e20 gives "1e+20", which the
    // next step turns into "1E+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significantDigits);
    for (char* p = buf; p < r.ptr; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
    return localizeDecimal(QString::fromLatin1(buf, r.ptr - buf), rs);
}

QString VbConvert::dateToString(double serial, const RegionalSettings& rs) {
    DateParts p = VbDate::split(serial);
    // 30 December 1899 is day zero of the serials, the day a pure time carries, so such a value is
    // written without a date.
    bool noDate = p.year == 1899 && p.month == 12 && p.day == 30;
    bool noTime = p.hour == 0 && p.minute == 0 && p.second == 0;
    if (noTime) return rs.writeDate(p, rs.shortDateFormat);
    if (noDate) return rs.writeDate(p, rs.timeFormat);
    return rs.writeDate(p, rs.shortDateFormat) + u' ' + rs.writeDate(p, rs.timeFormat);
}

// Expects text with a point and no grouping, as only the first point is replaced.
QString VbConvert::localizeDecimal(QString s, const RegionalSettings& rs) {
    if (rs.decimalSeparator != QStringLiteral(".")) {
        int dot = int(s.indexOf(u'.'));
        if (dot >= 0) s.replace(dot, 1, rs.decimalSeparator);
    }
    return s;
}

// Reads the longest number at the start of the text and ignores the rest: "12 34.5abc" gives
// 1234.5, and text without a number gives 0. Only the point is a decimal character, so "12,5"
// gives 12.
double VbConvert::val(const QString& text) {
    std::string t;
    t.reserve(size_t(text.size()));
    for (QChar c : text) {
        // Blanks vanish before reading, even inside the number, so "1 e 3" gives 1000.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') continue;
        // Other characters beyond ASCII become a byte that matches no rule below and so end the
        // number.
        t += c.unicode() < 128 ? char(c.unicode()) : '\x01';
    }
    size_t i = 0;
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        const int radix = (t[1] == 'H' || t[1] == 'h') ? 16 : 8;
        qint64 v = 0;
        int digits = 0;
        for (i = 2; i < t.size(); ++i) {
            int d = (t[i] >= '0' && t[i] <= '9') ? t[i] - '0'
                    : (radix == 16 && std::isxdigit(static_cast<unsigned char>(t[i]))) ? (std::tolower(t[i]) - 'a' + 10)
                    : -1;
            // A wrong digit ends the number here, where radixNumber refuses the text: "&H1G" gives
            // 1.
            if (d < 0 || d >= radix) break;
            v = v * radix + d;
            if (v > 0xFFFFFFFFLL) break;
            ++digits;
        }
        if (radix == 16 && digits <= 4 && v > 0x7FFF) v -= 0x10000;
        else if (v > 0x7FFFFFFF) v -= 0x100000000LL;
        return double(v);
    }
    std::string num;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) num += t[i++];
    bool dot = false, any = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') {
            num += t[i];
            any = true;
        } else if (t[i] == '.' && !dot) {
            num += '.';
            dot = true;
        } else {
            break;
        }
    }
    if (!any) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        size_t j = i + 1;
        std::string e = "e";
        if (j < t.size() && (t[j] == '-' || t[j] == '+')) e += t[j++];
        size_t digitsStart = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') e += t[j++];
        // An exponent letter without digits is dropped, so "12e" gives 12.
        if (j > digitsStart) num += e;
    }
    double v = 0;
    const char* b = num.c_str();
    // from_chars accepts "-" but no leading "+".
    if (*b == '+') ++b;
    auto res = std::from_chars(b, num.c_str() + num.size(), v);
    if (res.ec == std::errc::result_out_of_range) throw VbError::overflow();
    return v;
}

// Tells whether a value counts as a number. Empty does, while a Date doesn't, although
// Variant::isNumber counts it as one.
bool VbConvert::isNumeric(const Variant& value) {
    switch (value.type()) {
    case VarType::Empty: return true;
    case VarType::Null:
    case VarType::Date:
    case VarType::ByteArray:
    case VarType::Error: return false;
    // The optional is tested for presence, not value, so "0" is numeric; text beyond the Double
    // range is not.
    case VarType::String: return normalizeNumber(value.stringValue()).has_value() && parseDouble(value.stringValue());
    default: return true;
    }
}

// Accepts text that parseDate can read, a time alone such as "8:30" included. Numbers give false.
bool VbConvert::isDate(const Variant& value) {
    if (value.type() == VarType::Date) return true;
    if (value.type() == VarType::String) return parseDate(value.stringValue()).has_value();
    return false;
}

} // namespace telvar
