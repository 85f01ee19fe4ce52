#pragma once
// The program's printers: the platform's, plus the virtual PDF printer "PDFCreator", which is
// always listed and writes "<key>_<date-time>.pdf" into the program folder's "PDF" for the
// desktop to open. The chosen one is the current printer of every report run.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "Canvas.h"

class QPrinter;

namespace telvar::reports {

class Impresoras {
public:
    static const QString NombreIV;

    // The platform's printers in its order, then "PDFCreator" when the platform lacks it.
    static QStringList Lista();
    // The current printer: the one last chosen, else the platform's default, else the first.
    static QString Actual();
    static void setActual(const QString& nombre);
    static bool EsVirtual(const QString& nombre);
    // Folder of the virtual printer's files.
    static QString CarpetaPDF();

    // What tests and hosts replace: the printer list, the default printer, the output of a
    // printer for a report key (a QPrinter set up to print there) and the opener of a finished
    // PDF file.
    struct Entorno {
        std::function<QStringList()> lista;
        std::function<QString()> predeterminada;
        std::function<void(QPrinter&, const QString& nombre, const QString& clave)> destino;
        std::function<void(const QString& ruta)> abrir;
    };
    static void Instalar(Entorno entorno);
    static void Restablecer();

    // A printer object of the current printer for a report key, not yet printing.
    static std::unique_ptr<QPrinter> Crear(const QString& clave);
    // Starts the job: for direct output on the printer itself; for a preview on a scratch file
    // first (so nothing is printed), the printer then pointed back at its destination for the
    // preview's own printing.
    static std::shared_ptr<reportctl::PrinterCanvas> Lienzo(std::unique_ptr<QPrinter> printer, bool vistaPrevia,
                                                            const QString& clave);
    // After a direct job: hands a virtual printer's file to the opener.
    static void Terminado(reportctl::Canvas* lienzo);
};

}  // namespace telvar::reports
