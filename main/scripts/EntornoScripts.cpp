/*
 * Keeps one shared set of callbacks for the run and checks that a callback is installed before
 * calling it, so session values can be read and messages sent at any time. Session values are
 * fetched again on each call, not cached.
 */
#include "EntornoScripts.h"

#include <QDate>
#include <QDebug>

#include "Ask.h"
#include "TsrParametros.h"
#include "VbDate.h"

namespace telvar::scripts {

namespace {
QString g_ultimoMensaje;
}

EntornoScripts& Entorno() {
    static EntornoScripts e;
    return e;
}

ValoresSesion Sesion() { return Entorno().sesion ? Entorno().sesion() : ValoresSesion{}; }

bool ModoDepuracion() { return Entorno().modoDepuracion && Entorno().modoDepuracion(); }

void MensajeEstado(const QString& texto) {
    // Stored before the callback runs, so UltimoMensajeEstado answers even with no status line
    // installed.
    g_ultimoMensaje = texto;
    if (Entorno().mensajeEstado) Entorno().mensajeEstado(texto);
}

QString UltimoMensajeEstado() { return g_ultimoMensaje; }

void RegistrarLog(const QString& linea) {
    if (Entorno().registrarLog) Entorno().registrarLog(linea);
}

void MostrarTexto(const QString& texto) {
    if (Entorno().mostrarTexto)
        Entorno().mostrarTexto(texto);
    else
        Ask::msgBox(texto, vbOKOnly);
}

// Without the program's dialog every missing parameter is asked in an input box; a cancel
// of any of them cancels the whole dialog.
bool DialogoParametros(TsrParametros& parametros) {
    if (Entorno().dialogoParametros) return Entorno().dialogoParametros(parametros);
    for (int i = 1; i <= parametros.Count(); ++i) {
        TsrParametro& p = parametros.Item(i);
        bool cancelado = false;
        // A parameter that already has a value is asked too, with that value offered; an empty or
        // null one offers ValorPred. Answers are stored one by one, so those given before a cancel
        // stay set.
        const Variant inicial = p.Valor().isEmpty() || p.Valor().isNull() ? p.ValorPred() : p.Valor();
        const QString v = Ask::inputBox(p.Nombre(), QStringLiteral("Parametros"), inicial.toText(), &cancelado);
        if (cancelado) return false;
        p.setValor(Variant(v));
    }
    return true;
}

double FechaSesion() {
    const double f = Sesion().fechaProg;
    return f != 0 ? f : VbDate::fromQDate(QDate::currentDate());
}

QString FechaSQL(double fecha) { return VbDate::toQDate(fecha).toString(QStringLiteral("yyyy/MM/dd")); }

QString MesCodigo(double fecha) { return VbDate::toQDate(fecha).toString(QStringLiteral("yyMM")); }

QString MesAnterior(double fecha) {
    // addMonths crosses the year and shortens the day when needed: 15 January 2024 gives "2312",
    // and 31 March still lands in February.
    return VbDate::toQDate(fecha).addMonths(-1).toString(QStringLiteral("yyMM"));
}

}  // namespace telvar::scripts
