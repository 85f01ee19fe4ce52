#pragma once
// "Importar..." of the commercial-container frame: the staging rows of a container from its
// linked costing workbook, its cells read at fixed columns. Products, prices and documents are
// not touched.
#include <QString>

namespace telvar::containers {

class AnfitrionContenedor;

class ImportarDatosCompra {
public:
    explicit ImportarDatosCompra(AnfitrionContenedor& host) : host_(host) {}
    void CmdImportarDatos_Click();
    // The import of the chosen file.
    void Importar(const QString& ruta);

private:
    AnfitrionContenedor& host_;
};

}  // namespace telvar::containers
