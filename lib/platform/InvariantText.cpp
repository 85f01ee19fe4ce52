#include "InvariantText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "VbDate.h"

namespace telvar::invariant {

bool exactDouble(double value) {
    const double a = std::fabs(value);
    if (value != 0 && (a < 1e-4 || a >= 1e15)) return false;
    // Most values are whole or have a few decimals: a decimal of at most 15 digits that divides
    // back to the very value has a shortest text no longer than that, without writing it out.
    double scale = 1;
    for (int k = 0; k <= 4; ++k, scale *= 10) {
        const double s = value * scale;
        if (std::fabs(s) < 1e15 && s == std::trunc(s) && s / scale == value) return true;
    }
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec != std::errc()) return false;
    int digits = 0;
    for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
    return digits <= 15;
}

QString doubleText(double value) {
    if (value == 0) return QStringLiteral("0");
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return QString::fromLatin1(buf, r.ptr - buf);
}

char* shortestDouble(char* out, double value) {
    if (value == 0) {
        *out = '0';
        return out + 1;
    }
    char s[40];
    const auto r = std::to_chars(s, s + sizeof s, value, std::chars_format::scientific);
    const char* p = s;
    if (*p == '-') *out++ = *p++;
    const char* const mantissa = p;
    char digits[20];
    int d = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits[d++] = *p;
    int e = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, e);
    // value = 0.digits x 10^point; the shorter form wins, the fixed one on a tie.
    const int point = e + 1;
    const int exponentForm = d + (d > 1) + 2 + (std::abs(e) >= 100 ? 3 : 2);
    const int fixedForm = point <= 0 ? 2 - point + d : point >= d ? point : d + 1;
    if (exponentForm < fixedForm) {
        std::memcpy(out, mantissa, std::size_t(r.ptr - mantissa));
        return out + (r.ptr - mantissa);
    }
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        for (int i = 0; i < -point; ++i) *out++ = '0';
        std::memcpy(out, digits, std::size_t(d));
        return out + d;
    }
    if (point >= d) {
        // Zeros past the shortest digits, not the double's exact integer digits.
        std::memcpy(out, digits, std::size_t(d));
        out += d;
        for (int i = d; i < point; ++i) *out++ = '0';
        return out;
    }
    std::memcpy(out, digits, std::size_t(point));
    out += point;
    *out++ = '.';
    std::memcpy(out, digits + point, std::size_t(d - point));
    return out + (d - point);
}

QString dateText(double serial, QStringView separator) {
    const DateParts p = VbDate::split(serial);
    QString out;
    out.reserve(8 + 2 * separator.size());
    auto digits = [&](int value, int width) {
        char16_t buf[12];
        int n = 0;
        for (unsigned v = unsigned(value); v || n < width; v /= 10) buf[n++] = char16_t(u'0' + v % 10);
        while (n) out += QChar(buf[--n]);
    };
    digits(p.year, 4);
    out += separator;
    digits(p.month, 2);
    out += separator;
    digits(p.day, 2);
    return out;
}

const QString* lowerAscii(const QString& text, QString& buffer) {
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    qsizetype upper = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x80) return nullptr;
        if (upper < 0 && u >= u'A' && u <= u'Z') upper = i;
    }
    if (upper < 0) return &text;
    buffer.resize(n);
    QChar* d = buffer.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        d[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return &buffer;
}

}  // namespace telvar::invariant
