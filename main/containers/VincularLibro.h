#pragma once
// "Vincular Excel ..." of the container frame: the costing workbook gets its summary and hidden
// lookup sheets, and each goods row of "COSTEO" its link columns (item key, product, category,
// unit, guide line) from the container's guide lines read once, else from the products. Only
// the workbook changes.
#include "Recordset.h"
#include "Workbook.h"

#include <QHash>
#include <QString>

namespace telvar::containers {

class AnfitrionContenedor;

class VincularLibro {
public:
    explicit VincularLibro(AnfitrionContenedor& host) : host_(host) {}
    void cmdVincular_Click();
    // The link of the chosen file.
    void Vincular(const QString& ruta);

    // The item key of a goods row: container, "-", the row as four digits at least.
    static QString LlaveItem(const QString& conte, int fila);

private:
    void HojaResumen();
    void HojaCatalogo(const QString& hoja, const QString& tabla, const QString& llave, const QStringList& columnas);
    void LigarCosteo();
    void Cerrar(bool abrir);

    AnfitrionContenedor& host_;
    QString conte_;
    xl::Workbook libro_;
};

}  // namespace telvar::containers
