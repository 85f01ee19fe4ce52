#pragma once
// For tests of windows that print: a scratch printer list whose printers all write PDF files,
// with the shared PDF reader (LectorPdf.h) at hand.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "LectorPdf.h"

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

}  // namespace telvar::reports::testing
