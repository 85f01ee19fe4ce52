#pragma once
// The year closing: creates the next fiscal year's database from the current one. One object
// per run holds both connections, the new database's name (with the new year taken from its
// last four characters), the stop flag and the accumulated error text; its steps copy the
// structure, copy the continuing tables and carry the opening balances.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "Connection.h"
#include "Decimal.h"
#include "Recordset.h"

namespace telvar::dbaccess {
class TsrADO;
class TsrFuente;
}

namespace telvar::schema {

class cCrearBD : public QObject {
    Q_OBJECT
public:
    explicit cCrearBD(QObject* parent = nullptr);
    ~cCrearBD() override;

    bool ModoDepuracion = false;
    QString IPmaster;
    QString IPdestino;
    // Account of every connection to IPdestino; kept in memory only.
    QString Usuario;
    QString PassWord;
    bool Cancelar = false;
    bool Procesando = false;
    ado::ConnectionPtr BdMaster;
    ado::ConnectionPtr BdNueva;
    QString NombreBdMaster;
    QString Warnings;
    dbaccess::TsrADO* ED_Origen = nullptr;
    std::unique_ptr<dbaccess::TsrADO> ED_Destino;

    QString NombreNuevaBD() const { return nombreNuevaBD_; }
    // Lower-cases and stores the name; a name not ending in four digits asks whether to go on
    // (the answer comes back through the result: false for No).
    bool setNombreNuevaBD(const QString& nombre);
    QString AnoNuevo() const { return anoNuevo_; }
    QString PeriodoInicial() const { return periodoInicial_; }

    // --- structure copy ---
    void CrearEstructura(const QString& TipoObj = QStringLiteral("TABLE"));
    void CrearObjs(const QString& TipoObj, bool Replace, long& Errores);
    bool ExisteVistaErr(const QString& StrTabla) const;
    // The field's value as text; long texts and bytes read whole. Empty on failure.
    static QString CampoBlob(ado::Recordset& rs, int IdxCampoRet, const QString& CampoRet = QString());

    // --- data export ---
    bool ExportarDatos(bool BorrarDatos = false, bool REEMPLAZAR = true);
    void ExportarTabla(ado::Recordset& lista, bool& HayError);

    // --- opening balances: "INVENTARIO", "CONTABILIDAD" or "CARTERA" ---
    void ArrastrarSaldos(QString Modulo);
    // The year's results were closed into equity: no result account (classes 4 to 7) of any
    // branch keeps a balance. Otherwise says which ones and gives false: the accounting opening
    // would carry them into the new year.
    bool ResultadosCerrados();
    // A branch's own server (a node) closes its own branch: the master's vouchers, stock and
    // receivables that reached it are the master's to close and carry. " AND column = branch"
    // there. The master closes every branch but those a node serves (a workstation with a
    // server of its own): such a branch's opening is the node's, made by its own close, keyed
    // with its prefix and sent by the exchange as the branch's documents are.
    static QString SoloSucursalPropia(const QString& columna);

    // The INSERT statement of the current row (the row copy across servers); empty when a value
    // cannot be written. `tipos`: column name -> "FECHAHORA", "ENTERO", "DECIMAL" or any other.
    static QString SentenciaInsert(ado::Recordset& rs, const QString& tabla, const QString& columnas,
                                   const QHash<QString, QString>& tipos);
    // The kind of a column by its server type ("int(10)", "decimal(19,4)", "datetime", ...).
    static QString TipoColumna(const QString& tipoServidor);

    // Query texts of the carry-forward, placeholders as server variables.
    const QString& SqlExistencias() const { return sqlExistencias_; }
    const QString& SqlSaldosSucursal() const { return sqlSaldosSucursal_; }
    const QString& SqlSaldoCuenta() const { return sqlSaldoCuenta_; }
    // The receivables documents with their payments, one row per document; the open lines of
    // the branch @SUCURSAL.
    static QString SqlCarteraAgrupada();
    static QString SqlLineasCartera();
    // Debits less credits of those open lines of the branch @SUCURSAL.
    static QString SqlCarteraPendiente();

signals:
    void InicioGrupo(const QString& NombreGrupo, long TotalReg);
    void ItemGrupo(long NumReg);
    void FinalGrupo(long TotalReg);
    void MovRsVS();
    void MsgStatus(const QString& Msg);

private:
    // Structure copy.
    bool AbrirDestino(const QString& baseDatos);
    void CrearTablasVistas(const QString& TipoObj, long& Errores);
    void CrearRutinas(const QString& TipoObj, long& Errores);
    void CrearTriggers(long& Errores);
    void AplicarPrivilegios();
    // The definer of a restored company's object put to the new year's objects' account.
    QString ConDefinidor(const QString& texto);
    bool Ejecutar(const QString& sql);
    void Estado(const QString& texto);
    void FalloObjeto(const QString& tipo, const QString& nombre, long& Errores, const QString& causa = QString());

    // Carry-forward.
    bool DestinoAbierto();
    // Each false when the step did not finish (nothing of it kept); the closing stops.
    bool SaldosInventario();
    // The sales not yet delivered (types that track pending quantities), each with what is left
    // of every product, so that their delivery in the new year takes that from the stock carried.
    bool VentasPorEntregar();
    bool SaldosContabilidad();
    bool SaldosCartera();
    // Marks the opening voucher valid only when its debits and credits are equal; otherwise
    // notes the difference, unless `pendiente` (debits less credits of the receivables still to
    // join it) explains it. False when the voucher could not be read or marked.
    bool MarcarApertura(const QString& idTr, const QString& sucursal, const Decimal& pendiente);
    // BEGIN on the new database; says so when it fails.
    bool Iniciar(const QString& que);
    bool CruzarCartera();
    struct Numeracion {
        QString registro;  // id in documentos
        QString numero;    // the document number
        int orden = 0;
    };
    void PrepararTipo(dbaccess::TsrFuente& tipo, const QString& id);
    bool NumerarDocumento(dbaccess::TsrFuente& tipo, const QString& tercero, const QString& tabla, Numeracion& n);
    void Anotar(const QString& nota);
    // A voucher id of the new year: the prefix, "-" and the order; the bare order without prefix.
    static QString IdComprobante(const QString& prefijo, int orden);
    QString FechaApertura() const;
    QString MesApertura() const;

    QString nombreNuevaBD_ = QStringLiteral("telvar012008");
    QString anoNuevo_;
    QString periodoInicial_;
    QString sqlExistencias_;
    QString sqlSaldosSucursal_;
    QString sqlSaldoCuenta_;
    QString SentenciaSQL;
    QSet<QString> VistasErr;
    bool cuentaObjetosLista_ = false;
};

}  // namespace telvar::schema
