#pragma once
// "Cambiar documentos >" of Herramientas > Mantenimiento > Inventario: one entry or exit document
// (and its voucher) gets a new date, or moves to another warehouse. Only the headers change:
// lines, journal, stock and costs stay as they are.
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

class CambiarDocumentos {
public:
    explicit CambiarDocumentos(dbaccess::TsrADO& ed) : ed_(ed) {}
    // "De un mes a otro...": new date and month code of the header and of its voucher, or of a
    // voucher alone, in one transaction.
    void mnuCambiarDocMes_Click();
    // "De una Bodega a otra...": a new warehouse number for one header, after a confirmation.
    void mnuCambiarDocPto_Click();

private:
    dbaccess::TsrADO& ed_;
};

}  // namespace telvar::tools
