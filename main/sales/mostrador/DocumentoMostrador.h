#pragma once
// The document a counter window builds: its resume record, the header created in one
// transaction with its id, order and number, the reopen list, the header and line queries,
// lines added and changed, and the total. Plain class over one connection: the windows call it
// and show what it answers.
#include "Decimal.h"
#include "GeneralBD.h"
#include "Recordset.h"

#include <QString>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace telvar {
namespace dbaccess {
class TsrADO;
class TsrFuente;
}
class Currency;

namespace sales {

// The per-user record of the document left open: one per server, database and login.
struct RegistroReanudar {
    QString tipoDoc;
    QString modo;
    QString idDoc;

    static QString Seccion() { return QStringLiteral("FrmDocEnt"); }
    static QString Clave(const QString& servidor, const QString& baseDatos, const QString& login);
    QString Texto() const;
    static RegistroReanudar Leer(const QString& texto);
    // `seccion`: the screen's own section of the per-user settings.
    static RegistroReanudar Cargar(const QString& clave, const QString& seccion = Seccion());
    void Guardar(const QString& clave, const QString& seccion = Seccion()) const;
};

// What a new header takes from the user's dialog and the session.
struct DatosNuevoDoc {
    QString cliente;
    int bodega = 0;
    int formaPago = 1;
    QString numeroManual;  // manual numbering only
    int sucursal = 1;
    int caja = -1;
    QString prefijo;       // installation's document-id prefix
    double fecha = 0;      // working date
    QString mes;           // YYMM
};

// SinComprobar: the connection dropped while committing and the server could not be asked.
// MesCerrado: the month takes no documents; nothing was written or taken.
enum class ResultadoNuevoDoc { Creado, SinTransaccion, SinId, SinNumero, SinInsertar, SinCommit, SinComprobar, MesCerrado };

// One line as the dialog leaves it.
struct LineaMostrador {
    QString codigo;
    Decimal cant;
    Decimal valorUnit;
    Decimal dto;  // fraction of one
};

class DocumentoMostrador {
public:
    explicit DocumentoMostrador(dbaccess::TsrADO& ed) : ed_(&ed) {}

    void setED(dbaccess::TsrADO& ed) { ed_ = &ed; }
    dbaccess::TsrADO& ED() const { return *ed_; }

    QString TipoDoc;
    GeneralBD::TablasDoc Tablas;
    QString IdVendedor;
    bool ReanudarSoloHoy = true;   // false: the resume takes the document whatever its date
    bool ReabrirConLineas = false; // reopen list: only this salesperson's documents with lines
    // Whether the header table keeps the salesperson (a sale's does, an entry's has no such
    // column): only then is it written, and the reopen list and the resume asked by it.
    bool ConVendedor() const;

    struct Totales {
        Currency subTotal, iva, total;
    };

    // The open document.
    QString IdDocumento;
    int PuestoDoc = 0;
    ado::RecordsetPtr RsDoc;
    ado::RecordsetPtr RsItems;
    QString NombreCliente;

    // --- statements ---
    // Header with Docum, MedioPago, NombreClt and the customer's TipoClienteDoc; `condiciones`
    // as the resume adds them.
    QString SqlEncabezado(const QString& id) const;
    // The header of `id` by SqlEncabezado's statement kept prepared, the id its value.
    ado::RecordsetPtr LeerEncabezado(const QString& id) const;
    // The header Crear just wrote, as its save answered it: the columns the window reads of it
    // (once; read whole by LeerEncabezado when there is none).
    ado::RecordsetPtr EncabezadoNuevo();
    // RsDoc with every column of the header, as a report prints it: read again when it is the
    // new header's answer.
    ado::RecordsetPtr EncabezadoEntero() const;
    QString SqlEncabezadoReanudar(const QString& id, double fecha) const;
    QString SqlItems(const QString& id) const;
    // A line of a document as SqlItems reads it (`campos` columns), then one row whose last
    // column holds the key of every line in SqlItems' order; kept prepared, its markers take the
    // document's id, the line's key and the id again.
    QString SqlLineaItems(int campos) const;
    // The RETURNING of a new line's INSERT: the line as SqlItems reads it, then one column of
    // the document's subtotal and VAT as TotalesDoc reads them and the key of every line in
    // SqlItems' order ("subtotal;iva;" before the keys); its markers take the product's code,
    // then the id (none when the totals' procedure gives them).
    QString RetornoLineaNueva() const;
    // One row per document of this type for the salesperson (and "FC", "CO", "EM" of anyone):
    // unsynchronised quotations of any date for "CT", else the working date's documents. With
    // `ReabrirConLineas`, only the salesperson's own documents that have lines. A header without
    // salesperson lists every document of the type.
    QString SqlListaReabrir(double fecha) const;
    // The manual numbering's proposal, read from the type's own header table at the branch.
    QString PropuestaNumero(int sucursal) const;

