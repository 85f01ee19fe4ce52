#pragma once
// The schema-version checks the sign-in runs on the session connection: the tables every
// database must record its upgrades in, the gates for databases older than 3.0 and 3.2, the
// component versions against the program's, the upgrade of an older database to 3.5.4 with its
// routines, the numbered update steps still missing and the writer of the version rows.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}
namespace telvar::scripts {
class Tablas;
class Tabla;
class CampoBD;
class Constrain;
class Indice;
}

namespace telvar::schema {

class TsrUpdateBD {
public:
    // What the creator knows of the session.
    struct Sesion {
        QString usuario;
        int nivel = 0;
        int tipoEmpresa = 0;
        QString soporte;                         // support address named in messages
        bool depuracion = false;                 // errors reach the caller
        // Program entries by kind ("EJECUTABLE", "BASEDATOS", "FORMULARIOS"):
        // "Version ¬ Forzar ¬ Comentario".
        QHash<QString, QString> versiones;
        std::function<void()> terminarPrograma;  // ends the run
        QString carpetaPrograma;                 // its "SCRIPTS" folder overrides the embedded step scripts
        QString anioFiscal;                      // working year, four characters
        double fechaProg = 0;                    // working date
        // Where the copy taken before the upgrade to 3.5.4 goes; empty: the program folder's "BackUPs".
        QString carpetaRespaldos;
    };

    explicit TsrUpdateBD(dbaccess::TsrADO* ED, Sesion sesion);
    ~TsrUpdateBD();
    TsrUpdateBD(TsrUpdateBD&&) noexcept;

    dbaccess::TsrADO* ED = nullptr;

    // With an empty NombreObj: check_update and configuracion made when missing. Always true.
    bool CrearTablasVistas(const QString& NombreObj, const QString& TipoObj);
    // The CREATE TABLE text of "check_update" (any case); empty for any other name.
    static QString StrObjDef(const QString& NombreObj);
    // The gates: true, or the refusal shown and the program ended (false).
    bool RevisarVersion30();
    bool RevisarVersion32();
    // Executable, database and forms versions; false when the program was ended.
    bool CompararVersiones();
    bool CompararVersion(QString& Variable, QString& Advertencia);
    bool ActualizarForms();
    // Runs the numbered update steps not yet recorded; false when one failed for good.
    bool CheckUpdate(bool Mudo);
    bool Actualizar(int ID, const QString& Script, const QString& Descripcion, int NivelReq, bool Mudo);

    // Writes the program's version entries into controlversion, one row per kind.
    void ActualizarControlVersion();
    // Writes one "¬"-separated record into `rs` by column position: the row whose key column
    // (IdxLlave) holds the record's key is updated, else a row is added. Failures are skipped.
    static void StringToRs(QString& StrRegistro, ado::Recordset& rs, int IdxLlave);

    // Brings a database below 3.5.4 to it in one transaction: the twelve tables of the upgrade
    // text, its two script sections around routines 3501-3508, then the version rows.
    bool ActualizarVersion354(const ado::RecordsetPtr& rsv, const QString& pTipo, const QString& pVersion,
                              bool pForzarAct, const QString& pComentario);
    // Runs one section of the upgrade text (StrScript, or the resource Tipo/RECURSO).
    QVariant ScriptACT(const QString& Seccion, const QString& Tipo, const QString& RECURSO, const QString& StrScript);
    // The upgrade routines; each is safe to run again.
    bool Actualizacion3501();
    bool Actualizacion3502();
    bool Actualizacion3503();
    bool Actualizacion3504();
    bool Actualizacion3505();
    bool Actualizacion3506();
    bool Actualizacion3507();
    bool Actualizacion3508();
    bool Actualizacion3509();

    bool SoloProbar() const { return soloProbar_; }
    bool ExisteCheck() const { return existeCheck_; }
    ado::RecordsetPtr RsCheck;
    ado::RecordsetPtr RsDuplicados;
    ado::RecordsetPtr RsFilas;
    QString SentenciaSQL;
    QString Mensaje;
    QString ArchivoScript;
    bool ScriptOk = false;
    QString TextoAdvertencia;
    int AnoProceso = 0;
    std::unique_ptr<scripts::Tablas> TablasBD;
    std::shared_ptr<scripts::Tabla> TablaActual;
    std::shared_ptr<scripts::CampoBD> CampoActual;
    std::shared_ptr<scripts::Constrain> RestriccionActual;
    std::shared_ptr<scripts::Indice> IndiceActual;

