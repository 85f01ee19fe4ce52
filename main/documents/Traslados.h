#pragma once
// Stock transfers: an exit transfer ("TS", documentossalida/itemssalidas) at the sending
// workstation and its entry transfer ("TE", documentosentrada/itemsentradas) at the receiving
// one, tied by a `traslados` row and each entry line's `IdSal`. The review compares both sides
// and says what the transfer panel shows; carrying out creates the entry side (header and
// link in one numbered transaction) or repairs it until both sides hold the same lines.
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
};

class Traslados {
public:
    Traslados(HostTraslado host, PanelTraslado& panel) : h_(std::move(host)), panel_(panel) {}

    // "REVISAR" reviews and shows the state; "EFECTUAR" reviews and then makes the entry side
    // agree with the exit side.
    void EfectuarTraslado(QString modo);
    // The entry transfer's header and its link, numbered in one transaction. True with the new
    // key in `IdDocEnt`.
    bool fCrearEncTE(QString& IdDocEnt);

private:
    Variant Columna(const QString& nombre) const;
    QString NombrePuesto(int idPuesto) const;
    void Reparar(const QString& sal, const QString& ent);
    void CopiarFaltantes(const QString& sal, const QString& ent);

    HostTraslado h_;
    PanelTraslado& panel_;
};

}  // namespace telvar::documents
