#include "Decimal.h"

#include "Currency.h"
#include "VbError.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace telvar {

namespace {

using u128 = unsigned __int128;

// 192-bit unsigned scratch number for intermediate results.
struct U192 {
    std::uint64_t w[3] = {0, 0, 0};

    static U192 from(u128 v) {
        U192 r;
        r.w[0] = static_cast<std::uint64_t>(v);
        r.w[1] = static_cast<std::uint64_t>(v >> 64);
        return r;
    }
    bool isZero() const { return w[0] == 0 && w[1] == 0 && w[2] == 0; }
    bool fits96() const { return w[2] == 0 && (w[1] >> 32) == 0; }
    u128 low128() const { return (static_cast<u128>(w[1]) << 64) | w[0]; }
    // False when the product does not fit in 192 bits.
    bool mulSmall(std::uint64_t m) {
        u128 carry = 0;
        for (auto& limb : w) {
            u128 p = static_cast<u128>(limb) * m + carry;
            limb = static_cast<std::uint64_t>(p);
            carry = p >> 64;
        }
        return carry == 0;
    }
    std::uint64_t divSmall(std::uint64_t d) {
        u128 rem = 0;
        for (int i = 2; i >= 0; --i) {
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
            if (limb >= old) return;
            a = 1;
        }
    }
    int compare(const U192& o) const {
        for (int i = 2; i >= 0; --i)
            if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
        return 0;
    }
    void add(const U192& o) {
        u128 carry = 0;
        for (int i = 0; i < 3; ++i) {
            u128 s = static_cast<u128>(w[i]) + o.w[i] + carry;
            w[i] = static_cast<std::uint64_t>(s);
            carry = s >> 64;
        }
    }
    void sub(const U192& o) {   // requires *this >= o
        std::uint64_t borrow = 0;
        for (int i = 0; i < 3; ++i) {
            u128 s = static_cast<u128>(w[i]) - o.w[i] - borrow;
            w[i] = static_cast<std::uint64_t>(s);
            borrow = (s >> 64) ? 1 : 0;
        }
    }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    void setBit(int i) { w[i / 64] |= (std::uint64_t(1) << (i % 64)); }
    int topBit() const {
        for (int i = 2; i >= 0; --i)
            if (w[i]) return i * 64 + 63 - __builtin_clzll(w[i]);
        return -1;
    }
};

U192 mul96(u128 a, u128 b) {
    std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
    std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
    U192 r = U192::from(static_cast<u128>(a0) * b0);
    U192 mid = U192::from(static_cast<u128>(a0) * b1 + static_cast<u128>(a1) * b0);   // < 2^97
    U192 shifted;
    shifted.w[1] = mid.w[0];
    shifted.w[2] = mid.w[1];
    r.add(shifted);
    U192 high;
    high.w[2] = a1 * b1;   // both below 2^32
    r.add(high);
    return r;
}

// What the dropped digits were worth, for rounding half to even.
enum Tail { Exact, Below, Half, Above };

Tail dropDigit(std::uint64_t digit, Tail older) {
    if (digit > 5) return Above;
    if (digit == 5) return older == Exact ? Half : Above;
    if (digit == 0 && older == Exact) return Exact;
    return Below;
}

bool roundUp(Tail tail, bool odd) { return tail == Above || (tail == Half && odd); }

// Brings a magnitude to at most 28 decimals and 96 bits; false on overflow.
bool reduce(U192 mag, int scale, bool negative, Tail tail, Decimal& out) {
    for (;;) {
        while (scale > Decimal::MaxScale || !mag.fits96()) {
            if (scale == 0) return false;
            tail = dropDigit(mag.divSmall(10), tail);
            --scale;
        }
        if (roundUp(tail, mag.w[0] & 1)) {
            mag.addSmall(1);
            tail = Exact;
            if (!mag.fits96()) continue;
        }
        break;
    }
    return Decimal::make(mag.low128(), scale, negative, out);
}

U192 scaledUp(u128 mag, int by) {
    U192 r = U192::from(mag);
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

} // namespace

bool Decimal::make(unsigned __int128 magnitude, int scale, bool negative, Decimal& out) {
    if ((magnitude >> 96) != 0 || scale < 0 || scale > MaxScale) return false;
    out.lo_ = static_cast<std::uint64_t>(magnitude);
    out.hi_ = static_cast<std::uint32_t>(magnitude >> 64);
    out.scale_ = static_cast<std::uint8_t>(scale);
    out.negative_ = negative && magnitude != 0;
    return true;
}

Decimal Decimal::fromInt(std::int64_t value) {
    Decimal d;
    u128 mag = value < 0 ? static_cast<u128>(-(static_cast<__int128>(value))) : static_cast<u128>(value);
    make(mag, 0, value < 0, d);
    return d;
}

Decimal Decimal::fromCurrency(Currency value) {
    Decimal d;
    std::int64_t raw = value.raw();
    u128 mag = raw < 0 ? static_cast<u128>(-(static_cast<__int128>(raw))) : static_cast<u128>(raw);
    make(mag, 4, raw < 0, d);
    return d;
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) throw VbError::overflow();
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.14e", value);
    auto d = parse(buf, n);
    if (!d) throw VbError::overflow();
    return d->normalized();
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    QByteArray latin = text.trimmed().toLatin1();
    return parse(latin.constData(), int(latin.size()));
}

