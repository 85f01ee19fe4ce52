/*
 * Recalculates a grid row's formula columns. ActFormulas takes each column's formula, has
 * ReemplazarVariables put the row's cells into it, evaluates the result with EvalFormula and
 * writes it back into the same row.
 */
#include "FormulasRejilla.h"

#include "EvaluadorFormula.h"
#include "GeneralPRG.h"
#include "VbConvert.h"
#include "VbError.h"

namespace telvar::grid {

std::optional<QString> ReemplazarVariables(const QString& formula, const QStringList& campos,
                                           const ModeloRejilla& m, int fila) {
    QString expr;
    // "@Cantidad|*|@Precio" with cells 2 and 3 becomes "2*3".
    for (const QString& bruta : formula.split(u'|')) {
        const QString parte = bruta.trimmed();
        if (!parte.startsWith(u'@')) {
            expr += parte;
            continue;
        }
        const QString nombre = parte.mid(1).toUpper();
        // Stands for a name that matches no field.
        QString valor = QStringLiteral("0");
        for (int p = 0; p < campos.size(); ++p) {
            if (campos[p].toUpper() != nombre) continue;
            valor = m.TextMatrix(fila, p + 1).trimmed();
            if (valor.isEmpty()) break;
            const auto numero = GeneralPRG::ValorTipo(QStringLiteral("NUMERO"), valor, m.Tecleada(fila, p + 1));
            if (!numero) return std::nullopt;
            valor = *numero;
            break;
        }
        expr += valor;
    }
    return expr;
}

Currency EvalFormula(const QString& expresion) {
    QString e = expresion.trimmed();
    if (e.startsWith(u'=')) e.remove(0, 1);
    double v = 0;
    if (!dbaccess::EvaluadorFormula::EvaluarScript(e, v)) return {};
    // A result that Currency cannot hold gives 0, like an expression that fails.
    try {
        return Currency::fromDouble(v);
    } catch (const VbError&) {
        return {};
    }
}

void ActFormulas(ModeloRejilla& m, int fila, const QStringList& campos,
                 const std::function<QString(int)>& formulaDe) {
    const int hasta = std::min<int>(int(campos.size()), 50);
    // Each result is stored before the next column is read, so a formula can use columns to its
    // left; one to its right still shows its earlier value.
    for (int c = 1; c <= hasta; ++c) {
        const QString f = formulaDe(c);
        if (!EsFormula(f)) continue;
        const auto expr = ReemplazarVariables(f, campos, m, fila);
        const Currency v = expr ? EvalFormula(*expr) : Currency{};
        m.setTextMatrix(fila, c, VbConvert::localizeDecimal(v.toString()));
    }
}

}  // namespace telvar::grid
