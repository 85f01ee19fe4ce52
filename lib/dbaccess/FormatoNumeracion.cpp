#include "FormatoNumeracion.h"

namespace telvar::dbaccess {

QString FormatoNumeracion::AplicarFormato(qint64 valor, const QString& formato) {
    const bool negativo = valor < 0;
    QString digitos = QString::number(negativo ? -valor : valor);
    const QString signo = negativo ? QStringLiteral("-") : QString();
    int primera = -1, ultima = -1, ceros = 0;
    for (int k = 0; k < formato.size(); ++k) {
        if (formato[k] == u'0' || formato[k] == u'#') {
            if (primera < 0) primera = k;
            ultima = k;
            if (formato[k] == u'0') ++ceros;
        }
    }
    if (primera < 0) return formato.isEmpty() ? signo + digitos : formato;
    while (digitos.size() < ceros) digitos.prepend(u'0');
    // Text before the first digit place and after the last one is written as it stands.
    return formato.left(primera) + signo + digitos + formato.mid(ultima + 1);
}

QString FormatoNumeracion::NumeroDocumento(const QString& prefijo, qint64 valor, const QString& formato) {
    const QString numero = AplicarFormato(valor, formato);
    if (prefijo.isEmpty()) return numero;
    return prefijo.toUpper() + QStringLiteral("-") + numero;
}

QString FormatoNumeracion::IdRegistro(const QString& prefijo, qint64 valor) {
    const QString numero = QStringLiteral("%1").arg(valor, 10, 10, QLatin1Char('0'));
    if (prefijo.isEmpty()) return numero;
    return prefijo + QStringLiteral("-") + numero;
}

QString FormatoNumeracion::IdLinea(const QString& prefijo, qint64 valor) {
    const QString p = prefijo.trimmed();
    return p.isEmpty() ? QString::number(valor) : p + QStringLiteral("-") + QString::number(valor);
}

}  // namespace telvar::dbaccess
