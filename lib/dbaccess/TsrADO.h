#pragma once
// The connection object: the one road to the server for the whole program. It opens and
// reopens its connection, runs statements and recordsets, keeps the open-transaction flag,
// translates server errors into the system's codes, runs scripts, hands out numbers and
// exports recordsets. A TsrADO is used by the thread that opened it.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Connection.h"
#include "Recordset.h"
#include "TransactionGuard.h"

namespace telvar::dbaccess {

class TsrFuente;
class TsrLog;
class TsrRSs;

enum TipoConect { ACCES = 1, MySQL35 = 2, MYSQL50 = 3 };

class TsrADO : public QObject {
    Q_OBJECT
public:
    explicit TsrADO(QObject* parent = nullptr);
    ~TsrADO() override;

    // Public fields of the interface.
    int NRA = 0;      // rows affected by the last action statement of ExecuteRS
    int i = 0;        // the script runner's line index
    QString Version;  // the server's version text

    // --- connection (opening, reopening, environment) ---
    ado::ConnectionPtr CN() const { return cn_; }
    // Replaces the connection; nullptr forgets the remembered parameters without closing.
    void setCN(ado::ConnectionPtr conexion);
    QString ConectionID() const { return conectionId_; }
    QDate FechaServer() const { return fechaServer_; }
    QTime HoraServer() const { return horaServer_; }
    QDateTime FechaInstall() const { return fechaInstall_; }
    bool ReAbrirCN();
    bool AbrirCN(ado::ConnectionPtr& CONN, int TipoBD, const QString& RutaBD, const QString& Nombre_BD,
                 const QString& Usuario = QString(), const QString& Clave = QString(),
                 const QString& Puerto = QStringLiteral("3306"));
    void CerrarCN();
    bool VariablesEntorno();
    // Opens an independent connection for the caller; the object's state is not touched.
    bool AbrirConexion(ado::ConnectionPtr& CONN, const QString& ServerIP, const QString& BaseDatos,
                       const QString& Usuario, const QString& Clave);
    // Opens `gemela` as a second connection to the same server, database and user (MySQL kinds
    // only). comprimir false leaves out the compressed protocol of the connection text: bulk
    // reads and writes (backup, restore) cost the server and the program far more CPU
    // compressing than the network saves. masiva: the rows of its queries stream as they are
    // read (ado::Connection::setStreaming), for reads of whole tables; it runs no prepared
    // statement and binds no value. The twin takes this connection's table list.
    // cargadora: a loader's connection, whose client library may send a file of this
    // workstation (the loader's own pipe); every other connection has LOCAL off.
    bool AbrirGemela(TsrADO& gemela, bool comprimir = true, bool masiva = false, bool cargadora = false) const;
    // A window's own connection: a twin that a closed window gave back, checked once
    // (VariablesEntorno), else a new one; null when none opens. Released, it comes back here for
    // the next window unless it holds a transaction, lost its connection, or this object has
    // connected again since (another database or user): then it is closed. Taken again, it
    // starts as a new one: the user variables the last window left are cleared, and one whose
    // session settings changed is closed.
    using Prestada = std::unique_ptr<TsrADO, std::function<void(TsrADO*)>>;
    Prestada PrestarGemela();
    // The connection text built last (the password included: never log it).
    QString CadenaConexion() const { return cadenaCN_; }
    // The account's password changed on the server while this connection stays open: its
    // twins and reconnections sign in with the new one.
    void CambiarClaveCN(const QString& Clave);

    // --- statements ---
    bool ExecuteSQL(QString& StrSQL, int& NumRA, QString& TipoSentencia);
    bool ExecuteSQL(QString& StrSQL, int& NumRA);
    bool ExecuteSQL(const QString& StrSQL);
    ado::RecordsetPtr OpenRS(const QString& SQL, int LockType = ado::adLockReadOnly,
                             int CursorType = ado::adOpenStatic, bool Disconnected = false,
                             bool ReconectarAut = true);
    // Runs a query and saves its rows straight into a recordset file (".XML" or ".DAT", the
    // file must not exist), without holding them all; errors and a lost connection are
    // handled as OpenRS handles them.
    bool GuardarConsulta(const QString& SQL, const QString& Archivo, bool FormatoXML = false,
                         bool ReconectarAut = true);
    ado::RecordsetPtr ExecuteRS(QString& StrSQL, int& NumRA, QString& TipoSentencia);
    ado::RecordsetPtr ExecuteRS(const QString& StrSQL);
    // A query with markers ("?") for `valores`, kept prepared on the connection: what a dialog
    // runs again and again with another code costs one round trip and no preparation. Read-only;
    // errors and a lost connection are handled as OpenRS handles them.
    ado::RecordsetPtr AbrirPreparada(const QString& SQL, const QList<ado::ParamValue>& valores, bool ReconectarAut = true);

