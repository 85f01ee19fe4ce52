#pragma once
// The texts of the parameter dialog that do not need the window: a parameter's value as shown
// by its format, and the statement of a parameter's lookup.
#include <QString>

namespace telvar {
class TsrParametro;
}

namespace telvar::dataforms {

class TextosParametro {
public:
    // The parameter's value as display text by its format.
    static QString DarFormato(const TsrParametro& prm);

    // The parameter's lookup: the statement and the pick list's column widths for an origin,
    // with the filter text of a text parameter (empty: no filter).
    struct Busqueda {
        QString sql;
        QString anchos;
    };
    static Busqueda SQLBusqueda(const QString& origen, const QString& filtro);
};

}  // namespace telvar::dataforms
