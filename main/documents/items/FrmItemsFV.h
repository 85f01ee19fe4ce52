#pragma once
// "Insertar Items de Salidas" with fixed boxes (quantity, unit price, line subtotal): the line
// editor of sales invoices. Lines go to itemssalidas through LineasSalida after the sales-invoice
// rules; the stock per workstation shows in the grid, the document total below it.
#include "DialogoItems.h"

#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace telvar::documents::items {

class FrmItemsFV : public DialogoItems {
    Q_OBJECT
public:
    explicit FrmItemsFV(QWidget* parent = nullptr);
    ~FrmItemsFV() override;

    static void Registrar();

    void Mostrar(bool Limpiar = false) override;
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;

    // The window's routines, public for the tests as the buttons and keys reach them.
    void Form_Load();
    void cmdBD_Click(int Index);
    void MostrarExistencias(const QString& Codigo) override;
    bool EliminarItem() override;
    using DialogoItems::GuardarItem;
    void ActualizarTotal();
    void FijarModo(const QString& Modo);
    void BarraEstado_DblClick() { CambiarDescuentos(); }
    // Enter in the code box while adding; the search list (F11; `porCodigo` with a modifier).
    void IngresarCodigo();
    void BuscarLista(bool porCodigo);
    // Leaving the code box: false keeps the focus there.
    bool ValidarCodigo();

    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLineEdit* txtCampo(int i) const { return txtCampo_.value(i); }
    QPushButton* cmdBD(int i) const { return cmdBD_.value(i); }
    QLabel* lblProducto() const { return lblProducto_; }
    QLineEdit* txtST() const { return txtST_; }
    Currency SubTotalDoc;
    int AvisosIVA = 0;

protected:
    void CancelarItem() override { cmdBD_Click(6); }
    Currency TotalDocumento() override {
        ActualizarTotal();
        return SubTotalDoc;
    }
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Esc: the cancel button of the mode (6 while a line is pending, else 8).

private:
    bool Guardar() override;
    void CampoRecibeFoco(int i);
    void CampoCambio();
    void PosPanel();
    void MoverA(int Index);
    QString TextoCodigo() const;

    QLineEdit* txtCodigo_ = nullptr;
    QLabel* lblProducto_ = nullptr;
    QHash<int, QLineEdit*> txtCampo_;
    QHash<int, QPushButton*> cmdBD_;
    QLineEdit* txtST_ = nullptr;
    bool Ocupado = false;
    bool cargado_ = false;
};

}  // namespace telvar::documents::items
