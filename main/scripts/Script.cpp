/*
 * Builds the SQL to run by replacing the markers of a raw script with parameter values.
 * setSepVariable chooses the marker signs and setParametro stores values; both take effect at the
 * next ReemplazarParametros, which scans StrSqlBrt, has ValorMarcador convert values by type and
 * place, and leaves the result in StrSQL. Ok and ErrorReemplazo tell how it went. The raw text is
 * not changed here, so the replacement can be repeated with other values.
 */
#include "Script.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "SqlLexer.h"
#include "ValoresSQL.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::scripts {

namespace {


// A number through the one regional reader, as plain invariant text.
std::optional<QString> normalizarNumero(const QString& texto) {
    const QString n = GeneralPRG::NormalizarNumero(texto);
    if (n.isEmpty()) return std::nullopt;
    return n;
}

// Dates and blank text end as nullopt, so the caller refuses them instead of taking them for
// false. Other numeric text counts by value: "0" is false and "2" is true.
std::optional<bool> leerLogico(const Variant& v) {
    if (v.type() == VarType::Boolean) return v.boolValue();
    if (v.isNumber() && !v.isDate()) return v.cDbl() != 0;
    if (!v.isString()) return std::nullopt;
    const QString t = v.stringValue().trimmed().toUpper();
    if (t.isEmpty()) return std::nullopt;
    if (t == u"SI" || t == QString::fromUtf8("SÍ") || t == u"VERDADERO" || t == u"TRUE") return true;
    if (t == u"NO" || t == u"FALSO" || t == u"FALSE") return false;
    if (const auto n = normalizarNumero(t)) return n->toDouble() != 0;
    return std::nullopt;
}

}  // namespace

ado::SqlMarkerValue ValorMarcador(const TsrParametro& p, bool desnudo, bool enLiteral) {
    auto fallo = [&](const QString& m) {
        return ado::SqlMarkerValue::refused(QStringLiteral("El parametro ") + p.Nombre() + u' ' + m);
    };
    const QString tipo = p.Tipo().trimmed().toUpper();
    const Variant& v = p.Valor();
    QString texto;
    bool numerico = false;
    if (tipo == u"LOGICO") {
        const auto b = leerLogico(v);
        if (!b) return fallo(QStringLiteral("no tiene un valor logico"));
        // True is written as -1, the value it has in Visual Basic, not as 1.
        texto = *b ? QStringLiteral("-1") : QStringLiteral("0");
        numerico = true;
    } else if (tipo == u"NUMERO") {
        std::optional<QString> n;
        if (v.isNumber() && !v.isDate()) n = v.cDec().toString();
        else if (v.isString()) n = normalizarNumero(v.stringValue());
        if (!n) return fallo(QStringLiteral("no tiene un valor numerico"));
        texto = *n;
        numerico = true;
    } else if (v.isDate()) {
        const double f = v.dateValue();
        texto = VbDate::toQDate(f).toString(QStringLiteral("yyyy/MM/dd"));
        // Midnight is left out: 5 March 2024 gives "2024/03/05", and the same day at half past two
        // in the afternoon gives "2024/03/05 14:30:00".
        if (VbDate::timePart(f) != 0)
            texto += u' ' + VbDate::toQDateTime(f).toString(QStringLiteral("HH:mm:ss"));
    } else {
        texto = v.toText().trimmed();
    }
    // Inside a quoted literal of the script the value is escaped for it, whatever its type.
    if (enLiteral) return ado::SqlMarkerValue::text(texto);
    // Reached only outside quotes, because the literal case has already returned. With the two
    // tests swapped, a bare marker inside quotes could no longer carry ordinary text.
    if (desnudo) {
        // Written without quotes: only a number may go there.
        if (!numerico) {
            const auto n = normalizarNumero(texto);
            // A value of another type passes only when normalising leaves it exactly as it was, so
            // what is written is the text that was checked.
            if (!n || *n != texto) return fallo(QStringLiteral("no es un numero valido para [") + p.Nombre().trimmed() + u']');
        }
        return ado::SqlMarkerValue::number(texto);
    }
    return numerico ? ado::SqlMarkerValue::number(texto) : ado::SqlMarkerValue::text(texto);
}

