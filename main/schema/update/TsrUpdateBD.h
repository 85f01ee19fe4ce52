#pragma once
// The schema-version checks the sign-in runs on the session connection: the tables every
// database must record its upgrades in, the gates for databases older than 3.0 and 3.2, the
// component versions against the program's, and the numbered update steps still missing.
// Upgrade routines this build does not carry are refused with the failure message of their
// step; the database is never half upgraded.
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace telvar::dbaccess {
class TsrADO;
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
    };

    explicit TsrUpdateBD(dbaccess::TsrADO* ED, Sesion sesion);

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

    bool SoloProbar() const { return soloProbar_; }
    bool ExisteCheck() const { return existeCheck_; }
    QString Mensaje;
    QString TextoAdvertencia;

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
    // Step 9: the credit plans' rules and seeds, the customers' admission to credit and the
    // credit authorisation's columns.
    void ColumnasCartera();
    struct Columna {
        const char* tabla;
        const char* campo;
        const char* definicion;
        bool ampliar = false;  // an existing column is redefined (widened) too
    };
    // Adds each missing column (level 5 only) and records step `id`; a failure is told with `fallo`.
    bool AgregarColumnas(int id, const QString& descripcion, const std::vector<Columna>& columnas, const QString& fallo);
    void Terminar();
    bool Refusar(const QString& version);

    Sesion sesion_;
    bool soloProbar_ = false;
    bool existeCheck_ = false;
    bool terminado_ = false;
};

}  // namespace telvar::schema
