#pragma once
// Logical backup of the database a TsrADO has open, into a folder: "script.sql" (a sectioned
// text that recreates every object), the table index "001IndexTableBackUP.DAT" and one row
// file per table (".DAT" in the data layer's binary format, or ".XML" in the XML rowset
// format). Progress goes out through MsgStatus ("#000¬stage", "#001¬count", "#002¬n¬item").
// Also runs a plain SQL file (dbRestore) and loads a folder's tables for the folder restore.
// Names reach the script only back-quoted, and row files are named by ArchivoDeTabla.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "Connection.h"
#include "LecturaParalela.h"
#include "Recordset.h"
#include "SqlStatementCheck.h"

namespace telvar::dbaccess {

class TsrADO;
class TsrLog;
struct Conexiones;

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
    // Rows that make a reader of its own worth its connection (kFilasPorLector).
    long long FilasPorLector = kFilasPorLector;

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

    // What a restore of a folder with this script.sql refuses before touching anything, as the
    // first line that explains a refusal (the restore's account is what keeps the rest out):
    // a text that is not a backup's, a backup that could not save a table (or, `conDatos`, its
    // rows), a row file outside the folder, a statement of another kind than a backup writes
    // or naming another database than `alcance`'s. Empty when nothing.
    static QString RechazoCarpeta(const QString& script, const QString& carpeta, const ado::SqlBackupScope& alcance,
                                  bool conDatos = true);
    // Why a row file of the folder is not one a restore reads: a plain name of a regular file
    // inside the folder once links are resolved. Empty when it is.
    static QString ArchivoNoAdmitido(const QString& carpeta, const QString& nombre);
    // Loads the rows of one saved recordset file into a table of the rows connection's current
    // database in one transaction: as LOAD DATA lines from a work file where the table's columns
    // take them exactly, else (or when the server warned about a line) as multi-row INSERTs.
    bool CargarTabla(const QString& tabla, const QString& archivo, QString* error = nullptr);
    // Loads several saved recordset files (table, file) into their tables of database `base`,
    // side by side on connections of their own, each table whole in one transaction on one
    // connection. `errores` gets each table's failure (empty when it loaded); `anunciar(k)` runs
    // on this thread before table k starts. With `pararAlFallar` the first failure stops the
    // rest. True when every table loaded.
    bool CargarTablas(const QString& base, const QList<QPair<QString, QString>>& tablas, std::vector<QString>& errores,
                      const std::function<void(int)>& anunciar, bool pararAlFallar);
    // Runs CREATE statements in database `base` side by side on the connections CargarTablas
    // then loads on (they stay open for it), foreign keys unchecked: statement k once every
    // statement of a lower `niveles[k]` ended. `errores` gets each one's failure (empty when
    // it ran); `anunciar(k)` runs on this thread before statement k is handed out. True when
    // every statement ran.
    bool CrearTablas(const QString& base, const QStringList& sentencias, const std::vector<int>& niveles,
                     std::vector<QString>& errores, const std::function<void(int)>& anunciar);

    // The row file's name (without extension) for a table: the name itself when it is plain;
    // characters that could leave the folder or break a line ("/", "\", ":", "%", control
    // characters, a leading or trailing dot, ...) as "%" and two hex digits per UTF-8 byte.
    static QString ArchivoDeTabla(const QString& tabla);
    static QString TablaDeArchivo(const QString& archivo);

signals:
    void MsgStatus(QString& Msg);

private:
    struct TipoObjeto;
    enum class Resultado { Escrito, Advertido, Perdida };

    // The steps of BackUpObj.
    ado::RecordsetPtr ListaObjetos(const TipoObjeto& t, const QString& lista);
    // The statements that read the objects' definitions, run beside the reading of the rows on a
    // connection of their own; Definicion gives a result read so (once), else runs it on ED.
    void AdelantarDefiniciones(const QStringList& tablas);
    void EsperarDefiniciones();
    ado::RecordsetPtr Definicion(const QString& sql, bool ejecutar = false);
    struct Adelantadas;
    std::unique_ptr<Adelantadas> adelantadas_;
    void FalloLista(const TipoObjeto& t, const QString& lista);
    QString NombreObjeto(ado::Recordset& rs, const TipoObjeto& t);
    Resultado EscribirTabla(const TipoObjeto& t, const QString& nombre, bool IncludeData);
    Resultado EscribirDatos(const QString& nombre);
    Resultado EscribirTablaTemporal(const TipoObjeto& t, const QString& nombre);
    Resultado EscribirVista(const TipoObjeto& t, const QString& nombre);
    Resultado EscribirRutina(const TipoObjeto& t, const QString& nombre);
    void EscribirTrigger(ado::Recordset& rs, const QString& nombre);
    Resultado Perdida(const QString& pre, const QString& nombre, const QString& causa = QString());
    QString CausaLectura(bool fallo) const;
    Resultado Advertencia(const QString& pre, const QString& nombre, const QString& causa = QString());
    // The rows of one table in the backup's data phase.
    struct FilasTabla {
        QString nombre;
        QString archivo;
        QString columnas;  // the select list
        QString llanas;    // the same without its conversions to text
        QStringList clave;  // read in pieces along these columns when not empty
        int porPieza = 0;
        bool porRangos = false;  // read in ranges of the key's first column
        bool claveTexto = false;  // that column is a text
        long long filas = 0;     // the server's estimate
        int partes = 0;          // the ranges it was read in
        bool unida = false;      // every range was read (and joined)
        bool hecho = false;
        bool perdida = false;  // the connection was lost
        QString error;
    };
    std::vector<FilasTabla> ConsultasDatos(ado::Recordset& lista);
    void RespaldarFilas(ado::Recordset& lista);

    // The scratch database's tables take the place of those of `destino` of the same names.
    bool Intercambiar(const ado::ConnectionPtr& cn, const QStringList& tablas, const QString& destino,
                      const QString& temporal, const QString& vieja, QString& error);

    void Enviar(const QString& msg);
    void Escribir(const QString& texto);
    void Encabezado(const QString& tipo);
    void FalloObjeto(const QString& nombre, const QString& causa = QString());
    bool GuardarRS(ado::Recordset& rs, const QString& ruta);
    QString Extension() const { return FormatoXML ? QStringLiteral(".XML") : QStringLiteral(".DAT"); }
    // The connection the rows travel on: a second one to ED's database without the compressed
    // protocol when it can be opened, else ED itself.
    TsrADO* Datos();
    void CerrarDatos();
    // The connections of database `base` that tables are created on: up to `n` of their own,
    // the rows connection last when it is open (or when none other opens). With `cargar`, the
    // ones the rows are loaded on: loaders' connections of their own only, which alone may send
    // a file of this workstation and run only the program's own statements. Each set is opened
    // once.
    std::vector<TsrADO*> Cargadoras(const QString& base, int n, bool cargar = false);

    ado::ConnectionPtr acn_;
    QString rutaBackUPs_;
    QString nombreBK_;
    TsrLog* log_ = nullptr;
    QStringList escritos_;
    QStringList fallidos_;
    std::unique_ptr<TsrADO> datos_;
    bool sinGemela_ = false;
    struct Juego {
        std::unique_ptr<Conexiones> conexiones;
        QString base;
        int pedidas = 0;  // the connections asked of it
    };
    Juego creadoras_, cargadoras_;
    QHash<QString, FilasTabla> filas_;
};

}  // namespace telvar::dbaccess
