#pragma once
// Start-up wiring of the report subsystem: the print dialog's window, the main window's report
// control and logos for the generator, and the print hooks of the data windows' command bar and
// of the menu's report items.
#include <QString>

#include "Recordset.h"

class QWidget;

namespace telvar::engine {
class BotonesStandard;
}

namespace telvar::reports {

class DlgImpresora;

void InstalarReportes();
// Copies the starter report definitions into a folder, leaving files already there as the user
// keeps them (a starter line still printing an amount in whole pesos takes the cents).
void InstalarReportesIniciales(const QString& carpeta);

// The Preview / Print of a data window: the dialog, then the generator over the window's data
// (RS1 instead when the caller names its own report in TituloRpt). Destino follows the dialog.
void ImprimirFormulario(engine::BotonesStandard& bar, long& Destino, const ado::RecordsetPtr& RS1,
                        const QString& TituloRpt);

// The print dialog's window over its logic (for screenshots and tests).
QWidget* CrearVentanaImpresora(DlgImpresora& d, QWidget* parent = nullptr);

}  // namespace telvar::reports
