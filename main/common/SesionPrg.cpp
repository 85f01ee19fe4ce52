/*
 * Keeps the run's single session record behind an accessor and gives the rest of the program small
 * helpers that read it. The two reference getters turn a missing object into error 91, so their
 * callers need no null test. Parameters go to the installed dialog if there is one, otherwise to
 * input boxes one after another, and a log line is dropped while no log is set.
 */
#include "SesionPrg.h"

#include <QDate>

#include "Ask.h"
#include "TsrLog.h"
#include "TsrParametros.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar {

// Slots 8 to 12 are left with empty strings.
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
    // With LIKE, a value abc between prefix and suffix becomes abc% here and %abc% in the next
    // entry.
    t[6] = {QStringLiteral("Comienza Por"), QStringLiteral("LIKE"), {}, QStringLiteral("%"), QStringLiteral("TEXTO")};
    t[7] = {QStringLiteral("Contiene"), QStringLiteral("LIKE"), QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("TEXTO")};
    return t;
}

SesionPrg& Sesion() {
    // Built at the first call, so code that runs during static initialization gets a finished
    // record too.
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

double FechaSesion() {
    const double f = Sesion().fechaProg;
    return f != 0 ? f : VbDate::fromQDate(QDate::currentDate());
}

// A day in March 2024 gives "2403"; the century is lost, so codes of 1999 sort after those of
// 2000.
QString MesCodigo(double fecha) { return VbDate::toQDate(fecha).toString(QStringLiteral("yyMM")); }

bool DialogoParametros(TsrParametros& parametros) {
    if (Sesion().dialogoParametros) return Sesion().dialogoParametros(parametros);
    // The collection counts from 1.
    for (int i = 1; i <= parametros.Count(); ++i) {
        TsrParametro& p = parametros.Item(i);
        if (p.Locked()) continue;
        bool cancelado = false;
        const Variant& v = p.Valor();
        const Variant inicial = v.isEmpty() || v.isNull() ? p.ValorPred() : v;
        const QString texto = Ask::inputBox(p.Nombre(), QStringLiteral("Parametros"), inicial.toText(), &cancelado);
        // Answers already given stay in their parameters; only the false result tells the caller
        // not to use them.
        if (cancelado) return false;
        p.setValor(Variant(texto));
    }
    return true;
}

void RegistrarLog(const QString& linea) {
    if (Sesion().log) Sesion().log->RegistrarLog(linea);
}

} // namespace telvar
