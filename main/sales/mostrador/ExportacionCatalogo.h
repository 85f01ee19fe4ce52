#pragma once
// What the catalogue's export button hands the HTML exporter: the page's style and texts in
// order, the catalogue rows and the photos. The exporter is installed by whoever provides it;
// without one the button says the export is not available.
#include "Recordset.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace telvar::sales {

struct ExportacionCatalogo {
    QList<std::pair<QString, Variant>> estilo;  // property and value, in the order they are set
    QString tituloCarpeta = QStringLiteral("seleccionar un directorio para exportar el Listview");
    QString archivo = QStringLiteral("reporte.html");
    ado::RecordsetPtr rs;
    QString carpetaFotos;
    int calidad = 100;
    int ancho = 256;
    int alto = 256;
    QString sufijo;

    static ExportacionCatalogo Catalogo(const ado::RecordsetPtr& rs, const QString& carpetaFotos, const QString& empresa,
                                        const QString& fecha);

    using Exportador = std::function<void(const ExportacionCatalogo&)>;
    static void Instalar(Exportador e);
    // Runs the installed exporter; false (and the "not available" box) without one.
    static bool Exportar(const ExportacionCatalogo& e);
};

} // namespace telvar::sales
