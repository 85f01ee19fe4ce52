#pragma once
// What the sales item dialogs share: the item-dialog contract, the state of the product shown,
// the four status panels, the question before a dialog with a pending line goes away, and the
// end of the modal display by hiding (the document window reads `Imprimir` and then releases
// the dialog).
#include <QDialog>
#include <QString>
#include <QStringList>

#include "Currency.h"
#include "Espera.h"
#include "Decimal.h"
#include "FrmItems.h"
#include "MoldesVista.h"
#include "Recordset.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <utility>

class QFocusEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace telvar {
class BarraEstado;
}
namespace telvar::dbaccess {
class TsrADO;
}
namespace telvar::dataforms {
class TsrCampo;
}

namespace telvar::documents::items {

// A rate or amount as stored: text is read as written (either decimal mark), numbers through
// their shortest text, so 0.15 stays 0.15; empty, null and unreadable give 0.
Decimal DecimalDe(const Variant& v);
// An amount read from a row or a box: text by the regional settings; empty, null and
// unreadable give 0.
Currency DineroDe(const Variant& v);
// The numbers the user typed in `campos` (TsrCampo::ValorTecleado) by the regional pattern, by
// field name. The first that does not fit is told naming its field, gets the focus, and nullopt
// is returned: the line is not saved.
std::optional<QHash<QString, Decimal>> NumerosTecleados(const QList<dataforms::TsrCampo*>& campos);
// A number field holding typed text that does not read ("dos"): told naming the field, which
// gets the focus back; true then. Checked as the field is left, before anything computes from it.
bool NumeroRechazado(dataforms::TsrCampo* c);
// A line's discount (`fraccion`, 0,1 for 10 %) outside 0-100 % would leave it negative or
// beyond its column: told naming the "DtoDir" field of `campos` as the user sees it, which gets
// the focus; true then.
bool DescuentoRechazado(const QList<dataforms::TsrCampo*>& campos, const Decimal& fraccion);
// A field as the window shows it: its caption, or its name when it has none; `nombre` when no
// field of `campos` is called so.
QString TituloCampo(const QList<dataforms::TsrCampo*>& campos, const QString& nombre);
// A general parameter's value; empty when the session has none.
Variant ParametroGeneral(const QString& nombre);
// The session year's opening month (YY00) while a document of it waits to be pre-approved: its
// initial stock counts nowhere until then. Empty otherwise.
QString MesAperturaPendiente(dbaccess::TsrADO* ed);
// The incoming documents of the session month that hold the product and wait to be
// pre-approved, as "FC 0000001 (10,00)": their units count in the stock from their approval.
QString EntradasSinAprobar(dbaccess::TsrADO* ed, const QString& producto);
bool Verdadero(const Variant& v);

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
    // The product code of the line: the code box before an edit, or what the lookup found.
    QString CodigoArt;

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

    // The product search list over `vista` with the clauses of the searched text; the view is
    // generated on the session's connection, parameters it lacks are skipped. The row chosen
    // puts its code in `caja` and shows its stock, and PrecioLis takes its "PrecioVenta"; then
    // the floor price is worked out again and the focus goes back to `caja`. False when nothing
    // was chosen (a failed view and no rows have their messages).
    struct Busqueda {
        QString vista;
        QString texto;
        QString columna;
        QString modo = QStringLiteral("CONTIENE");
        QList<std::pair<QString, bool>> opciones;  // "SoloDestacados", "OcultarAgotados"
        QList<std::pair<QString, Variant>> valores;  // further parameters, set where the view has them
        QString anchos = QStringLiteral("1400;5000;1800;1600");
        dbaccess::TsrADO* entorno = nullptr;  // the rows' connection; the document's when none
        // The list price of the row chosen; "PrecioVenta" (or "Precio") when none is given.
        std::function<Currency(const ado::RecordsetPtr&)> precio;
        QString errorVista;  // told when the rows cannot be opened; the stock message when empty
    };
    bool BuscarProducto(const Busqueda& b, QLineEdit* caja);
    // The stock per workstation of a product: the grid and what goes with it in each dialog.
    virtual void MostrarExistencias(const QString&) {}
    // Reader mode: the text as a product code or a barcode. True to go on with CODIGO (one
    // product, or a query that could not run: the text as typed); false when no product has it
    // or several do (they are offered in a pick list and the chosen code lands in `caja`).
    bool ResolverLector(QString& CODIGO, QLineEdit* caja);

