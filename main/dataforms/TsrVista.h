#pragma once
// One named view in memory: its raw statement texts with parameter markers, its typed
// parameters, the marker style, the field definitions and, once opened, its data set. The
// catalogue TsrVistas creates, fills, completes and opens it; callers set parameter values
// by name and read the final statement or the open data set.
#include <QList>
#include <QString>
#include <memory>

#include "Recordset.h"
#include "TsrParametros.h"

namespace telvar::appdef {
class cCampos;
}

namespace telvar::dataforms {

class TsrVista {
public:
    TsrVista();
    ~TsrVista();
    TsrVista(const TsrVista&) = delete;
    TsrVista& operator=(const TsrVista&) = delete;

    // Public fields, in the order callers know them.
    QString Key;
    QString Tipo;                  // "RES", "RESBD" or "BD": where the definition came from
    ado::RecordsetPtr Rs1;
    ado::RecordsetPtr rs2;
    bool EstadoRS1 = false;        // Rs1 was opened through the catalogue
    bool EstadoRS2 = false;
    QString ParametrosStr;         // the parameter declaration as written
    QString BeforeOpenBrt;         // raw preparatory statements
    QString StrSqlBrt;             // raw statement
    std::shared_ptr<TsrParametros> Parametros;  // none until the catalogue builds them
    QString BeforeOpen;            // after substitution
    QString StrSQL;                // after substitution
    QString SepIni;                // "{", "[" or " "; empty while no style was accepted
    QString SepFin;
    QString Comentario;
    bool ForzarMinusculas = true;
    QString Comentarios;
    bool Ok = false;               // the last substitution produced BeforeOpen and StrSQL
    std::shared_ptr<appdef::cCampos> cmps;

    // Why the last substitution failed (empty after a good one).
    QString ErrorReemplazo;

    const QString& ID() const { return id_; }
    // Only the first assignment counts.
    void setID(const QString& id);

    // "{", "[" or empty (blanks around do not count); anything else is refused with a message
    // and the style stays as it was.
    void setSepVariable(const QString& valor);
    QString SepVariable() const { return SepIni; }

    // Rebuilds BeforeOpen and StrSQL from the raw texts and the parameter values. Values go in
    // quoted by their type; one that cannot be written safely leaves Ok false and both texts
    // as they were. `Errores` is not used.
    void ReemplazarParametros(int Errores = 0);

    // The parameter of that name (any case), or nullptr.
    TsrParametro* ObtenerParametro(const QString& Nombre) const;
    // "Name = value": gives that parameter the trimmed value; anything else shows
    // "El parametro ... No esta definido". Ignored by a view without parameters.
    void setParametro(const QString& texto);

    // Rs1 while Ok, else nothing.
    ado::RecordsetPtr DataSet1() const;
    // Requeries both data sets, ignoring errors.
    void Refress();
    // Closes and drops both data sets, ignoring errors.
    void Cerrar();

    // The preparatory statements as they are run: the raw BeforeOpen cut at its ";" in plain
    // code (never inside a literal or comment, nor inside a parameter value), each substituted.
    QStringList SentenciasBeforeOpen() const;

private:
    QString id_;
    bool idFijado_ = false;
    QStringList sentenciasBeforeOpen_;
};

using TsrVistaPtr = std::shared_ptr<TsrVista>;

}  // namespace telvar::dataforms
