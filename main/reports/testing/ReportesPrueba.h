#pragma once
// For tests of windows that print: a scratch printer list whose printers all write PDF files,
// and a reader of a PDF page's words with their positions in twips.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace telvar::reports::testing {

// Installs the printers "Impresora A", "Impresora B" and "PDFCreator" (current: "Impresora A");
// each job writes "<printer>-<n>.pdf" in the folder. Files the program hands to the desktop
// opener are collected in abiertos. Restores the real printers when destroyed.
class ImpresorasPrueba {
public:
    explicit ImpresorasPrueba(const QString& carpeta);
    ~ImpresorasPrueba();
    // The PDF files written so far, oldest first.
    QStringList archivos() const;
    QStringList abiertos;

private:
    QString carpeta_;
};

struct Palabra {
    QString texto;
    double x = 0;  // left edge, twips from the page's left
    double y = 0;  // top edge, twips from the page's top
};

class LectorPdf {
public:
    explicit LectorPdf(const QString& ruta);
    ~LectorPdf();
    bool valido() const;
    int paginas() const;
    // Page size in twips.
    double ancho(int pagina) const;
    double alto(int pagina) const;
    // The words of a page (from 1) in reading order.
    QList<Palabra> palabras(int pagina) const;
    // The words of a page joined by single blanks.
    QString texto(int pagina) const;
    // The first word equal to texto on the page; null when there is none.
    const Palabra* buscar(int pagina, const QString& texto) const;

private:
    struct Datos;
    std::unique_ptr<Datos> d_;
};

}  // namespace telvar::reports::testing
