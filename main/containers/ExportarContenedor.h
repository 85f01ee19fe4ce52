#pragma once
// "Exportar" of the container frames: the container's general data, its goods as the server
// lists them and a commercial invoice of its guide lines in blocks per client and supplier, in
// a new workbook the user saves and then sees. Nothing in the database or the window changes.
#include "Recordset.h"
#include "Workbook.h"

#include <QString>

namespace telvar::containers {

class AnfitrionContenedor;

class ExportarContenedor {
public:
    explicit ExportarContenedor(AnfitrionContenedor& host) : host_(host) {}
    void Bt5_1_Click();

private:
    bool Permitido();
    void InformacionGeneral(xl::Worksheet hoja);
    void Titulos(xl::Worksheet hoja, const QString& a1);
    // False when the view could not be read (told).
    bool RelacionMercancia(xl::Worksheet hoja);
    // False when there are no lines (told).
    bool Factura(xl::Worksheet hoja);
    // The name chosen (asked again once when taken); empty when cancelled.
    QString NombreArchivo();

    AnfitrionContenedor& host_;
    QString salida_;
};

}  // namespace telvar::containers
