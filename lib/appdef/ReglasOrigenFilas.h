#pragma once
// What the two lookup windows ("Buscar código": the library's and the main program's) share:
// the search texts that search nothing, the window and grid sizes in twips, the reading of a
// column width list and the title and status texts.
#include <QString>
#include <vector>

namespace telvar::appdef {

class ReglasOrigenFilas {
public:
    static constexpr int AltoEstadoTw = 1575;   // the status strip at the bottom
    static constexpr int MaxAnchos = 11;         // slots of a width list

    // "*" to "****" and "%" to "%%%%": a search text that does not narrow anything.
    static bool EsComodin(const QString& texto);

    // Grid height for a row count (counted as 16 above 15); the window adds the status strip.
    static int AltoGrid(long long filas);
    static int AltoVentana(long long filas) { return AltoGrid(filas) + AltoEstadoTw + 500; }
    static int AnchoVentana(int totalColumnas) { return totalColumnas + 750; }
    static int AnchoGrid(int totalColumnas) { return AnchoVentana(totalColumnas) - 100; }
    static constexpr int TopVentana = 2000;

    // A width list read character by character: digits accumulate into the current entry,
    // ";" closes it, everything else is skipped. `anchos` holds every entry, the last one
    // (not closed by ";") included, so its size is NumCol. A twelfth entry is error 9.
    struct ListaAnchos {
        std::vector<int> anchos;
        int total = 0;
        int NumCol() const { return int(anchos.size()); }
        // Closed entries of width 0 hide their column; the last entry never does.
        bool Oculta(int columna) const { return columna < NumCol() - 1 && anchos[std::size_t(columna)] == 0; }
    };
    static ListaAnchos LeerAnchos(const QString& AncColS);

    // Tab, Delete and the arrows in the grid: the search text empties and Left and Right move
    // the search column within the width list. False for any other key (nothing changes).
    static bool TeclaRejilla(int key, int& colBus, int numCol, QString& texto);

    // "Buscando: << TEXTO >> - Buscando por: campo"
    static QString TituloBusqueda(const QString& texto, const QString& campo);
    // After loading: "Buscando: <<  TEXTO >>- Buscando por: campo"
    static QString TituloCarga(const QString& texto, const QString& campo);
    static QString NoEncontrado(const QString& texto);
};

}  // namespace telvar::appdef
