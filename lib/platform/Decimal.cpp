/*
 * Decimal arithmetic on a magnitude, a count of decimals and a sign, in two sizes: a compact form
 * of up to 96 bits and a wide form of up to 65 digits kept in a reference-counted block. Each
 * operation copies its operands into a scratch integer of three or eight words, works exactly
 * there, and hands the result to reduce, which drops surplus digits, rounds once and reports
 * overflow. The width follows the operands, so two compact values never give a wide result. Text
 * enters through one parser shared by both widths.
 */
#include "Decimal.h"

#include "Currency.h"
#include "VbError.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace telvar {

namespace {

using u128 = unsigned __int128;

// Unsigned scratch number of N 64-bit words for intermediate results: three for the runtime's
// values, eight for a column's (65 digits scaled by 38 decimals, or multiplied, still fit).
template <int N>
struct UInt {
    // Least significant word first.
    std::uint64_t w[N] = {};

    static UInt from(u128 v) {
        UInt r;
        r.w[0] = static_cast<std::uint64_t>(v);
        r.w[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }
    bool isZero() const {
        for (auto limb : w)
            if (limb) return false;
        return true;
    }
    bool fits96() const {
        for (int i = 2; i < N; ++i)
            if (w[i]) return false;
        return (w[1] >> 32) == 0;
    }
    u128 low128() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }
    // False when the product does not fit.
    bool mulSmall(std::uint64_t m) {
        // On overflow the words already hold the truncated product, so the caller must give the
        // number up or have worked on a copy.
        u128 carry = 0;
        for (auto& limb : w) {
            u128 p = static_cast<u128>(limb) * m + carry;
            limb = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
        return carry == 0;
    }
    // Divides in place from the top word down and returns the remainder. Since rem stays below d,
    // each partial quotient fits one word.
    std::uint64_t divSmall(std::uint64_t d) {
        u128 rem = 0;
        for (int i = N - 1; i >= 0; --i) {
            u128 cur = (rem << 64) | w[i];
            w[i] = static_cast<std::uint64_t>(cur / d);
            rem = cur % d;
        }
        return static_cast<std::uint64_t>(rem);
    }
    void addSmall(std::uint64_t a) {
        for (auto& limb : w) {
            std::uint64_t old = limb;
            limb += a;
            // A sum not smaller than the old word did not wrap, so the carry ends here; otherwise
            // 1 goes on to the next word.
            if (limb >= old) return;
            a = 1;
        }
    }
    int compare(const UInt& o) const {
        for (int i = N - 1; i >= 0; --i)
            if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
        return 0;
    }
    void add(const UInt& o) {
        u128 carry = 0;
        for (int i = 0; i < N; ++i) {
            u128 s = static_cast<u128>(w[i]) + o.w[i] + carry;
            w[i] = static_cast<std::uint64_t>(s);
            carry = s >> 64;
        }
    }
    void sub(const UInt& o) {   // requires *this >= o
        std::uint64_t borrow = 0;
        for (int i = 0; i < N; ++i) {
            u128 s = static_cast<u128>(w[i]) - o.w[i] - borrow;
            w[i] = static_cast<std::uint64_t>(s);
            // An underflow wraps the 128-bit difference, which shows as a nonzero upper half.
            borrow = (s >> 64) ? 1 : 0;
        }
    }
    void shiftLeft1() {
        for (int i = N - 1; i > 0; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 63);
        w[0] <<= 1;
    }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    void setBit(int i) { w[i / 64] |= (std::uint64_t(1) << (i % 64)); }
    int topBit() const {
        for (int i = N - 1; i >= 0; --i)
            if (w[i]) return i * 64 + 63 - __builtin_clzll(w[i]);
        // Zero has no top bit; the -1 makes the division loop in divided run no steps.
        return -1;
    }
};

using Wide = UInt<8>;

// The product of two numbers of at most N/2 words each.
template <int N>
UInt<N> product(const UInt<N>& a, const UInt<N>& b) {
    UInt<N> r;
    for (int i = 0; i < N; ++i) {
        if (!a.w[i]) continue;
        u128 carry = 0;
        for (int j = 0; i + j < N; ++j) {
            // A word product plus two more words is at most 2^128 - 1, so cur cannot overflow.
            u128 cur = static_cast<u128>(a.w[i]) * b.w[j] + r.w[i + j] + carry;
            r.w[i + j] = static_cast<std::uint64_t>(cur);
            carry = cur >> 64;
        }
    }
    return r;
}

const Wide& columnLimit() {   // 10^65
    static const Wide limit = [] {
        Wide t = Wide::from(1);
        for (int i = 0; i < Decimal::ColumnDigits; ++i) t.mulSmall(10);
        return t;
    }();
    return limit;
}

template <int N>
constexpr int maxScaleOf = N > 3 ? Decimal::ColumnMaxScale : Decimal::MaxScale;

template <int N>
bool fitsLimit(const UInt<N>& m) {
    if constexpr (N > 3) return m.compare(columnLimit()) < 0;
    else return m.fits96();
}

// What the dropped digits were worth, for rounding half to even.
enum Tail { Exact, Below, Half, Above };

// Digits leave from the right, so each new one outweighs all those before it. Dropping 5 from 25
// gives Half, and then 2 gives Below; dropping 1 and then 5 from 51 gives Above, since the earlier
// digit breaks the tie.
Tail dropDigit(std::uint64_t digit, Tail older) {
    if (digit > 5) return Above;
    if (digit == 5) return older == Exact ? Half : Above;
    if (digit == 0 && older == Exact) return Exact;
    return Below;
}

bool roundUp(Tail tail, bool odd) { return tail == Above || (tail == Half && odd); }

// The runtime's form when the value fits it, else a wide one.
template <int N>
bool build(const UInt<N>& mag, int scale, bool negative, Decimal& out) {
    // Compact comes first, so a wide calculation whose result is small enough returns to the
    // compact form.
    if (mag.fits96() && scale <= Decimal::MaxScale) return Decimal::make(mag.low128(), scale, negative, out);
    if constexpr (N > 3) {
        for (int i = 4; i < N; ++i)
            if (mag.w[i]) return false;
        const std::uint64_t words[4] = {mag.w[0], mag.w[1], mag.w[2], mag.w[3]};
        return Decimal::fromWords(words, scale, negative, out);
    } else {
        return false;
    }
}

// Brings a magnitude within the limits of its width; false on overflow.
template <int N>
bool reduce(UInt<N> mag, int scale, bool negative, Tail tail, Decimal& out) {
    // Drops digits until both the scale and the magnitude are within limits, while tail remembers
    // what was lost, so that rounding looks at all dropped digits together. With no decimals left
    // to drop, the value is too large.
    for (;;) {
        while (scale > maxScaleOf<N> || !fitsLimit(mag)) {
            if (scale == 0) return false;
            tail = dropDigit(mag.divSmall(10), tail);
            --scale;
        }
        if (roundUp(tail, mag.w[0] & 1)) {
            mag.addSmall(1);
            tail = Exact;
            // Rounding up can carry the magnitude just past its limit, for instance from 2^96 - 1
            // to 2^96; another pass then drops one more digit.
            if (!fitsLimit(mag)) continue;
        }
        break;
    }
    return build(mag, scale, negative, out);
}

template <int N>
UInt<N> magnitudeOf(const Decimal& d) {
    if constexpr (N > 3) {
        std::uint64_t words[4];
        d.words(words);
        UInt<N> r;
        for (int i = 0; i < 4; ++i) r.w[i] = words[i];
        return r;
    } else {
        return UInt<N>::from(d.magnitude());
    }
}

template <int N>
UInt<N> scaledUp(UInt<N> r, int by) {
    for (int i = 0; i < by; ++i) r.mulSmall(10);
    return r;
}

QString digitsOf(u128 mag) {
    char buf[48];
    int pos = sizeof(buf);
    do {
        buf[--pos] = char('0' + int(mag % 10));
        mag /= 10;
    } while (mag != 0);
    return QString::fromLatin1(buf + pos, int(sizeof(buf)) - pos);
}

QString digitsOf(Wide mag) {
    char buf[160];
    int pos = sizeof(buf);
    do {
        buf[--pos] = char('0' + int(mag.divSmall(10)));
    } while (!mag.isZero());
    return QString::fromLatin1(buf + pos, int(sizeof(buf)) - pos);
}

// Reads an optional sign, digits with at most one point, and an optional exponent, with spaces
// allowed around the whole. Anything else left over, no digits at all, or a value too large gives
// an empty result; surplus decimals are rounded.
template <int N>
std::optional<Decimal> parseText(const char* s, int n) {
    int i = 0;
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    UInt<N> mag;
    int fracDigits = 0;
    long exponent = 0;
    int digits = 0;
    bool seenDot = false, kept = true;
    std::uint64_t firstDropped = 0;
    bool droppedAny = false, laterNonZero = false;
    for (; i < n; ++i) {
        char c = s[i];
        if (c == '.') {
            if (seenDot) return std::nullopt;
            seenDot = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        // While the top word is below 2^56, another multiplication by ten plus a digit cannot
        // overflow. From the first digit that finds no room, the rest are only noted for rounding,
        // because a later digit must not be appended after a gap.
        if (kept && mag.w[N - 1] < (std::uint64_t(1) << 56)) {
            mag.mulSmall(10);
            mag.addSmall(std::uint64_t(c - '0'));
            if (seenDot) ++fracDigits;
        } else {
            kept = false;
            if (!droppedAny) { firstDropped = std::uint64_t(c - '0'); droppedAny = true; }
            else if (c != '0') laterNonZero = true;
            // A dropped digit before the point still has its place value, which the exponent makes
            // up for.
            if (!seenDot) ++exponent;
        }
    }
    if (digits == 0) return std::nullopt;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (s[i] == '-' || s[i] == '+')) expNeg = s[i++] == '-';
        if (i >= n) return std::nullopt;
        long e = 0;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
            if (e < 100000) e = e * 10 + (s[i] - '0');
        exponent += expNeg ? -e : e;
    }
    if (i != n) return std::nullopt;
    Tail tail = Exact;
    if (droppedAny) {
        if (firstDropped > 5) tail = Above;
        else if (firstDropped == 5) tail = laterNonZero ? Above : Half;
        else tail = (firstDropped || laterNonZero) ? Below : Exact;
    }
    // The scale joins both shifts: "1.25e1" has two decimals less one, so 125 at scale 1 is 12.5,
    // and "1e3" has scale -3.
    long scale = fracDigits - exponent;
    Decimal out;
    // Zero is settled before the scaling loops, since multiplying it by ten never overflows and so
    // would never end them early. It keeps its decimals within the limit but loses its sign:
    // "-0.00" becomes 0.00.
    if (mag.isZero()) {
        build(UInt<N>(), int(std::clamp(scale, 0L, long(maxScaleOf<N>))), false, out);
        return out;
    }
    // A Decimal has no negative scale, so trailing zeros are written out: 1 at scale -3 becomes
    // 1000 at scale 0.
    while (scale < 0) {
        if (!mag.mulSmall(10)) return std::nullopt;
        ++scale;
    }
    while (scale > 80) {
        // Goes on from the tail of the digits dropped while reading, so reduce still rounds only
        // once.
        tail = dropDigit(mag.divSmall(10), tail);
        --scale;
    }
    if (!reduce(mag, int(scale), negative, tail, out)) return std::nullopt;
    return out;
}

template <int N>
Decimal sum(const Decimal& a, const Decimal& b) {
    // Both magnitudes are brought to the larger scale: 1.5 + 0.25 adds 150 and 25 at scale 2. With
    // unlike signs the smaller is taken from the larger, because sub needs that order, and the
    // larger gives the sign. Equal ones leave zero, whose sign is cleared when the result is
    // built.
    int scale = std::max(a.scale(), b.scale());
    UInt<N> x = scaledUp(magnitudeOf<N>(a), scale - a.scale());
    UInt<N> y = scaledUp(magnitudeOf<N>(b), scale - b.scale());
    bool negative;
    if (a.isNegative() == b.isNegative()) {
        x.add(y);
        negative = a.isNegative();
    } else if (x.compare(y) >= 0) {
        x.sub(y);
        negative = a.isNegative();
    } else {
        y.sub(x);
        x = y;
        negative = b.isNegative();
    }
    Decimal out;
    if (!reduce(x, scale, negative, Exact, out)) throw VbError::overflow();
    return out;
}

template <int N>
Decimal multiplied(const Decimal& a, const Decimal& b) {
    Decimal out;
    // Scales add as the magnitudes multiply: 1.5 * 0.25 is 15 * 25 = 375 at scale 3, or 0.375.
    if (!reduce(product(magnitudeOf<N>(a), magnitudeOf<N>(b)), a.scale() + b.scale(), a.isNegative() != b.isNegative(),
                Exact, out))
        throw VbError::overflow();
    return out;
}

template <int N>
Decimal divided(const Decimal& a, const Decimal& b) {
    if (b.isZero()) throw VbError::divisionByZero();
    const UInt<N> den = magnitudeOf<N>(b);
    // Widen the dividend as far as its words allow, for a full set of digits in the quotient.
    UInt<N> num = magnitudeOf<N>(a);
    int k = 0;
    // Each factor of ten here is one more quotient digit, counted in k and taken back through the
    // scale. The fixed bound also ends the loop for a zero dividend, which never runs out of room.
    while (k < (N > 3 ? 120 : 60)) {
        UInt<N> next = num;
        if (!next.mulSmall(10) || next.topBit() >= N * 64 - 1) break;
        num = next;
        ++k;
    }
    UInt<N> q, rem;
    // Long division in binary: each dividend bit is shifted into rem, and a quotient bit is set
    // wherever the divisor can be subtracted.
    for (int bitIndex = num.topBit(); bitIndex >= 0; --bitIndex) {
        rem.shiftLeft1();
        if (num.bit(bitIndex)) rem.w[0] |= 1;
        if (rem.compare(den) >= 0) {
            rem.sub(den);
            q.setBit(bitIndex);
        }
    }
    Tail tail = Exact;
    if (!rem.isZero()) {
        // Twice the remainder against the divisor tells which side of one half the rest lies on.
        // For 1 / 3 the remainder is 1, and 2 < 3 gives Below.
        rem.shiftLeft1();
        const int c = rem.compare(den);
        tail = c < 0 ? Below : (c == 0 ? Half : Above);
    }
    int scale = a.scale() + k - b.scale();
    while (scale < 0) {
        if (!q.mulSmall(10)) throw VbError::overflow();
        ++scale;
    }
    Decimal out;
    if (!reduce(q, scale, a.isNegative() != b.isNegative(), tail, out)) throw VbError::overflow();
    // Removes the zeros that widening the dividend brought in, so 6 / 2 gives 3 without decimals.
    return out.normalized();
}

template <int N>
int compared(const Decimal& a, const Decimal& b) {
    bool zeroA = a.isZero(), zeroB = b.isZero();
    // Zeros are equal whatever their scales. Other values are compared at a common scale, so 1.5
    // and 1.50 are equal, and the order is turned round when both are negative.
    if (zeroA && zeroB) return 0;
    if (a.isNegative() != b.isNegative()) return a.isNegative() ? -1 : 1;
    int scale = std::max(a.scale(), b.scale());
    int c = scaledUp(magnitudeOf<N>(a), scale - a.scale()).compare(scaledUp(magnitudeOf<N>(b), scale - b.scale()));
    return a.isNegative() ? -c : c;
}

// Keeps `decimals` decimals: half to even, or cut towards zero.
template <int N>
Decimal rounded(const Decimal& d, int decimals, bool cut) {
    // The caller must ask for fewer decimals than d has: with no digit to drop, the magnitude
    // would be relabelled with another scale and change in value. Rounding 2.5 to 0 drops the 5, a
    // tie, and keeps the even 2; 3.5 becomes 4.
    UInt<N> mag = magnitudeOf<N>(d);
    Tail tail = Exact;
    for (int s = d.scale(); s > decimals; --s) tail = dropDigit(mag.divSmall(10), tail);
    if (!cut && roundUp(tail, mag.w[0] & 1)) mag.addSmall(1);
    Decimal out;
    build(mag, decimals, d.isNegative(), out);   // fewer digits than before: always fits
    return out;
}

template <int N>
Decimal withoutTrailingZeros(const Decimal& d) {
    UInt<N> mag = magnitudeOf<N>(d);
    int scale = d.scale();
    while (scale > 0) {
        // Divides a copy, so the magnitude is still whole when the digit turns out not to be zero.
        // Only decimals are removed: 1.50 becomes 1.5, but 100 stays 100.
        UInt<N> t = mag;
        if (t.divSmall(10) != 0) break;
        mag = t;
        --scale;
    }
    Decimal out;
    build(mag, scale, d.isNegative(), out);
    return out;
}

// Magnitude of a wide value, whose address the Decimal keeps in lo_ in place of digits. The count
// starts at 1 for the Decimal that creates it. The words are filled before that Decimal is handed
// out and not written afterwards, so several owners can share them; scale and sign stay in each
// Decimal.
struct WideBlock {
    std::atomic<std::uint32_t> refs{1};
    std::uint64_t w[4] = {};
};

WideBlock* blockOf(std::uint64_t lo) { return reinterpret_cast<WideBlock*>(static_cast<std::uintptr_t>(lo)); }

} // namespace

