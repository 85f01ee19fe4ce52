#pragma once
// The profit-and-loss calculation of a period (button "CalcPyG"): completes the period's rows of
// `estresper` from the template `estres` and values each item by its rule (account or group
// balance, sum of a range, arithmetic formula, typed value, valued stock). Every value is money
// (`Currency`); formulas run strictly left to right. No transaction: each row is written as soon
// as it is computed, so a stopped run keeps what it wrote.
#include <QList>
#include <QString>
#include <functional>

#include "Currency.h"
#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

class CalculoPyG {
public:
    struct TerminoFormula {
        QChar Operador;
        QString Item;
    };
    // Terms of a formula body: an operator starts a term, digits make its item code (first four
    // kept), anything else is skipped. More than 10 terms is error 9.
    static QList<TerminoFormula> LeerFormula(const QString& cuerpo);

    // `enlazar` reopens the window's detail data set and answers it (columns `Item`,
    // `Descripcion`, `Funcion`, `CODIGO`); `tipo` "MENSUAL" reads the month's balances.
    static void Calcular(dbaccess::TsrADO& ed, const QString& idPeriodo, const QString& tipo,
                         const std::function<ado::RecordsetPtr()>& enlazar);
};

}  // namespace telvar::accounting