    // The statement of view `vista` for one product: its parameter "CODIGO" set to `codigo`, the
    // others from `valores`, generated on `entorno`; empty when the view cannot be generated.
    // The text is generated once per dialog and again when anything but the code changes (the
    // session's month, a parameter, the view); each code is then written into it as the literal
    // the generation writes.
    QString SentenciaProducto(const QString& vista, const QString& codigo, dbaccess::TsrADO* entorno,
                              const QList<std::pair<QString, Variant>>& valores = {});
    // The rows of that statement, on `abrir`: where the kept text serves and holds one statement,
    // the code goes as its value into a statement kept prepared on the connection (a lookup is
    // then one round trip without preparation); null when the view cannot be generated or opened.
    // `parametro` names the view's parameter that takes the code.
    ado::RecordsetPtr AbrirVistaProducto(const QString& vista, const QString& codigo, dbaccess::TsrADO* entorno,
                                    dbaccess::TsrADO* abrir, const QList<std::pair<QString, Variant>>& valores = {},
                                    const QString& parametro = QStringLiteral("CODIGO"));
    // Whether the product's category keeps stock ("ManejaExistencias"); a product whose category
    // cannot be read keeps the stock rule.
    bool ManejaExistenciasDe(const QString& codigo);

    // --- The line buttons `cmdBD` of the dialogs that carry the array ---
    // 0 to 3 move, 4 new, 5 edit, 6 cancel, 7 save, 8 close, 9 delete, 11 search (no action). Every
    // click runs under the error trap; the tests that guard an action (enabled, cost lock) cannot
    // be ignored. Ends by writing the position (not after an abort or an early end).
    void cmdBD_Click(int Index);
    QPushButton* BotonLinea(int Index) const { return botones_.value(Index); }
    // What differs between the dialogs that share the handler.
    struct VarianteLineas {
        QString tabla = QStringLiteral("itemsentradas");  // the lines' table
        QString llave = QStringLiteral("IdEntrada");      // its key: the cost lock reads by it
        bool candadoEditarPorCostos = false;  // Edit is locked by the type's AfectaCostos, else on "CO"/"FC"
        bool copiaAlGuardar = false;          // after a save the lines are kept in a copy of their own
        bool candados = true;                 // Edit and Delete read the line's AfectoCosto first
        QString tablaEliminar;                // Delete's lock by another table and key; tabla and llave when empty
        QString llaveEliminar;
        QString columnaCodigo;                // the line's product code; the first column when empty
        bool guardarPorDefecto = false;       // a new line makes Save the default button (Enter saves)
    };
    // The text of the view-definition table row `id` ("Titulo"); `predeterminada` when the row is
    // missing, empty or the table cannot be read.
    static QString VistaTabla(const QString& id, const QString& predeterminada);
    // The search view for a search without criterion: the one this session remembers, else the
    // first row of `filas` naming one, else "03ExistenciasGlbVentasCD" after the slow-search
    // warning. A view found in a row is remembered; after the warning "Ignorar Siempre" remembers,
    // and so does "Sí" when `recordarSi`. Empty when the user answered "No".
    static QString VistaSinCriterio(const QStringList& filas, bool recordarSi);
    // The remembered view of searches without criterion, one for every item dialog; the main
    // window empties it when it loads.
    static QString& VistaBusquedaSesion();

