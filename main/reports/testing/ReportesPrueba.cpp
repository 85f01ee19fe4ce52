/*
 * Swaps the program's printer hooks for three printers that write PDF files into one folder, until
 * the object is destroyed.
 */
#include "ReportesPrueba.h"

#include <QDir>
#include <QPrinter>

#include "Impresoras.h"

namespace telvar::reports::testing {

ImpresorasPrueba::ImpresorasPrueba(const QString& carpeta) : carpeta_(carpeta) {
    QDir().mkpath(carpeta);
    Impresoras::Entorno e;
    e.lista = [] { return QStringList{QStringLiteral("Impresora A"), QStringLiteral("Impresora B"), QStringLiteral("PDFCreator")}; };
    e.predeterminada = [] { return QStringLiteral("Impresora A"); };
    e.destino = [carpeta](QPrinter& p, const QString& nombre, const QString&) {
        // The counter is shared by every instance in the process, so a later job does not
        // overwrite an earlier file even in the same folder.
        static int n = 0;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(carpeta + QLatin1Char('/') + nombre + QLatin1Char('-') + QString::number(++n) +
                            QStringLiteral(".pdf"));
    };
    // The hook keeps this object's address, so the object must stay in place while it is
    // installed.
    e.abrir = [this](const QString& ruta) { abiertos.append(ruta); };
    Impresoras::Restablecer();
    Impresoras::Instalar(std::move(e));
}

ImpresorasPrueba::~ImpresorasPrueba() { Impresoras::Restablecer(); }

QStringList ImpresorasPrueba::archivos() const {
    QStringList l;
    const auto infos = QDir(carpeta_).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
    // Empty files are left out: a file may exist before anything has been written to it.
    for (const auto& i : infos)
        if (i.size() > 0) l.append(i.absoluteFilePath());
    return l;
}

}  // namespace telvar::reports::testing
