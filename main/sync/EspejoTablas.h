#pragma once
// The table mirror: tables copied row by row from a remote server into the local database over
// two connections of its own, each row found by one key column. SincMenu and TsrSincro are the
// two hosts' faces of it; what tells them apart is a policy, the copy is one algorithm.
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

#include "TsrADO.h"

namespace telvar::sync {

class EspejoTablas : public QObject {
    Q_OBJECT
public:
    ~EspejoTablas() override;

    bool Cancelar = false;
    bool Procesando = false;
    QString Host_L, NombreBD_L, Usuario_L, PassWord_L;
    QString Host_R, NombreBD_R, Usuario_R, PassWord_R;

    dbaccess::TsrADO* EntornoDatosL() const { return local_.get(); }
    dbaccess::TsrADO* EntornoDatosR() const { return remoto_.get(); }

    bool Conectar();
    bool VerificarEstructura(const QString& NombreTabla);
    // Copies the remote result into the local table; true only when the copy ran to its end.
    bool Sincronizar(const QString& NombreTabla, const QString& CampoLlave, QString& StrSqlOri, QString* Resumen = nullptr);
    // The mirror of tables whose rows keep local choices (special permissions, scripts).
    bool Sincro_PE(QString& NombreTabla, const QString& CampoLlave, QString& StrSqlOri, QString& Resumen);
    bool COMMIT();
    bool ROLLBACK();

    // A CREATE text read from another server, accepted only as one CREATE TABLE of that table.
    static bool EsCreacionDeTabla(const QString& texto, const QString& tabla);
    // The built-in definition of rpts32 with the given engine.
    static QString DefinicionRpts32(const QString& motor);
    static QString TextoResumen(const QString& tabla, int cuenta);
    // The port of the session's connection, by which every other server is reached.
    static QString PuertoSesion();

signals:
    void InicioGrupo(QString& NombreGrupo, int& TotalReg);
    void ItemGrupo(int& NumReg);
    void FinalGrupo(int& TotalReg);
    void MsgStatus(QString& Msg);

public:
    // What tells the two faces apart.
    struct Politica {
        bool transaccionEnConectar = false;  // the import face opens the local transaction itself
        bool columnaVerEnMenu = false;       // menup gains VerEnMenu when missing
        bool crearDesdeRemoto = false;       // a missing table is created from the remote definition
        QString motorRpts32;
        bool valorPorNombre = false;         // a column's value by its name (else by position)
        bool preguntaConflicto = false;      // a duplicate key asks what to do
        bool pe_vaciaEsExito = false;        // Sincro_PE: an empty remote table is success
        bool pe_soloPermisos = false;        // Sincro_PE: new rows take the permission columns only
    };

protected:
    explicit EspejoTablas(Politica politica, QObject* parent = nullptr);

    void Estado(const QString& texto);
    QString ultimaSentencia_;

private:
    enum class Fin { Completo, Reiniciar, Fallo };
    Fin CopiarTabla(const QString& tabla, const QString& campoLlave, const QString& strSqlOri, int& cuenta);
    bool CrearTablaLocal(const QString& tabla);
    // The local database's column names; empty when the table cannot be read.
    QStringList ColumnasLocales(const QString& tabla, QList<int>* tipos = nullptr);

    Politica politica_;
    std::unique_ptr<dbaccess::TsrADO> local_, remoto_;
    ado::ConnectionPtr cnL_, cnR_;
};

}  // namespace telvar::sync