// Valid only while wide_ is set, as lo_ holds plain digits otherwise. The same goes for release()
// and wideIsZero().
void Decimal::retain() const noexcept { blockOf(lo_)->refs.fetch_add(1, std::memory_order_relaxed); }

void Decimal::release() noexcept {
    WideBlock* b = blockOf(lo_);
    // The owner that brings the count down from 1 deletes the block. The acquire-release order
    // makes other threads' earlier use of it finish before the delete.
    if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
    wide_ = false;
    lo_ = 0;
}

bool Decimal::wideIsZero() const {
    const WideBlock* b = blockOf(lo_);
    return (b->w[0] | b->w[1] | b->w[2] | b->w[3]) == 0;
}

// Gives both forms as four words, least significant first, so wide arithmetic can take a compact
// operand unchanged.
void Decimal::words(std::uint64_t (&out)[4]) const {
    if (wide_) {
        const WideBlock* b = blockOf(lo_);
        for (int i = 0; i < 4; ++i) out[i] = b->w[i];
        return;
    }
    out[0] = lo_;
    out[1] = hi_;
    out[2] = out[3] = 0;
}

// On false, out is left as it was: the scale is out of range or the magnitude is 10^65 or more. A
// value that fits the compact form is stored that way, so a block is allocated only when needed.
bool Decimal::fromWords(const std::uint64_t (&words)[4], int scale, bool negative, Decimal& out) {
    if (scale < 0 || scale > ColumnMaxScale) return false;
    Wide mag;
    for (int i = 0; i < 4; ++i) mag.w[i] = words[i];
    if (mag.compare(columnLimit()) >= 0) return false;
    if (mag.fits96() && scale <= MaxScale) return make(mag.low128(), scale, negative, out);
    auto* b = new WideBlock;
    for (int i = 0; i < 4; ++i) b->w[i] = words[i];
    Decimal d;
    d.lo_ = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
    d.scale_ = static_cast<std::uint8_t>(scale);
    d.negative_ = negative && !mag.isZero();
    d.wide_ = true;
    out = std::move(d);
    return true;
}

