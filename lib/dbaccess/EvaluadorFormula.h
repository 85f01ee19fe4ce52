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

    // The numeric expressions of the script language that grid formulas are written in: the
    // above without field names, plus \ (whole division), ^, Mod and the functions Abs, Int,
    // Fix, Sqr, Sgn, Round, CDbl, CCur, CLng and CInt. Anything else is refused.
    static bool EvaluarScript(const QString& expresion, double& resultado, QString* error = nullptr);

private:
    static bool Calcular(const QString& expresion, double& resultado, const QHash<QString, double>& campos,
                         bool script, QString* error);
};

}  // namespace telvar::dbaccess
