#include "MarcadoresVista.h"

#include <QRegularExpression>

#include "GeneralPRG.h"
#include "TsrADO.h"
#include "VbConvert.h"
#include "VbDate.h"
#include "VbError.h"

namespace telvar::dataforms {

namespace {

using dbaccess::TsrADO;

bool numeroValido(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return re.match(t).hasMatch();
}

bool esTextoOFecha(const QString& tipo) {
    return tipo == u"TEXTO" || tipo == u"TEXTOSL" || tipo == u"TEXTOML" || tipo == u"FECHA";
}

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

// The literal's body: what goes between its quotes.
QString cuerpoLiteral(const QString& texto) {
    const QString l = TsrADO::Literal(texto);
    return l.mid(1, l.size() - 2);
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
        QString n;
        if (v.isNumber() && !v.isDate())
            n = v.cDec().toString();
        else if (v.isString())
            n = GeneralPRG::NormalizarNumero(v.stringValue(), QStringLiteral("."));
        if (!numeroValido(n)) return std::nullopt;
        return n;
    }
    if (tipo == u"FECHA" && !fechaPlana) {
        if (v.isDate()) return FechaVista(v.dateValue());
        if (v.isString())
            if (const auto f = VbConvert::parseDate(v.stringValue().trimmed())) return FechaVista(*f);
        return std::nullopt;
    }
    if (v.isDate()) return FechaVista(v.dateValue());
    return v.toText().trimmed();
}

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
                                           QString* motivo, QList<int>* cortes) {
    if (cortes) cortes->clear();
    const bool blanco = op.sepIni == u" ";
    const QChar abre = op.sepIni.isEmpty() ? QChar() : op.sepIni[0];
    const QChar cierra = op.sepFin.isEmpty() ? QChar() : op.sepFin[0];
    const bool desnudoPermitido = op.sepIni != u"[";

    auto fallo = [&](const TsrParametro& p, const QString& m) -> std::optional<QString> {
        if (motivo) *motivo = QStringLiteral("El parametro ") + p.Nombre().trimmed() + u' ' + m;
        return std::nullopt;
    };

    // The replacement of one marker; `comilla` is the quote of the literal it stands in.
    auto reemplazo = [&](const TsrParametro& p, bool desnudo, QChar comilla) -> std::optional<QString> {
        const auto valor = TextoValor(p, op.fechaPlana);
        if (!valor) return fallo(p, QStringLiteral("no tiene un valor valido para su tipo ") + p.Tipo());
        const QString tipo = p.Tipo().trimmed().toUpper();
        const bool numero = tipo == u"NUMERO" || tipo == u"LOGICO" || (!esTextoOFecha(tipo) && numeroValido(*valor));
        if (desnudo) {
            if (!comilla.isNull()) return cuerpoLiteral(*valor);
            if (numero || numeroValido(*valor) || (tipo == u"FECHA" && !op.fechaPlana)) return *valor;
            return fallo(p, QStringLiteral("no es un numero valido para [") + p.Nombre().trimmed() + u']');
        }
        // Text, dates and values of unknown types that are no number go in quoted.
        const QString r = numero ? u' ' + *valor + u' ' : u' ' + TsrADO::Literal(*valor) + u' ';
        if (!comilla.isNull()) return cuerpoLiteral(r);
        return r;
    };

    auto buscar = [&](const QString& nombre) -> const TsrParametro* {
        if (nombre.isEmpty() || nombre != nombre.trimmed()) return nullptr;
        return prms.Buscar(nombre);
    };

    QString r;
    r.reserve(t.size() + 64);
    QChar comilla;  // the quote of the literal being read, null outside one
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        const bool abreDesnudo = desnudoPermitido && c == u'[';
        const bool abreMarcador = !blanco && !abre.isNull() && c == abre;
        if (abreDesnudo || abreMarcador) {
            const QChar fin = abreDesnudo ? QChar(u']') : cierra;
            const qsizetype j = t.indexOf(fin, i + 1);
            if (j > i) {
                if (const TsrParametro* p = buscar(t.mid(i + 1, j - i - 1))) {
                    const auto v = reemplazo(*p, abreDesnudo, comilla);
                    if (!v) return std::nullopt;
                    r += *v;
                    i = j + 1;
                    continue;
                }
            }
        }
        if (blanco && c == u' ') {
            const qsizetype j = t.indexOf(u' ', i + 1);
            if (j > i + 1) {
                if (const TsrParametro* p = buscar(t.mid(i + 1, j - i - 1))) {
                    const auto v = reemplazo(*p, false, comilla);
                    if (!v) return std::nullopt;
                    r += *v;
                    i = j + 1;
                    continue;
                }
            }
        }
        // Literal tracking: quotes open and close, a backslash escapes the next character
        // and a doubled quote stays inside.
        if (comilla.isNull()) {
            if (c == u'\'' || c == u'"') comilla = c;
        } else if (c == u'\\' && i + 1 < t.size()) {
            r += c;
            r += t[i + 1];
            i += 2;
            continue;
        } else if (c == comilla) {
            if (i + 1 < t.size() && t[i + 1] == comilla) {
                r += c;
                r += c;
                i += 2;
                continue;
            }
            comilla = QChar();
        }
        if (c == u';' && cortes) cortes->append(int(r.size()));
        r += c;
        ++i;
    }
    return r;
}

}  // namespace telvar::dataforms
