#pragma once
// The item dialog of sales that sell imported container goods ("FRMITEMSFVC"): each line is
// bound to a staged container row (`productos_facturacion`.IDITEM, kept in `IdEnt`), whose key
// the code box takes; the quantity is checked against what the row still has available. The
// pick list can be kept to the document's container and to its client mark.
#include "incoming/DialogoLineaOrigen.h"

class QCheckBox;

namespace telvar::documents::outgoing {

class FrmItemsFVC : public incoming::DialogoLineaOrigen {
    Q_OBJECT
public:
    explicit FrmItemsFVC(QWidget* parent = nullptr);
    static void Registrar();

    void Form_Load() override;
    // F11: the container rows whose name (product code when `porCodigo`) holds the box's words.
    void BuscarLista(bool porCodigo) override;

    QCheckBox* ChkSoloConteACT() const { return chkConte_; }
    QCheckBox* ChkSoloCltACT() const { return chkClt_; }

protected:
    ado::RecordsetPtr AbrirLinea(const QString& CODIGO) override;
    void LeerLineaOrigen(const ado::RecordsetPtr& rs) override;
    bool LimitarCantidad() override;
    bool FijarIVA(bool nueva) override;
    bool Guardar() override;

private:
    static Origen OrigenContenedor();

    QCheckBox* chkConte_ = nullptr;
    QCheckBox* chkClt_ = nullptr;
};

}  // namespace telvar::documents::outgoing
