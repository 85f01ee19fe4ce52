/*
 * Splits an SQL text at its brace markers and joins it again with values in their place. Dividir
 * alternates literal runs and markers; Unir walks them in order, asks the resolver about each
 * marker and writes its value through Seguro. The output built so far decides whether a value
 * stands inside quotes, so the pieces must be joined from left to right.
 */
#include "MarcadoresSQL.h"

#include "TsrADO.h"

#include <QRegularExpression>

namespace telvar::dataforms {

QList<PiezaSQL> MarcadoresSQL::Dividir(const QString& sql) {
    QList<PiezaSQL> piezas;
    QString literal;
    qsizetype i = 0;
    while (i < sql.size()) {
        const qsizetype abre = sql.indexOf(u'{', i);
        if (abre < 0) {
            literal += sql.mid(i);
            break;
        }
        const qsizetype cierra = sql.indexOf(u'}', abre + 1);
        literal += sql.mid(i, abre - i);
        if (cierra < 0) {
            // An opening brace with no end: the brace goes, the rest stays literal.
            literal += sql.mid(abre + 1);
            break;
        }
        piezas << PiezaSQL{false, literal};
        literal.clear();
        piezas << PiezaSQL{true, sql.mid(abre + 1, cierra - abre - 1)};
        i = cierra + 1;
    }
    // The closing run is added even when empty, which keeps runs and markers alternating:
    // "A={X}{Y}" gives "A=", X, "", Y, "".
    piezas << PiezaSQL{false, literal};
    return piezas;
}

namespace {

// Whether the end of `texto` stands inside a quoted literal ('...' or "..."), counting doubled
// and backslash-escaped quotes as part of the literal.
bool terminaEnComillas(const QString& texto) {
    // Null means outside a literal; otherwise this is the quote that opened it, so a double quote
    // within '...' does not end it.
    QChar abierta;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (abierta.isNull()) {
            if (c == u'\'' || c == u'"') abierta = c;
        } else if (c == u'\\') {
            ++i;
        } else if (c == abierta) {
            if (i + 1 < texto.size() && texto[i + 1] == abierta) ++i;
            else abierta = QChar();
        }
    }
    return !abierta.isNull();
}

}  // namespace

QString MarcadoresSQL::Seguro(const QString& valor, bool dentroDeComillas) {
    if (dentroDeComillas) {
        QString v = valor;
        v.replace(u'\\', QStringLiteral("\\\\"));
        v.replace(u'\'', QStringLiteral("''"));
        v.replace(u'"', QStringLiteral("\"\""));
        return v;
    }
    static const QRegularExpression numero(QStringLiteral("^\\s*-?\\d+(\\.\\d+)?\\s*$"));
    // " 12.5 " goes in as 12.5 and an empty value stays empty, while "1,5" does not match and
    // becomes a quoted literal.
    if (valor.isEmpty() || numero.match(valor).hasMatch()) return valor.trimmed();
    return dbaccess::TsrADO::Literal(valor);
}

QString MarcadoresSQL::Unir(const QList<PiezaSQL>& piezas, const Resolver& resolver) {
    QString out;
    for (const PiezaSQL& p : piezas) {
        if (!p.marcador) {
            out += p.texto;
            continue;
        }
        const Reemplazo r = resolver(p.texto.toUpper(), p.texto);
        if (r.anularTodo) return QString();
        out += Seguro(r.valor, terminaEnComillas(out));
    }
    return out;
}

}  // namespace telvar::dataforms
