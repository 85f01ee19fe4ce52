/*
 * Turns a Variant into display text under a pattern: a named format, a number pattern with up to
 * four sections, a date pattern or a text pattern. Numbers are first reduced to decimal digits, so
 * scaling, rounding and layout work on characters and not on binary fractions. VbFormat::format
 * sorts the pattern, then sends numbers through digitsOf, formatDigits and formatSection, and
 * dates through dateOf and formatDate. Parsed patterns are kept in per-thread tables as shared
 * read-only objects, so repeated calls skip the parsing. A value that cannot be read as the number
 * or date its pattern needs comes back as its plain text.
 */
#include "VbFormat.h"

#include "VbConvert.h"
#include "VbError.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvar {

namespace {

// A number as decimal digits: value = 0.d x 10^exp, no leading or trailing zeros in d.
struct Digits {
    // The sign is held apart from the digits and can stay set on a zero, so code that writes a
    // minus must also check that digits remain.
    bool negative = false;
    std::string d;
    int exp = 0;

    // Zero has no digits at all. This holds only while normalize() or an equal trimming has run,
    // since a lone "0" in d would not count as zero.
    bool isZero() const { return d.empty(); }

    // Leading zeros each take one off the exponent, trailing zeros do not change it. "00120" with
    // exp 5 becomes "12" with exp 3, still 120.
    void normalize() {
        size_t lead = 0;
        while (lead < d.size() && d[lead] == '0') ++lead;
        d.erase(0, lead);
        exp -= int(lead);
        while (!d.empty() && d.back() == '0') d.pop_back();
        if (d.empty()) exp = 0;
    }

    // Multiplies by 10^n without touching the digits. Zero keeps exp 0, its one normal form.
    void shift(int n) {
        if (!d.empty()) exp += n;
    }

    // Half away from zero at `decimals` digits after the point.
    void roundDecimals(int decimals) {
        if (d.empty()) return;
        // How many leading digits of d survive. 1234.567 is "1234567" with exp 4, so two decimals
        // keep 6 digits; the next one, 7, rounds the result up to 1234.57.
        int keep = exp + decimals;
        if (keep >= int(d.size())) return;
        // At least one zero stands between the last kept place and the first digit, so the value
        // is below half a unit and becomes zero. With keep equal to 0 it can still round up: 0.06
        // at one decimal gives 0.1.
        if (keep < 0) {
            d.clear();
            exp = 0;
            return;
        }
        bool up = d[size_t(keep)] >= '5';
        d.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            while (i >= 0 && d[size_t(i)] == '9') d[size_t(i--)] = '0';
            // The carry ran through every kept digit, or none was kept, so a new leading 1 moves
            // the point one place. 9.99 at one decimal goes from "99" to "100" with exp 2, which
            // is 10.
            if (i < 0) {
                d.insert(d.begin(), '1');
                exp += 1;
            } else {
                d[size_t(i)]++;
            }
        }
        // A carry leaves zeros at the end and a cut can expose them, so the form is restored
        // before anyone calls isZero().
        normalize();
    }

    std::string intPart() const {
        // Values below one give an empty string, not "0"; a zero before the point comes from the
        // pattern's own placeholder.
        if (exp <= 0) return {};
        std::string s = d.substr(0, size_t(exp));
        // Puts back the trailing zeros that normalize() removed: "12" with exp 5 is written 12000.
        s.resize(size_t(exp), '0');
        return s;
    }

    std::string fracPart(int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) {
            // A negative index is a zero between the point and the first digit. 0.05 is "5" with
            // exp -1, so the first decimal reads index -1 as '0' and the second reads the 5.
            int idx = exp + i;
            s += (idx >= 0 && idx < int(d.size())) ? d[size_t(idx)] : '0';
        }
        return s;
    }

    // From invariant text: sign, digits, ".", exponent.
    static std::optional<Digits> parse(const QByteArray& t) {
        Digits r;
        int i = 0, n = int(t.size());
        if (i < n && (t[i] == '-' || t[i] == '+')) r.negative = t[i++] == '-';
        int intDigits = 0;
        // `any` records that at least one digit was seen, so a bare sign or point is refused
        // instead of being read as zero.
        bool dot = false, any = false;
        for (; i < n; ++i) {
            char c = t[i];
            if (c == '.') {
                if (dot) return std::nullopt;
                dot = true;
            } else if (c >= '0' && c <= '9') {
                r.d += c;
                any = true;
                if (!dot) ++intDigits;
            } else {
                break;
            }
        }
        if (!any) return std::nullopt;
        int e = 0;
        if (i < n && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            bool neg = false;
            if (i < n && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
            // The cap keeps a long exponent from overflowing int while its remaining digits are
            // still consumed. An "e" with no digits after it counts as exponent 0.
            for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) e = std::min(e * 10 + (t[i] - '0'), 100000);
            if (neg) e = -e;
        }
        // Text left over after the number makes the whole parse fail, so "12abc" is not taken as
        // 12.
        if (i != n) return std::nullopt;
        // "12.50e1" collects "1250" with two whole digits, so exp is 2 + 1; normalizing leaves
        // "125" with exp 3, which is 125.
        r.exp = intDigits + e;
        r.normalize();
        return r;
    }
};

// The digits of a whole number, written straight: no text to parse again.
Digits digitsOfWhole(unsigned long long magnitude, bool negative) {
    // The largest 64-bit unsigned value has 20 digits, so to_chars cannot run out of room here.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    Digits d;
    d.negative = negative;
    int n = int(r.ptr - buf);
    // The exponent takes the full digit count before trailing zeros are trimmed: 1200 becomes "12"
    // with exp 4.
    d.exp = n;
    while (n > 0 && buf[n - 1] == '0') --n;
    d.d.assign(buf, size_t(n));
    // Zero was written as "0" and trimmed to nothing, so its exponent goes from 1 back to 0.
    if (d.d.empty()) d.exp = 0;
    return d;
}

