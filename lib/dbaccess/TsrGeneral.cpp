/*
 * Holds the hooks through which the library reaches code it does not link to: the log writer and
 * the backup dialog are static function objects that an Instalar call fills or replaces, while the
 * program folder is kept by TsrSistemaArchivos.
 */
#include "TsrGeneral.h"

#include <stdexcept>

#include "TsrSistemaArchivos.h"

namespace telvar::dbaccess {

namespace {
thread_local bool modoDepuracion = false;
// Built on the first call, so an installer that runs during static initialisation already finds it
// constructed.
TsrGeneral::AbridorDialogo& Abridor() {
    static TsrGeneral::AbridorDialogo abridor;
    return abridor;
}
std::function<void(const QString&)>& Registro() {
    static std::function<void(const QString&)> registro;
    return registro;
}
}  // namespace

void TsrGeneral::RegistrarLog(const QString& linea) {
    if (Registro()) Registro()(linea);
}
void TsrGeneral::InstalarRegistroLog(std::function<void(const QString&)> registrar) { Registro() = std::move(registrar); }

bool TsrGeneral::ModoDepuracion() { return modoDepuracion; }
void TsrGeneral::setModoDepuracion(bool valor) { modoDepuracion = valor; }

QString TsrGeneral::RutaAppAT() { return telvar::TsrSistemaArchivos::RutaApp(); }
void TsrGeneral::setRutaAppAT(const QString& ruta) { telvar::TsrSistemaArchivos::setRutaApp(ruta); }

void TsrGeneral::InstalarDialogoBackUP(AbridorDialogo abridor) { Abridor() = std::move(abridor); }

void TsrGeneral::DialogoBackUP(TsrADO& oTsrADO, const QString& Empresa) {
    // Calling an empty std::function would throw bad_function_call, which says nothing about the
    // library to link.
    if (!Abridor()) throw std::logic_error("the backup dialog is not installed (link TsrAdoDB356_gui)");
    Abridor()(oTsrADO, Empresa);
}

}  // namespace telvar::dbaccess
