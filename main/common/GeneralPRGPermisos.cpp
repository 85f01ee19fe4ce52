/*
 * Forwards each permission question to a function kept in a slot that is filled at run time.
 * Autorizar and TienePermiso each look in their own slot: while it is empty they clear UsuarioAut
 * and return false, otherwise the arguments and the result pass through unchanged.
 */
#include "GeneralPRGPermisos.h"

namespace telvar::GeneralPRG {

namespace {

// Built at the first call, so an install made during another file's static initialisation still
// finds a constructed slot.
FnAutorizar& autorizar() {
    static FnAutorizar fn;
    return fn;
}

FnTienePermiso& tienePermiso() {
    static FnTienePermiso fn;
    return fn;
}

} // namespace

bool Autorizar(const QString& Codigo, const QString& Descripcion, int NivelReq, const QString& UsuariosPermitidos,
               QString& Accion, QString& Mensaje, const QString& Origen, QString& UsuarioAut,
               TsrParametros* Parametros, ado::RecordsetPtr* Rs) {
    if (!autorizar()) {
        UsuarioAut.clear();
        return false;
    }
    return autorizar()(Codigo, Descripcion, NivelReq, UsuariosPermitidos, Accion, Mensaje, Origen, UsuarioAut,
                       Parametros, Rs);
}

bool TienePermiso(const QString& Codigo, int& NivelReq, QString& UsuariosPermitidos, QString& Accion,
                  QString& Origen, QString& UsuarioAut, TsrParametros* Parametros, ado::RecordsetPtr* Rs) {
    if (!tienePermiso()) {
        UsuarioAut.clear();
        return false;
    }
    return tienePermiso()(Codigo, NivelReq, UsuariosPermitidos, Accion, Origen, UsuarioAut, Parametros, Rs);
}

void InstalarAutorizar(FnAutorizar fn) { autorizar() = std::move(fn); }
void InstalarTienePermiso(FnTienePermiso fn) { tienePermiso() = std::move(fn); }

} // namespace telvar::GeneralPRG