bool Decimal::make(unsigned __int128 magnitude, int scale, bool negative, Decimal& out) {
    if ((magnitude >> 96) != 0 || scale < 0 || scale > MaxScale) return false;
    Decimal d;
    d.lo_ = static_cast<std::uint64_t>(magnitude);
    d.hi_ = static_cast<std::uint32_t>(magnitude >> 64);
    d.scale_ = static_cast<std::uint8_t>(scale);
    // Zero never carries a sign, so the sign tests elsewhere need no special case for a negative
    // zero.
    d.negative_ = negative && magnitude != 0;
    out = std::move(d);
    return true;
}

Decimal Decimal::fromInt(std::int64_t value) {
    Decimal d;
    // Widened before negating, because the smallest 64-bit integer has no positive counterpart in
    // 64 bits.
    u128 mag = value < 0 ? static_cast<u128>(-(static_cast<__int128>(value))) : static_cast<u128>(value);
    make(mag, 0, value < 0, d);
    return d;
}

Decimal Decimal::fromCurrency(Currency value) {
    Decimal d;
    std::int64_t raw = value.raw();
    u128 mag = raw < 0 ? static_cast<u128>(-(static_cast<__int128>(raw))) : static_cast<u128>(raw);
    // The raw count is already a magnitude at scale 4, so 12.5 arrives as 125000 and keeps its
    // four decimals.
    make(mag, 4, raw < 0, d);
    return d;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) throw VbError::overflow();
    // A whole number of fewer than 15 digits prints and reads back as itself (amounts in pesos,
    // quantities): no text is made for it. A zero keeps the text's path, its sign with it.
    if (value != 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) return fromInt(static_cast<std::int64_t>(value));
    char buf[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 3.00000000000000e-01 and
    // ends as 0.3 once normalized() strips the zeros.
    int n = std::snprintf(buf, sizeof buf, "%.14e", value);
    auto d = parse(buf, n);
    if (!d) throw VbError::overflow();
    return d->normalized();
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    QByteArray latin = text.trimmed().toLatin1();
    return parse(latin.constData(), int(latin.size()));
}

