#pragma once
// The values and box settings of a form's section subtotals: from the subtotal query's row when
// the form has one, else from the totals the detail grid (or the master grid) keeps; operation
// 125 is the second total over the first.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace telvar::engine {

class RejillaEspecial;

// One subtotal row of the definition; null columns are invalid QVariants.
struct FilaSubTotal {
    int IndexC = 0;
    QVariant EtiquetaST;
    int AnchoTitST = 0;
    int AnchoST = 0;
    QVariant OperacionST;
    QVariant FormatoST;
};

// What box k-1 shows for row k.
struct CajaSubTotal {
    QString Titulo;
    QString Formato;
    int AnchoTit = 0;
    int AnchoTxt = 0;
    double valor = 0;
};

// `columnaConsulta(k)`: column k of the subtotal query's current record as a number, nullopt
// when null or when the query gave no record; given only when the form has a subtotal query.
QList<CajaSubTotal> CalcularSubTotales(const QList<FilaSubTotal>& filas,
                                       const std::function<std::optional<double>(int)>& columnaConsulta,
                                       RejillaEspecial* detalle, RejillaEspecial* maestra);

}  // namespace telvar::engine