    // --- resume ---
    // The header of the recorded document when it is still today's, this salesperson's (where
    // the header keeps one), of this type and unsynchronised; nullptr otherwise.
    ado::RecordsetPtr Reanudable(const RegistroReanudar& r, double fecha) const;
    // Takes the document of a header row as the open one.
    void Tomar(const ado::RecordsetPtr& rsDoc, const QString& id);
    bool AbrirItems();
    // The lines of the header Crear just wrote: none, for no one else knew its key; the lines
    // held give the columns, read only when none are held yet.
    bool AbrirItemsNuevo();
    // Before any document: the lines' columns read without rows, so that the first document's
    // lines start as the next ones' do (AbrirItemsNuevo).
    void PrepararLineas();
    // Before any document: its registry number and lines' first block taken, as the last
    // header's routine takes the next document's, with the month `mes` read first (closed, none
    // is taken and the creation says so). A window closed without a sale leaves a gap in them.
    void TomarAntes(const QString& mes);
    // After the line `llave` was added or changed: that line read again into RsItems, unless the
    // lines held are no longer the document's but for it; then every line is read again. Right
    // after AgregarLinea added it, the line comes from the add's own read, and so do the
    // document's `totales` (else they are left empty for TotalesDoc to read).
    bool AbrirItems(const QString& llave, std::optional<Totales>* totales = nullptr);

    // --- header ---
    // Document id, order, number and the header row in one transaction; on any failure all of
    // it is rolled back and the document open before stays the open one. The month `d.mes` is
    // read in the statement that takes the id (and the lines' first order numbers), before any
    // of them is raised: a closed one is MesCerrado, its reason in `detalle`.
    ResultadoNuevoDoc Crear(const DatosNuevoDoc& d, dbaccess::TsrFuente& fuente, QString* detalle = nullptr);
    static QString Mensaje(ResultadoNuevoDoc r);

    // --- lines ---
    // The line's order from the document's reserve of the item table's counter (a block taken
    // for good with the header's id, a further one when it runs out), then the bound insert,
    // which commits by itself; an answer lost with the connection is asked of the server.
    // The line takes its product's VAT rate, as the invoice made from the document does.
    // `llave`: the new line's key.
    bool AgregarLinea(const LineaMostrador& l, QString* detalle = nullptr, QString* llave = nullptr);
    // The line whose key is `llave`, one bound update; the rate follows its product.
    bool CambiarLinea(const QString& llave, const LineaMostrador& l, QString* detalle = nullptr);
    // The import declaration of the entry line whose key is `llave`, one bound update.
    bool CambiarDeclaracion(const QString& llave, const QString& declaracion, QString* detalle = nullptr);

