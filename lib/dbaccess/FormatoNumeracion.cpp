/*
 * Turns a counter's value into the texts the numbering prints or stores. LugaresDe reads a picture
 * for both AplicarFormato, which writes the number here, and PartesNumero, which splits the same
 * text for the server, so a change in how pictures are read reaches both. Nothing is kept between
 * calls.
 */
#include "FormatoNumeracion.h"

#include "SqlText.h"

namespace telvar::dbaccess {

namespace {

// The digit places of a picture: the first and last (-1: none) and how many are zeros.
struct Lugares {
    int primera = -1, ultima = -1, ceros = 0;
};
// A "#" can move the first or last place but adds no padding, since only zeros are counted.
Lugares LugaresDe(const QString& formato) {
    Lugares l;
    for (int k = 0; k < formato.size(); ++k) {
        if (formato[k] == u'0' || formato[k] == u'#') {
            if (l.primera < 0) l.primera = k;
            l.ultima = k;
            if (formato[k] == u'0') ++l.ceros;
        }
    }
    return l;
}

}  // namespace

// The sign is added after padding and is not counted as a digit: -7 with "F000" gives "F-007". A
// longer value is not cut: 12345 with "000" stays 12345.
QString FormatoNumeracion::AplicarFormato(qint64 valor, const QString& formato) {
    const bool negativo = valor < 0;
    QString digitos = QString::number(negativo ? -valor : valor);
    const QString signo = negativo ? QStringLiteral("-") : QString();
    const Lugares l = LugaresDe(formato);
    if (l.primera < 0) return formato.isEmpty() ? signo + digitos : formato;
    while (digitos.size() < l.ceros) digitos.prepend(u'0');
    // Text before the first digit place and after the last one is written as it stands.
    return formato.left(l.primera) + signo + digitos + formato.mid(l.ultima + 1);
}

// The text of `valor` goes in twice, so both evaluations must give the same number. With prefix
// "fa" and picture "0000", 42 becomes 'FA-0042'.
QString FormatoNumeracion::NumeroDocumentoSql(const QString& prefijo, const QString& valor, const QString& formato) {
    const Partes p = PartesNumero(prefijo, formato);
    if (!p.ceros) return ado::sqlLiteral(p.antes);
    // LPAD cuts a longer text: padded only up to the zeros.
    const QString digitos = QStringLiteral("CAST(") + valor + QStringLiteral(" AS CHAR)");
    return QStringLiteral("CONCAT(") + ado::sqlLiteral(p.antes) + QStringLiteral(", LPAD(") + digitos + QStringLiteral(", GREATEST(") +
           QString::number(*p.ceros) + QStringLiteral(", CHAR_LENGTH(") + digitos + QStringLiteral(")), '0'), ") +
           ado::sqlLiteral(p.despues) + QStringLiteral(")");
}

FormatoNumeracion::Partes FormatoNumeracion::PartesNumero(const QString& prefijo, const QString& formato) {
    const Lugares l = LugaresDe(formato);
    Partes p;
    if (!prefijo.isEmpty()) p.antes = prefijo.toUpper() + QStringLiteral("-");
    if (l.primera < 0) {
        // Zero rather than none: an empty picture still writes the value, unpadded.
        if (formato.isEmpty()) p.ceros = 0;
        else p.antes += formato;
        return p;
    }
    p.antes += formato.left(l.primera);
    p.ceros = l.ceros;
    p.despues = formato.mid(l.ultima + 1);
    return p;
}

QString FormatoNumeracion::NumeroDocumento(const QString& prefijo, qint64 valor, const QString& formato) {
    const QString numero = AplicarFormato(valor, formato);
    if (prefijo.isEmpty()) return numero;
    return prefijo.toUpper() + QStringLiteral("-") + numero;
}

QString FormatoNumeracion::IdRegistro(const QString& prefijo, qint64 valor) {
    // Ten is a minimum width: 42 gives 0000000042, and a longer value is written whole.
    const QString numero = QStringLiteral("%1").arg(valor, 10, 10, QLatin1Char('0'));
    if (prefijo.isEmpty()) return numero;
    return prefijo + QStringLiteral("-") + numero;
}

QString FormatoNumeracion::IdLinea(const QString& prefijo, qint64 valor) {
    // A prefix of blanks alone counts as none.
    const QString p = prefijo.trimmed();
    return p.isEmpty() ? QString::number(valor) : p + QStringLiteral("-") + QString::number(valor);
}

}  // namespace telvar::dbaccess
