/*
 * Answers what the views ask about the session, module options, parameters, text display and debug
 * mode. Each of these queries first looks for a function installed in the shared Entorno() object
 * and leaves the whole answer to it; otherwise it falls back on the common session or dialogs.
 * Hooks are looked up on every call, so one installed later counts from the next call on.
 */
#include "EntornoVistas.h"

#include <QDate>

#include "Ask.h"
#include "DlgPersonal.h"
#include "ModulosCfg.h"
#include "SesionPrg.h"
#include "TsrParametros.h"
#include "VbDate.h"

namespace telvar::dataforms {

// Created on first call, so a hook can be installed even while other static objects are being
// initialised.
EntornoVistas& Entorno() {
    static EntornoVistas e;
    return e;
}

void InstalarDialogoParametros(DialogoParametrosVista dialogo) { Entorno().dialogoParametros = std::move(dialogo); }

SesionVistas Sesion() {
    if (Entorno().sesion) return Entorno().sesion();
    // What the common helpers keep of the session.
    SesionVistas s;
    // The telvar:: prefix is essential: a bare Sesion() would call this function again. Members
    // not copied below keep their struct defaults, such as sucursal 1.
    const SesionPrg& prg = telvar::Sesion();
    s.fechaProg = prg.fechaProg;
    s.puesto = prg.puesto;
    s.centroCostos = prg.centroCostos;
    s.tablaVistas = prg.tablaVistas;
    return s;
}

QString ValorConfiguracion(const QString& opcion, const QString& linea, const QString& predeterminado) {
    if (Entorno().configuracion) return Entorno().configuracion(opcion, linea, predeterminado);
    if (!telvar::Sesion().fmED) return predeterminado;
    const auto lector = ModulosCfgGlobal().CfgMod(opcion);
    return lector ? lector->ValorCol(linea, QStringLiteral("Valor"), predeterminado) : predeterminado;
}

// Without the program's dialog every parameter is asked in an input box; a cancel of any of
// them cancels the whole dialog.
bool DialogoParametros(TsrParametros& parametros) {
    if (Entorno().dialogoParametros) return Entorno().dialogoParametros(parametros);
    for (int i = 1; i <= parametros.Count(); ++i) {
        TsrParametro& p = parametros.Item(i);
        if (p.Locked()) continue;
        bool cancelado = false;
        const Variant& v = p.Valor();
        const Variant inicial = v.isEmpty() || v.isNull() ? p.ValorPred() : v;
        const QString texto = Ask::inputBox(p.Nombre(), QStringLiteral("Parametros"), inicial.toText(), &cancelado);
        // Answers given before the cancel stay in parametros, so the caller must rely on the false
        // result.
        if (cancelado) return false;
        p.setValor(Variant(texto));
    }
    return true;
}

void MostrarTexto(const QString& texto) {
    if (Entorno().mostrarTexto)
        Entorno().mostrarTexto(texto);
    else
        DlgPersonal::MostrarTexto(texto);
}

bool ModoDepuracion() {
    if (Entorno().modoDepuracion) return Entorno().modoDepuracion();
    return telvar::Sesion().modoDepuracion;
}

double FechaSesion() {
    const double f = Sesion().fechaProg;
    return f != 0 ? f : VbDate::fromQDate(QDate::currentDate());
}

// Zero-padded with the year first, so text order equals date order.
QString FechaSQL(double fecha) { return VbDate::toQDate(fecha).toString(QStringLiteral("yyyy/MM/dd")); }

QString MesCodigo(double fecha) { return VbDate::toQDate(fecha).toString(QStringLiteral("yyMM")); }

}  // namespace telvar::dataforms
