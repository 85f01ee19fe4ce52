#pragma once
// Formulas of data forms and reports, evaluated here rather than sent to the server: numbers,
// quoted texts, NULL, TRUE/FALSE, + - * / DIV % MOD, comparisons, AND/OR/NOT, IS [NOT] NULL, IF,
// CASE, IFNULL, COALESCE, NULLIF, GREATEST, LEAST, the server's numeric functions (ABS, SIGN,
// FLOOR, CEIL(ING), ROUND, TRUNCATE, MOD, POW(ER), SQRT, EXP, LN, LOG, LOG10, LOG2, PI) and
// named fields replaced by numbers, each giving the server's value (NULL where the server gives
// NULL, as division by zero). Anything else is refused, saying what.
#include <QHash>
#include <QString>

namespace telvar::dbaccess {

class EvaluadorFormula {
public:
    // Field names may be written bare or in braces ({Cantidad}); they are looked up without
    // regard to letter case. Returns false (and why in `error`) for anything it cannot check and
    // for a NULL result (then `nulo`, when given, is set).
    static bool Evaluar(const QString& expresion, double& resultado,
                        const QHash<QString, double>& campos = {}, QString* error = nullptr,
                        bool* nulo = nullptr);

    // The numeric expressions of the script language that grid formulas are written in: numbers,
    // + - * /, parentheses, \ (whole division), ^, Mod and the functions Abs, Int, Fix, Sqr, Sgn,
    // Round, CDbl, CCur, CLng and CInt. Anything else is refused.
    static bool EvaluarScript(const QString& expresion, double& resultado, QString* error = nullptr);

private:
    static bool Calcular(const QString& expresion, double& resultado, const QHash<QString, double>& campos,
                         bool script, QString* error, bool* nulo);
};

}  // namespace telvar::dbaccess
