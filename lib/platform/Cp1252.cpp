/*
 * Converts between Windows-1252 bytes and UTF-16 text and chooses the encoding when a file is
 * read. One 32-entry table holds the bytes that differ from Latin-1; decoding indexes it and
 * encoding searches it, so both directions agree. File bytes go from readTextFile to decodeText,
 * which tries UTF-8 first and falls back to the code page, where no byte can fail.
 */
#include "Cp1252.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace telvar {

namespace {

// Characters of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives -1 when no byte exists. U+20AC is found at index 0 and gives 0x80; U+0085 is neither
// Latin-1 here nor in the table, so it gives -1.
int byteFor(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

}  // namespace

QString Cp1252::decode(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

QByteArray Cp1252::encode(QStringView text, bool* lossless) {
    QByteArray out(text.size(), Qt::Uninitialized);
    bool all = true;
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair counts as one character and gives a single '?', so the output can be
        // shorter than the text and is truncated to n.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        const int b = byteFor(c);
        if (b < 0) all = false;
        out[n++] = char(b < 0 ? '?' : b);
    }
    out.truncate(n);
    if (lossless) *lossless = all;
    return out;
}

bool Cp1252::canEncode(QStringView text) {
    for (QChar c : text)
        if (byteFor(c.unicode()) < 0) return false;
    return true;
}

bool Cp1252::isValidUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error. Decoding happens only when the
    // result is converted to a QString, so that must precede hasError().
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(dec.decode(bytes));
    return !dec.hasError();
}

QString Cp1252::decodeText(QByteArrayView bytes) {
    if (isValidUtf8(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
        return QString::fromUtf8(bytes);
    }
    return decode(bytes);
}

QString Cp1252::readTextFile(const QString& path, bool* ok) {
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok) *ok = opened;
    if (!opened) return {};
    return decodeText(f.readAll());
}

}  // namespace telvar
