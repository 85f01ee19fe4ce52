#pragma once
// The customer-return item dialog ("FRMITEMSDC"): each line gives back goods of a sold line,
// within the quantity still returnable, with the sale's VAT rate questioned when it changed.
#include "DialogoLineaOrigen.h"

namespace telvar::documents::incoming {

class FrmItemsDC : public DialogoLineaOrigen {
    Q_OBJECT
public:
    explicit FrmItemsDC(QWidget* parent = nullptr);
    static void Registrar();

protected:
    void LeerLineaOrigen(const ado::RecordsetPtr& rs) override;
    bool LimitarCantidad() override;
    bool FijarIVA(bool nueva) override;
};

}  // namespace telvar::documents::incoming
