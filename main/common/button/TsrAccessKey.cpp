#include "TsrAccessKey.h"

namespace telvar {

QChar TsrAccessKey::of(const QString& caption) {
    const qsizetype n = caption.size();
    if (n < 2) return {};
    const qsizetype p = caption.indexOf(QLatin1Char('&'));
    if (p < 0 || p == n - 1) return {};
    if (caption[p + 1] != QLatin1Char('&')) return caption[p + 1].toLower();
    // A doubled "&&" stands for the character itself: only the next "&" may still mark a key.
    const qsizetype q = caption.indexOf(QLatin1Char('&'), p + 2);
    if (q < 0 || q == n - 1 || caption[q + 1] == QLatin1Char('&')) return {};
    return caption[q + 1].toLower();
}

} // namespace telvar
