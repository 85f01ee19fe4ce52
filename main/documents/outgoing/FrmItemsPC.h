#pragma once
// "Insertar Items de Pedidos" of customer orders: quantity, unit value and units per pack per
// line, with the subtotal and the product's photos; a barcode (reader in use) stands for its
// product's code.
#include "DialogoCajas.h"

namespace telvar::documents::outgoing {

class FrmItemsPC : public DialogoCajas {
    Q_OBJECT
public:
    explicit FrmItemsPC(QWidget* parent = nullptr);
    static void Registrar();

    void Form_Load() override;
    void Mostrar(bool Limpiar = false) override;
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    // The products of "03ListaPedClt" whose name (code when `porCodigo`) holds the code box's words.
    void BuscarLista(bool porCodigo) override;

    void txtCampo_Change(int Index) override;
    void txtCampo_GotFocus(int Index) override;
    void txtCampo_LostFocus(int Index) override;

protected:
    bool EliminarItem() override;

private:
    bool Guardar() override;
};

}  // namespace telvar::documents::outgoing
