#pragma once
// What the month-close window does, without the window: the fixed sequence of review steps
// (each a named view listing the month's inconsistent vouchers), the review-only mode with its
// step choice, and the month's pre-approval with the embedded month script, refused while a
// document of a posting type has no live voucher.
#include <QString>
#include <array>
#include <functional>

#include "Recordset.h"

namespace telvar::accounting {

struct PasoRevision {
    QString Nombre;
    QString Vista;
    bool Revisado = false;
    QString FormLink;
    int IdxLink = 0;
};

class CierreMes {
public:
    CierreMes();

    std::array<PasoRevision, 7> PasosRevision;
    int PasoActual = 0;
    // The current step's rows.
    ado::RecordsetPtr Datos;

    // The state the window shows.
    QString CaptionPaso = QStringLiteral("Revisar Integridad Mes Incoherente");
    bool SoloRevisar = false;
    bool MenosHabilitado = false;
    bool MasHabilitado = false;
    bool AprobarHabilitado = false;
    // While "PreAprobar Documentos" waits: what keeps it and what to do next; empty once it may run.
    QString Aviso;
    // Form and key column a double click on a listed row follows (empty: none).
    QString FormLink;
    int IdxLink = 0;

    // Loads the step's rows into the grid; the grid may hand back another recordset.
    std::function<void(ado::RecordsetPtr&)> CargarRejilla;

    // The step button.
    void EjecutarPaso();
    void Mas();
    void Menos();
    void setSoloRevisar(bool on);
    // "PreAprobar Documentos".
    void AprobarMes();

private:
    bool Pasos();  // true when the step listed rows
    // The sentence for a step that listed `filas` rows, or for the state the review is in.
    void AvisoPaso(int filas);
    void AvisoEstado();
    // The month's documents of a posting type with no live voucher, one per line; empty when none.
    QString SinContabilizar();
};

}  // namespace telvar::accounting
