#pragma once
// The entry-against-an-order item dialog ("FRMITEMSMI" on a header with Metodo 1): each line
// receives goods of an order line, and boxes above the balance still to receive are questioned.
#include "DialogoLineaOrigen.h"

namespace telvar::documents::incoming {

class FrmItemsEB : public DialogoLineaOrigen {
    Q_OBJECT
public:
    explicit FrmItemsEB(QWidget* parent = nullptr);
    static void Registrar();

    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;

protected:
    void LeerLineaOrigen(const ado::RecordsetPtr& rs) override;
    bool LimitarCantidad() override;
    bool FijarIVA(bool nueva) override;
};

}  // namespace telvar::documents::incoming
