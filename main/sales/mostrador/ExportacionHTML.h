#pragma once
// What the counter screens hand the HTML exporter: the catalogue's page (its style and texts in
// order, the catalogue rows and the photos) and the online screen's document lines for the preset
// page. The exporter is installed by whoever provides it; without one the screens say the export
// is not available.
#include "Recordset.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

namespace telvar::sales {

struct ExportacionHTML {
    bool predefinida = false;  // the preset page: its own style, thumbnails and folder question
    QWidget* ventana = nullptr;
    QList<std::pair<QString, Variant>> estilo;  // property and value, in the order they are set
    QString tituloCarpeta = QStringLiteral("seleccionar un directorio para exportar el Listview");
    QString archivo = QStringLiteral("reporte.html");
    ado::RecordsetPtr rs;
    QString carpetaFotos;
    int calidad = 100;
    int ancho = 256;
    int alto = 256;
    QString sufijo;

    static ExportacionHTML Catalogo(const ado::RecordsetPtr& rs, const QString& carpetaFotos, const QString& empresa,
                                    const QString& fecha);
    // The lines of a document as the preset page shows them, each with its product's first photo.
    static QString SqlLineas(const QString& IdDoc);
    static ExportacionHTML Lineas(const ado::RecordsetPtr& rs, QWidget* ventana);

    using Exportador = std::function<void(const ExportacionHTML&)>;
    static void Instalar(Exportador e);
    // Runs the installed exporter; false (and the "not available" box) without one.
    static bool Exportar(const ExportacionHTML& e);
};

} // namespace telvar::sales
