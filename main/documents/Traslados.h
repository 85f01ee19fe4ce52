#pragma once
// Stock transfers: an exit transfer ("TS", documentossalida/itemssalidas) at the sending
// workstation and its entry transfer ("TE", documentosentrada/itemsentradas) at the receiving
// one, tied by a `traslados` row and each entry line's `IdSal`. The review compares both sides
// and says what the transfer panel shows; carrying out creates or repairs the entry side until
// both sides hold the same lines, in one transaction that holds the exit header. The year's
// review lists broken links; the legacy repair ties the lines of transfers made before the
// entry lines carried `IdSal`.
#include <QString>
#include <functional>

#include "Recordset.h"
#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents {

class GuardarDocumento;

// What the transfer panel shows: the button's caption, the state label, the sending and
// receiving workstations' names and the entry transfer's number.
struct PanelTraslado {
    QString Caption = QStringLiteral("Efectuar Traslado");
    QString Estado = QStringLiteral("No se ha efectuado");
    QString PtoSal;
    QString PtoEnt;
    QString NumTE;
};

struct HostTraslado {
    dbaccess::TsrADO* ED = nullptr;
    std::function<ado::RecordsetPtr()> Encabezado;  // the window's header data set, current row shown
    std::function<ado::RecordsetPtr()> Lineas;      // the window's line data set
    GuardarDocumento* Numeracion = nullptr;         // numbers and runs the entry header's statements
    int PuestoActivo = 0;
    QString NombrePuestoActivo;
    double FechaProg = 0;
    QString Mes;
    QString Periodo;
    QString PrefijoId;
    int NivelUsuario = 0;
};

class Traslados {
public:
    Traslados(HostTraslado host, PanelTraslado& panel) : h_(std::move(host)), panel_(panel) {}

    // "REVISAR" reviews and shows the state; "EFECTUAR" reviews and then makes the entry side
    // agree with the exit side, all or nothing.
    void EfectuarTraslado(QString modo);
    // The entry transfer's header and its link, numbered in the open transaction (or one of its
    // own). True with the new key in `IdDocEnt`.
    bool fCrearEncTE(QString& IdDocEnt);
    // The lighter review: lines paired by position, unit values compared; writes nothing.
    void RevisarTR();
    // Every transfer of the year: orphan entries, exits never received, entries without link,
    // exit lines received twice; the report in the text viewer (level 3 and up).
    void cmdRevisarTR();
    // Ties the entry lines of legacy transfers to their exit lines by position (level 5), one
    // transaction per transfer; stops at the first failure.
    void CmdAsociarTR();
    // The year's report text; empty when nothing is wrong.
    QString InformeTraslados();

private:
    // What the review worked out for a carry-out.
    struct Revision {
        QString sal, ent;
        bool crear = false;
        bool mover = false;
        bool vaciar = false;
        int ptoDestino = 1;
    };
    Variant Columna(const QString& nombre) const;
    QString NombrePuesto(int idPuesto) const;
    int PuestoDestino(const QString& destino) const;
    // False when the review stopped (or, in a review, once the state is shown).
    bool Revisar(bool efectuar, Revision& r);
    bool Efectuar(Revision& r);
    // The refusals of a creation, before anything is written.
    bool PuedeCrear(QString& tercero, int& ptoSal, int& ptoDestino);
    bool EscribirTE(const QString& tercero, int ptoSal, int ptoDestino, QString& IdDocEnt);
    bool Reparar(const QString& sal, const QString& ent);
    bool CopiarFaltantes(const QString& sal, const QString& ent);
    void Deshacer();

    HostTraslado h_;
    PanelTraslado& panel_;
};

}  // namespace telvar::documents
