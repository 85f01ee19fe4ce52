#pragma once
// The posting engine: turns one saved document (its row of the posting view) into a voucher in
// `transacciones` and its lines in `diario` by the rules of `interface`, one transaction per
// document on the caller's connection. Every caller follows the same order: set ED, PREPARAR,
// optionally IniciarLog, ContabDoc per document (reading ErrorNum/ErrorDes/Ok and EstadoCls) or
// ContabDocs for a whole list, FinalizarLog.
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "Connection.h"
#include "Currency.h"
#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::accounting {

class cContabilidad : public QObject {
    Q_OBJECT
public:
    explicit cContabilidad(QObject* parent = nullptr);
    ~cContabilidad() override;

    dbaccess::TsrADO* ED = nullptr;              // not owned; the caller sets it first
    QString EstadoCls = QStringLiteral("LISTA"); // "LISTA" or "DETENIDA" (a batch stops)
    bool LogOk = false;                          // the run log is open

    // Starts a run: repairs the journal table's optional columns (failures are silent) and forgets
    // what the last run read once (rules, accounts, cash accounts, the month's state).
    void PREPARAR();
    // The run log "LOGs/LogContabilidad_<d_m_yyyy_h_n_s>.txt" under the program folder.
    void IniciarLog();
    void RegistrarLog(const QString& texto);
    void FinalizarLog(bool MostrarLog);

    // Posts the current row of RsDoc. Ok is set false on the hard failures, never true.
    void ContabDoc(ado::Recordset& RsDoc, const QString& GrupoDatos, bool& Ok, bool Mudo);

    // What ContabDoc left for one row of a list.
    struct ResultadoDoc {
        bool contabilizado = false;
        bool ok = true;
        int errorNum = 0;
        QString errorDes, motivo;
    };
    // Posts every row of RsDoc from the first, in order, with the outcome of each row as ContabDoc
    // row by row would give it (the same vouchers, numbers and lines), stopping where EstadoCls
    // turns "DETENIDA". The new vouchers of consecutive rows are worked out in memory and written
    // together, several to a transaction, so each is still all or nothing; a group the server
    // refuses is rolled back and its rows are posted one by one. Leaves RsDoc at EOF or at the
    // row that stopped the run.
    std::vector<ResultadoDoc> ContabDocs(ado::Recordset& RsDoc, const QString& GrupoDatos, bool Mudo);

    void setGrpDatos(const QString& grupo);
    QString TablaGrpDatos() const { return tablaGrp_; }
    QString LlaveGrpDatos() const { return llaveGrp_; }

    // Whether the row whose key column equals the key value is approved (Aprobado = -1), read on
    // ED; the connection argument is accepted and not used.
    bool EstaAprobado(const QString& Tabla, const QString& CampoLlave, const QString& ValorLlave,
                      ado::ConnectionPtr CN = nullptr);

    int ErrorNum() const { return errorNum_; }
    QString ErrorDes() const { return errorDes_; }

    // Whether the last ContabDoc committed its voucher (what the document window's hook reports).
    bool Contabilizado() const { return contabilizado_; }
    // The last outcome entry the last ContabDoc wrote into the run log (also when no log is
    // open): why a document was not posted, for the callers to tell on screen.
    QString Motivo() const { return motivo_; }

    // Path of the run log last opened (empty before IniciarLog).
    QString RutaLog() const { return rutaLog_; }

    // The account check of one journal line; cached for the object's life (one run).
    struct CuentaPUC {
        bool existe = false;
        bool manejaSaldosIniciales = false;
        int moneda = 1;
        Currency cambio;
    };

signals:
    void Progreso(const QString& StrStatus, long RegActual, long TotalRegistros);

protected:
    // The moment just before a voucher's COMMIT (tests drop the connection here).
    virtual void AntesDeConfirmar() {}

private:
    friend class PosteoDocumento;
    void Contabilizar(ado::Recordset& RsDoc, const QString& GrupoDatos, bool& Ok, bool Mudo, bool enGrupo);
    // A new voucher worked out in memory, waiting for its group's write.
    struct Pendiente {
        Variant marca;       // its row in the caller's list
        std::size_t fila = 0;
        QString idDoc, tv, numero, accion;
        QStringList encabezado;              // values in the order of the group's header columns
        std::vector<QStringList> lineas;     // values in the order of the journal's columns
        qsizetype lugarLog = -1;             // its closing entry in the held-back log
    };
    std::vector<Pendiente> pendientes_;
    QStringList columnasLinea_;
    QStringList logRetenido_;   // entries written after the first pending voucher, in order
    // Writes the pending vouchers in one transaction; when the server refuses, rolls back and
    // posts their rows one by one. Fills their outcomes.
    void EscribirGrupo(ado::Recordset& RsDoc, const QString& GrupoDatos, bool Mudo, std::vector<ResultadoDoc>& r);
    void SoltarLog();
    std::optional<CuentaPUC> LeerCuenta(const QString& cuenta, bool& consultaOk);
    // The workstation's default cash account ("ERROR" when it has none); nullopt when the
    // query failed.
    std::optional<QString> CajaPuesto(const QString& puesto);

    QString tablaGrp_, llaveGrp_;
    int errorNum_ = 0;
    bool contabilizado_ = false;
    QString errorDes_;
    QString motivo_;
    bool conceptoGrp_ = false;
    bool conceptoGrl_ = false;
    bool variableIC_ = false;
    QString consultaTraslados_;
    QString rutaLog_;
    std::unique_ptr<QFile> log_;
    // Lets the window system take its turn, at most every 10 ms (a turn costs more than a line).
    void Respirar();
    QElapsedTimer respiro_;
    QHash<QString, CuentaPUC> cuentas_;
    QHash<QString, QString> cajas_;
    // Read once per run: the rules of each document type (for documents without a multiple
    // payment) and whether the working month takes postings.
    QHash<QString, ado::RecordsetPtr> reglas_;
    struct BloqueoMes {
        QString mes, codigo, descripcion;
        bool bloqueado = false;
    };
    std::optional<BloqueoMes> bloqueoMes_;
};

// Takes the next number of a voucher or document type for the session's branch and cash register
// on `ed` (inside the caller's transaction when one is open). Empty when none could be taken,
// with the reason in *error.
QString TomarNumero(dbaccess::TsrADO& ed, const QString& tipo, QString* error = nullptr);

// Posts every row of RsDoc (a document's posting view) on ED, silent or not, the way the document
// window asks it through its posting hook.
struct ResultadoPosteo {
    bool Ok = false;
    int ErrorNum = 0;
    QString ErrorDes;
    QString Motivo;   // why a document was not posted (its run-log entry)
};
ResultadoPosteo ContabilizarDocumento(dbaccess::TsrADO& ED, ado::RecordsetPtr RsDoc, const QString& GrupoDatos, bool Mudo);

}  // namespace telvar::accounting
