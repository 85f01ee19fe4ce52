#pragma once
// The change exchange between the master (the session's database) and one node: the node list,
// the run that carries each mapped table's pending rows in the map's direction, and the node's
// requests that the master carries out in both databases. Runs on the interface thread; its
// events are signals with reference arguments (connect them directly).
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "MarcasNodo.h"
#include "Recordset.h"
#include "SentenciasSincro.h"
#include "TsrADO.h"

namespace telvar::sync {

class cSincro : public QObject {
    Q_OBJECT
public:
    explicit cSincro(QObject* parent = nullptr);
    ~cSincro() override;

    // The average cost weighed again at the master over both ends' documents once an exchange
    // brought them (the documents' module installs it, Costeo::PonderarIntercambio): the
    // products whose cost rows it wrote, or nullopt with why. Without it the cost rows stay as
    // the map copied them. `empresa`: the company has several nodes, and the master's average
    // is weighed over every end's documents it holds.
    using Reponderar = std::function<std::optional<QStringList>(dbaccess::TsrADO& master, bool empresa, QString& error)>;
    static void InstalarReponderar(Reponderar f);

    QString NomUsuario;
    bool Cancelar = false;
    bool Procesando = false;
    ado::ConnectionPtr BdNodo;
    QString NombreBDNodo;
    ado::RecordsetPtr RsVS;
    bool RsVSok = false;

    dbaccess::TsrADO* EDMASTER() const { return edMaster_; }
    void setEDMASTER(dbaccess::TsrADO* ed) { edMaster_ = ed; }
    ado::RecordsetPtr rss() const { return RsVSok ? RsVS : nullptr; }
    // The node connection object of the last node used (one object per node).
    dbaccess::TsrADO* EDNODO() const { return edNodo_; }

    // The node names in IdPuesto order; nullopt when the list could not be read or is empty
    // (the caller's list then stays as it was).
    std::optional<QStringList> ListarNodos();
    void BuscarCambios(const QString& OpcionOD, int IdxNodo);
    void SincroConte(const QString& IdConte, const QString& Pues);
    // The transfer of one table from origin to destination (the map positioned on its row).
    void SincOD(ado::Recordset& RsCfg, ado::Recordset& RsOri, ado::Recordset& RsDes, dbaccess::TsrADO& EDOri,
                dbaccess::TsrADO& EDDes);

    // The node's pending requests: true when the list is open; nullopt when the node's row gives
    // an empty database name.
    std::optional<bool> AbrirRV(int IdxNodo);
    void mRsVS(int Accion, QString* TxtB = nullptr);
    void EjecutarSolicitud(QString* TxtB = nullptr);
    // The text shown for the current request.
    QString TextoSolicitud();

signals:
    void InicioGrupo(QString& NombreGrupo, int& TotalReg);
    void ItemGrupo(int& NumReg);
    void FinalGrupo(int& TotalReg);
    void MovRsVS();
    void MsgStatus(QString& Msg);

private:
    void Estado(const QString& texto);
    bool MoverNodo(int IdxNodo);
    QString BaseDatosNodo();
    bool ConectarNodo();
    void Ejecutar(const QString& OpcionOD, int IdxNodo);
    // Whether the node's database is the master's company and year, with a key prefix of its
    // own; false (told, naming both) when no row may move. A clock far from the master's is told.
    bool RevisarNodo(const QString& nombre);
    QString MesesPendientes(dbaccess::TsrADO& origen);
    QString DocumentosPendientes(dbaccess::TsrADO& ed);
    // What follows a row whose destination statement failed.
    // Conservar: the destination keeps its own row (the answer No), which then goes back.
    enum class Desenlace { Marcar, Conservar, Pendiente, Parar };
    // `pendientes` takes the row's key and why when it is left pending without a question.
    Desenlace FalloDestino(const MapaSincro& mapa, ado::Recordset& RsOri, dbaccess::TsrADO& EDDes, const QString& sentencia,
                           const QString& llave, QStringList& pendientes);
    bool MarcarOrigen(const MapaSincro& mapa, ado::Recordset& RsOri, dbaccess::TsrADO& EDOri);
    // An origin mark was refused: says why and stops the run.
    void MarcaFallida(dbaccess::TsrADO& EDOri);
    // Why a request may not run; empty when it may.
    QString RevisarSolicitud(const QString& tabla, const QString& campo, const QString& accion);
    QStringList SentenciasSolicitud(const QString& tabla, const QString& campo, const QString& valor,
                                    const QString& accion);

    // Notes at the master the documents each end has pending (sincro_documentos), with each
    // server's place in its costing order, before any row moves; false (told) when it cannot.
    bool AnotarPendientes();
    // The stock of each workstation and month of the documents noted as typed at `lado`, made
    // again at the other end `ed` from its pre-approved documents. False (told) when refused.
    bool RehacerExistencias(dbaccess::TsrADO& ed, const QString& lado);
    // What follows the rows, however the run ended: the stock of both ends' documents at the
    // other end, the master's average cost over both ends and its rows sent to the node, and
    // the noted documents forgotten once nothing is pending at either end.
    void AlTerminar();
    // Lines written by the run leave their header's totals as the header brought them.
    void TotalesDiferidos(bool diferir);

    // The company's nodes (MarcasNodo::ClaveNodo), read at each run; several make the master's
    // marks per node.
    void LeerNodos();
    // The master's marks of a table for the node of this run; nullopt with one node.
    std::optional<MarcasNodo> Marcas(const QString& tabla, const QString& llave);
    // After the node `marcas` names took rows (key literals) from the master, or the master
    // took them from it: the notes of what it holds (with `caducos`, another version, so the
    // master's goes to it), and the rows every node holds marked exchanged. False (told, the
    // run stopped) when the master refused them.
    bool AnotarNodo(const MarcasNodo& marcas, const QStringList& literales, bool caducos = false);

    // Why a row the node sends is not its own to send (another row's IdSinc, the master's or
    // another branch's document or voucher); empty when it is.
    QString Ajeno(const MapaSincro& mapa, ado::Recordset& rs);

    QString nodo_;
    QStringList nodosClaves_;
    // The node's key prefix, its branch and that branch's workstations (read at the master).
    QString prefijoNodo_, sucursalNodo_;
    QSet<QString> puestosNodo_;
    QHash<QString, QStringList> columnas_;
    // The current table's marks at the master, with several nodes.
    std::optional<MarcasNodo> marcas_;

    // Products costed at both ends since the last exchange (with several nodes, at the node):
    // their cost rows, changed at both, are weighed again after the run instead of being told
    // as replaced.
    QSet<QString> costeados_;
    // The run's map carries documents: their stock and cost follow them.
    bool documentos_ = false;
    dbaccess::TsrADO* edMaster_ = nullptr;
    dbaccess::TsrADO* edNodo_ = nullptr;
    QHash<QString, std::shared_ptr<dbaccess::TsrADO>> nodos_;
    ado::RecordsetPtr RsNodos;
    ado::RecordsetPtr RsCfg_;
};

}  // namespace telvar::sync
