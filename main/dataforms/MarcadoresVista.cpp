/*
 * Turns parameter values into statement text and puts them in place of a view's markers.
 * SustituirMarcadores describes the marker forms to the SQL lexer and hands it a resolver, which
 * finds the parameter, gets its text from TextoValor and classes it as number, text, program
 * clause or refusal. ValorDeTexto works the other way, from typed text to a Variant. Both
 * directions check numbers with numeroValido.
 */
#include "MarcadoresVista.h"

#include "GeneralPRG.h"
#include "SqlLexer.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::dataforms {

namespace {


// An optional minus, digits, and a decimal point with digits: the numbers a statement takes.
bool numeroValido(const QString& t) { return ado::isSqlNumber(t); }

// Values of these types count as text even when they look like numbers, so a "TEXTO" value "007"
// keeps its zeros when it is written as a literal.
bool esTextoOFecha(const QString& tipo) {
    return tipo == u"TEXTO" || tipo == u"TEXTOSL" || tipo == u"TEXTOML" || tipo == u"FECHA";
}

// Three outcomes: missing or blank values read as false, known words and numbers as their truth
// value, and anything else, dates included, as nullopt. "-1" gives true, "0" false and "abc"
// nullopt.
std::optional<bool> leerLogico(const Variant& v) {
    if (v.isEmpty() || v.isNull()) return false;
    if (v.type() == VarType::Boolean) return v.boolValue();
    if (v.isNumber() && !v.isDate()) return v.cDbl() != 0;
    if (!v.isString()) return std::nullopt;
    const QString t = v.stringValue().trimmed().toUpper();
    if (t.isEmpty() || t == u"NO" || t == u"FALSO" || t == u"FALSE") return false;
    if (t == u"SI" || t == QString::fromUtf8("SÍ") || t == u"VERDADERO" || t == u"TRUE") return true;
    const QString n = GeneralPRG::NormalizarNumero(t);
    if (numeroValido(n)) return n.toDouble() != 0;
    return std::nullopt;
}

}  // namespace

std::optional<QString> TextoValor(const TsrParametro& p, bool fechaPlana) {
    const QString tipo = p.Tipo().trimmed().toUpper();
    const Variant& v = p.Valor();
    if (tipo == u"LOGICO") {
        const auto b = leerLogico(v);
        if (!b) return std::nullopt;
        return *b ? QStringLiteral("-1") : QStringLiteral("0");
    }
    if (tipo == u"NUMERO") {
        // Stays empty for a value that is neither a number nor a string, such as a date, and the
        // check below then refuses it.
        QString n;
        if (v.isNumber() && !v.isDate())
            n = v.cDec().toString();
        else if (v.isString())
            n = GeneralPRG::NormalizarNumero(v.stringValue(), QStringLiteral("."));
        if (!numeroValido(n)) return std::nullopt;
        return n;
    }
    // With fechaPlana a "FECHA" skips this block, so a typed date passes as trimmed text without
    // being parsed. Otherwise a text that is no date gives nullopt.
    if (tipo == u"FECHA" && !fechaPlana) {
        if (v.isDate()) return FechaVista(v.dateValue());
        if (v.isString())
            if (const auto f = VbConvert::parseDate(v.stringValue().trimmed())) return FechaVista(*f);
        return std::nullopt;
    }
    if (v.isDate()) return FechaVista(v.dateValue());
    return v.toText().trimmed();
}

// For "NUMERO", "25" becomes an int and "2.5" a double, as does "3000000000", which does not fit
// an int. Text that is no number stays text, so TextoValor can refuse it later.
Variant ValorDeTexto(const TsrParametro& p, const QString& texto) {
    if (p.Tipo().trimmed().toUpper() == u"NUMERO") {
        const QString n = GeneralPRG::NormalizarNumero(texto, QStringLiteral("."));
        if (numeroValido(n)) {
            if (!n.contains(u'.')) {
                bool ok = false;
                const int entero = n.toInt(&ok);
                if (ok) return Variant(entero);
            }
            return Variant(n.toDouble());
        }
    }
    return Variant(texto);
}

QString FechaVista(double fecha) { return VbDate::toQDate(fecha).toString(QStringLiteral("yyyy/MM/dd")); }

std::optional<QString> SustituirMarcadores(const QString& t, const TsrParametros& prms, const OpcionesMarcadores& op,
                                           QString* motivo) {
    // The view's own marker stands as a word; the bare "[Name]" gives the value alone.
    ado::SqlMarkerOptions mo;
    mo.quote = ado::SqlQuote::Escaped;  // as TsrADO::Literal writes it
    // Positions of the two forms in mo.forms, which the resolver compares with m.form; -1 means
    // the form is not in use.
    int propio = -1;
    int desnudo = -1;
    if (!op.sepIni.isEmpty() && !op.sepFin.isEmpty()) {
        propio = int(mo.forms.size());
        mo.forms.append({op.sepIni, op.sepFin, true});
    }
    if (op.sepIni != u"[") {
        desnudo = int(mo.forms.size());
        mo.forms.append({QStringLiteral("["), QStringLiteral("]"), false});
    }

    auto fallo = [&](const TsrParametro& p, const QString& m) {
        return ado::SqlMarkerValue::refused(QStringLiteral("El parametro ") + p.Nombre().trimmed() + u' ' + m);
    };

    const auto resolver = [&](const ado::SqlMarker& m) {
        // A name with blanks inside its separators, as in "[ Llave ]", is not taken as a marker.
        // An unknown name is not one either, so a bracketed column name is not mistaken for a
        // parameter.
        if (m.name.isEmpty() || m.name != m.name.trimmed() || (m.form != propio && m.form != desnudo))
            return ado::SqlMarkerValue::notMarker();
        const TsrParametro* p = prms.Buscar(m.name);
        if (!p) return ado::SqlMarkerValue::notMarker();
        // Has to come before TextoValor: a program clause is SQL text and would not pass as a
        // value of a type.
        if (p->EsClausulaPrograma()) return ado::SqlMarkerValue::programClause(p->Valor().toText());
        const auto valor = TextoValor(*p, op.fechaPlana);
        if (!valor) return fallo(*p, QStringLiteral("no tiene un valor valido para su tipo ") + p->Tipo());
        const QString tipo = p->Tipo().trimmed().toUpper();
        // A value of an unknown type counts as a number when it reads as one: "15" goes in bare
        // and "15A" as a literal.
        const bool numero = tipo == u"NUMERO" || tipo == u"LOGICO" || (!esTextoOFecha(tipo) && numeroValido(*valor));
        // For a bare "[Name]" in the code, a "TEXTO" value "15" is written as a number, but "abc"
        // is refused with a message. Inside a quoted literal, and for the view's own marker, the
        // general rule below applies.
        if (m.form == desnudo && !m.inLiteral()) {
            // Written without quotes in the code: only a number, or a date as a literal.
            if (numero || numeroValido(*valor)) return ado::SqlMarkerValue::number(*valor);
            if (tipo == u"FECHA" && !op.fechaPlana) return ado::SqlMarkerValue::text(*valor);
            return fallo(*p, QStringLiteral("no es un numero valido para [") + p->Nombre().trimmed() + u']');
        }
        // Text, dates and values of unknown types that are no number go in as a literal.
        return numero ? ado::SqlMarkerValue::number(*valor) : ado::SqlMarkerValue::text(*valor);
    };
    return ado::substituteSqlMarkers(t, mo, resolver, motivo);
}

}  // namespace telvar::dataforms
