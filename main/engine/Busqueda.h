#pragma once
// The criterion of the search panel: a Find expression on the chosen column, with the typed
// keyword as one literal (text columns: LIKE keyword%, dates: = 'YYYY/MM/DD', others: = number).
#include <QString>

namespace telvar::engine {

// Empty text when the keyword, trimmed, is empty, or on a date column reads as no date.
QString CriterioBusqueda(const QString& columna, int tipo, const QString& palabra);

}  // namespace telvar::engine