// The significant digits of a binary number, correctly rounded as printf's "%.Ne" writes them
// (std::to_chars is exact too, and many times faster: a report formats every amount).
std::optional<Digits> digitsOfFloat(double v, int precision) {
    // A whole amount within the printed digits is its own digits (most peso amounts are whole).
    const double limite = precision == 14 ? 1e15 : precision == 6 ? 1e7 : 0;
    // Precision 14 means 15 significant digits and 6 means 7, which is what the two limits stand
    // for. The range test also keeps the cast to an integer defined, and any other precision gives
    // limit 0, which no value passes.
    if (v > -limite && v < limite && v == std::trunc(v))
        return digitsOfWhole(static_cast<unsigned long long>(std::fabs(v)), std::signbit(v));
    char buf[64];
    // Cutting to the type's significant digits comes before the pattern's own rounding. 2.675 is
    // stored slightly low, but its 15 digits read 2.67500000000000, so two decimals give 2.68.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    if (r.ec != std::errc()) return std::nullopt;
    // The byte array only points into buf and must not outlive it; parse() copies the digits out.
    // Infinity and NaN come out as letters, which parse() refuses, so they end as nullopt.
    return Digits::parse(QByteArray::fromRawData(buf, r.ptr - buf));
}

// Gives nullopt when the value has no reading as a number, and callers then fall back to the
// value's text. Empty counts as zero; Null and the other types not listed give nullopt.
std::optional<Digits> digitsOf(const Variant& v, const RegionalSettings& rs) {
    switch (v.type()) {
    case VarType::Empty: return Digits{};
    // True is -1 as a number, so it picks the negative section of a pattern.
    case VarType::Boolean: return Digits::parse(v.boolValue() ? "-1" : "0");
    case VarType::Single: return digitsOfFloat(double(v.singleValue()), 6);
    case VarType::Double:
    case VarType::Date: return digitsOfFloat(v.doubleValue(), 14);
    case VarType::Currency: {
        // Ten-thousandths as a whole number, the point moved four places: no text in between.
        const std::int64_t raw = v.currencyValue().raw();
        // Negating in unsigned arithmetic keeps the lowest 64-bit value valid, where a signed
        // negation would overflow. A raw -12345 gives the digits 12345, and the shift by -4 makes
        // it -1.2345.
        Digits d = digitsOfWhole(raw < 0 ? 0ULL - static_cast<unsigned long long>(raw) : static_cast<unsigned long long>(raw),
                                 raw < 0);
        d.shift(-4);
        return d;
    }
    case VarType::Decimal: {
        // Most amounts fit a machine word: their digits are written straight, the point moved by the scale.
        const Decimal& dec = v.decimalValue();
        if (!dec.isWide() && dec.magnitude() <= std::numeric_limits<unsigned long long>::max()) {
            Digits d = digitsOfWhole(static_cast<unsigned long long>(dec.magnitude()), dec.isNegative());
            // A magnitude of 1999 with scale 2 has exp 4, moved to 2, which reads 19.99.
            d.shift(-dec.scale());
            return d;
        }
        return Digits::parse(dec.toString().toLatin1());
    }
    case VarType::String: {
        // The regional separators are resolved here, because parse() knows only a point as the
        // decimal mark and no thousands separator.
        auto norm = VbConvert::normalizeNumber(v.stringValue(), rs);
        if (!norm) return std::nullopt;
        return Digits::parse(norm->toLatin1());
    }
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong: {
        const long long n = v.cLngLng();
        return digitsOfWhole(n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n), n < 0);
    }
    default: return std::nullopt;
    }
}

// A report formats the same few patterns thousands of times: what a pattern parses into is
// kept per pattern (a bounded table per thread, never destroyed).
template <class T, class Make>
T memo(const QString& key, Make make) {
    // Each instantiation has its own table, so the same pattern text can be a key for a Layout, a
    // NumberPattern and a Pattern without clashing. Being thread-local, the tables need no lock.
    thread_local auto* cache = new QHash<QString, T>;
    auto it = cache->constFind(key);
    if (it != cache->constEnd()) return *it;
    // The whole table is dropped when full. Callers hold their own copy of the shared pointer, so
    // an entry in use outlives the clearing.
    if (cache->size() >= 256) cache->clear();
    // make() may call memo() for another type, as patternOf does through layoutFor, so the entry
    // is inserted only after it returns.
    T v = make(key);
    cache->insert(key, v);
    return v;
}

// Splits at semicolons outside quotes and escapes. Quotes and backslashes stay in the pieces
// because each section is parsed again later: 0;"a;b" gives two sections, the second still quoted.
QStringList splitSectionsOf(const QString& pattern) {
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'"') {
            qsizetype j = pattern.indexOf(u'"', i + 1);
            // An unclosed quote takes the rest of the pattern, semicolons included, into the
            // current section.
            if (j < 0) j = pattern.size() - 1;
            cur += pattern.mid(i, j - i + 1);
            i = j;
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece is added even when empty, so the list has at least one entry and sections[0]
    // can be read without a check.
    out << cur;
    return out;
}

// ---- numbers ----

struct NumToken {
    enum Kind { Zero, Hash, Point, Comma, Percent, Exp, Literal } kind;
    // Filled for literals and for the exponent, where it keeps the letter's case as typed.
    QString text;
    bool expPlus = false;
};

// Turns one section into tokens in pattern order, with quotes and backslashes resolved, so later
// steps need not look at the raw text again.
std::vector<NumToken> parseNumberSectionOf(const QString& s) {
    std::vector<NumToken> t;
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        switch (c.unicode()) {
        case '"': {
            qsizetype j = s.indexOf(u'"', i + 1);
            // An unclosed quote makes the rest of the section literal.
            if (j < 0) j = s.size();
            t.push_back({NumToken::Literal, s.mid(i + 1, j - i - 1)});
            i = j;
            break;
        }
        case '\\':
            if (i + 1 < s.size()) t.push_back({NumToken::Literal, QString(s[++i])});
            break;
        case '0': t.push_back({NumToken::Zero, {}}); break;
        case '#': t.push_back({NumToken::Hash, {}}); break;
        case '.': t.push_back({NumToken::Point, {}}); break;
        case ',': t.push_back({NumToken::Comma, {}}); break;
        case '%': t.push_back({NumToken::Percent, {}}); break;
        case 'E':
        case 'e':
            // The letter starts an exponent only when a sign follows. In "0 EUR" it stays a
            // literal.
            if (i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
                NumToken e{NumToken::Exp, QString(c)};
                e.expPlus = s[i + 1] == u'+';
                t.push_back(e);
                // Steps over the sign, which is already stored in expPlus and must not become a
                // literal as well.
                ++i;
                break;
            }
            t.push_back({NumToken::Literal, QString(c)});
            break;
        default: t.push_back({NumToken::Literal, QString(c)}); break;
        }
    }
    return t;
}