std::optional<Decimal> Decimal::parse(const char* s, int n) {
    int i = 0;
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    U192 mag;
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
        if (kept && mag.w[2] < (std::uint64_t(1) << 56)) {
            mag.mulSmall(10);
            mag.addSmall(std::uint64_t(c - '0'));
            if (seenDot) ++fracDigits;
        } else {
            kept = false;
            if (!droppedAny) { firstDropped = std::uint64_t(c - '0'); droppedAny = true; }
            else if (c != '0') laterNonZero = true;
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
    long scale = fracDigits - exponent;
    if (mag.isZero()) { Decimal z; make(0, int(std::clamp(scale, 0L, long(MaxScale))), false, z); return z; }
    while (scale < 0) {
        if (!mag.mulSmall(10)) return std::nullopt;
        ++scale;
    }
    while (scale > 80) {
        tail = dropDigit(mag.divSmall(10), tail);
        --scale;
    }
    Decimal out;
    if (!reduce(mag, int(scale), negative, tail, out)) return std::nullopt;
    return out;
}

double Decimal::toDouble() const {
    QByteArray text = toString().toLatin1();
    double v = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

Currency Decimal::toCurrency() const {
    Decimal r = round(4);
    __int128 mag = static_cast<__int128>(r.magnitude());
    for (int s = r.scale(); s < 4; ++s) mag *= 10;
    if (mag > static_cast<__int128>(INT64_MAX) + (negative_ ? 1 : 0)) throw VbError::overflow();
    return Currency::fromRaw(static_cast<std::int64_t>(negative_ ? -mag : mag));
}

std::int64_t Decimal::toInt64() const {
    Decimal r = round(0);
    u128 mag = r.magnitude();
    if (mag > static_cast<u128>(INT64_MAX) + (negative_ ? 1 : 0)) throw VbError::overflow();
    return negative_ ? static_cast<std::int64_t>(-static_cast<__int128>(mag)) : static_cast<std::int64_t>(mag);
}

QString Decimal::toString() const {
    QString digits = digitsOf(magnitude());
    if (scale_ > 0) {
        if (digits.size() <= scale_) digits.prepend(QString(scale_ - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale_, u'.');
    }
    if (negative_) digits.prepend(u'-');
    return digits;
}

Decimal Decimal::round(int decimals) const {
    if (decimals < 0) decimals = 0;
    if (scale_ <= decimals) return *this;
    U192 mag = U192::from(magnitude());
    Tail tail = Exact;
    for (int s = scale_; s > decimals; --s) tail = dropDigit(mag.divSmall(10), tail);
    if (roundUp(tail, mag.w[0] & 1)) mag.addSmall(1);
    Decimal out;
    make(mag.low128(), decimals, negative_, out);   // fewer digits than before: always fits
    return out;
}

Decimal Decimal::fix() const {
    if (scale_ == 0) return *this;
    U192 mag = U192::from(magnitude());
    for (int s = scale_; s > 0; --s) mag.divSmall(10);
    Decimal out;
    make(mag.low128(), 0, negative_, out);
    return out;
}

Decimal Decimal::floor() const {
    Decimal f = fix();
    if (negative_ && f.compare(*this) != 0) return f - fromInt(1);
    return f;
}

Decimal Decimal::normalized() const {
    u128 mag = magnitude();
    int scale = scale_;
    while (scale > 0 && mag % 10 == 0) { mag /= 10; --scale; }
    Decimal out;
    make(mag, scale, negative_, out);
    return out;
}

Decimal Decimal::operator-() const {
    Decimal d = *this;
    d.negative_ = !negative_ && !isZero();
    return d;
}

Decimal Decimal::operator+(const Decimal& o) const {
    int scale = std::max<int>(scale_, o.scale_);
    U192 a = scaledUp(magnitude(), scale - scale_);
    U192 b = scaledUp(o.magnitude(), scale - o.scale_);
    bool negative;
    if (negative_ == o.negative_) {
        a.add(b);
        negative = negative_;
    } else if (a.compare(b) >= 0) {
        a.sub(b);
        negative = negative_;
    } else {
        b.sub(a);
        a = b;
        negative = o.negative_;
    }
    Decimal out;
    if (!reduce(a, scale, negative, Exact, out)) throw VbError::overflow();
    return out;
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const {
    Decimal out;
    if (!reduce(mul96(magnitude(), o.magnitude()), scale_ + o.scale_, negative_ != o.negative_, Exact, out))
        throw VbError::overflow();
    return out;
}

Decimal Decimal::operator/(const Decimal& o) const {
    if (o.isZero()) throw VbError::divisionByZero();
    u128 den = o.magnitude();
    // Widen the dividend as far as 191 bits allow, for a full set of digits in the quotient.
    U192 num = U192::from(magnitude());
    int k = 0;
    while (k < 60) {
        U192 next = num;
        if (!next.mulSmall(10) || next.topBit() >= 191) break;
        num = next;
        ++k;
    }
    U192 q;
    u128 rem = 0;
    for (int bitIndex = num.topBit(); bitIndex >= 0; --bitIndex) {
        rem = (rem << 1) | (num.bit(bitIndex) ? 1 : 0);
        if (rem >= den) {
            rem -= den;
            q.setBit(bitIndex);
        }
    }
    Tail tail = Exact;
    if (rem != 0) {
        u128 twice = rem * 2;
        tail = twice < den ? Below : (twice == den ? Half : Above);
    }
    int scale = scale_ + k - o.scale_;
    while (scale < 0) {
        if (!q.mulSmall(10)) throw VbError::overflow();
        ++scale;
    }
    Decimal out;
    if (!reduce(q, scale, negative_ != o.negative_, tail, out)) throw VbError::overflow();
    return out.normalized();
}

int Decimal::compare(const Decimal& o) const {
    bool zeroA = isZero(), zeroB = o.isZero();
    if (zeroA && zeroB) return 0;
    if (negative_ != o.negative_) return negative_ ? -1 : 1;
    int scale = std::max<int>(scale_, o.scale_);
    int c = scaledUp(magnitude(), scale - scale_).compare(scaledUp(o.magnitude(), scale - o.scale_));
    return negative_ ? -c : c;
}

} // namespace telvar
