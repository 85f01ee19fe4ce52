#pragma once
// The counter's price lookup (menu "Ver Precios"): products by words of their name with their
// stock and the price of one list, shown in the pick list; nothing chosen is used afterwards.
#include "Recordset.h"

#include <QString>

namespace telvar::shell {

// The name condition of a keyword and the view values built from it. Without words the
// condition is empty and ClausulaSW is "-1" (every product of the view's own selection).
struct ClausulasPrecios {
    QString ClausulaSW;  // the condition without "WHERE"
    QString ClausulaCW;  // "WHERE ..." or empty
    QString ClausWHERE;  // the same as ClausulaCW
};
ClausulasPrecios ClausulasConsultaPrecios(const QString& palabraClave);

// The view "03ExistenciasGlbVentas" for a keyword and a price list (1 to 5), opened read-only
// on the session connection; nullptr when the view or its statement cannot be opened.
ado::RecordsetPtr AbrirConsultaPrecios(const QString& palabraClave, int lista);

// The whole command: asks keyword and list, warns about a list outside 1 to 5, opens the view
// and shows its rows or says why it cannot.
void ConsultarPrecios();

} // namespace telvar::shell
