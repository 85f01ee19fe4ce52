/*
 * Fills the numbering placeholders of an SQL statement. Numerar walks the parameter entries in
 * order, collects a value for those it knows and hands them to the marker substitution. The last
 * number stays in the object between calls, so a later statement can repeat what an earlier one
 * took.
 */
#include "NumeracionGuardado.h"

#include <QHash>

#include "SqlLexer.h"

namespace telvar::forms {

QStringList MarcasParametros(const QString& parametros) {
    QStringList marcas;
    if (parametros.trimmed().isEmpty()) return marcas;
    for (const QString& pieza : parametros.split(u',')) {
        const QStringList partes = pieza.trimmed().split(u'|');
        // An entry without a bar is skipped: "NUMDOC|3, NUMERO" yields NUMDOC alone.
        if (partes.size() < 2) continue;
        marcas << partes.first().trimmed().toUpper();
    }
    return marcas;
}

std::optional<QString> NumeracionGuardado::Numerar(const QString& sentencia, const QString& parametros, QString& mensaje,
                                                   QStringList* entradas) {
    QHash<QString, QString> valores;
    for (const QString& marca : MarcasParametros(parametros)) {
        if (marca == marca_) {
            const QString numero = tomar_ ? tomar_(mensaje) : QString();
            if (numero.isEmpty()) {
                // Forgotten on failure, so a later "NUMERO" cannot repeat a number from before it.
                ultimo_.clear();
                return std::nullopt;
            }
            ultimo_ = numero;
            valores.insert(marca, numero);
        } else if (marca == QStringLiteral("NUMERO")) {
            valores.insert(marca, ultimo_);
        }
        if (entradas) *entradas << marca + QStringLiteral(" = ") + ultimo_;
    }
    if (valores.isEmpty()) return sentencia;
    ado::SqlMarkerOptions op;
    op.forms = {{QStringLiteral("{"), QStringLiteral("}")}};
    const auto resolver = [&](const ado::SqlMarker& m) {
        // Text inside a literal, or a name with no value collected above, is declared not to be a
        // marker.
        if (m.inLiteral() || !valores.contains(m.name)) return ado::SqlMarkerValue::notMarker();
        return enSql_ ? ado::SqlMarkerValue::programClause(valores.value(m.name)) : ado::SqlMarkerValue::text(valores.value(m.name));
    };
    return ado::substituteSqlMarkers(sentencia, op, resolver, &mensaje);
}

}  // namespace telvar::forms
