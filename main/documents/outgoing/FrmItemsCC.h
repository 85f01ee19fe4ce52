#pragma once
// "Insertar Items de Salidas" of quotations whose line values are the item section's own fields:
// the field controls laid out from the section, the product found by code or by words of its
// name, the stock of every workstation, the quantity, stock and minimum-price rules before a
// line is written through the section's statement, Ctrl+P to pay and print, and the discount
// limits changed by an authorised user.
#include "items/DialogoItems.h"

#include <QList>

class QGroupBox;
class QLineEdit;

namespace telvar::appdef {
class cCampo;
}
namespace telvar::dataforms {
class TsrCampo;
}

namespace telvar::documents::outgoing {

class FrmItemsCC : public items::DialogoItems {
    Q_OBJECT
public:
    explicit FrmItemsCC(QWidget* parent = nullptr);
    ~FrmItemsCC() override;
    static void Registrar();

    void Form_Load();
    void Mostrar(bool Limpiar = false) override;
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;
    void MostrarExistencias(const QString& Codigo) override;
    void FijarModo(const QString& Modo);
    // The pick list of "03ListaServiciosPCT" (by code when Shift is not 0).
    void BuscarLista(int Shift);
    void BarraEstado_DblClick() { CambiarDescuentos(); }

    void txtCodigo_KeyDown(int KeyCode, int Shift);
    void txtCodigo_KeyPress(int& KeyAscii);
    bool txtCodigo_Validate();
    void txtCodigo_Change();
    void Campos_GotFocus(int Index) override;
    void Campos_KeyPress(int Index, int KeyAscii) override;
    void Campos_KeyDown(int Index, int KeyCode) override;

    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLineEdit* txtST() const { return txtST_; }
    QList<dataforms::TsrCampo*> Campos() const { return campos_; }
    QPushButton* cmdBD(int i) const { return BotonLinea(i); }

    // The host's document total: its subtotal field of the item section.
    Currency TotalDocumento() override;

    bool IgnorarCambio = false;
    ado::RecordsetPtr RsProducto;
    ado::RecordsetPtr rsExis;

protected:
    void ModoLinea(const QString& Modo) override { FijarModo(Modo); }
    void RefrescarLinea(const QString& codigo) override { MostrarExistencias(codigo); }
    QLineEdit* CajaCodigo() const override { return txtCodigo_; }
    void CancelarItem() override { cmdBD_Click(6); }
    bool EliminarItem() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool Guardar() override;
    void Construir();
    void DisponerCampos();
    void MoverSiguiente(int Index);
    // A value put in control i and in its section field, as typed.
    void FijarCampo(int i, const Variant& v);
    // The section field's value, and a value given to it (and to its control, when it has one).
    Variant ValorCampo(const QString& nombre) const;
    void FijarValor(const QString& nombre, const Variant& v);
    bool TieneCampo(const QString& nombre) const;
    // The product values of a lookup or pick row: price, cost, origin, global stock, VAT rate.
    void TomarProducto(ado::Recordset& rs);
    // The new line's fields from the held product (`conReferencia` after a pick).
    void LlenarLinea(bool conReferencia);
    void IngresarCodigo();
    void EscribirCodigo(const QString& texto);

    QLineEdit* txtCodigo_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QLineEdit* txtST_ = nullptr;
    QList<dataforms::TsrCampo*> campos_;
    bool cargado_ = false;
};

}  // namespace telvar::documents::outgoing
