#pragma once
// The configurable item dialogs ("Insertar Items de Salidas" with field controls laid out from
// the items section of the form definition): the quotation dialog FrmItemsCT and the configurable
// sales dialog FrmItemsDS. What they share lives here: the layout, the code box and its keys,
// the product lookup and search list, the item bar, the field entry, the serial scanner and
// scale, and the save through the section's own statement. Where the two differ (currency,
// stock grid and credit labels, which rule set checks a line) `clase_` decides.
#include "DialogoItems.h"

#include <QList>
#include <QTimer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace telvar {
class SerialComm;
}
namespace telvar::dataforms {
class TsrCampo;
}
namespace telvar::grid {
class BtnsItems;
}

namespace telvar::documents::items {

class DialogoCampos : public DialogoItems {
    Q_OBJECT
public:
    enum class Clase { CT, DS };
    DialogoCampos(Clase clase, QWidget* parent = nullptr);
    ~DialogoCampos() override;

    void Mostrar(bool Limpiar = false) override;
    bool EstaEnLista(QString& CODIGO, const QString& QueryTEXT = QString()) override;

    // The routines, public for the tests as the buttons, keys and timer reach them.
    void Form_Load();
    void Btns_ItemClick(int Accion);
    void FijarModo(const QString& Modo);
    void MostrarExistencias(const QString& Codigo) override;
    bool EliminarItem() override;
    void BuscarLista(bool conModificador);
    void IngresarCodigo();
    bool ValidarCodigo();
    void CampoRecibeFoco(int Index);
    void CampoEnter(int Index);
    void CampoKeyDown(int Index, int KeyCode);
    // Opens the port for the scanner ("CODIGO") or a weight for field Index ("PESO").
    void IniciarEscaner();
    void IniciarPeso(int Index);
    // One tick of TMP: what the port received since the last tick.
    void TMP_Timer();
    void LeerPuerto(const QString& recibido);

    // The port the scanner and the scale are read from: the main window's unless one is set.
    void setPuerto(SerialComm* p) { puerto_ = p; }
    SerialComm* Puerto() const;

    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLabel* lblProducto() const { return lblProducto_; }
    QList<dataforms::TsrCampo*> Campos() const { return campos_; }
    grid::BtnsItems* Btns() const { return btns_; }
    QPushButton* cmdCerrar() const { return cerrar_; }
    QCheckBox* ChkOcultarAgotados() const { return chkAgotados_; }
    QCheckBox* ChkDestacados() const { return chkDestacados_; }
    QLabel* lblPlan() const { return lblPlan_; }
    QLabel* lblDisp() const { return lblDisp_; }
    QLabel* lblReferencia2() const { return lblReferencia2_; }
    QTimer& TMP() { return tmp_; }


    // State of the line and of the document.
    bool REMATE = false;
    QString ModoPuerto;
    int IdxCampoPeso = -1;
    int GramosUnd = 1;
    Decimal UndEmp = Decimal::fromInt(1);
    QString UndCom;
    QString IdSalidaAct;
    QString OrigenDoc = QStringLiteral("NAL");
    Decimal TasaCambioDoc = Decimal::fromInt(1);
    int MonedaDoc = 1;
    QString FormatoValor = QStringLiteral("Currency");
    QString TipoESDoc = QStringLiteral("PORUND");
    bool ControlPV = false, ControlCxC = false, ControlExis = false, PermitirCN = false;
    QString CodPlan;
    Currency CupoDisp;
    ado::RecordsetPtr RsArticulos;
    // Errors the item bar trapped while the dialog lives; the first two of a closed item list
    // reopen it silently.
    int ErroresBarra = 0;

protected:
    void CancelarItem() override { Btns_ItemClick(6); }
    Currency TotalDocumento() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    bool Guardar() override;
    void DisponerCampos();
    void MoverSiguiente(int Index);
    Variant ValorCampo(const QString& nombre) const;
    void FijarValorCampo(const QString& nombre, const Variant& v);
    dataforms::TsrCampo* CampoDe(const QString& nombre) const;
    double Formula(const QString& formula, bool conTasa);
    void DevolverPrecio(Currency precio);
    void AvisoActualizar();
    void MostrarProducto(const ado::RecordsetPtr& rs);

    Clase clase_;
    QLineEdit* txtCodigo_ = nullptr;
    QLabel* lblProducto_ = nullptr;
    QCheckBox* chkAgotados_ = nullptr;
    QCheckBox* chkDestacados_ = nullptr;
    QPushButton* cerrar_ = nullptr;
    QGroupBox* frame4_ = nullptr;
    QList<dataforms::TsrCampo*> campos_;
    grid::BtnsItems* btns_ = nullptr;
    QLineEdit* txtST_ = nullptr;
    QLabel* lblPlan_ = nullptr;
    QLabel* lblDisp_ = nullptr;
    QLabel* lblReferencia2_ = nullptr;
    QLabel* lblUndEmp_ = nullptr;
    QTimer tmp_;
    SerialComm* puerto_ = nullptr;
    bool cargado_ = false;
    bool validando_ = false;
    int erroresBarra_ = 0;
};

}  // namespace telvar::documents::items
