#pragma once
// What the day's accounting window does, without the window: posting the day's entry or exit
// documents through the posting object, pre-approving the day (or reverting it) with the
// embedded day script, and the mode switch of the pre-approval button. The window only lays
// out the buttons and the grid and calls these.
#include <QString>
#include <QStringList>
#include <functional>

#include "Recordset.h"

namespace telvar::accounting {

class InterfaceDia {
public:
    static inline const QString kPreAprobar = QStringLiteral("PreAprobar Dia");
    static inline const QString kRevertir = QStringLiteral("Revertir PreAprobado");

    // The caption of the pre-approval button, which carries the mode.
    QString CaptionAP = kPreAprobar;
    // The listed documents (replaced at every posting click).
    ado::RecordsetPtr Documentos;

    // Shows the listed documents; the grid may hand back another recordset.
    std::function<void(ado::RecordsetPtr&)> CargarRejilla;

    // Posting of the day's entries (0) or exits (1); `titulo` is the window's caption.
    void Contabilizar(int indice, const QString& titulo);
    // Pre-approves the day, or reverts it, as the button's caption says.
    void PreAprobar();
    // Approval of the day: only the permission is asked so far.
    void AprobarDia();
    // Click on the free area of the button bar: switches the pre-approval mode.
    void AlternarModo();

    // The day reports ("Imprimir..."): a variant of "03ResumenFiscal" printed once, or a
    // batch definition (TipoInforme 9) printed once per row of the audit view.
    void Informes();
    // True while a batch prints; Esc then sets CancelarSolicitado instead of closing.
    bool Imprimiendo = false;
    bool CancelarSolicitado = false;
    // The window's exit button loses (false) and gets back (true) its Esc binding.
    std::function<void(bool)> EscCierra;
    // Report keys handed to the generator by the last run, in order (for the tests).
    QStringList ReportesGenerados;

    // The day's date as the messages show it.
    static QString FechaCorta();

private:
    void ContabilizarPasos(int indice, const QString& titulo);
    static QString DocumentoPendiente(ado::Recordset& doc, const QString& motivo);
};

}  // namespace telvar::accounting
