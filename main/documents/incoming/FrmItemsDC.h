#pragma once
// The customer-return item dialog ("FRMITEMSDC"): each line gives back goods of a sold line,
// within the quantity still returnable, with the sale's VAT rate questioned when it changed.
#include "DialogoEntradas.h"

namespace telvar::documents::incoming {

class FrmItemsDC : public DialogoEntradas {
    Q_OBJECT
public:
    explicit FrmItemsDC(QWidget* parent = nullptr);
    static void Registrar();

    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    void BuscarLista(bool porCodigo) override;

protected:
    void RefrescarLinea(const QString&) override { ActualizarTotal(); }

private:
    bool Guardar() override;
};

}  // namespace telvar::documents::incoming
