#pragma once
#include <optional>
// The counter sale screen: a salesperson names products by code, scanner, dropped photo, word
// search, availability list or photo catalogue, sees name, price, price code, stock and photos,
// and builds one document of the form definition's type line by line under the counter's price
// rules. The rules, lookups, statements and layout live in the plain classes of mostrador/; this
// window wires them to its controls.
#include "ConsultaProducto.h"
#include "DisposicionMostrador.h"
#include "DocumentoMostrador.h"
#include "MoldesVista.h"
#include "PerfilMostrador.h"
#include "ReglasPrecio.h"
#include "TsrParametros.h"
#include "mFotos.h"

#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolButton;

namespace telvar {
class CuadroImagen;
class EtiquetaTexto;
namespace appdef {
class cFormulario;
}
namespace dbaccess {
class TsrADO;
class TsrFuente;
}
namespace dataforms {
class ModeloRecordset;
}
namespace grid {
class TsrData;
}
namespace shell {
class cModulo;
class cOpcion;
}
namespace sales {

class EntradaCodigo;

class frmDocEnt : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Cancelado MEMBER Cancelado)
    Q_PROPERTY(bool EsFormDatos MEMBER EsFormDatos)
public:
    explicit frmDocEnt(QWidget* parent = nullptr);
    ~frmDocEnt() override;
    static void Registrar();
    const PerfilMostrador& Perfil() const { return perfil_; }

    // Public members of the opening contract.
    QString TipoDoc;
    std::shared_ptr<appdef::cFormulario> FrmCfg;
    dbaccess::TsrADO* ED = nullptr;
    bool Cancelado = false;
    bool FirstActivate = true;
    bool FirstResize = true;
    bool EsFormDatos = false;

    // Window state the handlers share.
    bool Bloqueado = false;
    QString IdVendedor;
    QString ListaPred = QStringLiteral("0");
    int ListaPrecio = 0;
    QString FormulaCF;
    QString GenerarClave;
    bool DistinguirNalImp = false;
    QString TipoCliente;
    // Search and stock views: fixed here, read from the views table by the online screen.
    QString VistaExisGlbCD = QStringLiteral("03ExistenciasGlbVentasCD");
    QString VistaExisGlbCDAlt = QStringLiteral("03ExistenciasGlbVentasCD");
    QString VistaExisGlbCodigo = QStringLiteral("03ExistenciasGlbVentasCodigo");
    QString VistaExisPtos = QStringLiteral("03ExistenciasPtosVentas");
    Decimal DescuentoItem;
    TsrParametros PrmsItem;

    // The product shown.
    QString OrigenProd;
    bool Remate = false;
    Decimal PrecioVenta;
    Decimal CostoVAL;
    double ExistenciaGlb = 0;
    double UndEmpaque = 0;

    DocumentoMostrador& Documento() { return *doc_; }
    ReglasPrecio& Reglas() { return reglas_; }
    dbaccess::TsrFuente* Fuente() const { return fuente_.get(); }
    const DisposicionDocEnt& Disposicion() const { return disp_; }

    // Lookup and input.
    bool EstaEnLista(QString& Codigo);
    void cmdBuscar_Click();
    void SoltarEnCodigo(const QString& texto, const QStringList& archivos, bool desdeCatalogo);
    float fExist(const QString& codigo, const QString& alcance, int puesto);
    ado::RecordsetPtr AbrirListaExis(bool SoloDes);
    ado::RecordsetPtr AbrirListaExisOld(bool SoloDes, bool OcultarAgo);
    void VerCD_Click();
    void BuscarFotos();
    void CambiarTamano(int Accion, int Index);

    // Document.
    void BarraH1_Click(const QString& id);
    void Imprimir();
    void MostrarTotal();
    void MostrarTotales(const DocumentoMostrador::Totales& t);
    void ManejarTecla(int KeyCode, int Shift);
    void MostrarLinea();
    void EditarLimites();
    // "EXPORTAR" of the lines bar: the open document's lines as a page.
    void ExportarLineas();

    // First display: the lists, once.
    void CargaInicial();
    void CargarImagenes(bool ForzarCopia);
    // The thumbnail file of one product, drawn on PicMini; always false (callers ignore it).
    bool CrearFotoMini(const QString& Codigo, int Tamano);
    int AnchoMini = 128;
    int AltoMini = 128;
    QString RutaMini;

