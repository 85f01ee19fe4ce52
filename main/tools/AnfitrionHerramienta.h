#pragma once
// What a panel tool takes from the master window it runs on: the session's connection, the
// record shown and the engine's guards. The window answers through ManejadoresHerramientas;
// tests answer with a host of their own.
#include "Recordset.h"
#include "Variant.h"

#include <QString>
#include <optional>

namespace telvar {
class TsrParametros;
}
namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::tools {

// Line end of the texts the tools show and write.
inline const QString kCrLf = QStringLiteral("\r\n");

class AnfitrionHerramienta {
public:
    virtual ~AnfitrionHerramienta() = default;
    // The engine's connection: in the master window the session's.
    virtual dbaccess::TsrADO* EntornoDatos() = 0;
    // The master recordset, on the record shown.
    virtual ado::RecordsetPtr ConjuntoDatos() = 0;
    // A column of the record shown; the default without a record, for a null or a missing column.
    virtual Variant Field(const QString& columna, const Variant& predeterminado) = 0;
    // The key of the record shown.
    virtual Variant IdRS() = 0;
    virtual bool EsNuevo() = 0;
    virtual bool EsEditado() = 0;
    // Reopens the data and returns to the same record.
    virtual void Refrescar() = 0;
    // The form's own delete of the record shown (joining an open transaction); true when deleted.
    virtual bool EliminarRegistro(bool silencioso) = 0;
    // The text that field control i shows (from 0, in the definition's order).
    virtual QString TextoCampo(int i) = 0;
    // The text of the field control of that column of the definition; nullopt when the form lacks it.
    virtual std::optional<QString> TextoCampo(const QString& nombre) = 0;
    // The window's form code.
    virtual QString Formulario() = 0;
    // The parameter dialog; true when accepted.
    virtual bool PedirParametros(TsrParametros& parametros) = 0;
    // Opens the form of that code as the menu would.
    virtual void AbrirFormulario(const QString& codigo) = 0;
    // Hands a written file to the desktop's opener.
    virtual void AbrirArchivo(const QString& ruta) = 0;
    // A column of the current row of the window's table view while it is shown; nullopt while
    // the fields are shown or the view lacks the column.
    virtual std::optional<Variant> CampoRejilla(const QString&) { return std::nullopt; }
};

}  // namespace telvar::tools
