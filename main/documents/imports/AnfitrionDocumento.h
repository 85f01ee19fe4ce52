#pragma once
// What the option-panel tools of the document window need of it: the document shown, its lines,
// the window's own connection and definition. The window answers through its registered
// handlers; tests answer with a host of their own.
#include <QString>

#include "Recordset.h"
#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
}
namespace telvar::appdef {
class cFormulario;
}

namespace telvar::documents::imports {

class AnfitrionDocumento {
public:
    virtual ~AnfitrionDocumento() = default;
    // The header records, on the document shown.
    virtual ado::RecordsetPtr ConjuntoDatos() = 0;
    // The lines of the document shown.
    virtual ado::RecordsetPtr cr2() = 0;
    // The key of the document shown; empty without one.
    virtual Variant IdRS() = 0;
    // The window's connection: statements, counters and transactions run on it.
    virtual dbaccess::TsrADO* EntornoDatos() = 0;
    // A column of the document shown; `defecto` when it is NULL, missing or there is no record.
    virtual Variant Field(const QString& campo, const Variant& defecto) = 0;
    // Reads the window's data again and shows the same document.
    virtual void Refrescar() = 0;
    // Binds the detail lines of the document shown again.
    virtual void Enlazar() = 0;
    // The window's form definition (its item section names the lines' fields).
    virtual appdef::cFormulario* FrmCfg() = 0;
    // The caption of an option-panel button, and its change (a mode some buttons keep).
    virtual QString TextoBoton(const QString& boton) = 0;
    virtual void setTextoBoton(const QString& boton, const QString& texto) = 0;
    // The record shown is new or being edited.
    virtual bool EnEdicion() { return false; }
    // The window's caption, which permission questions name.
    virtual QString Caption() { return {}; }
    // The window's second database; nullptr when none is open.
    virtual dbaccess::TsrADO* ConnOS() { return nullptr; }
};

}  // namespace telvar::documents::imports