    // --- lookups and schema probes ---
    bool ExisteCampo(const QString& NomTabla, const QString& NomCampo);
    bool ExisteBD(const QString& NombreBD);
    bool ExisteTabla(const QString& NombreTabla) const;
    void AddNombreTabla(const QString& Tabla);
    void RemNombreTabla(const QString& Tabla);
    void CargarListaTablas();
    QString ListaTablas() const { return listaTablas_; }
    // Evaluates "=expression" (the "=" is removed from the caller's text). Only arithmetic
    // it can check: numbers, + - * /, parentheses and the named fields given; anything else
    // gives 0 with the reason in the error members; a NULL result (a division by zero) also
    // sets `nulo`, for callers that must not take it as 0.
    double Formula(QString& StrFormula, const QHash<QString, double>& campos = {}, bool* nulo = nullptr);
    bool EstaAprobado(const QString& Tabla, const QString& CampoLlave, const QString& ValorLlave,
                      ado::ConnectionPtr conexion = nullptr);
    QString ObtenerDato(const QString& Tabla, const QString& CampoLlave, const QString& ValorLlave,
                        const QString& CampoRet, const QString& Sep = QStringLiteral("'"),
                        const QString& Default = QString(), const QString& StrBloqueo = QString());
    bool DependenciaMes(const QString& Tabla, const QString& MES, QString& CodigoBloqueo,
                        QString* DescripcionBloqueo = nullptr);
    // A statement and its bound values, that TomarNumeros sends with its take.
    struct SentenciaLigada {
        QString sql;
        QList<ado::ParamValue> valores;
    };
    // DependenciaMes' read as TomarNumeros' impediment: DescripcionBloqueo when the month takes
    // no documents of the table; nullopt for a table no month holds. `breve` answers "cerrado"
    // instead, for a caller that reads the words by DependenciaMes when it must: their
    // preparation costs the server more than the month's row, on every open month.
    static std::optional<SentenciaLigada> ImpedimentoMes(const QString& Tabla, const QString& MES, bool breve = false);
    // When the month an SQL expression of the program's own gives (a month code, as the
    // server's closed-month functions return it) is closed: "No es posible " + `accion` +
    // ": el Mes Marzo (2603) ya esta cerrado " + `motivo` + ".". Empty when it is open, missing
    // from meses, NULL, or the query fails (a database without those functions). With `valores`
    // the expression's markers take them, the statement kept prepared.
    QString MesCerrado(const QString& expresionMes, const QString& accion, const QString& motivo,
                       const QList<ado::ParamValue>& valores = {});
    // What a row of meses (alias `m`) meets when its month takes no changes, for a statement that
    // reads or guards a month with others; TextoMesCerrado words such a row as MesCerrado does.
    static QString MesSinCambios(const QString& m);
    static QString TextoMesCerrado(const QString& idMes, const QString& nombre, const QString& estado, const QString& accion,
                                   const QString& motivo);
    // True when that month is closed, after a box "Mes cerrado" with MesCerrado's text and a
    // line with `queHacer`: a process that would change its rows stops before anything runs.
    bool DetieneMesCerrado(const QString& expresionMes, const QString& accion, const QString& motivo, const QString& queHacer,
                           const QList<ado::ParamValue>& valores = {});
    // The way to a month that takes documents, as it stands in this database: the session's
    // date changed to one of its open months, or, when the year has none left (a closed year),
    // a sign-in with a date of the next year.
    QString CaminoMesAbierto();

    // --- scripts ---
    QString ExecuteScript(const QString& FileName, QString& StrScript, bool& FinalizadoOk, bool TodoOnada = false,
                          const QString& AddScript = QString(), bool pasoApaso = false, bool Desglosar = false,
                          ado::RecordsetPtr RsScript = nullptr, const QString& TablaTemporal = QString());
    QString ExecuteScript(const QString& FileName, QString& StrScript, bool& FinalizadoOk, bool TodoOnada,
                          const QString& AddScript, bool pasoApaso, bool Desglosar, ado::RecordsetPtr RsScript,
                          const QString& TablaTemporal, QString& Resultado);

