#pragma once
// The editable detail grid: the rows of one recordset in `Rejilla`, laid out from the field
// definitions of one form section, with its header bar (sort, export, title), footer bar (row
// buttons, summary) and the row save. Hosts set the public members by name and call `Cargar`.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <optional>

#include "Rejilla.h"
#include "Recordset.h"
#include "RejillaEspecial.h"
#include "TotalesRejilla.h"
#include "cCursor.h"
#include "cFormulario.h"
#include "cSeccion.h"

namespace telvar::grid {

// The user's form filter as the privilege editor keeps it ("'A', 'B'") as an SQL list, each
// code quoted again; "''" when it holds none.
QString ListaFiltroUsuario(const QString& guardado);

// The engine's settings (FrmCfg, SecCfg, cmps, NombreTabla, NombreLlave, CN, EntornoDatos, the
// keys, rights, TD, Concepto, Tercero...) are the members of engine::RejillaEspecial.
class RejillaEsp : public QWidget, public engine::RejillaEspecial {
    Q_OBJECT
public:
    static constexpr int kColumnas = 51;  // grid columns 0 to 50 carry attributes

    explicit RejillaEsp(QWidget* parent = nullptr);

    // --- public variables the hosts set (besides the engine's) ---
    QString ContraPartidaTD, NaturalezaTD;
    // The contra entry of type `td` (its row of comprobantes), as the window read it with the
    // type: the grid's load then reads it no more for that type.
    void ContrapartidaDelTipo(const QString& td, const QString& contrapartida);
    std::uint8_t Modo = 0;
    QString FormLink;
    std::int16_t IdxLink = 0;
    std::uint8_t ModoLink = 0;
    QString CampoComprobante;
    bool Enlazo = false;
    QString SepLlave;
    std::int32_t IdxLlave = 0;
    QString NombreLlaveBD, TDLLAVE;
    bool ManejaBase = false;
    double PorcentajeBase = 0, BaseMin = 0;
    QString NaturalezaCta;

    bool EsNuevo() const { return FilaNueva; }

    // --- set-up and loading ---
    void Cargar(ado::RecordsetPtr& rsSecun, const QVariant& Matriz = {}, const QList<int>& AnchoCols = {},
                const QVariant& Relacion = {}) override;
    void FilasCambiadas() override;
    bool Visible() const override { return !isHidden(); }
    void setVisible(bool visible) override { QWidget::setVisible(visible); }
    void CargarRejilla(bool ActualizarDatos);
    ado::RecordsetPtr CollRsRet(const QString& ID) const;
    void setCollRsRet(const QString& ID, const ado::RecordsetPtr& New_Rs);
    void VerUF();
    void MoverA(long Posicion) override;
    void setTituloSup(const QString& t) override { lblSup->setText(t); }
    void setTituloInf(const QString& t) override { LblInf->setText(t); }
    // A disconnected working copy of the grid's recordset (with the state column), on its
    // first row; the grid keeps nothing of it.
    ado::RecordsetPtr CrearRsTEMP();

    // --- totals ---
    void TotalizarRejilla();
    void TotalizarRejillaX();
    void TotalizarRejilla1();
    Currency SubTotal(long Operacion, int IdxCampo) override;
    const QString& TotalCols() const { return totales_.TotalCols(); }

    // --- formulas ---
    void ActFormulas(int fila);

    // --- row save and fields ---
    bool Guardar(int& OldRow);
    bool Guardar() override { int r = -1; return Guardar(r); }
    // The row's statement; nullopt when a cell's value does not read (the reason kept for the box).
    std::optional<QString> CadenaSQL();
    QString NomLlave(std::uint8_t OrdenLlave) const;
    std::int32_t idLlave(std::uint8_t OrdenLlave) const;
    QString ConvertirSQL(const QString& texto, int fila) const;
    Variant Field(const QString& Nombre, bool& Ok) const;
    void setField(const QString& Nombre, bool& Ok, const Variant& valor);
    void ModoBt(bool ModEdicion) override;
    void Enfocar();

    // --- cell checks and lookups ---
    // A grid checks its cells only while editable: a principal grid in its own edit mode, a
    // detail grid while the host's record is.
    bool Editable() const;
    // The first field of the first row of a lookup text whose markers take `Valor`; "" when there
    // is nothing to show, "!" when the lookup cannot be opened.
    QString SqlDescribir(const QString& SQL, const QString& Sep, const QString& Valor);
    // Whether ValorBus is in column ColDep of the current pick-list column's list.
    bool EstaEnLista(int ColDep, const QString& SqlB, const QString& ValorBus);
    Currency DEBITOS, CREDITOS;       // the "Debito" and "Credito" totals, refreshed on a row change
    QString LlaveActual;              // key text of the row entered (ValorLlave is the one the save uses)
    ado::RecordsetPtr RsRetorno;      // the row chosen in the last pick list

    // --- keys, links and layout ---
    // The value the column's quick-creation window hands back; empty when there is none.
    Variant CrearItem();
    // Opens form CodForm as a window of its own, filtered by its filter words, the row's
    // document type and the session values, with the user's rights on it.
    void AbrirFormLink(const QString& CodForm, std::uint8_t ModoApertura, const QString& ValorInicial,
                       const QString& CuentaCartera, const QString& Comprobante);
    void setVerBarraEstado(bool v);
    void setVerEncabezado(bool v);
    void Datoscampos(const ado::RecordsetPtr& rs);

    // --- footer bar ---
    void PulsarBtRej(int Index);      // BtRej(Index)

