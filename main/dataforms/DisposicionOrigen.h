#pragma once
// The lookup grid's plain rules: the criteria it filters and finds with (the search text
// always one quoted literal), and the column layout in twips from field definitions or from
// a width list.
#include <QString>
#include <vector>

#include "cCampos.h"

namespace telvar::dataforms {

class CriterioOrigen {
public:
    enum class Clase { Texto, Numero, Otro };
    // 200 and 202 are text; 3, 5 and 131 numbers; everything else searches nothing while typing.
    static Clase ClaseDe(int tipo);
    // The search at load: a prefix on text columns, equality on every other type.
    static QString Inicial(const QString& campo, int tipo, const QString& texto);
    // Typing, F4/F5 and F7: anywhere in a text column, equality on a number; empty for other types.
    static QString Busqueda(const QString& campo, int tipo, const QString& texto);
};

struct ColumnaOrigen {
    int ancho = -1;          // twips; -1 keeps the grid's own width
    bool visible = true;
    QString formato;         // display format; empty shows the value as text
    int alineacion = -1;     // 0 left, 1 right, 2 centre; -1 unchanged
};

struct DisposicionOrigen {
    std::vector<ColumnaOrigen> columnas;   // one per field of the recordset
    int NumCol = 0;                        // entries of the width list; 0 with field definitions
    int total = 0;
    int altoGrid = 0, altoVentana = 0, anchoGrid = 0, anchoVentana = 0;

    struct Campo {
        QString nombre;
        int tipo = 0;
    };
    // With at least one definition in `campos` the definitions rule; otherwise the width list
    // (error 9 on a twelfth entry).
    static DisposicionOrigen Calcular(const appdef::cCampos* campos, const QString& AncColS,
                                      const std::vector<Campo>& campoRs, long long filas);
};

}  // namespace telvar::dataforms
