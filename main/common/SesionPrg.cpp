#include "SesionPrg.h"

#include "VbError.h"

namespace telvar {

std::array<OperadorFiltro, 13> SesionPrg::operadoresIniciales() {
    const QString todos = QStringLiteral("TEXTO, NUMERO, FECHA");
    const QString conLogico = QStringLiteral("TEXTO, NUMERO, FECHA, LOGICO");
    std::array<OperadorFiltro, 13> t;
    t[0] = {QStringLiteral("Mayor Que"), QStringLiteral(">"), {}, {}, todos};
    t[1] = {QStringLiteral("Menor Que"), QStringLiteral("<"), {}, {}, todos};
    t[2] = {QStringLiteral("Mayor o Igual"), QStringLiteral(">="), {}, {}, todos};
    t[3] = {QStringLiteral("Menor o Igual"), QStringLiteral("<="), {}, {}, todos};
    t[4] = {QStringLiteral("Igual"), QStringLiteral("="), {}, {}, conLogico};
    t[5] = {QStringLiteral("Diferente"), QStringLiteral("<>"), {}, {}, conLogico};
    t[6] = {QStringLiteral("Comienza Por"), QStringLiteral("LIKE"), {}, QStringLiteral("%"), QStringLiteral("TEXTO")};
    t[7] = {QStringLiteral("Contiene"), QStringLiteral("LIKE"), QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("TEXTO")};
    return t;
}

SesionPrg& Sesion() {
    static SesionPrg sesion;
    return sesion;
}

dbaccess::TsrADO& SesionED() {
    if (!Sesion().fmED) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *Sesion().fmED;
}

appdef::cAplicacion& AplicacionSesion() {
    if (!Sesion().objAplicacion) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    return *Sesion().objAplicacion;
}

} // namespace telvar
