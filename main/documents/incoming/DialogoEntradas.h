#pragma once
// "Insertar Items de Entradas": the frame the incoming item dialogs share (purchase entries,
// customer returns, entries against an order) and the container-goods sale dialog, whose lines
// are bound to a staged container row. The window with its controls placed in
// twips, the load from the item-dialog contract, the entry fields laid out from the item
// section, the two modes, the code box and its keys, the product search, the field events, the
// deletion of a line, the document total and the sale-price confirmation. What the dialogs do
// differently (lookup, save, statistics) each dialog adds.
#include "items/DialogoItems.h"

#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace telvar::appdef {
class cCampo;
}
namespace telvar::dataforms {
class ModeloRecordset;
class TsrCampo;
}  // namespace telvar::dataforms

namespace telvar::documents::incoming {

class DialogoEntradas : public items::DialogoItems {
    Q_OBJECT
public:
    enum class Clase { DE, DC, EB, FVC };
    explicit DialogoEntradas(Clase clase, QWidget* parent = nullptr);
    ~DialogoEntradas() override;

    // The load: contract values, entry fields, navigation mode on the host's current line.
    virtual void Form_Load();
    void Mostrar(bool Limpiar = false) override;
    void FijarModo(const QString& Modo);
    // The document total: the host's subtotal field the item section names, as it shows.
    void ActualizarTotal();

    // Code box events.
    void txtCodigo_Change();
    void txtCodigo_GotFocus();
    void txtCodigo_KeyPress(int& KeyAscii);
    void txtCodigo_KeyDown(int KeyCode, int Shift);
    // Leaving the box: true keeps the focus there.
    bool txtCodigo_Validate();
    // Entry-field events.
    void Campos_GotFocus(int Index) override;
    void Campos_KeyDown(int Index, int KeyCode) override;
    void Campos_KeyPress(int Index, int KeyAscii) override;
    // Leaving a field: true keeps the focus there.
    bool Campos_Validate(int Index) override;

    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLabel* lblProducto() const { return lblProducto_; }
    QLineEdit* txtST() const { return txtST_; }
    QTableView* DGEstadisticas() const { return dgEst_; }
    dataforms::ModeloRecordset* ModeloEstadisticas() const { return modelo_; }
    // Element i of the field array (0 and 1 hidden, entry fields from 2).
    QList<dataforms::TsrCampo*> Campos() const { return campos_; }
    Clase clase() const { return clase_; }

    // Contract members the host reads after the dialog returns.
    long IdxForm = 0;
    // Working data.
    QString OrigenDoc = QStringLiteral("NAL");
    Decimal TasaDoc = Decimal::fromInt(1);
    appdef::cCampo* CmpCfg = nullptr;
    ado::RecordsetPtr rsExis;

protected:
    // The dialog's lookup fills its product values; the frame runs it and the line refresh.
    void ModoLinea(const QString& Modo) override { FijarModo(Modo); }
    QLineEdit* CajaCodigo() const override;
    QLabel* EtiquetaProducto() const override;
    void MostrarExistencias(const QString& Codigo) override { RefrescarLinea(Codigo); }
    void CancelarItem() override { cmdBD_Click(6); }
    Currency TotalDocumento() override;
    bool EliminarItem() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void AlDescargar() override { rsExis.reset(); }

    // --- for the dialogs ---
    // The value of a section field (its definition's current value) and a value put in it: the
    // field's box shows it where the field has one.
    Variant ValorCampo(const QString& nombre) const;
    void FijarCampo(const QString& nombre, const Variant& v);
    bool TieneCampo(const QString& nombre) const;
    // The key of the current line into the section's update key ("" without lines).
    void LlaveActual();
    // The next line number of "itemsentradas" on the session's connection; 0, told, when the
    // counter gives none (the line is not saved).
    int NumeroLinea();
    // The section's statement run on the host's connection; false, told, when it fails. An empty
    // statement is nothing to write.
    bool EscribirLinea();
    // After the line is written, for purchase documents ("CO", "FC", that case): the sale prices
    // of `codigo` offered under permission "02_020"; the first `listas` lists are offered and
    // those given among the first `escritas` (all when negative) are written; the others show
    // locked. A failure here is told and leaves the saved line as it is.
    void ConfirmarPrecios(const QString& codigo, int listas, int escritas = -1);
    // The product search (F11), with the dialog's view, parameters and price columns.
    virtual void BuscarLista(bool porCodigo) = 0;
    // The settings every search shares; `columna` is the searched column.
    Busqueda BusquedaBase(bool porCodigo, const QString& columnaNombre) const;
    // Formula of field definition `d` with the fields' values, evaluated on the document's
    // connection; "{TasaCambio}" replaced when `conTasa`. `nulo` is set for a NULL result.
    double Formula(const appdef::cCampo& d, bool conTasa, bool* nulo = nullptr);
    void MoverSiguiente(int Index);
    // The product row of the last lookup, where the dialog keeps one (fields "VISTAVAL").
    virtual ado::RecordsetPtr ProductoActual() const { return nullptr; }
    // The line a dialog's line is bound to: the view `VistaVal` (else "01ExistenciasPtoVentasCodigo")
    // with `valores` set where it declares them (`respaldo`, undeclared, added as written), on the
    // host's connection. Null without a view, and, told with `errorApertura`, when it cannot be
    // opened.
    ado::RecordsetPtr AbrirLineaOrigen(const QList<std::pair<QString, Variant>>& valores, const QString& errorApertura,
                                       const QString& respaldo = QString());
    // The key of the line being edited; empty otherwise.
    Variant LineaEditada() const;
    // The search of a return or an entry against an order: name column "NombreProd", view
    // `VistaLst` or "03ExistenciasGlbVentas", the header's third party and the line edited.
    void BuscarLineaOrigen(bool porCodigo, const QString& columnaNit, const QStringList& tiposVenta,
                           const QStringList& columnasCosto);
    QPushButton* cmdCerrar() const { return BotonLinea(8); }
    QGroupBox* MarcoBusqueda() const { return frame2_; }
    // The line column that holds what the code box shows: the product, or the bound line.
    QString ColumnaCodigo() const;
    // The value of the line's column that lookups after a move or a delete are run with.
    Variant CodigoLinea() const;

private:
    void Construir();
    void DisponerCampos();
    void AbrirProducto(int modo);

    Clase clase_;
    QGroupBox* frame2_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* txtCodigo_ = nullptr;
    QLabel* lblProducto_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QTableView* dgEst_ = nullptr;
    dataforms::ModeloRecordset* modelo_ = nullptr;
    QGroupBox* frame3_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QLineEdit* txtCampo0_ = nullptr;
    QGroupBox* frame5_ = nullptr;
    QLineEdit* txtST_ = nullptr;
    QList<dataforms::TsrCampo*> campos_;
    bool cargado_ = false;
};

}  // namespace telvar::documents::incoming
