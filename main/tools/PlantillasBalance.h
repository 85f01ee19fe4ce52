#pragma once
// Panel 5's "Balance...", "Nueva plantilla" and "Modificar plantilla": a folder of balance
// workbooks under the program folder; a chosen one is copied and filled with the account rows
// shown, the inventory summary below its marker and the foreign-currency rates.
#include "AnfitrionHerramienta.h"

namespace telvar::tools {

class PlantillasBalance {
public:
    explicit PlantillasBalance(AnfitrionHerramienta& host) : host_(host) {}
    void cmdBalance_Click(int indice);

    // The templates folder, created when missing; empty after telling that it could not be.
    static QString CarpetaPlantillas();
    // The program's own template: "SaldosCuentas", "CUADRE" with its marker and "TASAS".
    static bool EscribirPlantilla(const QString& ruta);
    // Extension of new templates (the workbook layer writes no older format).
    static inline const QString kExtension = QStringLiteral("xlsx");

private:
    void CrearPlantilla(int cuantas);
    void ExportarBalance(const QString& descripcion, const QString& tipo, const QString& extension, const QString& plantilla);
    void AutoAjustarTasas();
    AnfitrionHerramienta& host_;
};

}  // namespace telvar::tools
