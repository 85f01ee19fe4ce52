#pragma once
// "AutoLlenar..." and "PACK" of the merchandise receipts' and deliveries' panel: the document
// shown fills itself with what its origin document still has pending (stock and over-delivery
// asked line by line, all in one transaction), and its empty lines are packed away.
#include <QString>

#include "Recordset.h"

namespace telvar::documents::imports {

class AnfitrionDocumento;

class AutoLlenado {
public:
    explicit AutoLlenado(AnfitrionDocumento& host) : host_(host) {}
    // 0 fills, 1 packs.
    void CmdEM_Click(int Index);
    // Writes a line per pending row of `saldos` into `tablaItems` of document `idDoc`; true when
    // lines were written and committed. The origin is marked received or delivered when every
    // pending row got its line.
    bool AutoLlenarPendientes(const ado::RecordsetPtr& saldos, const QString& idDoc, const QString& idOrigen,
                              const QString& tablaItems);

    // What a form code fills: its pending view, item table and columns, origin table and state.
    struct Clase {
        QString vista, tablaItems, llaveItem, columnaCant, tablaOrigen, llaveOrigen, estado;
    };
    // nullptr for a form the panel does not serve.
    static const Clase* ClaseDe(const QString& formulario);

private:
    void Llenar(const Clase& c);
    void Empacar(const Clase& c);
    bool Escribir(const Clase& c, const ado::RecordsetPtr& saldos, const QString& idDoc, const QString& idOrigen);

    AnfitrionDocumento& host_;
};

}  // namespace telvar::documents::imports
