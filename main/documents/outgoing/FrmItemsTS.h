#pragma once
// "Insertar Items de Salidas" of exit transfers: code, quantity and unit value per line, the
// stock of every workstation beside them, lines past the local stock only where the workstation
// allows negative stock, valued at the product's cost when the inventory option says so.
#include "DialogoCajas.h"

namespace telvar::documents::outgoing {

class FrmItemsTS : public DialogoCajas {
    Q_OBJECT
public:
    explicit FrmItemsTS(QWidget* parent = nullptr);
    static void Registrar();

    void Form_Load() override;
    void Mostrar(bool Limpiar = false) override;
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    void MostrarExistencias(const QString& Codigo) override;
    // The product search over "03ExistenciasPtoTS" (by code when `porCodigo`).
    void BuscarLista(bool porCodigo) override;

    void txtCodigo_KeyDown(int KeyCode, int Shift) override;
    void txtCodigo_KeyPress(int& KeyAscii) override;
    bool txtCodigo_Validate() override;
    void txtCampo_Change(int Index) override;
    void txtCampo_GotFocus(int Index) override;
    void txtCampo_KeyPress(int Index, int& KeyAscii) override;

    bool ValorizarCosto = false;

protected:
    void RefrescarLinea(const QString& codigo) override { MostrarExistencias(codigo); }
    void CargarAlMostrar() override;
    bool EliminarItem() override;

private:
    bool Guardar() override;
    void PrecioDeLista(bool llenar);
};

}  // namespace telvar::documents::outgoing