    // Controls the tests reach.
    QLineEdit* txtCodigo() const { return txtCodigo_; }
    QLabel* LblNombreProd() const;
    QLabel* LblDet(int i) const { return lblDet_[size_t(i)]; }
    QLabel* LblEnc(int i) const { return lblEnc_[size_t(i)]; }
    QLabel* LblItems(int i) const { return lblItems_[size_t(i)]; }
    QLabel* ImgProd(int i) const { return fotos_.ImgProd[size_t(i)]; }
    CuadroImagen* PicMini() const { return picMini_; }
    QCheckBox* BusquedaSerial() const { return chk_[0]; }
    QCheckBox* chkCargarIni() const { return chk_[3]; }
    shell::cModulo* BarraH1() const { return barraH1_; }
    grid::TsrData* TsrData1() const { return tsrData1_; }
    grid::TsrData* DataMciaDisp() const { return dataMciaDisp_; }
    grid::TsrData* TsrDataCD() const { return tsrDataCD_; }
    QListWidget* ListView1() const { return listView1_; }
    QWidget* PicIzq() const { return picIzq_; }
    QPushButton* VerCD() const { return verCD_; }
    EntradaCodigo* Entrada() const { return entrada_; }
    ado::RecordsetPtr RsCatalogo;

protected:
    frmDocEnt(PerfilMostrador perfil, QWidget* parent);
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void crearControles();
    void Form_Load();
    void Reanudar(const RegistroReanudar& r);
    void VaciarDocumento();
    void MostrarDocumento(bool conTotal);
    void Nuevo();
    void Editar();
    void Adicionar();
    void Cambiar();
    void Aprobacion();
    void PrepararPrimeraVenta();
    void Seriales();
    bool CrearFuente();
    // The salesperson from the pick list, with the window's title; false when none was chosen.
    bool ElegirVendedor();
    void LeerLimites();
    // The month found open at a "Nuevo" of this window; each creation reads it again itself.
    QString mesAbierto_;
    void AplicarDisposicion();
    void ColocarOpciones();
    void Opcion(int i, bool estado);
    QString ClaveReanudar() const;
    void AsignarItems();
    bool PedirLinea(const QString& titulo, LineaMostrador& l);
    ProductoPrecio ProductoMostrado() const;
    ConsultaProducto Consulta() const;

    // `local`: the document's workstation's stock when the lookup just shown holds it.
    bool RevisarExistencia(LineaMostrador& l, const Decimal& extra, std::optional<double> local = std::nullopt);

    PerfilMostrador perfil_;
    std::unique_ptr<dbaccess::TsrADO> propia_;  // only when the session's connection was in a transaction
    std::unique_ptr<DocumentoMostrador> doc_;
    std::unique_ptr<dbaccess::TsrFuente> fuente_;
    // Ctrl+F5's dialog, kept: building it anew was most of an approval's time here.
    std::unique_ptr<QWidget> aprobacion_;
    // The document made here whose header the dialog has not shown yet: its row, as its INSERT
    // answered it in a month found open, serves the dialog's first showing without a read.
    QString aprobacionNueva_;
    ReglasPrecio reglas_{LimitesDescuento{}};
    // The lookup views' kept texts: each read of a code is one kept statement.
    mutable dataforms::MoldesVista moldes_;
    // The last lookup's rows, with what it was asked with: F3 adds the product Enter has just
    // shown, and the line it adds shows that product again, without reading it twice more.
    struct ConsultaMostrada {
        QString pedido;
        int lista = 0;
        QString formula;
        bool serial = false;
        int puesto = 0;
        ResultadoConsulta r;
        ExistenciasConsulta e;
        // The texts it showed, which show it again as they were.
        struct Textos {
            QString empaque, precio, local, global;
        } textos;
    };
    std::optional<ConsultaMostrada> consulta_;
    bool reusarConsulta_ = false;  // while F3 adds a line
    DisposicionDocEnt disp_;
    bool disponiendo_ = false;
    QHash<QString, QWidget*> controles_;

    QWidget* picIzq_ = nullptr;
    QWidget* picDer_ = nullptr;
    QWidget* picSup_ = nullptr;
    QWidget* picCD_ = nullptr;
    CuadroImagen* picMini_ = nullptr;  // the hidden canvas thumbnails are drawn on and saved from
    QLineEdit* txtCodigo_ = nullptr;
    QToolButton* cmdBuscar_ = nullptr;
    QPushButton* verCD_ = nullptr;
    std::array<QCheckBox*, 4> chk_{};  // BusquedaSerial, ChkDestacados, ChkOcultarAgotados, chkCargarIni
    shell::cModulo* barraH1_ = nullptr;
    EtiquetaTexto* lblNombreProd_ = nullptr;  // a panel's height for a name of a line or two
    QLabel* lblDP_ = nullptr;
    QLabel* lblDatosProd_ = nullptr;
    std::array<QLabel*, 6> lblDet_{};
    std::array<QLabel*, 4> lblEnc_{};
    std::array<QLabel*, 4> lblItems_{};
    QTableView* dgProd_ = nullptr;
    dataforms::ModeloRecordset* modelo_ = nullptr;
    grid::TsrData* tsrData1_ = nullptr;
    grid::TsrData* dataMciaDisp_ = nullptr;
    grid::TsrData* tsrDataCD_ = nullptr;
    QListWidget* listView1_ = nullptr;
    FotosHost fotos_;
    EntradaCodigo* entrada_ = nullptr;
    QString lineaDatosProd_;
};

// The online sale screen: the counter screen with its own settings (resume section and rule,
// the client's list, the stock check, the reopen list of documents with lines, no serials, its
// views read from the views table).
class frmVentaEL : public frmDocEnt {
    Q_OBJECT
public:
    explicit frmVentaEL(QWidget* parent = nullptr);
    static void Registrar();
};

} // namespace sales
} // namespace telvar
