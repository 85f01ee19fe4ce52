#pragma once
// Logical backup of the database a TsrADO has open, into a folder: "script.sql" (a sectioned
// text that recreates every object), the table index "001IndexTableBackUP.DAT" and one row
// file per table (".DAT" in the data layer's binary format, or ".XML" in the XML rowset
// format). Progress goes out through MsgStatus ("#000¬stage", "#001¬count", "#002¬n¬item").
// Also restores such a folder (RestaurarCarpeta) and runs a plain SQL file (dbRestore).
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "Connection.h"
#include "Recordset.h"

namespace telvar::dbaccess {

class TsrADO;
class TsrLog;

class TsrBackUP : public QObject {
    Q_OBJECT
public:
    explicit TsrBackUP(QObject* parent = nullptr);
    ~TsrBackUP() override;

    QString CodigoError;       // "BK10" list of a kind unreadable, "BK20" connection lost,
                               // "BK30" an object or its rows could not be written
    QString DescripcionError;
    bool ConexionOK = false;
    bool FormatoXML = false;
    bool ComprimirZIP = true;
    QString NombreBD;
    TsrADO* ED = nullptr;

    ado::ConnectionPtr ACN() const { return acn_; }
    void setACN(ado::ConnectionPtr cn) { acn_ = std::move(cn); }
    ado::ConnectionPtr CN() const { return acn_; }
    void setCN(ado::ConnectionPtr cn);

    QString RutaBackUPs() const { return rutaBackUPs_; }
    void setRutaBackUPs(const QString& StrRuta);
    QString NombreBK() const { return nombreBK_; }
    void setNombreBK(const QString& StrNombreBK);
    // The backup folder (RutaBackUPs + NombreBK).
    QString Carpeta() const;

    void dbBackup(bool IncluyeCreateDB = true, bool IncluyeDatos = true, bool IncluyeTablas = true,
                  bool IncluyeVistas = true, bool IncluyeProcedimientos = true, bool IncluyeFunciones = true,
                  bool IncluyeTriggers = true);
    bool BackUpObj(QString& TipoObj, int Errores = 0, bool IncludeData = false);
    void dbRestore(const QString& strFileName);
    void Resagos() {}

    // Every file the last dbBackup wrote (full paths), so that only these are ever removed.
    const QStringList& ArchivosEscritos() const { return escritos_; }

    // Restores a backup folder into the database ED has open: the objects of "script.sql"
    // (tables, view placeholders, functions, views, procedures), the rows of every table
    // file, and the triggers last. Failures are listed in `reporte`; true when none.
    bool RestaurarCarpeta(const QString& carpeta, QString* reporte = nullptr, bool incluyeDatos = true);
    // Loads the rows of one saved recordset file into a table (bulk INSERTs in one transaction).
    bool CargarTabla(const QString& tabla, const QString& archivo, QString* error = nullptr);

signals:
    void MsgStatus(QString& Msg);

private:
    void Enviar(const QString& msg);
    void Escribir(const QString& texto);
    void Encabezado(const QString& tipo);
    void FalloObjeto(const QString& nombre);
    bool GuardarRS(ado::Recordset& rs, const QString& ruta);
    QString Extension() const { return FormatoXML ? QStringLiteral(".XML") : QStringLiteral(".DAT"); }
    // The connection the rows travel on: a second one to ED's database without the compressed
    // protocol when it can be opened, else ED itself.
    TsrADO* Datos();
    void CerrarDatos();

    ado::ConnectionPtr acn_;
    QString rutaBackUPs_;
    QString nombreBK_;
    TsrLog* log_ = nullptr;
    QStringList escritos_;
    QStringList fallidos_;
    std::unique_ptr<TsrADO> datos_;
    bool sinGemela_ = false;
};

}  // namespace telvar::dbaccess
