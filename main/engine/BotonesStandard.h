#pragma once
// The command bar of every data window: fourteen buttons and the search panel over the host's
// field controls and grids. It builds the fields from the form definition, opens and shows the
// data with its detail rows and subtotals, builds the save statements and tells its host every
// step through its events (signals with reference arguments, meant for direct connections; the
// answers are read back when the handler returns).
#include <QIcon>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>

#include "Recordset.h"
#include "RejillaEspecial.h"
#include "ScriptGuardar.h"
#include "SqlFormulario.h"
#include "Variant.h"
#include "cFormulario.h"
#include "cScriptSQL.h"
#include "ConsultaDetalle.h"
#include "ControlCampo.h"
#include "DisenoCampos.h"

namespace telvar::dbaccess {
class TsrADO;
class TsrFuente;
}
namespace telvar::dataforms {
class ArregloCampos;
class ControlCampo;
}

namespace telvar::engine {

class BotonesStandard : public QWidget {
    Q_OBJECT
public:
    explicit BotonesStandard(QWidget* parent = nullptr);
    ~BotonesStandard() override;

    // Texts of the action codes, shared by every bar.
    static std::array<QString, 31>& TextoAccion();

    // --- public data fields ---
    bool CambioCriterio = false;
    int UltimoCampoVisible = 0;
    bool ConsecutivoManual = false;
    bool EstaBuscando = false;
    bool ErrorRS = false;
    QString ID;
    Variant IdRS;
    Variant IdRSold;
    QString MES;
    int Pto = 0;
    double FecPrg = 0;
    bool AbrioRS = false;
    QString TD;
    QString Numero;
    QString Formulario;
    QString NomSQL;
    QString TipSQL;
    QString Titulo;
    QString LLavePri;
    QString LlaveSec;
    QString LlaveWhere;
    bool TieneSub = false;
    QString IdSubForm;
    QString SqlSubForm;
    QString TituloSub;
    QString CampoPri;
    QString CampoSec;
    QString TituloForm;
    bool VerFormPred = true;
    int PrimerEnfoque = 0;
    QString TipoDatoLlave;
    int IdCom = 255;
    int CamPorCol = 9;
    bool SePuedeInsertar = false;
    bool SePuedeActualizar = false;
    bool SePuedeEliminar = false;
    bool SubPermitirADD = false;
    bool SubPermitirEDIT = false;
    bool SubPermitirDELETE = false;
    QString IdItemMenu;
    QString WhereForm;
    QString CampoWhere;
    QString ValorWhere;
    QString ObjetoSQL;
    float AnchoSeccionM = 0;
    bool ConexionOK = false;
    long AccionReg = 0;
    bool EsNuevoM = false;
    appdef::cFormularioPtr FrmCfg;
    appdef::cCamposPtr Campos01;
    // Lookup settings kept per field index (list SQL, dependent column, column widths, column
    // count, -, returned column, -) that ActualizarConf writes back into table `campos`.
    std::array<std::array<QString, 7>, 41> CfgBusCampos;

