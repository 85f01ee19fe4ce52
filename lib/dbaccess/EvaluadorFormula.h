#pragma once
// Arithmetic of data-form formulas, evaluated here rather than sent to the server:
// numbers, + - * /, parentheses and named fields replaced by numbers. Anything else is refused.
#include <QHash>
#include <QString>

namespace telvar::dbaccess {

class EvaluadorFormula {
public:
    // Field names may be written bare or in braces ({Cantidad}); they are looked up without
    // regard to letter case. Returns false (and why in `error`) for anything it cannot check.
    static bool Evaluar(const QString& expresion, double& resultado,
                        const QHash<QString, double>& campos = {}, QString* error = nullptr);
};

}  // namespace telvar::dbaccess