bool isDigitToken(const NumToken& t) { return t.kind == NumToken::Zero || t.kind == NumToken::Hash; }

// What a number section says, worked out once per section: its tokens and where its parts are.
struct Layout {
    std::vector<NumToken> t;
    // An index of -1 means that part is absent. intEnd and fracEnd are exclusive ends, so the
    // whole part is [0, intEnd) and the fraction lies between intEnd and fracEnd.
    int pointIdx = -1, expIdx = -1, intEnd = 0, fracEnd = 0;
    int percents = 0, scaling = 0, intPlaces = 0, fracPlaces = 0, firstDigit = -1, firstZero = -1, minDigits = 0;
    bool grouping = false;
};

// For "#,##0.00" the point is token 5, intEnd is 5 and fracEnd 8; there are four whole places and
// two decimals, grouping is on, and minDigits is 1 because the first zero is the last whole
// placeholder.
Layout layoutOf(const QString& section) {
    Layout l;
    l.t = parseNumberSectionOf(section);
    const std::vector<NumToken>& t = l.t;
    const int n = int(t.size());
    for (int i = 0; i < n; ++i) {
        // The first point outside an exponent separates the parts; later ones are not used as a
        // separator.
        if (t[i].kind == NumToken::Point && l.pointIdx < 0 && l.expIdx < 0) l.pointIdx = i;
        if (t[i].kind == NumToken::Exp && l.expIdx < 0) {
            // An exponent mark counts only with a placeholder somewhere after it, since otherwise
            // there is no place to write the exponent.
            bool digitsAfter = false;
            for (int k = i + 1; k < n; ++k) digitsAfter = digitsAfter || isDigitToken(t[k]);
            if (digitsAfter) l.expIdx = i;
        }
    }
    l.intEnd = l.pointIdx >= 0 ? l.pointIdx : (l.expIdx >= 0 ? l.expIdx : n);
    l.fracEnd = l.expIdx >= 0 ? l.expIdx : n;
    for (int i = 0; i < n; ++i)
        if (t[i].kind == NumToken::Percent) ++l.percents;
    for (int i = 0; i < l.intEnd; ++i) {
        if (isDigitToken(t[i])) {
            ++l.intPlaces;
            if (l.firstDigit < 0) l.firstDigit = i;
            if (t[i].kind == NumToken::Zero && l.firstZero < 0) l.firstZero = i;
        } else if (t[i].kind == NumToken::Comma) {
            // A comma between digit placeholders turns on grouping, while one after the last whole
            // placeholder divides by a thousand. "#,##0," does both, so 1234567 shows as 1,235
            // with a comma separator.
            bool digitAfter = false;
            for (int k = i + 1; k < l.intEnd; ++k) digitAfter = digitAfter || isDigitToken(t[k]);
            bool digitBefore = l.firstDigit >= 0;
            if (digitAfter && digitBefore) l.grouping = true;
            else if (!digitAfter) ++l.scaling;
        }
    }
    for (int i = l.intEnd + 1; i < l.fracEnd; ++i)
        if (isDigitToken(t[i])) ++l.fracPlaces;
    // Counts every placeholder from the first zero on, '#' included, because a place to the right
    // of a forced zero must be filled too: "0,###" shows 5 as 0,005.
    if (l.firstZero >= 0)
        for (int i = l.firstZero; i < l.intEnd; ++i)
            if (isDigitToken(t[i])) ++l.minDigits;
    return l;
}

using Layouts = std::shared_ptr<const Layout>;
// The result is shared between callers on the thread and is const for that reason.
Layouts layoutFor(const QString& section) {
    return memo<Layouts>(section, [](const QString& k) { return std::make_shared<const Layout>(layoutOf(k)); });
}

bool hasDigitPlaceholder(const QString& section) {
    for (const auto& t : layoutFor(section)->t)
        if (isDigitToken(t)) return true;
    return false;
}

// Appends the whole part's digits with a separator between thousands, written in place.
void appendGrouped(QString& out, const std::string& digits, const QString& sep) {
    const int n = int(digits.size());
    const qsizetype at = out.size();
    // The final length is set first and the pointer taken after it, because resizing can move the
    // buffer. Seven digits need (7 - 1) / 3 = 2 separators.
    out.resize(at + n + (n > 0 ? (n - 1) / 3 : 0) * sep.size());
    QChar* p = out.data() + at;
    for (int i = 0; i < n; ++i) {
        // A separator goes before a digit when the count still to write is a multiple of three:
        // for 1234567 that is before the 2 and before the 5.
        if (i > 0 && (n - i) % 3 == 0)
            for (QChar c : sep) *p++ = c;
        *p++ = QLatin1Char(digits[size_t(i)]);
    }
}

