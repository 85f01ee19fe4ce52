#pragma once
// The catalogue of named views: finds a view's text in the program's resources ("VISTAS"),
// the view-file table or the table `vistas`, builds the TsrVista, keeps it cached by id (every
// caller asking for an id gets the same object), fills its parameters from the session, asks
// the user for the rest, produces the final statement and opens it.
//
//   auto& vistas = VistasAPP();
//   vistas.setEntornoDatos(&ed);
//   auto v = vistas.IdSql("06SaldoCTA", "VISTA");
//   if (v) v->setParametro("Cuenta = 111005");
//   if (vistas.ABRIR(v)) ... v->Rs1 ...            // or GenerarSQL(v) and v->StrSQL
#include <functional>
#include <QString>
#include <memory>

#include "Collection.h"
#include "Connection.h"
#include "TsrParametros.h"
#include "TsrVista.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::dataforms {

class TsrVistas {
public:
    TsrVistas();
    TsrVistas(const TsrVistas&) = delete;
    TsrVistas& operator=(const TsrVistas&) = delete;

    // Public fields.
    ado::ConnectionPtr CN;                  // set with EntornoDatos; not read by the catalogue
    QString SQL;                            // "" after a failed generation; never a statement
    bool TieneParametros = false;
    QString IDRS1;                          // what the keyword "IDRS1" yields
    bool Cancelado = false;                 // a view was found nowhere, or the dialog was cancelled
    std::shared_ptr<TsrParametros> Parametros;  // read only by the catalogue's ReemplazarParametros

    // Older layout ("Parametros", "BeforeOpen", "StrSQL", "Comentarios") read from a file.
    void CargarRes(TsrVista& v, const QString& ruta);
    // View-text layout ("General", "BeforeOpen", "StrSQL", "Comentarios", "CAMPOS") from a file.
    void CargarResBD(TsrVista& v, const QString& ruta);
    // The same from the text itself.
    void CargarTextoVista(TsrVista& v, const QString& texto);

    // The view of that id (any case), from the cache or its source; nullptr after the message
    // "La vista << id >> No esta definida en el Archivo de Recursos ni en La Base de Datos".
    // Tipo "VISTABD" (exactly) reads the table `vistas` only; callers pass "VISTA".
    TsrVistaPtr IdSql(const QString& IdVista, const QString& Tipo = QStringLiteral("VISTA"));
    // Asks the missing parameters, substitutes them, runs the preparatory statements on
    // EntornoDatos and leaves the final statement in v->StrSQL. False when it failed or the
    // dialog was cancelled (Cancelado then true).
    bool GenerarSQL(TsrVistaPtr& v);
    // Generates when needed and opens v->StrSQL into v->Rs1 on EntornoDatos.
    bool ABRIR(TsrVistaPtr& v);
    // The catalogue's own Parametros put into a free text (markers are names between blanks).
    QString ReemplazarParametros(const QString& SqlBrt, int Errores = 0);

    // The cached view, or nullptr.
    TsrVistaPtr VistaEnCol(const QString& IdVista);

    dbaccess::TsrADO* EntornoDatos() const { return entornoDatos_; }
    // Also sets CN to the connection object's connection.
    void setEntornoDatos(dbaccess::TsrADO* NewConect);

    // Writes the text stored in the view-file table for IdVista into Folder + StrFile + strExt
    // (Folder empty: the program's "TEMP" folder) and answers the path, "" when there is none.
    QString CargarVista(const QString& IdVista, const QString& Tipo, int& ErrorNum, QString& ErrorDes,
                        const QString& StrFile, const QString& strExt, QString& Folder, bool DropFiles);

    // The view-file table's name, lower case ("vistas35" when the session names none).
    static QString TablaVistasArchivo();

private:
    // The text stored in the view-file table; empty when there is none.
    QString LeerVistaArchivo(const QString& IdVista, int* ErrorNum = nullptr, QString* ErrorDes = nullptr);
    void CargarDeTablaVistas(TsrVista& v, bool& noDefinida);

    Collection<TsrVistaPtr> vistasCargadas_;
    TsrVistaPtr vistaActual_;
    QString idActual_;
    bool cargaOk_ = false;
    bool conParametros_ = false;
    dbaccess::TsrADO* entornoDatos_ = nullptr;
    const QString sepIni_ = QStringLiteral(" ");
    const QString sepFin_ = QStringLiteral(" ");
};

// The program's one catalogue.
TsrVistas& VistasAPP();
// Replaces it by a fresh catalogue (the new fiscal year binds one to the origin database) and
// answers the new one.
TsrVistas& NuevaVistasAPP();

}  // namespace telvar::dataforms