    // --- transactions ---
    bool BEGIN();
    // Every commit goes through COMMITComprobado: one lost with the connection and nothing to
    // ask the server with is false, and LastErrorDesc says its outcome is unknown.
    bool COMMIT();
    bool ROLLBACK();
    bool KILL(const QString& tarea = QString());
    // What the server holds after a COMMIT. When the connection drops during the COMMIT its
    // outcome is unknown: the connection is reopened and `comprobar` reads on it whether the
    // work is there (nullopt: it cannot say).
    struct Confirmacion {
        bool guardado = false;   // the work is on the server
        bool perdida = false;    // the connection dropped during the COMMIT
        bool comprobada = true;  // false: dropped, and the server could not be asked
        QString error;           // the failed COMMIT's error text
    };
    Confirmacion COMMITComprobado(const std::function<std::optional<bool>(TsrADO&)>& comprobar);
    // One statement that commits by itself (outside a transaction), its values bound, answered as
    // COMMITComprobado answers: its answer lost with the connection, `comprobar` reads on the
    // connection reopened whether it got there. With `filas`, a statement that answers rows
    // (INSERT ... RETURNING): they come there when its answer came, else it stays null; rows the
    // client refuses after the write (its table altered since it was kept) are asked of the
    // server the same way. Without values it is sent as it stands, not prepared (a block).
    Confirmacion EjecutarComprobado(const QString& sql, const QList<ado::ParamValue>& valores,
                                    const std::function<std::optional<bool>(TsrADO&)>& comprobar,
                                    ado::RecordsetPtr* filas = nullptr);
    bool TransaccionIniciada() const { return transaccion_; }
    // Whether the server still holds uncommitted work of the open transaction (false right
    // after a statement that committed implicitly).
    bool TrabajoPendiente();