    // --- public members ---
    void Cargar();
    // Writes the kept lookup settings (CfgBusCampos) of the form's fields into table `campos`.
    void ActualizarConf();
    // The current record as REPLACE statements ("INSERT": the master row as INSERT).
    QString ExportarSQL(const QString& Comando);
    QString NomLlave(int OrdenLlave);
    long idLlave(int OrdenLlave);
    void MoverFinal();
    bool Guardar();
    QString ConvertSQL(const QString& TxtSQ);
    std::optional<SqlConMarcas> ConvertSQLPreparada(const QString& TxtSQ);
    bool SubTotBD();
    // The master row's columns that are the record's totals, in the totals query's order, when
    // that query is the program's read of them from the master table; empty otherwise.
    QStringList ColumnasTotalesDelRegistro() const;
    // The totals of the record about to be shown, read with it: `rs` on its row, the totals in
    // its columns `columnas`, in the totals query's order (the key's first). The next SubTotBD
    // shows them, for that record, instead of reading them.
    void TotalesConRegistro(ado::RecordsetPtr rs, std::vector<int> columnas);
    // The lines a read of records can bring with them, as UnirDetalle composes them over the
    // master's derived table `maestro`: nothing before this window read its detail once.
    std::optional<DetalleUnido> DetalleUnible(const QString& maestro) const;
    // Such a read (its line columns from `columna` on, nothing else holding it) split back: the
    // records, one a key in their first order, left in it; the first one's lines are what the next
    // EnlazarDetalle of that record shows instead of reading them, when they are the columns
    // the detail read last. nullptr when the records cannot be told apart (no key column).
    ado::RecordsetPtr SepararDetalle(const ado::RecordsetPtr& rs, int columna);
    void SinDetalleSeparado() { detalleSeparado_ = {}; }
    // The detail of form `f` as the bar reads it for an existing record.
    static DetalleDef DefinicionDetalle(appdef::cFormulario& f);
    void Enlazar();
    // After a save or delete of the detail line whose `campo` is `llave`: that line alone is read
    // again into the detail rows and the grid (see Recordset::MergeRows); the whole detail is read
    // again when that cannot be done (a detail whose lines depend on each other, or other
    // lines changed meanwhile). True when the line alone was read.
    bool EnlazarLinea(const QString& campo, const QString& llave);
    // The same read for any holder of a detail's rows: line `llave` (column `campo`) of the detail
    // statement `sqlDetalle` and every line's key, by one statement kept prepared on `ed`, merged
    // into `detalle`; with `totales` (ConsultaLineaDetalle) `leidos` gets the rows read, the totals
    // after the keys' column. False when it cannot be (the caller reads the detail again).
    static bool LeerLinea(dbaccess::TsrADO& ed, ado::Recordset& detalle, const QString& sqlDetalle, const QString& campo,
                          const QString& llave, const QString& totales = QString(), ado::RecordsetPtr* leidos = nullptr);
    // A new line the detail grid saved into `filas` (the rows it shows, read by the detail's
    // statement): the line, every line's key and the header's totals in one round trip, the line
    // merged into `filas` and the totals shown (`totales`; a totals query that is not one SELECT
    // is read apart, by SubTotBD). False when the line cannot be read so: the grid reads the
    // detail again.
    bool LineaGuardada(ado::Recordset& filas, const QString& campo, const QString& llave, bool& totales);
    void Mostrar();
    QString NormalizarSQL(const QString& SQL);
    void AbrirRS(const QString& SqlString, bool Refresh = false);
    // Moves to the first (0), previous (1), next (2) or last (3) record that meets the Find
    // criterion; OrigenLlamada "INTERNO" from the search panel, anything else "EXTERNO".
    void BuscarPASU(const QString& Criterio, int Direccion, const QString& OrigenLlamada = QString());
    void Editar();
    void cmdBD_Click(int& Index);
    void cmdBD_Click(int&& Index) { int i = Index; cmdBD_Click(i); }
    // Deletes the current record with the statements of `xscr` first (a new script when null),
    // in its own transaction or in the caller's open one.
    void EliminarRegistro(bool ModoSilencioso, bool& EliminadoOk, std::shared_ptr<scripts::cScriptSQL>& xscr);
    // The checks before New (4), Edit (5) and Delete (8): the month of the table, then the
    // dependency rules of document and voucher forms.
    bool SuperarDependencias(int Index, std::shared_ptr<scripts::cScriptSQL>& xscr);
    // Preview (0) or print (1): the form's own report, or the report `TituloRpt` over the
    // caller's RS1 (RS2 is not read). Destino follows the choice made in the print dialog.
    void VerImprimir(long& Destino, const ado::RecordsetPtr& RS1 = nullptr, const ado::RecordsetPtr& RS2 = nullptr,
                     const QString& TituloRpt = QString());
    void ActualizarRejilla();
    void cmdBus_Click();