    // The totals the document's header keeps and its invoice carries: quantity times unit value
    // less the direct discount, the VAT at each line's rate, each rounded once to cents, and
    // their sum; 0 without a document or lines, and on a failed read (`error` then says so).
    Totales TotalesDoc(bool* error = nullptr) const;

private:
    // Crear's transaction in one call of the server's routine (or, on a company without it, as
    // one block the server runs by itself), the header read after its COMMIT into `encabezado`
    // (null when it did not come); nullopt where neither can go (the server, the type) or it
    // failed on something the steps meet again: nothing was written.
    std::optional<ResultadoNuevoDoc> CrearEnBloque(const DatosNuevoDoc& d, dbaccess::TsrFuente& fuente, const QString& id,
                                                   int registro, ado::RecordsetPtr& encabezado, QString* detalle);
    // Takes the next document's numbers off the end of the routine's header row `encabezado`.
    void TomarSiguientes(ado::RecordsetPtr& encabezado);
    // A sum of the lines as the header keeps it: the subtotal, or with `iva` its VAT. A sale's
    // lines count in cents, as they print.
    QString SumaItems(bool iva) const;
    static Totales TotalesDe(const Variant& subTotal, const Variant& iva);
    // That last column read: the keys as views into `texto`, the totals when both read.
    struct LineasDevueltas {
        std::vector<std::string_view> llaves;
        std::optional<Totales> totales;
    };
    static std::optional<LineasDevueltas> LeerLineasDevueltas(std::string_view texto);
    // How the new line's RETURNING gets its document's lines: from the totals' procedure its
    // trigger calls, by the company's function of the table, or by a derived table; each
    // connection goes down the list as its company refuses or does not answer.
    enum class LecturaLineas { Totales, Funcion, Derivada };
    LecturaLineas LecturaDeLineas() const;
    // The new line's INSERT, with its RETURNING when `retorno`: the same text at every line of
    // the tables and way of reading the lines it was made for.
    QString InsertLinea(bool retorno) const;
    struct InsertsLinea {
        QString tabla, llave;
        LecturaLineas lectura = LecturaLineas::Derivada;
        QString sola, conRetorno;
    };
    mutable std::optional<InsertsLinea> insertsLinea_;
    // The line's columns as the window reads them, each after `fila` (the table's alias and a
    // dot, or nothing in a RETURNING); SelectItems adds the product's.
    QString ColumnasItems(const QString& fila) const;
    QString SelectItems() const;
    // FROM and WHERE of the document's lines; `documento` is the id as it stands in the text (a
    // literal or a marker).
    QString DesdeItems(const QString& documento) const;

    dbaccess::TsrADO* ed_;
    // Order numbers taken for the lines of `reservaDoc_` and not used yet: `ordenSiguiente_` to
    // `ordenUltimo_`; the next block takes `bloque_`.
    QString reservaDoc_;
    qint64 ordenSiguiente_ = 0, ordenUltimo_ = -1;
    int bloque_ = 0;
    // The line AgregarLinea just added, as its INSERT answered it, for the AbrirItems that follows.
    ado::RecordsetPtr lineaNueva_;
    ado::RecordsetPtr encabezadoNuevo_;
    // The new header EncabezadoNuevo handed out, which holds only some of its columns.
    std::weak_ptr<ado::Recordset> encabezadoCorto_;
    QString llaveNueva_;
    // The connection whose company lacks the new header's routine: it goes by the block.
    std::weak_ptr<ado::Connection> sinProcedimiento_;
    // The numbers the last header's routine took for the next document on its connection: its
    // registry number and the last of its lines' first block (-1 without one).
    struct NumerosSiguientes {
        std::weak_ptr<ado::Connection> cn;
        qint64 registro = 0, ultimaOrden = -1;
    };
    std::optional<NumerosSiguientes> siguientes_;
    // The registry number and the lines' first block of a document made first on the connection,
    // in one statement that reads the month `mes` first: nullopt when it is closed (`cerrado`
    // says so) or the take failed.
    std::optional<NumerosSiguientes> TomarPrimeros(const QString& mes, QString* error, QString* cerrado);
    // The connection whose totals' procedure gave no lines (a company the upgrade has not reached).
    std::weak_ptr<ado::Connection> sinTotalesLineas_;
    // The connection that refused the lines' function (not made yet, or not the account's to run).
    std::weak_ptr<ado::Connection> sinFuncionLineas_;
};

} // namespace sales
} // namespace telvar
