#pragma once
// "Imprimir..." of the windows that print their documents: the report dialog over a base name,
// then one report over the window's data, or, for a batch definition (kind 9), one report per
// record of the view the definition names, with Esc asking to cancel between records. Every
// step runs under the "Error Inesperado DR" question (Abort, Retry, Ignore).
#include <QString>
#include <QStringList>
#include <functional>

#include "Recordset.h"

namespace telvar::reports {

struct ImpresionLote {
    QString BaseReporte;   // report base name the dialog offers
    QString Ventana;       // the window the dialog remembers its choice for
    ado::RecordsetPtr Datos;  // first source of a report that is no batch (may be none)
    // Whether a report that is no batch also takes the dialog's Excel choice.
    bool ExcelInformeUnico = false;
    // The caller's flags: a batch is printing; Esc was pressed meanwhile.
    bool* Imprimiendo = nullptr;
    bool* CancelarSolicitado = nullptr;
    // The window's exit button loses (false) and gets back (true) its Esc binding.
    std::function<void(bool)> EscCierra;
    // Report keys handed to the generator, in order.
    QStringList* ReportesGenerados = nullptr;

    // Runs the command; whichever way it ends, the batch flag is down and Esc closes again.
    void Imprimir();

private:
    void Pasos();
};

}  // namespace telvar::reports