    // --- numbering ---
    // The counter's next number; with cuantos > 1 the last of that many consecutive numbers.
    int TablaConsec(const QString& NombreTabla, int cuantos = 1);
    bool NuevoDoc(const QString& Tercero, QString& IdDoc, const QString& Tabla = QString(),
                  const QString& Prefijo = QString());
    // The registry row of a document id drawn from the "documentos" counter, for a caller that
    // writes it inside its own transaction.
    QString SentenciaNuevoDoc(const QString& IdDoc, const QString& Tabla, qint64 Orden,
                              const QString& Tercero = QString()) const;
    // The same row as one statement kept prepared, its values bound.
    SentenciaLigada NuevoDocLigado(const QString& IdDoc, const QString& Tabla, qint64 Orden, const QString& Tercero) const;
    QString NuevoComprobante(TsrFuente& CMPBT, int IdSuc, int IdCaja = -1, QString* MsgError = nullptr);
    // One of the numbers TomarNumeros takes together: `cuantos` of the named counter `tabla`, or,
    // with `documento` (its ConfigConsec done), the next number of that document type in branch
    // `sucursal`.
    struct PedidoNumero {
        QString tabla;
        int cuantos = 1;
        TsrFuente* documento = nullptr;
        int sucursal = 0;
        // A named counter's count as an expression of the read that takes it (TomaEnLectura only).
        std::optional<SentenciaLigada> cuantosLeidos = std::nullopt;
    };
    // A number taken: its counter's new value (the last of `cuantos`) and its text (a document
    // type's formatted as NuevoComprobante gives it).
    struct NumeroTomado {
        qint64 valor = 0;
        QString texto;
    };
    // The numbers asked, in their order, in one round trip where the database has the counters'
    // functions (else one after the other). Empty when one was not taken (the reason in the error
    // members and in MsgError): outside a transaction the others stay taken, as one by one; inside
    // it the caller's rollback gives every one back. Callers name their counters in one order.
    // With `impedimento` (a read of one column), its read goes in the same statement, first: an
    // answer that is not NULL stops the take, nothing raised, and `impedido` holds it (empty
    // otherwise). With `portador` (an INSERT of one row, inside a transaction, not with an
    // impediment) the take goes in its RETURNING: the row and the numbers in one round trip;
    // where the numbers are taken one by one it runs alone first.
    std::vector<NumeroTomado> TomarNumeros(const std::vector<PedidoNumero>& pedidos, QString* MsgError = nullptr,
                                           const SentenciaLigada* impedimento = nullptr, QString* impedido = nullptr,
                                           const SentenciaLigada* portador = nullptr);
    // TomarNumeros' take with its impediment as a derived table of one row, for a read of the
    // caller's own that commits by itself (outside a transaction): its columns telvar_impide and
    // telvar_numero_0, 1... in the pedidos' order, each evaluated once whatever rows the read
    // gives. nullopt where the take cannot go in a read (a transaction open, a database without
    // the counters' functions, a type that cannot number): the caller takes them apart. With
    // `enFila` the impediment is a derived table of at most one row, its answer in column i, whose
    // other columns a count (cuantosLeidos) may name as g.<column>: what both need is read once.
    // No row takes nothing, and a read that joins the table then gives no rows.
    // The take of a document type's next number (its ConfigConsec done) as an expression with
    // its values written in, for a block that cannot bind them; nullopt where it cannot go in
    // one (a database without the counters' functions, a type that cannot number: MsgError).
    // `sinValor` receives what a take that gives none says.
    std::optional<QString> TomaComprobanteEscrita(TsrFuente& CMPBT, int IdSuc, QString* MsgError = nullptr,
                                                  QString* sinValor = nullptr) const;
    // The same take for a block of one transaction: `subida` gets the raise, to run as a statement
    // of its own (the function's call costs the server more than its UPDATE), and the answer is
    // the number it gave, to read right after it. It moves the session's LAST_INSERT_ID(): the
    // block puts it back.
    std::optional<QString> TomaComprobanteEnBloque(TsrFuente& CMPBT, int IdSuc, QString& subida, QString* MsgError = nullptr,
                                                   QString* sinValor = nullptr) const;
    // The same take's arguments, for a routine of the server that calls the function itself.
    struct ArgumentosComprobante {
        QString tipo;
        int sucursal = 0;
        int resolucion = 0;
    };
    std::optional<ArgumentosComprobante> TomaComprobanteArgumentos(TsrFuente& CMPBT, int IdSuc, QString* MsgError = nullptr) const;
    // The same of `cuantos` of a named counter.
    std::optional<QString> TomaConsecutivoEscrita(const QString& NombreTabla, int cuantos = 1, QString* sinValor = nullptr) const;
    std::optional<SentenciaLigada> TomaEnLectura(const std::vector<PedidoNumero>& pedidos,
                                                 const SentenciaLigada& impedimento, bool enFila = false) const;
    // The numbers a read with TomaEnLectura's table took (its current row): empty when the
    // impediment answered (`impedido` holds it) or a number was not given.
    std::vector<NumeroTomado> NumerosLeidos(ado::Recordset& rs, const std::vector<PedidoNumero>& pedidos,
                                            QString* impedido = nullptr);
    // After a failed read with TomaEnLectura's table: true when the server lacks the counters'
    // functions (nothing was taken), so the connection's takes go apart from now on.
    bool SinFuncionesEnLectura();

    // --- Excel export (through the workbook layer; defined in TsrAdoDB356_excel) ---
    // One sheet per recordset of RsGrp (or `rst` alone on a sheet named NombreTabla, "Datos"
    // when empty). AbrirExcel shows the workbook; otherwise the user picks the file to save.
    void ExportarExcel(ado::RecordsetPtr* rst = nullptr, bool AbrirExcel = true, const QString& NombreTabla = QString(),
                       TsrRSs* RsGrp = nullptr);

    // --- identity and log ---
    QString BaseDatosActiva() const { return baseDatosActiva_; }
    QString DireccionIP() const { return servidorCN_; }
    QString Puerto() const { return puertoCN_; }
    void setLOGX(TsrLog* log);
    QString TsrUsuario() const { return tsrUsuario_; }
    void setTsrUsuario(const QString& u) { tsrUsuario_ = u; }
    QString UsuarioCN() const { return usuarioCN_; }

    // --- last error ---
    int LastNativeError() const { return lastNativeError_; }
    // The last statement was refused for a routine the server does not have (1305) or the
    // account may not run (1370): refused before it ran, so it wrote nothing.
    bool RutinaNegada() const { return lastNativeError_ == 1305 || lastNativeError_ == 1370; }
    int LastErrorNumber() const { return lastErrorNumber_; }
    QString LastErrorDesc() const { return lastErrorDesc_; }
    QString LastErrorSQL() const { return lastErrorSQL_; }

    // Quotes a text as an SQL string literal (quotes and backslashes escaped).
    static QString Literal(const QString& texto);
    // Back-quotes a name (back-quotes inside doubled).
    static QString Nombre(const QString& nombre);