    BarraEstado* BarraEstadoItems() const { return barra_; }
    // The stock per workstation: "Puesto", "Existencia", and hidden the workstation's id and the
    // product.
    QTableWidget* DGprod() const { return dgProd_; }
    // Panels 2 to 4: "PV: " and the list price, "Exis. Glob: " and "Exis. Local: " with the stocks.
    // PanelPrecio answers the price as shown there.
    QString PanelPrecio();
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
    // A control placed in twips, and a font of the dialogs' designs.
    static void UbicarTw(QWidget* w, int x, int y, int ancho, int alto);
    static QFont FuenteDiseno(const QWidget* w, const char* familia, double puntos, bool negrita, bool cursiva);
    // The load's move to the window's line: the first line with code `CodInicial`, else (a line
    // without product) the first line, shown. False when the document has no lines.
    bool IrALineaInicial();
    // The button array: the top row (0 to 3, 11) and the bottom row (4 to 7, 9) in `panel`; the
    // close button (8) is returned for the caller to place.
    QPushButton* CrearBotones(QWidget* panel);
    // The buttons of a mode, "NAVEGACION" or "EDICION" (any case): the add, edit and delete buttons
    // follow the detail section's rights.
    void FijarModoBotones(const QString& Modo);
    // True when the current line's `AfectoCosto` in `tabla` by `llave` (a field of the item
    // section; no lock without it) is set: told with `mensaje`, the action stops. A failed read
    // throws (the guard refuses).
    bool CandadoCosto(const QString& mensaje, const QString& tabla, const QString& llave);
    VarianteLineas variante;
    // What the handler asks of the dialog.
    virtual void ModoLinea(const QString&) {}
    virtual void RefrescarLinea(const QString&) {}
    virtual QLineEdit* CajaCodigo() const { return nullptr; }
    virtual QLabel* EtiquetaProducto() const { return nullptr; }
    // The item bar's cancel and save of the pending line.
    virtual void CancelarItem() = 0;
    // Runs `paso`; false when it threw. Debug mode lets the error through, and a question nobody
    // answered always goes up.
    static bool Atrapar(const std::function<void()>& paso);
    // The pending line saved through `Guardar`: false when no line is pending or the save throws.
    virtual bool GuardarItem();
    // The dialog's rules, then the line written; true when it was. A new line's key goes to
    // LineaGuardada (the button sets an edited line's), so that line alone is read again.
    virtual bool Guardar() { return false; }
    QString LineaGuardada;
    // The document window's lines after line `llave` (of the variant's key) was saved or deleted:
    // that line read again, or every line when no key is known; then its totals; RsPrimary
    // follows.
    void EnlazarLineas(const QString& llave);
    // The document total handed to the payment split.
    virtual Currency TotalDocumento() = 0;
    // Places the status bar at the bottom of the dialog's layout.
    void PonerBarraEstado(QWidget* contenedor);
    // The frame "Existencias: " around the stock grid, for the dialog's layout.
    QGroupBox* MarcoExistencias();
    // Shows the rows of `rs` in the stock grid, the cells kept and their texts changed; answers
    // the stock of the session's workstation (0 when it has no row).
    Currency LlenarExistencias(ado::Recordset& rs);
    // The stock rows of view `vista` for one product, on the document's connection; null, told,
    // when the view cannot be opened.
    ado::RecordsetPtr AbrirExistencias(const QString& vista, const QString& codigo);
    // Deletes the current line and shows the one now at its place (the last when it was the last);
    // false when the delete was refused.
    virtual bool EliminarItem() = 0;
    bool EliminarYMostrar();
    // The delete of a line: "Esta seguro que desea eliminar el Item seleccionado" (true on Yes),
    // the row of `tabla` whose `llave` is the current line's deleted on `ed` (false when nothing
    // went), the lines re-read and placed on the line that followed (the last when it was the
    // last), browsing and the boxes shown; `despues` looks the line now current up. An unexpected
    // error is told; the answer is whether the row went.
    static bool ConfirmarEliminacion();
    bool BorrarLinea(dbaccess::TsrADO* ed, const QString& tabla, const QString& llave);
    void TrasEliminar(long long posicion, const QString& borrada);
    bool Eliminar(dbaccess::TsrADO* ed, const QString& tabla, const QString& llave, const std::function<void()>& despues);

