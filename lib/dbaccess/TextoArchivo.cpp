/*
 * Reads a whole file into text, taking bytes that fail as UTF-8 for the older single-byte
 * encoding.
 */
#include "TextoArchivo.h"

#include <QFile>
#include <QStringDecoder>

namespace telvar::dbaccess {

namespace {
// Windows-1252 differs from Latin-1 only in 0x80-0x9F.
constexpr char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

QString TextoArchivo::Decodificar(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError()) return texto;
    // The failed attempt may have another length; here each byte becomes exactly one character,
    // and the loop overwrites them all.
    texto.resize(bytes.size());
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        // Byte 0x93 takes entry 0x13 of the table, the curly quote U+201C, while 0xE9 lies outside
        // the range and becomes U+00E9 directly.
        texto[k] = (b >= 0x80 && b < 0xA0) ? QChar(k1252[b - 0x80]) : QChar(b);
    }
    return texto;
}

QString TextoArchivo::Leer(const QString& ruta, bool* ok) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return QString();
    }
    if (ok) *ok = true;
    return Decodificar(f.readAll());
}

}  // namespace telvar::dbaccess
