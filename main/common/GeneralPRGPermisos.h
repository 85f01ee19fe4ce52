#pragma once
// Special permissions: whether the session user may run a guarded task now. The check itself
// belongs to the users and permissions windows, which install it at start-up; until then every
// request is refused, so nothing guarded runs unchecked.
#include "Recordset.h"

#include <QString>
#include <functional>

namespace telvar {

class TsrParametros;

namespace GeneralPRG {

// Asks for the permission `Codigo` (showing its own messages and the authorisation dialog when
// needed). `Accion` and `Mensaje` go in and come back; `UsuarioAut` receives who authorised;
// `Parametros` holds values the dialog asks along with the authorisation; `Rs` may receive the
// permission's row. True when the task may go on.
bool Autorizar(const QString& Codigo, const QString& Descripcion, int NivelReq, const QString& UsuariosPermitidos,
               QString& Accion, QString& Mensaje, const QString& Origen, QString& UsuarioAut,
               TsrParametros* Parametros = nullptr, ado::RecordsetPtr* Rs = nullptr);

// The silent twin: answers from the same data, never shows a dialog or a box.
bool TienePermiso(const QString& Codigo, int& NivelReq, QString& UsuariosPermitidos, QString& Accion,
                  QString& Origen, QString& UsuarioAut, TsrParametros* Parametros = nullptr,
                  ado::RecordsetPtr* Rs = nullptr);

using FnAutorizar = std::function<bool(const QString& Codigo, const QString& Descripcion, int NivelReq,
                                       const QString& UsuariosPermitidos, QString& Accion, QString& Mensaje,
                                       const QString& Origen, QString& UsuarioAut, TsrParametros* Parametros,
                                       ado::RecordsetPtr* Rs)>;
using FnTienePermiso = std::function<bool(const QString& Codigo, int& NivelReq, QString& UsuariosPermitidos,
                                          QString& Accion, QString& Origen, QString& UsuarioAut,
                                          TsrParametros* Parametros, ado::RecordsetPtr* Rs)>;

// Installs the real checks; an empty function puts back the refusing default.
void InstalarAutorizar(FnAutorizar fn);
void InstalarTienePermiso(FnTienePermiso fn);

} // namespace GeneralPRG
} // namespace telvar