    // The entry fields' events from element `desde` on, each under the error trap: focus, key
    // down, Enter (which goes no further) and leaving the field (true keeps the focus there).
    void ConectarCampos(const QList<dataforms::TsrCampo*>& campos, int desde);
    virtual void Campos_GotFocus(int) {}
    virtual void Campos_KeyDown(int, int) {}
    virtual void Campos_KeyPress(int, int) {}
    virtual bool Campos_Validate(int) { return false; }
    // Leaving `control`: `validar` under the error trap, one at a time; true puts the focus back.
    // A popup (a message box, the search list) or another window taking the focus is no leaving.
    void AlSalir(QWidget* control, const QFocusEvent& e, const QString& nombre, const std::function<bool()>& validar);
    // Whether focus event `e` leaves a control, as AlSalir reads it.
    bool Saliendo(const QFocusEvent& e) const;
    // Whether a box left for `razon` is left by clicking `cancelar` or `cerrar` (by default the
    // bar's Cancel and Close).
    static bool HaciaDescarte(Qt::FocusReason razon, const QWidget* cancelar, const QWidget* cerrar);
    bool HaciaDescarte(Qt::FocusReason razon) const;
    // Number field `c` left for `razon` holding a word: refused naming it and the focus put back,
    // one at a time. Not checked toward `guardar` (the save checks it) nor when leaving by a click
    // on `cancelar` or `cerrar` (they drop the line).
    void PalabraAlSalir(dataforms::TsrCampo* c, Qt::FocusReason razon, const QWidget* guardar, const QWidget* cancelar,
                        const QWidget* cerrar);
    // Box `c`'s check on leaving it, under the error trap; refused, it gets the focus back once
    // the event is over.
    void ComprobarAlSalir(dataforms::TsrCampo* c, const std::function<bool()>& rechaza);
    // A refused field is being checked or getting its focus back: the fields the focus passes on
    // the way compute nothing.
    bool VolviendoAlRechazado() const { return validando_ || esperaFoco_; }
    // A code-box key under the error trap; error 5 (a box that cannot take the focus) ends it
    // silently. `prefijo` heads the message of other errors (empty: the trap's own).
    static void TeclaCodigo(const QString& nombre, const std::function<void()>& tecla, const QString& prefijo = QString());
    // A failed load: told with `mensaje` (when given) once the window is up, then back to the
    // document without a pending line.
    void CerrarTrasCarga(const QString& mensaje = QString());
    void Cerrar();
    // What the dialog lets go of when the unload guard lets it close.
    virtual void AlDescargar() {}
    // The unload guard, then the window closes.
    void closeEvent(QCloseEvent* e) override;
    // Esc: the mode's cancel button (Cancelar while a line is pending, else the exit).
    void reject() override;

private:
    bool ElegirProducto(const Busqueda& b, QString& codigo);

    BarraEstado* barra_;
    QTableWidget* dgProd_ = nullptr;
    QHash<int, QPushButton*> botones_;
    // The statement of SentenciaProducto, or (with `codigos`) the kept text's marked statement
    // with a value per marker.
    QString SentenciaVista(const QString& vista, const QString& codigo, dbaccess::TsrADO* entorno,
                     const QList<std::pair<QString, Variant>>& valores, QList<ado::ParamValue>* codigos,
                     const QString& parametro = QStringLiteral("CODIGO"));
    dataforms::MoldesVista moldes_;
    bool validando_ = false;
    bool esperaFoco_ = false;  // a refused field is getting its focus back
};

}  // namespace telvar::documents::items