    // A counter's raise: the SELECT of the database's function that raises it and answers its new
    // value (NULL when no row gave one), and the UPDATE that raises it into LAST_INSERT_ID() for a
    // database without the function.
    struct Contador {
        QString funcion;
        QList<ado::ParamValue> valoresFuncion;
        QString sentencia;
        QList<ado::ParamValue> valores;
        // Its function's call, for a SELECT that takes several numbers at once.
        QString llamada;
    };

signals:
    void Reconexion(telvar::ado::ConnectionPtr& CONEX);
    // Right before the server is asked to commit the open transaction.
    void Confirmando();
    // A named counter was raised and committed: the number is taken whatever happens next.
    void ConsecutivoConfirmado(const QString& Tabla, int Numero);
    void ConexionOut(telvar::ado::ConnectionPtr& CONEX);
    void BeforeExecute(QDateTime& HoraIni, QString& Hilo);
    void AfterExecute(QDateTime& HoraFin, QDateTime& Duracion, QString& Hilo);
    void ProgresoTarea(QString& Mensaje);
    void ActualzarVariables(bool& ModDep, QString& CodMes, quint8& CodPto, quint8& CodSuc);

private:
    void AveriguarPerdida(Confirmacion& r, const std::function<std::optional<bool>(TsrADO&)>& comprobar);
    enum class Perdida { No, Si };
    bool Confirmar();
    void Exito();
    // Records a failed statement in the error members; true when the connection was lost.
    bool RegistrarFallo(const std::exception& e, const QString& sentencia);
    void FijarError(int codigo, const QString& desc, const QString& sql);
    // Raises a counter: its new value, -1 when none was taken. `sinFila` words the error of a
    // missing counter row (built only then).
    qint64 TomarContador(const Contador& c, const std::function<QString()>& sinFila);
    // Runs `accion` with OpenRS's handling of failures: the error members, and on a lost
    // connection outside a transaction the offer to reconnect and try again.
    bool Intentar(const QString& SQL, bool ReconectarAut, const std::function<void()>& accion);
    bool Preguntar(const QString& texto, const QString& titulo = QString());
    void Avisar(const QString& texto);
    QString CrearCadena(int TipoBD, const QString& RutaBD, const QString& Nombre_BD, const QString& Usuario,
                        const QString& Clave, const QString& Puerto);
    friend class ConexionScriptADO;
    friend QStringList NuevosComprobantes(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, int cuantos, QString& MsgError);
    friend bool DevolverComprobantes(TsrADO& ed, const QString& tipo, int IdSuc, int resolucion, int cuantos, QString& MsgError);
    friend bool DevolverUltimoComprobante(TsrADO& ed, TsrFuente& CMPBT, int IdSuc, const QString& numero);

    ado::ConnectionPtr cn_;
    // The connection whose database lacks the counters' functions: its counters take two statements.
    std::weak_ptr<ado::Connection> sinFuncionesContador_;
    int intentosCN_ = 0;
    QString cadenaCN_;
    int tipoBDCN_ = 0;
    QString baseDatosActiva_;
    QString extensionBD_;
    QString usuarioCN_, claveCN_;
    QString servidorCN_;
    QString puertoCN_ = QStringLiteral("3306");
    QString rutaBDCN_;
    QString tsrUsuario_;
    QString conectionId_;
    QDate fechaServer_;
    QTime horaServer_;
    QDateTime fechaInstall_;
    TsrLog* log_ = nullptr;
    QString listaTablas_;
    bool transaccion_ = false;
    std::unique_ptr<ado::TransactionGuard> tx_;
    bool comprimir_ = true;
    bool masiva_ = false;
    bool cargadora_ = false;
    bool conLista_ = true;  // AbrirCN reads the table list (a twin takes its original's)
    // A window's twin: its check also reads the session's settings, kept from its opening as
    // `ajustesFrescos_`, so that it is lent again only as a fresh one would start.
    bool prestable_ = false;
    QString ajustesFrescos_;
    bool Comprobar(bool prestada);
    // The twins closed windows gave back; a new connection of this object starts a new list.
    std::shared_ptr<std::vector<std::unique_ptr<TsrADO>>> libres_ = std::make_shared<std::vector<std::unique_ptr<TsrADO>>>();
    int lastNativeError_ = 0;
    int lastErrorNumber_ = 0;
    QString lastErrorDesc_;
    QString lastErrorSQL_;
};

}  // namespace telvar::dbaccess
