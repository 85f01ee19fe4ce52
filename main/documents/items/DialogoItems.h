#pragma once
// What the sales item dialogs share: the item-dialog contract, the state of the product shown,
// the four status panels, the question before a dialog with a pending line goes away, and the
// end of the modal display by hiding (the document window reads `Imprimir` and then releases
// the dialog).
#include <QDialog>
#include <QString>

#include "Currency.h"
#include "Decimal.h"
#include "FrmItems.h"
#include "Recordset.h"

#include <QList>
#include <utility>

class QLineEdit;

namespace telvar {
class BarraEstado;
}
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::documents::items {

// A rate or amount as stored: text is read as written (either decimal mark), numbers through
// their shortest text, so 0.15 stays 0.15; empty, null and unreadable give 0.
Decimal DecimalDe(const Variant& v);
// A general parameter's value; empty when the session has none.
Variant ParametroGeneral(const QString& nombre);
bool Verdadero(const Variant& v);

// The wait cursor while a lookup runs.
class Espera {
public:
    Espera();
    ~Espera();
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
};

class DialogoItems : public QDialog, public FrmItems {
    Q_OBJECT
public:
    explicit DialogoItems(QWidget* parent = nullptr);
    ~DialogoItems() override;

    // The contract the document window and the item bar call.
    virtual void Mostrar(bool Limpiar = false) = 0;
    virtual bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) = 0;
    // Panel 1: the position among the lines (0 without a current line), " / " and their number.
    void PosRS();

    // State of the line and of the product shown.
    bool Agregando = false;
    bool Editando = false;
    dbaccess::TsrADO* CnDoc = nullptr;
    ado::RecordsetPtr RsPrimary;
    Currency PrecioLis;
    Currency PrecioCos;
    Currency PrecioMinimo;
    Currency ExisGlo;
    Currency ExisLoc;
    QString Origen;
    Decimal IVA;
    bool ManejaExistencia = true;
    Decimal MaxDN;
    Decimal MaxDI;
    bool TieneDescuentoTC = false;
    Decimal DescuentoTC;
    bool PermiteExisNeg = false;
    int UsarLector = 0;

    bool LanzarPrecioMinimo = false;
    bool DISTINGUIR_NAL_IMP = false;
    bool PresionoF1 = false;
    bool ErrorCarga = false;

    // Load steps the three dialogs share: the general parameters of the price floor
    // ("LANZARPRECIOMINIMO", "DISTINGUIR_NAL_IMP", "MaxDesNal", "MaxDesImp"), the customer
    // type's discount (TC becomes 1 when it has no row) and whether lines may pass the stock
    // ("CT" yes, "TS"/"TE" no, else the workstation's PerExNe).
    void CargarParametros();
    void CargarTipoCliente();
    void CargarExisNeg();
    // The discount rate in force and the floor it gives, without the cost floor.
    Decimal TasaDescuento() const;
    Currency MinimoSinPiso() const;
    // Double click on the status bar: new maximum rates for this dialog after "03_001".
    void CambiarDescuentos();

    // The product search list over `vista` with the clauses of the searched text; the row
    // chosen gives its code, and PrecioLis its "PrecioVenta". Parameters the view lacks are
    // skipped. False when nothing was chosen (a failed view and no rows have their messages).
    struct Busqueda {
        QString vista;
        QString texto;
        QString columna;
        QString modo = QStringLiteral("CONTIENE");
        QList<std::pair<QString, bool>> opciones;  // "SoloDestacados", "OcultarAgotados"
        dbaccess::TsrADO* conexionVista = nullptr;  // where the view is generated (fmED)
    };
    bool BuscarProducto(const Busqueda& b, QString& codigo);
    // Reader mode: the text as a product code or a barcode. True to go on with CODIGO (one
    // product, or a query that could not run: the text as typed); false when no product has it
    // or several do (they are offered in a pick list and the chosen code lands in `caja`).
    bool ResolverLector(QString& CODIGO, QLineEdit* caja);

    BarraEstado* BarraEstadoItems() const { return barra_; }
    // Panels 2 to 4: "PV: " and the list price, "Exis. Glob: " and "Exis. Local: " with the stocks.
    void PanelPrecio();
    void PanelExisGlobal();
    void PanelExisLocal();

    // The question before a pending line is dropped: true when the dialog may go (the pending
    // line was cancelled), false when the user went back to the document.
    bool PuedeDescargar();
    // Ctrl+P: the pending line is saved (or cancelled when its code is empty); a refused save
    // stops here. Then the payment split; when it is done `Imprimir` is set and the modal
    // display ends. A dialog that may not go stays shown.
    void Terminar(const QString& codigoPendiente);

protected:
    // The item bar's cancel and save of the pending line.
    virtual void CancelarItem() = 0;
    virtual bool GuardarItem() = 0;
    // The document total handed to the payment split.
    virtual Currency TotalDocumento() = 0;
    // Places the status bar at the bottom of the dialog's layout.
    void PonerBarraEstado(QWidget* contenedor);
    // The stock rows of view `vista` for one product, on the document's connection; null, told,
    // when the view cannot be opened.
    ado::RecordsetPtr AbrirExistencias(const QString& vista, const QString& codigo);
    // Deletes the current line and shows the one now at its place (the last when it was the last);
    // false when the delete was refused.
    virtual bool EliminarItem() = 0;
    bool EliminarYMostrar();

    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    BarraEstado* barra_;
};

}  // namespace telvar::documents::items
