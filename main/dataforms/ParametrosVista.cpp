/*
 * Turns the text that declares a view's parameters into a collection of TsrParametro, and brings
 * that collection up to date when the view is used again. CrearParametrosVista has to run first,
 * because RefrescarParametrosVista works on the collection it leaves in the view. Both take
 * session answers from ValorPalabraClave, chosen by parameter name, and defaults from
 * ValorPredeterminado, chosen by the keyword kept in VarDefault. The dates come from FechaSesion,
 * except for HOY, which follows the machine's clock.
 */
#include "ParametrosVista.h"

#include <QDate>

#include "GeneralPRG.h"
#include "ModulosCfg.h"
#include "SesionPrg.h"
#include "TsrVista.h"
#include "VbDate.h"

namespace telvar::dataforms {

namespace {

Variant fecha(const QDate& d) { return Variant::fromDate(VbDate::fromQDate(d)); }

QDate fechaTrabajo() { return VbDate::toQDate(FechaSesion()); }

// Keywords answered again on every use of a cached view.
bool esRefrescable(const QString& n) {
    // MESFECHAINI, MESFECHAFIN, FORMULACOSTEO and CONSOLIDADO stay out of this list because
    // RefrescarParametrosVista has a branch for each. A keyword added only to ValorPalabraClave
    // would be answered on the first load but lose its Ok mark on every reuse.
    static const QStringList lista = {
        QStringLiteral("HOY"),      QStringLiteral("FECHADIA"), QStringLiteral("FECHAPROG"),
        QStringLiteral("PERIODO"),  QStringLiteral("SUCURSAL"), QStringLiteral("MESINI"),
        QStringLiteral("MESINICIAL"), QStringLiteral("MESACT"), QStringLiteral("PMA"),
        QStringLiteral("UMC"),      QStringLiteral("MESANT"),   QStringLiteral("ANOACT"),
        QString::fromUtf8("AÑOACT"), QStringLiteral("PTOACT"),  QStringLiteral("REGIMEN"),
        QStringLiteral("CENCOS"),   QStringLiteral("IDRS1"),    QStringLiteral("CALCULARUTILIDADSOBRE"),
        QStringLiteral("CLIENTESJOINVENDEDORES")};
    // The match is exact, so the caller passes the name already trimmed and in upper case.
    return lista.contains(n);
}

// Default keywords that depend on the session date and so go stale in a cached view. LISTAPRED is
// not among them: its default stays as read when the parameter was created.
bool esFechaPredeterminada(const QString& k) {
    return k == u"PDA" || k == u"UDA" || k == u"PDM" || k == u"UDM" || k == u"FECHAPROG";
}

}  // namespace

std::pair<Variant, QString> ValorPredeterminado(const QString& palabra) {
    const QString d = palabra.trimmed().toUpper();
    const QDate f = fechaTrabajo();
    if (d == u"ANTERIOR") return {Variant(QStringLiteral("*")), d};
    if (d == u"PDA") return {fecha(QDate(f.year(), 1, 1)), d};
    if (d == u"UDA") return {fecha(QDate(f.year(), 12, 31)), d};
    if (d == u"PDM") return {fecha(QDate(f.year(), f.month(), 1)), d};
    // The day count follows the month and year: a session date of 10 February 2024 gives 29
    // February 2024.
    if (d == u"UDM") return {fecha(QDate(f.year(), f.month(), f.daysInMonth())), d};
    if (d == u"FECHAPROG") return {fecha(f), d};
    if (d == u"LISTAPRED")
        return {Variant(ModulosCfgGlobal().ValorLinea(QStringLiteral("03VENTAS"), QStringLiteral("ListaPred"), QStringLiteral("1"))),
                d};
    // Any other word is a literal default, in upper case: "norte" yields "NORTE". The empty
    // keyword tells the refresh that there is nothing to recompute.
    return {Variant(d), QString()};
}

std::optional<Variant> ValorPalabraClave(const QString& nombre, const QString& idrs1, bool* sinValor) {
    if (sinValor) *sinValor = false;
    const QString n = nombre.trimmed().toUpper();
    const SesionPrg& s = Sesion();
    const double f = FechaSesion();
    const QDate d = VbDate::toQDate(f);
    if (n == u"HOY") return Variant(GeneralPRG::FechaSQL(VbDate::fromQDate(QDate::currentDate())));
    if (n == u"FECHADIA" || n == u"FECHAPROG") return Variant(GeneralPRG::FechaSQL(f));
    if (n == u"PERIODO") return Variant(s.periodo.isEmpty() ? QString::number(d.year()) : s.periodo);
    if (n == u"SUCURSAL") return Variant(s.sucursal);
    if (n == u"MESINI")
        return Variant(s.mesInicial.trimmed().isEmpty() ? MesCodigo(f).left(2) + QStringLiteral("00") : s.mesInicial.trimmed());
    if (n == u"MESINICIAL") return Variant(MesCodigo(f).left(2) + QStringLiteral("00"));
    if (n == u"MESACT") return Variant(MesCodigo(f));
    if (n == u"PMA") return Variant(s.pma);
    if (n == u"UMC") return Variant(s.umc);
    // addMonths crosses the year and shortens the day when needed: 15 January 2024 gives "2312",
    // and 31 March 2024 still gives "2402".
    if (n == u"MESANT") return Variant(d.addMonths(-1).toString(QStringLiteral("yyMM")));
    if (n == u"MESFECHAINI" || n == u"MESFECHAFIN") {
        // The result is an engaged optional holding an empty Variant, so only this flag tells the
        // caller that the keyword has no value to store.
        if (sinValor) *sinValor = true;
        return Variant();
    }
    if (n == u"ANOACT" || n == QString::fromUtf8("AÑOACT")) return Variant(QString::number(d.year()));
    if (n == u"PTOACT") return Variant(s.puesto);
    if (n == u"REGIMEN") return Variant(s.regimen.toUpper());
    if (n == u"CENCOS") {
        // The common helper also points the session at company "01"; only when asked for.
        return Variant(GeneralPRG::CentroCostos(QStringLiteral("01")));
    }
    if (n == u"IDRS1") return Variant(idrs1);
    if (n == u"FORMULACOSTEO") return Variant(QStringLiteral("Existencia * CostoVal"));
    if (n == u"CALCULARUTILIDADSOBRE") return Variant(s.calcularUtilidadSobre);
    if (n == u"CLIENTESJOINVENDEDORES")
        return Variant(ModulosCfg::EsSi(
            ModulosCfgGlobal().ValorLinea(QStringLiteral("03VENTAS"), QStringLiteral("ClientesVendedores"), QStringLiteral("NO"))));
    if (n == u"CONSOLIDADO") {
        // With several branches the name counts as no keyword, so CrearParametrosVista leaves the
        // parameter unlocked and without a value.
        if (s.sucursales > 1) return std::nullopt;  // asked every time
        return Variant(true);
    }
    return std::nullopt;
}

void CrearParametrosVista(TsrVista& v, const QString& idrs1) {
    QString lista = v.ParametrosStr;
    if (v.Tipo == u"BD") {
        // Only the first two pieces count: "Desde FECHA PDM|;" leaves "Desde FECHA PDM" as the
        // list and ";" as the separator.
        const QStringList partes = lista.split(u'|');
        lista = partes[0].trimmed();
        v.setSepVariable(partes.size() > 1 ? partes[1].trimmed() : QString());
    }
    v.Parametros = std::make_shared<TsrParametros>();
    for (const QString& bruta : lista.split(u',')) {
        const QString decl = bruta.trimmed();
        // Empty declarations are skipped, so a doubled or trailing comma adds no parameter.
        if (decl.isEmpty()) continue;
        // Words are separated by single blanks; two blanks make an empty word.
        const QStringList w = decl.split(u' ');
        // The words go by position: name, type, default, origin. "Desde FECHA PDM" gives the name
        // Desde, the type FECHA, the first day of the session's month as default and no origin.
        const QString nombre = w[0].trimmed();
        const QString tipo = w.size() > 1 ? w[1].trimmed().toUpper() : QStringLiteral("TEXTO");
        const QString palabraPred = w.size() > 2 ? w[2].trimmed().toUpper() : QString();
        const QString origen = w.size() > 3 ? w[3].trimmed().toLower() : QString();

        // Resolved before the value, because the configuration branch passes this default to
        // ValorLinea.
        auto [pred, clave] = ValorPredeterminado(palabraPred);
        Variant valor;
        bool bloqueado = false;
        bool marcarDado = false;
        if (origen.left(4).toUpper() == u"CFG-") {
            const QString predTexto = pred.toText();
            QString leido = ModulosCfgGlobal().ValorLinea(origen.mid(4).left(100), nombre, predTexto);
            // The asterisk is only the mark of an ANTERIOR default. Cleared here, it fails the
            // test for a non-empty text below and is never stored as an answer.
            if (leido == predTexto && predTexto == u"*") leido.clear();
            valor = Variant(leido);
        } else {
            bool sinValor = false;
            if (const auto k = ValorPalabraClave(nombre, idrs1, &sinValor)) {
                bloqueado = true;
                if (sinValor)
                    marcarDado = true;
                else
                    valor = *k;
            }
        }
        TsrParametro& p = v.Parametros->Add(nombre, tipo, QString(), pred, origen, Variant(), bloqueado, Variant(), QString());
        // A keyword answers even with an empty value; any other value only when not empty.
        if (bloqueado && !marcarDado)
            p.setValor(valor);
        else if (!valor.toText().isEmpty())
            p.setValor(valor);
        // Counts as answered although no value was stored.
        if (marcarDado) p.setOk(true);
        p.setValorPred(pred);
        p.setVarDefault(clave);
    }
}

void RefrescarParametrosVista(TsrVista& v, const QString& idrs1) {
    if (!v.Parametros) return;
    const SesionPrg& s = Sesion();
    // The collection is numbered from 1.
    for (int i = 1; i <= v.Parametros->Count(); ++i) {
        TsrParametro& p = v.Parametros->Item(i);
        const QString n = p.Nombre().trimmed().toUpper();
        if (esRefrescable(n)) {
            if (const auto k = ValorPalabraClave(n, idrs1)) p.setValor(*k);
            p.setOk(true);
        } else if (n == u"MESFECHAINI" || n == u"MESFECHAFIN") {
            p.setOk(true);
        } else if (n == u"FORMULACOSTEO") {
        } else if (n == u"CONSOLIDADO") {
            if (s.sucursales > 1) {
                p.setOk(false);
            } else {
                p.setValor(Variant(true));
                p.setOk(true);
            }
        } else {
            p.setOk(false);
        }
        // Defaults come after the answers, so an ANTERIOR default copies the value the parameter
        // holds once the branches above have run.
        const QString k = p.VarDefault().toUpper();
        if (k == u"ANTERIOR")
            p.setValorPred(p.Valor());
        else if (esFechaPredeterminada(k))
            p.setValorPred(ValorPredeterminado(k).first);
    }
}

}  // namespace telvar::dataforms
