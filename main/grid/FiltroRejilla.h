#pragma once
// Conditions of the grid's filter panel: the operators a field type offers and one condition
// of a field, an operator and a typed value, always written as a criterion literal.
#include <QList>
#include <QString>

namespace telvar::grid {

// The operator entries (0 to 10) whose types contain the field's type text (exact case).
QList<int> OperadoresPara(const QString& tipo);

// "campo op literal" for the typed value by the field's type ("NUMERO", "FECHA", "LOGICO",
// else text with the operator's prefix and suffix). A number or date that cannot be read
// raises error 13.
QString CondicionFiltro(const QString& campo, const QString& tipo, int operador, const QString& valor);

// The present filter and the condition joined with " AND ".
QString AgregarCondicion(const QString& filtro, const QString& condicion);

}  // namespace telvar::grid