// Writes the magnitude of `value` with one section; `roundedZero` tells whether nothing
// but zeros remained after rounding.
QString formatSection(Digits value, const Layout& L, const RegionalSettings& rs, bool& roundedZero) {
    const std::vector<NumToken>& t = L.t;
    const int n = int(t.size());
    const int pointIdx = L.pointIdx, expIdx = L.expIdx, intEnd = L.intEnd, fracEnd = L.fracEnd;
    const int percents = L.percents, scaling = L.scaling, intPlaces = L.intPlaces, fracPlaces = L.fracPlaces;
    const int firstDigit = L.firstDigit;
    const bool grouping = L.grouping;

    // Only the magnitude is written here; the minus sign, or its absence, is the caller's
    // decision.
    value.negative = false;
    // Each percent sign multiplies by 100 and each scaling comma divides by 1000. This must come
    // before rounding, so that the places apply to the number shown: 0.125 under "0.0%" is 12.5%.
    value.shift(2 * percents - 3 * scaling);

    int exponent = 0;
    if (expIdx >= 0) {
        if (!value.isZero()) {
            // Rounds to as many significant digits as the pattern has places. For 12345 under
            // "0.00E+00" that is 1 + 2 - 5 = -2 decimals, which keeps "123".
            value.roundDecimals(intPlaces + fracPlaces - value.exp);
            // Read after rounding, since a carry can raise it: 9996 rounds to 10000 and is written
            // 1.00E+04, not 10.0E+03.
            exponent = value.exp - intPlaces;
            value.exp = intPlaces;
        }
    } else {
        value.roundDecimals(fracPlaces);
    }
    // Lets callers drop the minus from a value that has no digits left at the pattern's precision.
    roundedZero = value.isZero();

    QString out;
    out.reserve(32);
    // whole part
    const std::string whole = value.intPart();
    // With no whole placeholder the literals come first and the whole digits after them, so the
    // number is not lost: 12.5 under ".00" still shows its 12.
    if (firstDigit < 0) {
        for (int i = 0; i < intEnd; ++i)
            if (t[i].kind == NumToken::Literal) out += t[i].text;
            else if (t[i].kind == NumToken::Percent) out += u'%';
        out += QString::fromLatin1(whole.c_str());
    } else if (grouping) {
        const int minDigits = L.minDigits;
        std::string digits = whole;
        // Zeros are added before grouping so that they get separators as well: 12 under "0,000"
        // becomes 0,012.
        if (int(digits.size()) < minDigits) digits.insert(0, size_t(minDigits) - digits.size(), '0');
        for (int i = 0; i < firstDigit; ++i)
            if (t[i].kind == NumToken::Literal) out += t[i].text;
            else if (t[i].kind == NumToken::Percent) out += u'%';
        // The grouped digits go out in one block at the first placeholder, so literals placed
        // among the placeholders come after the block.
        appendGrouped(out, digits, rs.thousandsSeparator);
        for (int i = firstDigit; i < intEnd; ++i)
            if (t[i].kind == NumToken::Literal) out += t[i].text;
            else if (t[i].kind == NumToken::Percent) out += u'%';
    } else {
        // Works from right to left because the units digit belongs to the last placeholder; the
        // text is built by prepending.
        int pos = int(whole.size());
        QString rev;
        for (int i = intEnd - 1; i >= 0; --i) {
            const NumToken& k = t[i];
            if (isDigitToken(k)) {
                if (pos > 0) rev.prepend(QChar(whole[size_t(--pos)]));
                else if (k.kind == NumToken::Zero) rev.prepend(u'0');
                // Digits beyond the number of placeholders all go in at the leftmost one. "00-00"
                // shows 12345 as 123-45.
                if (i == firstDigit && pos > 0) rev.prepend(QString::fromLatin1(whole.c_str(), pos));
            } else if (k.kind == NumToken::Literal) {
                rev.prepend(k.text);
            } else if (k.kind == NumToken::Percent) {
                rev.prepend(u'%');
            }
        }
        out += rev;
    }
    // fraction
    if (pointIdx >= 0) {
        // The separator is written even when no decimals follow, so 5 under "0.##" ends in a
        // separator.
        out += rs.decimalSeparator;
        const std::string frac = value.fracPart(fracPlaces);
        // A '#' prints only up to the last non-zero decimal. Zeros inside the fraction stay: 1.05
        // under "0.##" keeps both decimals, while 1.50 drops the second.
        int lastNonZero = -1;
        for (int i = 0; i < int(frac.size()); ++i)
            if (frac[size_t(i)] != '0') lastNonZero = i;
        int fi = 0;
        for (int i = pointIdx + 1; i < fracEnd; ++i) {
            const NumToken& k = t[i];
            if (isDigitToken(k)) {
                if (k.kind == NumToken::Zero || fi <= lastNonZero) out += QChar(frac[size_t(fi)]);
                // The index moves on even when a '#' writes nothing, which keeps each placeholder
                // tied to its own decimal.
                ++fi;
            } else if (k.kind == NumToken::Literal) {
                out += k.text;
            } else if (k.kind == NumToken::Percent) {
                out += u'%';
            }
        }
    }
    // exponent
    if (expIdx >= 0) {
        out += t[expIdx].text;
        // A minus is written under either form; the plus appears only when the pattern asked for
        // it with E+.
        if (exponent < 0) out += u'-';
        else if (t[expIdx].expPlus) out += u'+';
        int zeros = 0;
        for (int i = expIdx + 1; i < n; ++i)
            if (t[i].kind == NumToken::Zero) ++zeros;
        QString e = QString::number(std::abs(exponent));
        // Only zero placeholders force padding, so exponent 4 is 04 under "E+00" and 4 under
        // "E+##".
        if (e.size() < zeros) e.prepend(QString(zeros - e.size(), u'0'));
        bool written = false;
        for (int i = expIdx + 1; i < n; ++i) {
            if (isDigitToken(t[i])) {
                // The first placeholder receives the whole exponent and the others write nothing,
                // so an exponent wider than its placeholders is not cut.
                if (!written) out += e;
                written = true;
            } else if (t[i].kind == NumToken::Literal) {
                out += t[i].text;
            } else if (t[i].kind == NumToken::Percent) {
                out += u'%';
            }
        }
    }
    return out;
}

// A number pattern's sections with their layouts, looked up once per pattern instead of once per value.
struct NumberPattern {
    QStringList sections;
    // Runs parallel to sections: layouts[i] belongs to sections[i].
    std::vector<Layouts> layouts;
};

NumberPattern numberPatternOf(const QStringList& sections) {
    NumberPattern r;
    r.sections = sections;
    for (const auto& s : sections) r.layouts.push_back(layoutFor(s));
    return r;
}

