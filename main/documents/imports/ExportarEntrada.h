#pragma once
// "Exportar" of the entries' panel: the saved item lines of the entry shown go to a workbook
// (sheet "FACTURA", headings in row 10) that the user names and that then opens on the desktop.
#include <QString>

namespace telvar::documents::imports {

class AnfitrionDocumento;

class ExportarEntrada {
public:
    explicit ExportarEntrada(AnfitrionDocumento& host) : host_(host) {}
    void Bt5_1_Click();

    // The parts of a minimum description "name | brand | reference": the first three, trimmed.
    struct PartesNombre {
        QString nombre, marca, referencia;
    };
    static PartesNombre Partes(const QString& nombreEspMin);

private:
    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
