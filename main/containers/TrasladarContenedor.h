#pragma once
// "Trasladar" of the container frame: every exit document of the container shown gets its
// transfer entry at the container's destination workstation, linked, at the right workstation
// and with the exit document's lines, repaired on later runs.
#include "Recordset.h"

#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

class AnfitrionContenedor;

class TrasladarContenedor {
public:
    explicit TrasladarContenedor(AnfitrionContenedor& host);
    void cmdTrasladar_Click();
    // The transfer entry of the exit-document row (IdDocSal, Tercero, PtoDes) and its link;
    // `IdDocEnt` receives the new key. False when nothing was written.
    bool fCrearEncTR(ado::Recordset& fila, QString& IdDocEnt);
    // Brings the transfer of the exit-document row into order.
    void EfectuarTrasladoIMP(ado::Recordset& fila);

private:
    bool LineasEnPaso(const QString& idDocSal, ado::Recordset& entrada);
    void Reconstruir(const QString& idDocSal, const QString& idDocEnt, bool borrar);
    void Copiar(const QString& idDocSal, const QString& idDocEnt);

    AnfitrionContenedor& host_;
    dbaccess::TsrADO* ed_ = nullptr;
    QString salida_;
    int destino_ = 0;
};

}  // namespace telvar::containers