    // --- filter panel ---
    void MostrarFiltros();            // cmdFiltros
    void ElegirCampoFiltro(int i);    // a click in CmbCamposFil
    void AplicarFiltro();             // CmdFiltrarEsp
    void QuitarFiltro();              // CmdQuitarFil
    // The definition of recordset field i: the section's, else one made from the field's type.
    appdef::cCampoPtr DefinicionCampo(int i) const;

    // --- header bar ---
    void OrdenarColumna(int Index);   // BtSup(Index)
    void ExportarExcel();             // BtExp
    void ImportarExcel();             // BtImp
    bool Importando = false;          // an import's transaction is open: the grid takes no command

    // --- state shared by the grid's source files (read by hosts and tests) ---
    Rejilla* Grid() const { return rejilla; }
    const ado::RecordsetPtr& RsRejilla() const { return rsRejilla_; }
    const Variant& Relacion() const { return relacion_; }
    QString AtributosCol(int atributo, int c) const;
    QString FormaGenerarCol(int c) const { return c >= 0 && c < kColumnas ? formaGenerarCol_[c] : QString(); }
    QString FormOrigenCol(int i) const { return i >= 0 && i < kColumnas ? formOrigenCol_[i] : QString(); }
    bool FilaModificada = false;
    bool FilaNueva = false;
    bool ModEdit = false;
    bool Cargando = false;
    bool MoviendoCursor = false;
    int FilaActual = 0;
    QString ValorLlave;

    // Child controls, named as the hosts know them.
    QWidget* Encab;
    std::array<QToolButton*, 2> BtSup;
    QToolButton* BtExp;
    QToolButton* BtImp;
    QToolButton* cmdFiltros;
    QLabel* lblSup;
    Rejilla* rejilla;
    QWidget* Pie;
    std::array<QToolButton*, 5> BtRej;
    QLabel* LblInf;
    QWidget* FraFiltroEsp;
    QListWidget* CmbCamposFil;
    QListWidget* ListaOperadores;
    QListWidget* ListaSugerencias;
    QLineEdit* Valor;
    QPushButton* CmdFiltrarEsp;
    QPushButton* CmdQuitarFil;
    QPushButton* CmdOcultarFilEsp;
    bool Arrastrando = false;
    int ArrastreX = 0, ArrastreY = 0;

signals:
    void ValidarTabla(QString& Tabla, bool& Ok);
    void CambioDatos();
    void DobleClick(QString& CampoLlave, Variant& VrLlave, QString& TipoLlave);
    void AntesDeGuardar(Rejilla* Rej, QString& Tabla, int& OldRow, bool& SeccionPrincipal, bool& Ok);
    // The import asks the host for a field of its header ("NumeroDoc", "NumeroComp").
    void ObtenerCmpSM(const QString& NombreCmp, Variant& ValorCmp, bool& Ok);
    void DespuesDeImportar();
    // A new row was saved into `filas`, its key `llave` in column `campo`: the host that reads it
    // back into `filas` sets `leida`, and `totales` when it showed the header's totals with it.
    void FilaNuevaGuardada(ado::Recordset& filas, const QString& campo, const QString& llave, bool& leida, bool& totales);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString contraPartidaDe_;  // the type ContraPartidaTD was read for
    void cargarConDefinicion(ado::RecordsetPtr& rsSecun);
    void cargarPlano(ado::RecordsetPtr& rsSecun);
    bool permisoVisible(const QString& codigo);
    QStringList nombresCampos() const;
    QString tipoColumna(int c) const;
    bool esFilaEntrada(int r) const;
    void eliminarFila();
    void totalizar(int forma);
    bool sqlBusqueda(int c, int r, QString& sqlB);
    // A lookup text of the grid's definition as it is to run on `ed`: one the company's tables
    // hold passes the definitions' gate (a read in the read-only mode); null when refused (the
    // user was told).
    QString admitida(dbaccess::TsrADO* ed, const QString& plantilla, const QString& sentencia);
    std::optional<QString> describir(const QString& SQL, const QString& Sep, const QString& Valor);
    void reglaCruzar(int r, bool& abrir);
    void validarCelda(int r, int c, bool& cancel);
    void llenarAlEntrar(int r, int oldC, int newC);
    void abrirFilaEntrada();
    void marcarFila();
    void buscarEnColumna();
    void alTecla(int& KeyCode, int Shift);
    void alTeclaAbajoEdicion(int r, int c, int& KeyCode, int Shift);

    void alCambiarFilaCol(int oldR, int oldC, int newR, int newC, bool& cancel);
    void alMoverFilaCol(int oldR, int oldC, int newR, int newC);
    void alCambiarCelda(int r, int c);
    void alEditarCelda(int r, int c);
    void alEditar();
    void alTeclaEdicion(int r, int c, int& ascii);
    void alDobleClick();

    ado::RecordsetPtr rsRejilla_;
    Variant relacion_;
    QString errorFila_;  // why the last row statement was refused
    // The key of the new row the last statement writes, and its column (empty: none known).
    QString llaveNueva_, campoLlaveNueva_;
    bool LeerFilaNueva(bool& totales);
    QString llave1_, llave2_;
    appdef::cCampoPtr campoActual_;
    std::array<std::array<QString, kColumnas>, 10> atributosCol_{};
    std::array<QString, kColumnas> formaGenerarCol_{};
    std::array<QString, kColumnas> formOrigenCol_{};
    std::array<QString, kColumnas> tipoCol_{};
    TotalesRejilla totales_;
    std::vector<cCursor> rsRetornos_;
    ado::RecordsetPtr rsDatos_;
    ado::RecordsetPtr copiaExport_;
};

}  // namespace telvar::grid
