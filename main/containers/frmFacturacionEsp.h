#pragma once
// "Facturacion IMP": a container's staged goods become the sales documents of each client
// mark. The window holds the container in use (`SalidaActual`), its marks, the goods and the
// documents of the chosen mark, and the grid of its staged rows.
#include "Decimal.h"
#include "FacturacionIMP.h"
#include "Recordset.h"
#include "TsrParametros.h"

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvar {
class TsrButton;
namespace grid {
class RejillaEsp;
}
}  // namespace telvar

namespace telvar::containers {

class frmFacturacionEsp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool EsFormDatos MEMBER EsFormDatos)
public:
    explicit frmFacturacionEsp(QWidget* parent = nullptr);
    ~frmFacturacionEsp() override;
    static void Registrar();

    QString SalidaActual;
    Decimal TasaActual;
    ado::RecordsetPtr RsRejilla;
    ado::RecordsetPtr RsFacturas;
    TsrParametros ParametrosOp;
    bool Imprimiendo = false;
    bool CancelarImpresion = false;
    bool EsFormDatos = false;

    static QString SentenciaDef(const QString& Variable, const QString& Parametros) {
        return containers::SentenciaDef(Variable, Parametros);
    }
    // Creates the staging table (callers first ask whether it exists).
    static bool ScriptActualizacion();
    void ActualizarRejilla();

    // The commands.
    void cmdVenta_Click();
    void cmdCompra_Click();
    // The costing workbook imported; without one, the staged rows of a container typed in.
    void cmdImportarDatos_Click();
    // "Importar FV": the invoice sheets of a workbook summarised, or the ready ones invoiced.
    void ChameleonBtn1_Click();
    // "Preparar Datos...": the costing workbook of a container made ready for its import.
    void CmdVincular_Click();
    void cmdNuevo_Click();
    void cmdInformes_Click();
    void LstMarcas_ItemClick(QTreeWidgetItem* item);
    void LstFV_ItemClick(QTreeWidgetItem* item);

    // Controls the tests reach.
    QTabWidget* tabs() const { return tabs_; }
    QTreeWidget* LstMarcas() const { return lstMarcas_; }
    QTreeWidget* LstPrivAsig() const { return lstPrivAsig_; }
    QTreeWidget* LstFV() const { return lstFV_; }
    grid::RejillaEsp* RejillaDoc() const { return rejillaDoc_; }
    QGroupBox* FraDoc() const { return fraDoc_; }
    QPushButton* cmdSalir() const { return cmdSalir_; }
    TsrButton* Boton(const QString& nombre) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void crearControles();
    // The container asked, its marks checked and its staged rows in the grid; the rows, or none
    // when the command ends there. A purchase lists no marks and stops at unknown ones.
    ado::RecordsetPtr CargarSalida(bool compra);
    void InformesPasos();
    void VaciarListas();
    void EscCierra(bool cierra);
    // The staged rows in the grid, read only.
    void MostrarFilas(ado::RecordsetPtr filas);

    QWidget* picture1_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QGroupBox* fraDoc_ = nullptr;
    grid::RejillaEsp* rejillaDoc_ = nullptr;
    std::array<QLabel*, 3> lblPriv_{};
    QTreeWidget* lstMarcas_ = nullptr;
    QTreeWidget* lstPrivAsig_ = nullptr;
    QTreeWidget* lstFV_ = nullptr;
    std::array<TsrButton*, 4> cmdPasar_{};
    QGroupBox* frame1_ = nullptr;
    QList<TsrButton*> botones_;
    QPushButton* cmdSalir_ = nullptr;
};

}  // namespace telvar::containers
