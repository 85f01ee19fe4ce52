#pragma once
// Statements of a save built from the form's save map: one INSERT (new record) or UPDATE of the
// changed columns (edited record) per target table, and the stamp of the document row. Values
// reach the statements as literals or checked numbers; a value that cannot stand stops the
// build with a message naming the field.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "cSentencia.h"

namespace telvar::engine {

// One row of the save map.
struct FilaMapa {
    int IndexC = 0;
    QString Tabla;
    QString Campo;
    QString NomCampo;
    QString Origen;
    QString Tipo;
};

// What the values of a field are read from: the host's field controls and the form's data set.
struct FuenteGuardar {
    std::function<QString(int)> texto;            // field control i's Texto
    std::function<QString(int)> textoIndex;       // "INDEX" origin: the text box i when the host gave them
    std::function<QString(int)> valorAnterior;    // field control i's ValorAnterior
    std::function<bool(int)> tecleado;            // field control i holds what the user typed
    std::function<std::optional<QString>(int)> columna;  // stored value of data-set column i; nullopt when null
    std::function<long long(const QString&)> consecutivo;  // next counter number of a table
    // Field definition i: its FormaGenerar, ValorPred, Tipo, Nombre and Titulo.
    std::function<const class CampoGuardar*(int)> campo;
};

// What the save needs of a field definition.
class CampoGuardar {
public:
    QString Nombre;
    QString Tipo;
    QString ValorPred;
    QString FormaGenerar;
    QString Titulo;  // as the window shows the field; refusals name it so
};

class ScriptGuardar {
public:
    // Set before building.
    bool esNuevo = false;
    bool consecutivoManual = false;
    QString sepLlave;          // "'" for text keys, empty for numeric keys
    int Pto = 0;
    QString mes;
    QString prefijo;           // the branch's key prefix ("PREFIJO") a new text line key carries
    QString periodo;
    int sucursal = 0;
    double fechaProg = 0;
    FuenteGuardar fuente;

    // State the build reads and writes.
    QString IdRS;
    QString IdRSold;
    QString LlaveWhere;
    // Why the last build stopped; empty when it did not.
    QString error;

    // The distinct target tables in lower case, in the order of their first row.
    static QStringList Tablas(const QList<FilaMapa>& mapa);

    // The refusal of a save that would write nothing because its definition is missing: names the
    // window and what is missing, so the user can tell the administrator.
    static QString SinDefinicion(const QString& ventana, const QString& falta);
    // The refusal of a save map naming a table or column (`que`) that is not a plain name of the
    // company's own database.
    static QString NombreAjeno(const QString& que, const QString& nombre);
    // A new row's "NUEVOIT" value from its table's counter: a text key carries the branch's
    // prefix (keys stay unique when branches exchange their rows), a number stays a number.
    static QString LlaveNueva(const QString& tipo, const QString& prefijo, long long numero);

    // The statement of table k (from 1); empty when nothing is to be written. nullopt when a
    // value or the key cannot be written (`error` says why).
    std::optional<QString> ArmarSentenciaTabla(int k, const QList<FilaMapa>& mapa, scripts::cSentencia& s);

    // The value of one row as it stands in the statement; nullopt when it cannot be written.
    std::optional<QString> ValorGuardar(const FilaMapa& fila, int k, scripts::cSentencia& s);

private:
    std::optional<QString> Llave(const QString& valor);
};

// The stamp of the document row of a new document; empty when the type or number is missing.
QString SentenciaDocumentoNuevo(const QString& td, const QString& numero, const QString& id);
// The stamp of an edited document: type and number only where the row has none, and the change.
QString SentenciaDocumentoEditado(const QString& td, const QString& numero, const QString& id, const QString& usuario);

}  // namespace telvar::engine