    // Versions compared by their numeric components ("3.10.0" is above "3.9.0"): <0, 0, >0.
    static int CompararNumeros(const QString& a, const QString& b);

private:
    // Numbered step 5: the menu column that hides items (asked first); false when it failed,
    // `hecho` true when it was applied.
    bool MenuOcultable(bool& hecho);
    // Numbered step 6: the columns of the profit-and-loss statement, added where missing.
    void ColumnasEstadoResultados();
    // Numbered step 7: the columns the document windows, transfers and item dialogs read.
    void ColumnasDocumentos();
    // Numbered step 8: the routines through which the shared accounts change a password and
    // check a supervisor's (level 5 only).
    void RutinasCuentas();
    // Step 40: those routines again, the supervisor check holding back repeated refusals.
    void LimiteClaveSupervisor();
    void ClavesCorreo();
    // Step 9: the credit plans' rules and seeds, the customers' admission to credit and the
    // credit authorisation's columns.
    void ColumnasCartera();
    // Step 10: the product of exit serials, and serials of one product on several entry lines.
    void ColumnasSeriales();
    // Step 11: the triggers that keep the document headers' totals with their lines (level 5 only).
    void TotalesDocumentos();
    // Step 12: the columns of the container runs, their entry-transfer voucher type and rights.
    void ColumnasContenedores();
    // Step 13: the key column (and its alias) that the approval dialog writes into a node's
    // synchronisation requests.
    void ColumnasSolicitudesSincro();
    // Step 22: the journal's crossing mark and the receivables view the year closing reads.
    void CruceCartera();
    // Step 28: the suggested quantity of an order line and the views of the order and count
    // panels (15_tool_panels.sql).
    void PedidosConteo();
    // Step 29: the same triggers, which a writer of many lines may hold off on its connection and
    // sum each document once after them; step 33: the totals in cents (level 5 only).
    void TotalesDiferibles(int id, const QString& descripcion);
    // Step 30: the import declarations table and the entry line's declaration
    // (16_import_declarations.sql).
    void DeclaracionesImportacion();
    bool PuedeCambiarDisparadores();
    // Step 46: a closed month's vouchers, documents and balances held at the server
    // (17_closed_months.sql; level 5 with the right to make triggers).
    void MesesCerrados(int id, const QString& descripcion);
    void GuardasCuentasCompartidas();
    void GuardasYEncabezado();
    // The branch exchange's map where the company has none of its rows, and empty barcodes
    // as NULL (18_sync_map.sql; level 5 with the right to make triggers). Stored documents keep
    // their keys: only new lines carry the branch's prefix.
    void MapaSincronizacion();
    // Step 57: the same file again for companies that had step 48 before it noted the documents
    // each end has pending (sincro_documentos), from which the master makes the stock and the
    // average cost again after an exchange.
    void DocumentosSincronizacion();
    // Step 63: the same file again for the master's notes of what each of several nodes holds
    // (sincro_nodos), so that a row reaches every node.
    void MarcasPorNodo();
    // Step 65: the window of entry transfers (62_starter_entry_transfers.sql), where a branch
    // sees and approves what another warehouse sent it.
    void TrasladosEntrada();
    // The sales lines' discount column of a grid definition shows and takes per cent, as new
    // companies' does (step 52).
    void DescuentoEnPorcentaje();
    // Step 35: the final customers' account credit sales post to, and the journal's third party
    // as wide as an entry transfer's (the sending workstation's name).
    void CuentaClientesTraslados();
    // Step 24: the procedure that merges two third-party codes.
    void CombinarTerceros();
    // Step 14: the views of the price lists (13_price_lists.sql).
    void VistasListasPrecios();
    // Step 15: the staging table of a container's costed goods lines, made when missing and
    // keyed by item key text where an older layout numbered it; the container's shipping
    // columns and its export view (level 5 only).
    void TablaFacturacionContenedores();
    // Step 16: the customer mark of purchase and sale lines, the guide quantity of exit lines.
    void ColumnasMarcaCliente();
    // Step 17: the views the document panel tools read (14_document_imports.sql).
    void VistasImportacion();
    // Step 18: the columns the container invoicing reads and writes (third parties' taxpayer and
    // start date, clients' zone, the staged row an entry line draws on).
    void ColumnasFacturacionIMP();
    // Step 19: the client and supplier lookups of the container invoicing (level 5 only).
    void VistasTerceros();
    // Step 20: the counter screens' price-code function and customer list (13_counter.sql).
    void FuncionesMostrador();
    // Step 41: the documents' date index, through which a day's posting reads only that day.
    void IndicesFechaDocumentos();
    void IndiceExistencias();
    // Step 21: the counter screens' settings "03VENTAS": the row when missing, and the keys
    // "FormulaCF" and "ListaPred" added to a row that lacks them.
    void AjustesMostrador();
    struct Columna {
        const char* tabla;
        const char* campo;
        const char* definicion;
        bool ampliar = false;  // an existing column is redefined (widened) too
    };
    // Runs a schema file's statements in order; false at the first that fails.
    bool CorrerArchivo(const char* archivo);
    // A file that replaces triggers, the new ones made before the old ones go (triggerReplacement).
    bool CorrerArchivoGuardas(const char* archivo);
    // Runs a schema file again (level 5 only) and records step `id`; a failure is told with `fallo`.
    bool EjecutarArchivo(int id, const QString& descripcion, const char* archivo, const QString& fallo);
    // Adds each missing column (level 5 only) and records step `id`; a failure is told with `fallo`.
    bool AgregarColumnas(int id, const QString& descripcion, const std::vector<Columna>& columnas, const QString& fallo);
    // Records step `id` as applied by the session's user.
    bool RegistrarPaso(int id, const QString& descripcion);
    void Terminar();
    bool Refusar(const QString& version);
    // Leaves the ALTER of the third parties' name columns in SentenciaSQL; runs nothing.
    bool TextoAlterTerceros();
    // The copy of the database taken before the upgrade to 3.5.4: its folder, or empty and why.
    QString Respaldar(QString& error);
    // The routines' frame.
    bool Ejecutar(const QString& sql);
    bool FalloRutina(const char* numero);
    std::shared_ptr<scripts::Tabla> Releer(const QString& tabla);
    void Estado(const QString& texto);

    Sesion sesion_;
    bool soloProbar_ = false;
    bool existeCheck_ = false;
    bool terminado_ = false;
};

}  // namespace telvar::schema
