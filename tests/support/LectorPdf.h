#pragma once
// Reads a printed PDF back through Poppler: each page's size, its words with their boxes in
// twips (from the page's top-left corner), the words grouped into text rows, and the page as
// a picture for what has no text (rules, frames, pictures).
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

namespace telvar::test {

// The figures a printed sale shows, in cents: its band ("Subtotal: ", "Iva: ", "Total: "; -1
// when missing) and the net that ends each item row (the rows with a discount per cent; -1 for
// one that ends with no amount).
struct CifrasVenta {
    qint64 subtotal = -1, iva = -1, total = -1;
    QList<qint64> netos;
};

struct Palabra {
    QString texto;
    double x = 0;      // left edge
    double y = 0;      // top edge
    double ancho = 0;
    double alto = 0;
    double derecha() const { return x + ancho; }
};

class LectorPdf {
public:
    explicit LectorPdf(const QString& ruta);
    ~LectorPdf();
    bool valido() const;
    int paginas() const;
    // Page size in twips; pages count from 1.
    double ancho(int pagina) const;
    double alto(int pagina) const;
    // The words of a page in reading order.
    QList<Palabra> palabras(int pagina) const;
    // The words of a page joined by single blanks, row by row (see filas).
    QString texto(int pagina) const;
    // Every page's text, a line a page.
    QString textoCompleto() const;
    // The first word equal to texto on the page; null when there is none.
    const Palabra* buscar(int pagina, const QString& texto) const;
    // The text rows of a page (words whose tops lie within 40 twips), top to bottom, each
    // left to right.
    QList<QList<Palabra>> filas(int pagina) const;
    static QString unir(const QList<Palabra>& fila);
    // A printed amount ("10.800,00", "-3,50") in cents; -1 when the text is not one.
    static qint64 centavos(QString monto);
    // The figures of the sale printed on these rows (each as unir gives it).
    static CifrasVenta cifrasVenta(const QStringList& filas);
    // The page drawn at the given resolution.
    QImage imagen(int pagina, double dpi) const;
    // On a page drawn at 144 dpi (10 twips a pixel): dark anywhere in the 3 x 3 pixels around
    // the twips, so that antialiased hair lines count.
    static bool oscuro(const QImage& img, double twipsX, double twipsY);

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

}  // namespace telvar::test