    bool EsNuevo() const { return esNuevo_; }
    void setEsNuevo(bool v) { esNuevo_ = v; }
    bool EsEditado() const { return esEditado_; }
    void setEsEditado(bool v) { esEditado_ = v; }
    ado::RecordsetPtr ConjuntoDatos() const { return rs1_; }
    void setConjuntoDatos(ado::RecordsetPtr rs);
    ado::ConnectionPtr CONNECT() const { return connect_; }
    void setCONNECT(ado::ConnectionPtr cn) { connect_ = std::move(cn); }
    QList<QLineEdit*> TextB() const { return textB_; }
    void setTextB(const QList<QLineEdit*>& t);
    void setRejillaEspecial01(RejillaEspecial* r);
    void setRejillaEspecial02(RejillaEspecial* r);
    // The plain grid of the detail rows, shown through a recordset model.
    QTableView* Rejilla2() const { return rejilla2_; }
    void setRejilla2(QTableView* r) { rejilla2_ = r; }
    Variant Llave();
    void setLlave(const Variant& v) { IdRS = v; }
    QString SQL1() const { return sql1_; }
    void setSQL1(const QString& s) { sql1_ = s; }
    QString SQL2() const { return sql2_; }
    void setSQL2(const QString& s) { sql2_ = s; }
    ado::RecordsetPtr cr2() const { return cr2_; }
    void setCr2(ado::RecordsetPtr rs) { cr2_ = std::move(rs); }
    void setCmpSubT(int) {}
    // The host's control arrays of field controls (either kind); not owned.
    dataforms::ArregloCampos* CampoPrin() const { return campoPrin_; }
    void setCampoPrin(dataforms::ArregloCampos* campos) { campoPrin_ = campos; }
    void CerrarCRs();
    dataforms::ArregloCampos* CampoSubT() const { return campoSubT_; }
    void setCampoSubT(dataforms::ArregloCampos* cajas) { campoSubT_ = cajas; }
    void setMarcoPrim(QWidget* marco) { marcoPrim_ = marco; }
    void Refrescar();
    // Proposes a product code in field 0 by the scheme its FormaGenerar names.
    void ResagosGenerarCodigo();
    QString TablaPri() const;
    dbaccess::TsrADO* EntornoDatos() const { return ed_; }
    void setEntornoDatos(dbaccess::TsrADO* ed) { ed_ = ed; }
    // A column of the current master record; `Error` tells why the default came back.
    Variant Field(const QString& StrCampo, const Variant& Default = Variant(), QString* Error = nullptr);
    bool ANULADO() const { return anulado_; }
    int ModoVista() const { return modoVista_; }
    bool EstaSaliendo() const { return estaSaliendo_; }
    // The session month's state for New ("C" closed, "N" not created); the login issue's
    // session object installs the real one. By default read from table `meses`.
    static void InstalarEstadoMes(std::function<QString(const QString& mes)> fn);
    // The print dialog and generator; without one the bar says printing is not available.
    using Impresion = std::function<void(BotonesStandard&, long& destino, const ado::RecordsetPtr& rs1, const QString& titulo)>;
    static void InstalarImpresion(Impresion fn);

    QToolButton* cmdBD(int i) const { return cmdBD_[i]; }
    QFrame* Frame1() const { return frame1_; }
    QFrame* Frame2() const { return frame2_; }
    QComboBox* cmbLC() const { return cmbLC_; }
    QLineEdit* txtPalCla() const { return txtPalCla_; }

signals:
    void DespuesDeCargar();
    void SeMovio();
    void AntesDeGuardar(bool& Cancel);
    void Guardando(telvar::scripts::cScriptSQL& vSQL, bool& EsNuevo, bool& Cancel, telvar::dbaccess::TsrFuente*& FNTD,
                   int& PuestoDestino, bool& GenerandoCT);
    void DespuesDeGuardar();
    void DespuesDeCancelar();
    void AntesDeEliminar();
    void DespuesDeEliminar();
    void Salida(bool& OpResp);
    void NuevoRegistro(bool& Ok, QString& Valor1);
    void EditarRegistro(bool& Ok);
    void Eliminar(bool& Ok);
    void Cancelar();
    void Busqueda();
    void Imprimir(QString& Out);
    void AntesDeInsertar(bool& Ok);
    void EstablecerOpc(int& idx);
    void ActSubtotales(int& Seccion);
    void KeyDown(int& Index, int& KeyCode, int& Shift);
    void CargoCampos(float& MaxY);
    void CambiarModo(QString& Modo, long& BtReg);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QIcon IconoNuevo() const;
    void CrearBarra();
    void CrearBusqueda();
    void AbrirBusqueda();
    void Buscar_Click(int Index);
    void ModoBotones(QString Modo);
    void Mover(int Index);
    bool PermisoFechaServidor(const QString& codigo);
    void Nuevo();
    void BotonEditar();
    void BotonCancelar();
    void BotonGuardar();
    void CambiarVista();
    void BotonSalir();
    bool Precheck(int Index, std::shared_ptr<scripts::cScriptSQL>& script);
    // The bodies the public routines run under their traps.
    void AbrirDatos(const QString& SqlString, bool Refresh);
    void MostrarRegistro();
    void EnlazarDetalle();
    bool GuardarRegistro();
    void BuscarRegistro(const QString& Criterio, int Direccion, const QString& OrigenLlamada);
    void AplicarModo(QString Modo);
    bool EliminarPasos(bool ModoSilencioso, std::shared_ptr<scripts::cScriptSQL>& xscr);
    QString ExportarRegistro(const QString& Comando);
    void EditarRegistroActual();
    void CargarRejilla();
    void RefrescarDatos();
    void CerrarDatos();
    QString TituloAccion() const;
    bool ProcesarEliminacion(bool ModoSilencioso, std::shared_ptr<scripts::cScriptSQL>& xscr);
    bool Depurando() const;
    // `sentencia`, built from `plantilla` of a definition the company's tables hold, as the
    // definitions' gate lets it run (a plain read in the server's read-only mode); null when
    // refused (the user was told). A program's own definition runs as it is.
    QString SentenciaAdmitida(const QString& plantilla, const QString& sentencia);
    // Whether the totals' query runs as it stands: the program's form, or the starter's query.
    bool TotalesPropios() const;
    // The totals' statement `q` (the definition's query filled for the record) as it runs.
    QString TotalesAdmitidos(const QString& q);
    bool totalesSinCorrer_ = false;  // refused by the gate: not asked again in this window
    void MovioRs1();
    // Every master data set tells the bar of its moves (status text).
    void FijarRs1(ado::RecordsetPtr rs);
    ValoresForm Valores() const;
    QString Contenedor() const;  // column "Contenedor" of the current record
    QList<FilaMapa> MapaGuardar();
    // The product code of a form with a field "IdProd": the generated code and the minimum length.
    bool RevisarCodigoProducto();
    bool ReleerGuardado();
    QList<dataforms::ControlCampo*> Prin() const;
    dataforms::ControlCampo* Prin(int i) const;
    int CantPrin() const { return campoPrin_ ? campoPrin_->Count() : 0; }

