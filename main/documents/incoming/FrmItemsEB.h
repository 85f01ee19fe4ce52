#pragma once
// The entry-against-an-order item dialog ("FRMITEMSMI" on a header with Metodo 1): each line
// receives goods of an order line, and boxes above the balance still to receive are questioned.
#include "DialogoEntradas.h"

namespace telvar::documents::incoming {

class FrmItemsEB : public DialogoEntradas {
    Q_OBJECT
public:
    explicit FrmItemsEB(QWidget* parent = nullptr);
    static void Registrar();

    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    void BuscarLista(bool porCodigo) override;

protected:
    void RefrescarLinea(const QString&) override { ActualizarTotal(); }

private:
    bool Guardar() override;
};

}  // namespace telvar::documents::incoming