// Chooses the section by sign and value before rounding. An empty second or third section counts
// as absent, and the value then goes through the first.
QString formatDigits(const Digits& v, const NumberPattern& p, const RegionalSettings& rs) {
    const QStringList& sections = p.sections;
    bool roundedZero = false;
    if (v.isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(v, *p.layouts[2], rs, roundedZero);
    // No minus is added for this section, which carries its own mark for negatives, such as
    // parentheses.
    if (v.negative && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(v, *p.layouts[1], rs, roundedZero);
    QString body = formatSection(v, *p.layouts[0], rs, roundedZero);
    // -0.004 under "0.00" has only zeros left and is written 0.00, without a sign.
    if (v.negative && !roundedZero) body.prepend(u'-');
    return body;
}

// Entry for a raw pattern string: splits and lays it out once, then reuses the result by pattern
// text.
QString formatDigits(const Digits& v, const QString& pattern, const RegionalSettings& rs) {
    const auto kept = memo<std::shared_ptr<const NumberPattern>>(
        pattern, [](const QString& k) { return std::make_shared<const NumberPattern>(numberPatternOf(splitSectionsOf(k))); });
    return formatDigits(v, *kept, rs);
}

QString currencyText(const Digits& v, const RegionalSettings& rs) {
    // The amount's layout depends only on the settings' currency digits: kept for the last ones.
    thread_local int keptDigits = -1;
    thread_local Layouts kept;
    // The layout is rebuilt only when the number of currency digits changes; symbol and separators
    // are read from the settings on each call. Two digits give "#,##0.00".
    if (!kept || keptDigits != rs.currencyDigits) {
        QString digitsPattern = QStringLiteral("#,##0");
        if (rs.currencyDigits > 0) digitsPattern += u'.' + QString(rs.currencyDigits, u'0');
        kept = layoutFor(digitsPattern);
        keptDigits = rs.currencyDigits;
    }
    bool roundedZero = false;
    Digits mag = v;
    mag.negative = false;
    const QString n = formatSection(mag, *kept, rs, roundedZero);
    // A view into the settings, not a copy, used only within this call.
    const QStringView c = rs.currencySymbol;
    // The symbol, the amount and the signs put together in one piece.
    const auto join = [](std::initializer_list<QStringView> parts) {
        qsizetype size = 0;
        for (QStringView p : parts) size += p.size();
        QString out;
        out.reserve(size);
        for (QStringView p : parts) out += p;
        return out;
    };
    // A negative amount that rounds to zero takes the positive form, so neither a minus nor
    // parentheses surround a zero.
    if (!v.negative || roundedZero) {
        switch (rs.currencyPositivePattern) {
        case 1: return join({n, c});
        case 2: return join({c, u" ", n});
        case 3: return join({n, u" ", c});
        default: return join({c, n});
        }
    }
    // Each code fixes where the sign, the symbol and the space go. With symbol $ and amount 1.10,
    // code 0 gives ($1.10), 5 gives -1.10$ and 8 gives -1.10 $.
    switch (rs.currencyNegativePattern) {
    case 0: return join({u"(", c, n, u")"});
    case 1: return join({u"-", c, n});
    case 2: return join({c, u"-", n});
    case 3: return join({c, n, u"-"});
    case 4: return join({u"(", n, c, u")"});
    case 5: return join({u"-", n, c});
    case 6: return join({n, u"-", c});
    case 7: return join({n, c, u"-"});
    case 8: return join({u"-", n, u" ", c});
    case 10: return join({n, u" ", c, u"-"});
    case 11: return join({c, u" ", n, u"-"});
    case 12: return join({c, u" ", u"-", n});
    case 13: return join({n, u"-", u" ", c});
    case 14: return join({u"(", c, u" ", n, u")"});
    case 15: return join({u"(", n, u" ", c, u")"});
    // Codes outside the list also end here and get the form of 9.
    default: return join({u"-", c, u" ", n});   // 9
    }
}

// ---- dates ----

bool matchesAt(const QString& p, qsizetype i, const char* what) {
    return QStringView(p).mid(i).startsWith(QLatin1StringView(what), Qt::CaseInsensitive);
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

// One piece of a date pattern. The width is normally the length of the letter run, capped at the
// longest form that exists; for AmPm, 2 means the regional markers and 1 the spelling in the
// pattern.
struct DateToken {
    enum Kind { Literal, Day, Weekday, Week, Month, Minute, Quarter, DayOfYear, Year, Hour, Second, AmPm, General, LongTime,
                DateSep, TimeSep };
    DateToken(Kind k, int w = 1, QString t = {}) : kind(k), width(w), text(std::move(t)) {}
    Kind kind;
    int width;
    QString text;   // literal, or the AM/PM spelling
};

// Works in two passes: the first cuts the pattern into tokens, the second decides which m runs are
// minutes, since that depends on neighbours on both sides. twelveHour is set for the whole pattern
// by a marker anywhere in it.
std::vector<DateToken> parseDatePattern(const QString& p, bool& twelveHour) {
    std::vector<DateToken> t;
    twelveHour = false;
    for (qsizetype i = 0; i < p.size();) {
        QChar c = p[i];
        QChar lc = c.toLower();
        // Length of the run of one letter from the current position, in either case. The caller
        // must advance i by it, or the loop would not move on.
        auto run = [&](QChar ch) {
            qsizetype k = i;
            while (k < p.size() && p[k].toLower() == ch) ++k;
            return int(k - i);
        };
        if (c == u'"') {
            qsizetype j = p.indexOf(u'"', i + 1);
            if (j < 0) j = p.size();
            t.push_back({DateToken::Literal, 1, p.mid(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == u'\\') {
            if (i + 1 < p.size()) t.push_back({DateToken::Literal, 1, QString(p[i + 1])});
            i += 2;
        } else if (matchesAt(p, i, "am/pm")) {
            // The spelling is copied as typed, since formatDate writes one half of it.
            t.push_back({DateToken::AmPm, 1, p.mid(i, 5)});
            twelveHour = true;
            i += 5;
        } else if (matchesAt(p, i, "a/p")) {
            t.push_back({DateToken::AmPm, 1, p.mid(i, 3)});
            twelveHour = true;
            i += 3;
        } else if (matchesAt(p, i, "ampm")) {
            // This form has no slash to split at, so it carries width 2 and no text, and the
            // designators come from the settings.
            t.push_back({DateToken::AmPm, 2, {}});
            twelveHour = true;
            i += 4;
        } else if (lc == u'd') {
            int r = run(u'd');
            // One to four letters give the number, the padded number, the short name and the full
            // name; five stand for the whole short date and six or more for the long date.
            t.push_back({DateToken::Day, std::min(r, 6)});
            i += r;
        } else if (lc == u'w') {
            int r = run(u'w');
            t.push_back({r >= 2 ? DateToken::Week : DateToken::Weekday, r});
            i += r;
        } else if (lc == u'm') {
            int r = run(u'm');
            t.push_back({DateToken::Month, std::min(r, 4)});
            i += r;
        } else if (lc == u'n') {
            int r = run(u'n');
            t.push_back({DateToken::Minute, std::min(r, 2)});
            i += r;
        } else if (lc == u'q') {
            t.push_back({DateToken::Quarter, 1});
            i += 1;
        } else if (lc == u'y') {
            int r = run(u'y');
            // A single y is the day of the year, two give a two-digit year, and three or more give
            // four digits.
            if (r == 1) t.push_back({DateToken::DayOfYear, 1});
            else t.push_back({DateToken::Year, r == 2 ? 2 : 4});
            i += r;
        } else if (lc == u'h') {
            int r = run(u'h');
            t.push_back({DateToken::Hour, std::min(r, 2)});
            i += r;
        } else if (lc == u's') {
            int r = run(u's');
            t.push_back({DateToken::Second, std::min(r, 2)});
            i += r;
        } else if (lc == u'c') {
            t.push_back({DateToken::General, 1});
            i += 1;
        } else if (lc == u't' && run(u't') >= 5) {
            // Needs a run of at least five; shorter runs fall through and are copied as literals.
            t.push_back({DateToken::LongTime, 1});
            i += run(u't');
        } else if (c == u'/') {
            t.push_back({DateToken::DateSep, 1});
            ++i;
        } else if (c == u':') {
            t.push_back({DateToken::TimeSep, 1});
            ++i;
        } else {
            t.push_back({DateToken::Literal, 1, QString(c)});
            ++i;
        }
    }
    // "m" and "mm" mean minutes right after an hour or right before seconds.
    for (size_t k = 0; k < t.size(); ++k) {
        // Three or more letters ask for a month name, so they are left alone. In "dd/mm/yyyy
        // hh:mm" the first mm stays a month and the second, after the hour, becomes minutes.
        if (t[k].kind != DateToken::Month || t[k].width > 2) continue;
        auto isSkippable = [](const DateToken& x) {
            return x.kind == DateToken::Literal || x.kind == DateToken::DateSep || x.kind == DateToken::TimeSep;
        };
        bool minute = false;
        // Only the nearest token that is not a literal or separator decides, hence the break after
        // the first one found.
        for (size_t b = k; b-- > 0;) {
            if (isSkippable(t[b])) continue;
            minute = t[b].kind == DateToken::Hour;
            break;
        }
        for (size_t a = k + 1; !minute && a < t.size(); ++a) {
            if (isSkippable(t[a])) continue;
            minute = t[a].kind == DateToken::Second;
            break;
        }
        if (minute) t[k].kind = DateToken::Minute;
    }
    return t;
}

// Literals and separators alone are not enough, so a pattern such as "-/-" is not taken for a
// date.
bool looksLikeDatePattern(const QString& p) {
    bool twelve = false;
    for (const auto& t : parseDatePattern(p, twelve))
        if (t.kind != DateToken::Literal && t.kind != DateToken::DateSep && t.kind != DateToken::TimeSep) return true;
    return false;
}

// Looks for placeholder and case marks outside quotes and escapes; an escaped \@ does not count.
bool looksLikeTextPattern(const QString& p) {
    for (qsizetype i = 0; i < p.size(); ++i) {
        QChar c = p[i];
        if (c == u'"') {
            qsizetype j = p.indexOf(u'"', i + 1);
            i = j < 0 ? p.size() : j;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'@' || c == u'&' || c == u'<' || c == u'>' || c == u'!') {
            return true;
        }
    }
    return false;
}

// Spreads the characters of the value over the placeholders. They are filled from the right unless
// '!' is present, so "ab" under "@@@" gets a space in front, and under "!@@@" a space behind.
QString formatText(const QString& value, const QString& pattern) {
    struct Tok { int kind; QString text; };   // 0 literal, 1 '@', 2 '&'
    std::vector<Tok> toks;
    bool lower = false, upper = false, leftToRight = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (c == u'"') {
            qsizetype j = pattern.indexOf(u'"', i + 1);
            if (j < 0) j = pattern.size();
            toks.push_back({0, pattern.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c == u'\\') {
            if (i + 1 < pattern.size()) toks.push_back({0, QString(pattern[++i])});
        } else if (c == u'@') {
            toks.push_back({1, {}});
        } else if (c == u'&') {
            toks.push_back({2, {}});
        } else if (c == u'<') {
            // Case applies to the whole value, wherever the mark stands, and the last of '<' and
            // '>' wins.
            lower = true;
            upper = false;
        } else if (c == u'>') {
            upper = true;
            lower = false;
        } else if (c == u'!') {
            leftToRight = true;
        } else {
            toks.push_back({0, QString(c)});
        }
    }
    QString s = lower ? value.toLower() : (upper ? value.toUpper() : value);
    int places = 0;
    for (const auto& t : toks) places += t.kind != 0;
    // With no placeholder the literals are written first and the full value after them.
    if (places == 0) {
        QString out;
        for (const auto& t : toks) out += t.text;
        return out + s;
    }
    QString out;
    if (leftToRight) {
        qsizetype pos = 0;
        for (const auto& t : toks) {
            // Once the value runs out, '@' leaves a space and '&' leaves nothing; literals are
            // still written.
            if (t.kind == 0) out += t.text;
            else if (pos < s.size()) out += s[pos++];
            else if (t.kind == 1) out += u' ';
        }
        // Characters beyond the last placeholder follow at the end, so a long value is not cut.
        out += s.mid(pos);
        return out;
    }
    qsizetype pos = s.size();
    int seen = 0;
    for (auto it = toks.rbegin(); it != toks.rend(); ++it) {
        if (it->kind == 0) {
            out.prepend(it->text);
            continue;
        }
        ++seen;
        if (pos > 0) out.prepend(s[--pos]);
        else if (it->kind == 1) out.prepend(u' ');
        // At the leftmost placeholder the surplus goes in at once, before any literal further left
        // is prepended. "@@-@@" shows 12345 as 123-45.
        if (seen == places && pos > 0) out.prepend(s.left(pos));
    }
    return out;
}

enum class Named { None, GeneralNumber, Currency, Fixed, Standard, Percent, Scientific, YesNo, TrueFalse, OnOff,
                   GeneralDate, LongDate, MediumDate, ShortDate, LongTime, MediumTime, ShortTime };

// Compares the whole pattern, trimmed and without regard to case. A name with anything added to it
// is not a match and is read as a user pattern.
Named namedFormatOf(const QString& p) {
    static const struct { const char* name; Named kind; } names[] = {
        {"general number", Named::GeneralNumber}, {"currency", Named::Currency}, {"fixed", Named::Fixed},
        {"standard", Named::Standard}, {"percent", Named::Percent}, {"scientific", Named::Scientific},
        {"yes/no", Named::YesNo}, {"true/false", Named::TrueFalse}, {"on/off", Named::OnOff},
        {"general date", Named::GeneralDate}, {"long date", Named::LongDate}, {"medium date", Named::MediumDate},
        {"short date", Named::ShortDate}, {"long time", Named::LongTime}, {"medium time", Named::MediumTime},
        {"short time", Named::ShortTime},
    };
    const QString t = p.trimmed();
    for (const auto& n : names)
        if (t.compare(QLatin1StringView(n.name), Qt::CaseInsensitive) == 0) return n.kind;
    return Named::None;
}

// What a pattern is, decided once per pattern: its named format, its sections and whether a
// section holds a digit placeholder (a number pattern).
struct Pattern {
    Named named = Named::None;
    QStringList sections;
    bool numeric = false;
    NumberPattern number;   // the named number format's own pattern, or the user's sections
};

// The pattern a named number format stands for.
const char* namedNumberPattern(Named n) {
    switch (n) {
    case Named::Fixed: return "0.00";
    case Named::Standard: return "#,##0.00";
    case Named::Percent: return "0.00%";
    case Named::Scientific: return "0.00E+00";
    // These names need no number pattern of their own; currency, for one, is built from the
    // regional settings in currencyText.
    default: return nullptr;
    }
}

Pattern patternOf(const QString& p) {
    Pattern r;
    r.named = namedFormatOf(p);
    r.sections = splitSectionsOf(p);
    // One digit placeholder in any section makes the whole pattern numeric, so a value is
    // formatted as a number even when its own section holds only literals.
    for (const auto& s : r.sections) r.numeric = r.numeric || hasDigitPlaceholder(s);
    if (const char* named = namedNumberPattern(r.named))
        r.number = numberPatternOf(splitSectionsOf(QString::fromLatin1(named)));
    else
        r.number = numberPatternOf(r.sections);
    return r;
}

// The value as a date serial for date formats; nullopt when it is none.
std::optional<double> dateOf(const Variant& v, const RegionalSettings& rs) {
    switch (v.type()) {
    case VarType::Date: return v.dateValue();
    case VarType::String: {
        // A date reading is tried first; a number is then accepted as a serial only if it lies in
        // the valid date range.
        if (auto d = VbConvert::parseDate(v.stringValue(), rs)) return d;
        if (auto n = VbConvert::parseDouble(v.stringValue(), rs); n && VbDate::isValid(*n)) return n;
        return std::nullopt;
    }
    case VarType::Null:
    case VarType::ByteArray: return std::nullopt;
    default: {
        // Other values, Empty and numbers among them, are converted to a double and taken as a
        // serial within the same range limit.
        double d = v.cDbl();
        if (!VbDate::isValid(d)) return std::nullopt;
        return d;
    }
    }
}

} // namespace

// Splits the serial once and writes token after token; the regional settings supply names,
// separators and the complete date and time forms.
QString VbFormat::formatDate(double serial, const QString& pattern, int firstDayOfWeek, int firstWeekOfYear,
                             const RegionalSettings& rs) {
    bool twelve = false;
    const std::vector<DateToken> toks = parseDatePattern(pattern, twelve);
    const DateParts p = VbDate::split(serial);
    QString out;
    for (const auto& t : toks) {
        switch (t.kind) {
        case DateToken::Literal: out += t.text; break;
        case DateToken::DateSep: out += rs.dateSeparator; break;
        case DateToken::TimeSep: out += rs.timeSeparator; break;
        case DateToken::Day: {
            // Made zero-based to index the day-name lists.
            int wd = VbDate::weekdaySunday(serial) - 1;
            switch (t.width) {
            case 1: out += QString::number(p.day); break;
            case 2: out += two(p.day); break;
            case 3: out += rs.abbreviatedDayNames.value(wd); break;
            case 4: out += rs.dayNames.value(wd); break;
            case 5: out += rs.writeDate(p, rs.shortDateFormat); break;
            default: out += rs.writeDate(p, rs.longDateFormat); break;
            }
            break;
        }
        case DateToken::Weekday: out += QString::number(VbDate::weekday(serial, firstDayOfWeek)); break;
        case DateToken::Week:
            out += QString::number(VbDate::datePart(QStringLiteral("ww"), serial, firstDayOfWeek, firstWeekOfYear));
            break;
        case DateToken::Month:
            switch (t.width) {
            case 1: out += QString::number(p.month); break;
            case 2: out += two(p.month); break;
            case 3: out += rs.abbreviatedMonthNames.value(p.month - 1); break;
            default: out += rs.monthNames.value(p.month - 1); break;
            }
            break;
        case DateToken::Minute: out += t.width == 1 ? QString::number(p.minute) : two(p.minute); break;
        case DateToken::Second: out += t.width == 1 ? QString::number(p.second) : two(p.second); break;
        // Month 5 gives (5 - 1) / 3 + 1 = 2 in whole-number division.
        case DateToken::Quarter: out += QString::number((p.month - 1) / 3 + 1); break;
        case DateToken::DayOfYear: out += QString::number(VbDate::datePart(QStringLiteral("y"), serial)); break;
        case DateToken::Year:
            // 2007 becomes 07 in the short form; the long form is padded to four digits.
            out += t.width == 2 ? two(p.year % 100) : QStringLiteral("%1").arg(p.year, 4, 10, QChar(u'0'));
            break;
        case DateToken::Hour: {
            // On the twelve-hour clock hours 0 and 12 both show as 12, and 13 shows as 1.
            int h = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
            out += t.width == 1 ? QString::number(h) : two(h);
            break;
        }
        case DateToken::AmPm:
            if (t.width == 2) {
                out += p.hour < 12 ? rs.amDesignator : rs.pmDesignator;
            } else {
                // "AM/PM" and "A/P" write the half of the marker in the letters' own case
                const int slash = int(t.text.indexOf(u'/'));
                // For "am/pm" the slash is at index 2, so the morning takes the text before it and
                // the afternoon the text after it.
                out += p.hour < 12 ? t.text.left(slash) : t.text.mid(slash + 1);
            }
            break;
        case DateToken::General: out += VbConvert::dateToString(serial, rs); break;
        case DateToken::LongTime: out += rs.writeDate(p, rs.timeFormat); break;
        }
    }
    return out;
}

QString VbFormat::formatNumber(const Variant& value, const QString& pattern, const RegionalSettings& rs) {
    auto digits = digitsOf(value, rs);
    if (!digits) return value.toText();
    return formatDigits(*digits, pattern, rs);
}

// Writes a column value with grouping. A negative scale means none was given, and the places then
// follow from the value's type.
QString VbFormat::columnNumber(const Variant& value, int scale, const RegionalSettings& rs) {
    int places = scale;
    switch (value.type()) {
    case VarType::Decimal:
        if (places < 0) places = value.decimalValue().scale();
        break;
    case VarType::Currency:
        if (places < 0) places = 4;
        break;
    case VarType::Double:
    case VarType::Single:
        if (places < 0) places = 15;   // the digits themselves stop at the type's precision
        break;
    // Types other than the four above, whole numbers among them, are returned as plain text,
    // without grouping.
    default: return value.toText();
    }
    const int fixed = std::min(places, 2);
    QString pattern = QStringLiteral("#,##0");
    // Up to two decimals are forced and the rest are optional. Scale 4 gives "#,##0.00##", so
    // 1234.5 shows two decimals and 1234.5678 shows four.
    if (places > 0) pattern += u'.' + QString(fixed, u'0') + QString(places - fixed, u'#');
    return formatNumber(value, pattern, rs);
}

// The order of the tests decides the meaning of a pattern: empty pattern, Null, named format,
// digits, date letters, text marks and last plain literals. Moving one changes how mixed patterns
// are read.
QString VbFormat::format(const Variant& value, const QString& pattern, int firstDayOfWeek, int firstWeekOfYear,
                         const RegionalSettings& rs) {
    // Without a pattern the value gets its general text; doubles are limited to 15 significant
    // digits and singles to 7.
    if (pattern.isEmpty()) {
        if (value.isNull() || value.isEmpty()) return {};
        if (value.type() == VarType::Date) return VbConvert::dateToString(value.dateValue(), rs);
        if (value.type() == VarType::Double) return VbConvert::doubleToString(value.doubleValue(), 15, rs);
        if (value.type() == VarType::Single) return VbConvert::doubleToString(value.singleValue(), 7, rs);
        return value.cStr();
    }
    const auto kept = memo<std::shared_ptr<const Pattern>>(
        pattern, [](const QString& k) { return std::make_shared<const Pattern>(patternOf(k)); });
    const Pattern& pat = *kept;
    const Named named = pat.named;
    const QStringList& sections = pat.sections;
    if (value.isNull()) {
        if (named == Named::None) {
            // Null produces text only through a fourth section of a user pattern, laid out with a
            // zero value; in every other case it gives an empty string.
            if (sections.size() >= 4) {
                bool z = false;
                return formatSection(Digits{}, *pat.number.layouts[3], rs, z);
            }
        }
        return {};
    }
    switch (named) {
    case Named::None: break;
    case Named::GeneralNumber:
    case Named::Currency:
    case Named::Fixed:
    case Named::Standard:
    case Named::Percent:
    case Named::Scientific:
    case Named::YesNo:
    case Named::TrueFalse:
    case Named::OnOff: {
        // Yes/No and its relatives also need a numeric reading, so text that is not a number is
        // returned unchanged.
        auto d = digitsOf(value, rs);
        if (!d) return value.toText();
        switch (named) {
        case Named::GeneralNumber:
            // These types are converted to a number first, because their own text would be the
            // string, a date or a truth word.
            if (value.type() == VarType::String || value.type() == VarType::Date || value.type() == VarType::Boolean)
                return VbConvert::doubleToString(value.cDbl(), 15, rs);
            return value.cStr();
        case Named::Currency: return currencyText(*d, rs);
        case Named::Fixed:
        case Named::Standard:
        case Named::Percent:
        case Named::Scientific: return formatDigits(*d, pat.number, rs);
        // The test looks at the unrounded digits, so 0.001 counts as Yes.
        case Named::YesNo: return d->isZero() ? QStringLiteral("No") : QStringLiteral("Yes");
        case Named::TrueFalse: return d->isZero() ? QStringLiteral("False") : QStringLiteral("True");
        case Named::OnOff: return d->isZero() ? QStringLiteral("Off") : QStringLiteral("On");
        default: break;
        }
        break;
    }
    default: {
        // The names left over are date formats, so the value must yield a valid serial before it
        // is split.
        auto serial = dateOf(value, rs);
        if (!serial) return value.toText();
        const DateParts p = VbDate::split(*serial);
        switch (named) {
        case Named::GeneralDate: return VbConvert::dateToString(*serial, rs);
        case Named::LongDate: return rs.writeDate(p, rs.longDateFormat);
        case Named::MediumDate: return formatDate(*serial, QStringLiteral("dd-mmm-yy"), firstDayOfWeek, firstWeekOfYear, rs);
        case Named::ShortDate: return rs.writeDate(p, rs.shortDateFormat);
        case Named::LongTime: return rs.writeDate(p, rs.timeFormat);
        // Uses nn, which means minutes wherever it stands, and AMPM, which takes the regional
        // markers and switches to the twelve-hour clock.
        case Named::MediumTime: return formatDate(*serial, QStringLiteral("hh:nn AMPM"), firstDayOfWeek, firstWeekOfYear, rs);
        case Named::ShortTime: return formatDate(*serial, QStringLiteral("hh:nn"), firstDayOfWeek, firstWeekOfYear, rs);
        default: break;
        }
        break;
    }
    }

    // User patterns: digits make a number pattern, date letters a date pattern.
    if (pat.numeric) {
        // Checked before date letters, so a pattern that holds both a 0 or # and a date letter is
        // a number pattern and its letters are copied as literals.
        auto d = digitsOf(value, rs);
        if (!d) return value.toText();
        return formatDigits(*d, pat.number, rs);
    }
    // Only the first section is examined and used; semicolons do not select date forms by value.
    if (looksLikeDatePattern(sections[0])) {
        auto serial = dateOf(value, rs);
        if (!serial) return value.toText();
        return formatDate(*serial, sections[0], firstDayOfWeek, firstWeekOfYear, rs);
    }
    // The value is taken as text whatever its type, and only the first section lays it out.
    if (looksLikeTextPattern(pattern)) return formatText(value.toText(), sections[0]);
    // Only literals: a number gets its section's literals, anything else stays as it is.
    if (value.isNumber() || value.isEmpty()) {
        // The whole digits follow the literals, since the section has no placeholder: 5 under a
        // quoted "No. " gives No. 5.
        auto d = digitsOf(value, rs);
        if (d) return formatDigits(*d, pat.number, rs);
    }
    return value.toText();
}

} // namespace telvar
