#pragma once
// The official books: which books there are, what the window's information panel says, and
// the print action (the print dialog for the book's base name, then the generator into the
// preview from the definition's own data). The window "frmLibros" only lays these out.
#include <QString>
#include <QStringList>
#include <array>

namespace telvar::accounting {

class LibrosOficiales {
public:
    // Rows 0 to 4, columns 0 to 2: column 1 the name shown, column 2 the report suffix.
    std::array<std::array<QString, 3>, 5> Libros;

    LibrosOficiales();

    // The names of the list, in row order.
    QStringList Nombres() const;
    // "06Generar" and the row's suffix; empty outside the books.
    QString NombreBase(int fila) const;
    // "Imprimir " and the row's name.
    QString CaptionImprimir(int fila) const;
    // The three lines of the information panel: month, session date, database.
    static std::array<QString, 3> Informacion();

    // The print action for the list row: false when nothing was produced (dialog cancelled,
    // or the run stopped). Books always go to the preview.
    bool Imprimir(int fila);
    // What the last print asked the dialog for and handed to the generator.
    QString UltimoNombreBase, UltimoReporte;
};

}  // namespace telvar::accounting
