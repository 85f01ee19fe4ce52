#pragma once
// Windows-1252 text, the single-byte code page of files written by the older system.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace telvar {

class Cp1252 {
public:
    // Every byte becomes one character. The five bytes the code page leaves undefined
    // (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number,
    // so that any byte string survives a round trip.
    static QString decode(QByteArrayView bytes);

    // Characters outside the code page become '?'; *lossless (when given) tells whether
    // every character had its byte.
    static QByteArray encode(QStringView text, bool* lossless = nullptr);

    // True when every character of the text has a Windows-1252 byte.
    static bool canEncode(QStringView text);

    static bool isValidUtf8(QByteArrayView bytes);

    // Text of a file of unknown origin: UTF-8 when the bytes are valid UTF-8 (a leading byte
    // order mark is dropped), else Windows-1252.
    static QString decodeText(QByteArrayView bytes);

    // Whole file through decodeText(). *ok (when given) is false when the file cannot be read;
    // the result is then empty.
    static QString readTextFile(const QString& path, bool* ok = nullptr);
};

} // namespace telvar