void Script::setID(const QString& id) {
    // The first call fixes the id, even an empty one; later calls are ignored.
    if (idFijado_) return;
    id_ = id;
    idFijado_ = true;
}

void Script::setSepVariable(const QString& sep) {
    const QString s = sep.trimmed();
    if (s == u"{") {
        SepIni = QStringLiteral("{");
        SepFin = QStringLiteral("}");
    } else if (s == u"[") {
        SepIni = QStringLiteral("[");
        SepFin = QStringLiteral("]");
    } else if (s.isEmpty()) {
        // A blank separator makes a single space both the opening and the closing sign. An
        // unsupported sign only shows the message below and leaves the previous pair in force.
        SepIni = SepFin = QStringLiteral(" ");
    } else {
        Ask::msgBox(QStringLiteral("El Script << ") + id_ +
                    QStringLiteral(" >> Esta usando un Separador de Variables no Permitido << ") + sep +
                    QStringLiteral(" >>"));
    }
}

TsrParametro* Script::ObtenerParametro(const QString& Nombre) { return Parametros.Buscar(Nombre.trimmed()); }

void Script::setParametro(const QString& texto) {
    if (Parametros.Count() == 0) return;
    const QStringList partes = texto.split(u'=');
    // Exactly one "=" is needed: "a=b=c" splits into three parts and gets the same message as an
    // unknown name.
    TsrParametro* p = partes.size() == 2 ? Parametros.Buscar(partes[0].trimmed()) : nullptr;
    if (!p) {
        Ask::msgBox(QStringLiteral("El parametro ") + partes[0] + QStringLiteral(" No esta definido"));
        return;
    }
    p->setValor(Variant(partes[1].trimmed()));
}

// One pass over the raw text through the SQL lexer, so a value that happens to contain a
// marker is never replaced again and markers in comments stay. Names match without regard to
// case; unknown markers stay as written.
bool Script::ReemplazarParametros() {
    ErrorReemplazo.clear();
    if (Parametros.Count() == 0) {
        // With no parameters the text passes through as written, and the separator is not checked.
        StrSQL = StrSqlBrt;
        Ok = true;
        return true;
    }
    // Cleared before the work starts, so both failure exits leave it false, together with an empty
    // StrSQL.
    Ok = false;
    if (SepIni != u"{" && SepIni != u"[" && SepIni != u" ") {
        StrSQL.clear();
        ErrorReemplazo = QStringLiteral("Separador de variables no permitido");
        return false;
    }
    ado::SqlMarkerOptions op;
    op.forms.append({SepIni, SepFin, true});
    // Bare form "[Name]" (not when "[" is the script's own marker).
    const bool conDesnudo = SepIni != u"[";
    // The script's own marker is form 0 and the bare one form 1; the resolver depends on this
    // order when it compares m.form.
    if (conDesnudo) op.forms.append({QStringLiteral("["), QStringLiteral("]"), false});
    const bool blanco = SepIni == u" ";
    const auto resolver = [&](const ado::SqlMarker& m) {
        const QString nombre = blanco ? m.name : m.name.trimmed();
        const TsrParametro* p = nombre.isEmpty() ? nullptr : Parametros.Buscar(nombre);
        if (!p) return ado::SqlMarkerValue::notMarker();
        // A program clause is handed over as its own text before ValorMarcador is reached, so the
        // conversion by type does not apply to it.
        if (p->EsClausulaPrograma()) return ado::SqlMarkerValue::programClause(p->Valor().toText());
        return ValorMarcador(*p, conDesnudo && m.form == 1, m.inLiteral());
    };
    const auto r = ado::substituteSqlMarkers(StrSqlBrt, op, resolver, &ErrorReemplazo);
    if (!r) {
        StrSQL.clear();
        return false;
    }
    StrSQL = *r;
    Ok = true;
    return true;
}

}  // namespace telvar::scripts
