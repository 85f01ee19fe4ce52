#pragma once
// The price checker: a product scanned or typed shows its name, price with its unit, price code
// (or coded cost), total stock and stock per workstation, and its photos; barcode labels print
// from it. One window per session: what it settled at its first opening stays until the session
// ends, and a second menu click brings it forward.
#include "ConsultaProducto.h"
#include "mFotos.h"

#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QTableView;
class QGroupBox;
class QToolButton;

namespace telvar {
namespace dataforms {
class ModeloRecordset;
}
namespace sales {

class EntradaCodigo;

// What the price checker keeps for the session.
struct EstadoVisor {
    bool creado = false;
    QString ListaPred = QStringLiteral("0");
    QString FormulaCF;
    QString VistaBuscarTodos, VistaBuscarCodigo, VistaExisCodigo, VistaExisPuestos;
    static EstadoVisor& Sesion();
};

class frmVisor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Cancelado MEMBER Cancelado)
    Q_PROPERTY(bool EsFormDatos MEMBER EsFormDatos)
public:
    explicit frmVisor(QWidget* parent = nullptr);
    ~frmVisor() override;
    static void Registrar();

    bool Cancelado = false;
    bool EsFormDatos = false;
    QString GenerarClave;

    bool EstaEnLista(QString Codigo);
    void cmdBuscar_Click();
    void cmdBD_Click();
    void BuscarFotos();

    // Controls the tests reach.
    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLabel* Lbl(int i) const { return lbl_[size_t(i)]; }
    QLabel* ImgProd(int i) const { return fotos_.ImgProd[size_t(i)]; }
    QTableView* DGprod() const { return dgProd_; }
    EntradaCodigo* Entrada() const { return entrada_; }
    double ExistenciaGlb = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void crearControles();
    void Form_Load();
    void Disponer();
    ConsultaProducto Consulta() const;

    QWidget* picSup_ = nullptr;
    QWidget* picInf_ = nullptr;
    QLineEdit* txtCodigo_ = nullptr;
    QToolButton* cmdBuscar_ = nullptr;
    QToolButton* cmdBD_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    QGroupBox* fraExistencias_ = nullptr;
    std::array<QGroupBox*, 3> fraStatus_{};
    std::array<QLabel*, 4> lbl_{};
    QTableView* dgProd_ = nullptr;
    dataforms::ModeloRecordset* modelo_ = nullptr;
    FotosHost fotos_;
    EntradaCodigo* entrada_ = nullptr;
    ado::RecordsetPtr rsProd_;
};

} // namespace sales
} // namespace telvar