    std::array<QToolButton*, 14> cmdBD_{};
    QFrame* frame1_ = nullptr;
    QFrame* frame2_ = nullptr;
    QComboBox* cmbLC_ = nullptr;
    QLineEdit* txtPalCla_ = nullptr;
    std::array<QPushButton*, 4> buscar_{};
    QPushButton* cmdBus_ = nullptr;

    bool esNuevo_ = false;
    bool esEditado_ = false;
    bool estaSaliendo_ = false;
    bool anulado_ = false;
    int modoVista_ = 1;
    float maxYCampos_ = 0;
    bool revisarIndicesSub_ = true;
    QString tipSQLSub_;
    QString sepLlavePri_;
    QString querySubT_;
    int idxLlavePri_ = 0;
    QString sqlAux_;
    QString sqlDetalle_;  // the rows of the detail last read; empty for a new record
    bool detalleSinOrden_ = false;  // the detail's statement lacks the order's columns
    int cantCamposSub_ = 0;
    std::array<int, 41> anchoColSub_{};
    std::array<QString, 41> nombreColSub_;
    std::array<QString, 41> tituloColSub_;
    std::array<QString, 41> formatoColSub_;
    std::array<long, 41> alineacionColSub_{};
    QString codigoBloqueo_;
    QString sql1_, sql2_;
    QString ultimoCriterio_;

    dbaccess::TsrADO* ed_ = nullptr;
    ado::ConnectionPtr connect_;
    ado::RecordsetPtr rs1_;
    int avisoMovimiento_ = 0;
    int avisoVista_ = 0;
    ado::RecordsetPtr cr2_;
    ado::RecordsetPtr rsSubTotal_;
    int columnaSubTotal_ = 0;  // rsSubTotal_'s first column of the totals
    std::vector<int> columnasSubTotal_;  // or each total's column there, when not side by side
    ado::RecordsetPtr totalesConRegistro_;
    std::vector<int> columnasConRegistro_;
    // The detail as last read by its own statement, without rows, and that statement's form.
    ado::RecordsetPtr moldeDetalle_;
    QString plantillaMolde_;
    mutable struct {
        ado::RecordsetPtr molde;
        QString maestro;
        bool sinOrden = false;
        std::optional<DetalleUnido> piezas;
    } unido_;
    // The totals' columns as last told from their read and the main table: every search asks.
    mutable struct {
        QString plantilla, tabla;
        std::optional<QStringList> columnas;
    } columnasTotales_;
    struct DetalleSeparado {
        QString llave;
        ado::RecordsetPtr lineas;
    } detalleSeparado_;
    bool MostrarSubTotales(bool consulta);
    dataforms::ArregloCampos* campoPrin_ = nullptr;
    dataforms::ArregloCampos* campoSubT_ = nullptr;
    QList<QLineEdit*> textB_;
    RejillaEspecial* rejilla01_ = nullptr;
    RejillaEspecial* rejilla02_ = nullptr;
    QTableView* rejilla2_ = nullptr;
    QWidget* marcoPrim_ = nullptr;
    ResultadoDiseno diseno_;
};

}  // namespace telvar::engine
