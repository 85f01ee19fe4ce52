#pragma once
// The purchase-entry item dialog ("FRMITEMSDE"): products by code, barcode or search, with
// their cost, stock and purchase statistics; formula fields with the exchange rate; sale prices
// confirmed for purchase documents.
#include "DialogoEntradas.h"

namespace telvar::documents::incoming {

class FrmItemsDE : public DialogoEntradas {
    Q_OBJECT
public:
    explicit FrmItemsDE(QWidget* parent = nullptr);
    static void Registrar();

    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    // The statistics grid: open physical counts ("CF"), the section's statistics view, or the
    // last six purchase prices; then the document total.
    void MostrarEstadisticas(const QString& codigo);
    void BuscarLista(bool porCodigo) override;

    Decimal TarifaIVA;
    ado::RecordsetPtr RsProducto;

protected:
    void RefrescarLinea(const QString& codigo) override { MostrarEstadisticas(codigo); }
    ado::RecordsetPtr ProductoActual() const override { return RsProducto; }

private:
    bool Guardar() override;
    // Reader mode: a barcode becomes its product's code; false when the pick among several
    // products was left without a choice.
    bool Lector(QString& CODIGO);
    void Columna(int indice, int anchoTw, const QString& titulo, const QString& formato = QString(), int alineacion = -1);
};

}  // namespace telvar::documents::incoming