std::optional<Decimal> Decimal::parse(const char* s, int n) { return parseText<3>(s, n); }

std::optional<Decimal> Decimal::parseColumn(const QString& text) {
    QByteArray latin = text.trimmed().toLatin1();
    return parseColumn(latin.constData(), int(latin.size()));
}

std::optional<Decimal> Decimal::parseColumn(const char* s, int n) { return parseText<8>(s, n); }

double Decimal::toDouble() const {
    // A magnitude and a power of ten both exact in a double: their quotient is rounded once,
    // to the double nearest the value, as reading its text gives.
    static constexpr double kDiez[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Up to 2^53 every integer is exact in a double, and so is each power of ten up to 1e22.
    // Anything beyond goes through its text instead.
    if (!wide_ && hi_ == 0 && lo_ <= (std::uint64_t(1) << 53) && scale_ <= 22) {
        const double v = double(lo_) / kDiez[scale_];
        return negative_ ? -v : v;
    }
    QByteArray text = toString().toLatin1();
    double v = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

Currency Decimal::toCurrency() const {
    Decimal r = round(4);
    if (r.isWide()) throw VbError::overflow();
    __int128 mag = static_cast<__int128>(r.magnitude());
    // Rounding can leave fewer than four decimals, so the rest are filled in: 12.5 is 125 at scale
    // 1 and becomes 125000.
    for (int s = r.scale(); s < 4; ++s) mag *= 10;
    // The negative range reaches one unit further, which lets the minimum Currency through.
    if (mag > static_cast<__int128>(INT64_MAX) + (negative_ ? 1 : 0)) throw VbError::overflow();
    return Currency::fromRaw(static_cast<std::int64_t>(negative_ ? -mag : mag));
}

std::int64_t Decimal::toInt64() const {
    // Rounds half to even rather than cutting: 2.5 gives 2 and 3.5 gives 4.
    Decimal r = round(0);
    if (r.isWide()) throw VbError::overflow();
    u128 mag = r.magnitude();
    if (mag > static_cast<u128>(INT64_MAX) + (negative_ ? 1 : 0)) throw VbError::overflow();
    return negative_ ? static_cast<std::int64_t>(-static_cast<__int128>(mag)) : static_cast<std::int64_t>(mag);
}

QString Decimal::toString() const {
    QString digits = wide_ ? digitsOf(magnitudeOf<8>(*this)) : digitsOf(magnitude());
    if (scale_ > 0) {
        // Pads so that one digit stands before the point: 5 at scale 3 becomes "0005", then
        // "0.005". Trailing zeros of the scale are kept.
        if (digits.size() <= scale_) digits.prepend(QString(scale_ - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale_, u'.');
    }
    if (negative_) digits.prepend(u'-');
    return digits;
}

Decimal Decimal::round(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (scale_ <= decimals) return *this;
    return wide_ ? rounded<8>(*this, decimals, false) : rounded<3>(*this, decimals, false);
}

Decimal Decimal::fix() const {
    if (scale_ == 0) return *this;
    return wide_ ? rounded<8>(*this, 0, true) : rounded<3>(*this, 0, true);
}

Decimal Decimal::floor() const {
    Decimal f = fix();
    // Cutting moves a negative value up towards zero, so one is taken off unless nothing was cut:
    // -2.5 gives -3, while -2.0 stays -2.
    if (negative_ && f.compare(*this) != 0) return f - fromInt(1);
    return f;
}

Decimal Decimal::normalized() const {
    return wide_ ? withoutTrailingZeros<8>(*this) : withoutTrailingZeros<3>(*this);
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    // Only the copy's own sign changes, never the digits, so a shared block is not affected.
    d.negative_ = !negative_ && !isZero();
    return d;
}

// One wide operand is enough to choose eight words. Two compact ones stay within three, and a sum
// too large for 96 bits raises overflow instead of widening.
Decimal Decimal::operator+(const Decimal& o) const { return wide_ || o.wide_ ? sum<8>(*this, o) : sum<3>(*this, o); }

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const {
    return wide_ || o.wide_ ? multiplied<8>(*this, o) : multiplied<3>(*this, o);
}

Decimal Decimal::operator/(const Decimal& o) const {
    return wide_ || o.wide_ ? divided<8>(*this, o) : divided<3>(*this, o);
}

int Decimal::compare(const Decimal& o) const {
    return wide_ || o.wide_ ? compared<8>(*this, o) : compared<3>(*this, o);
}

} // namespace telvar
