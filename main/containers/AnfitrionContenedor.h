#pragma once
// What the container operations need of the master-detail window that runs them: the record
// shown, the window's own connection, its detail lines and its fields. The window answers
// through its registered handlers; tests answer with a host of their own.
#include "Recordset.h"
#include "Variant.h"

#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::containers {

class AnfitrionContenedor {
public:
    virtual ~AnfitrionContenedor() = default;
    // The master recordset, on the record shown.
    virtual ado::RecordsetPtr ConjuntoDatos() = 0;
    // The key of the record shown; empty without rows.
    virtual Variant IdRS() = 0;
    // The window's own connection (not the session's).
    virtual dbaccess::TsrADO* EntornoDatos() = 0;
    // The detail lines of the record shown.
    virtual ado::RecordsetPtr cr2() = 0;
    // The value of the master field in position i (0: the container number).
    virtual Variant Campos(int i) = 0;
    // The text the field in position i shows, and its description label.
    virtual QString CampoTexto(int i) { return Campos(i).toText(); }
    virtual QString CampoDescripcion(int) { return QString(); }
    virtual bool EsNuevo() = 0;
    virtual bool EsEditado() = 0;
    // Reloads the master data and shows the same record again.
    virtual void Refrescar() = 0;
    // The window's caption.
    virtual QString Titulo() = 0;
};

}  // namespace telvar::containers
