/*
 * Composes product codes as plain text from a start and a zero-padded consecutive, matching scheme
 * names in any case.
 */
#include "CodigoProducto.h"

namespace telvar::engine {

QString PrefijoCodigo(const QString& esquema, const QString& letra, const QString& categoria, const QString& nombre) {
    const QString e = esquema.toUpper();
    QString p = e == u"PCATNOMCON" ? letra.left(1) : QString();
    // Shorter texts add what they have: "p", "Te", "Agua" give "PTEAGU".
    p += categoria.left(3) + nombre.left(3);
    return p.toUpper();
}

std::optional<QString> SiguienteCodigo(const QString& inicio, const std::optional<QString>& mayor, int ancho) {
    long long n = 1;
    if (mayor && !mayor->isEmpty()) {
        bool ok = false;
        // The start is cut off by length, not compared: after "ABC", "ABC0041" reads as 41.
        const long long actual = mayor->mid(inicio.size()).trimmed().toLongLong(&ok);
        if (!ok) return std::nullopt;
        n = actual + 1;
    }
    return inicio + QString::number(n).rightJustified(ancho, u'0').right(ancho);
}

int AnchoConsecutivo(const QString& esquema) {
    const QString e = esquema.toUpper();
    // The scheme's own length is the width, so "CONS" gives 4.
    if (e == u"CON" || e == u"CONS" || e == u"CONSE" || e == u"CONSEC") return int(e.size());
    return 0;
}

}  // namespace telvar::engine
