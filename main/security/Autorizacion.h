#pragma once
// The special-permission check: whether the session user may run a guarded task now, from the
// task's row in `permisos_especiales` or the caller's defaults, asking a supervisor (or only
// the values the task needs) in dlgAutorizar. InstalarAutorizacion() puts both checks into
// main/common's GeneralPRG hook at start-up.
#include "Recordset.h"

#include <QString>
#include <functional>

namespace telvar {
class TsrParametros;
}

namespace telvar::security {

class dlgAutorizar;

// GeneralPRG::Autorizar as installed (the area is carried along, not decided on).
bool Autorizar(const QString& Codigo, const QString& Area, int NivelReq, const QString& UsuariosPermitidos,
               QString& Accion, QString& Mensaje, const QString& Origen, QString& UsuarioAut,
               TsrParametros* Parametros = nullptr, ado::RecordsetPtr* RsAut = nullptr);

// GeneralPRG::TienePermiso as installed: the same decision, never a dialog or a box.
bool TienePermiso(const QString& Codigo, int& NivelReq, QString& UsuariosPermitidos, QString& Accion,
                  QString& Origen, QString& UsuarioAut, TsrParametros* Parametros = nullptr,
                  ado::RecordsetPtr* Rs = nullptr);

// Shows the prepared dialog modally; the check reads it afterwards. Tests replace it to drive
// the dialog without a screen; an empty function puts back the modal showing.
using AbridorAutorizar = std::function<void(dlgAutorizar&)>;
void setAbridorAutorizar(AbridorAutorizar abridor);

// Installs both checks into GeneralPRG's hook.
void InstalarAutorizacion();

// The address the missing-table message names: the installation setting [Soporte] Email.
QString DireccionSoporte();

}  // namespace telvar::security
