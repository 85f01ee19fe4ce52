#pragma once
// "Autollenar...": one field definition in `campos` for every column of the object a form
// definition is built on, with fixed defaults, for editing afterwards.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

// The header row of the form-definitions window, as the fill reads it.
struct EncabezadoForm {
    QString objetoSQL;   // null: nothing to fill
    QString tipoObjSQL;
    QString tabla;
    QString idForm;
};

// Inserts the rows on `ed` (a rejected row is skipped silently). Answers false when the user
// said no or the operation was aborted; the caller then leaves its detail data as it is.
bool AutollenarCampos(dbaccess::TsrADO& ed, const EncabezadoForm& encabezado);

}  // namespace telvar::forms
