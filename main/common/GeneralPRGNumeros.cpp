// Status line, numbers, the calculator's formatting and the session's cost centre.
#include "Ask.h"
#include "BarraEstado.h"
#include "Decimal.h"
#include "GeneralPRG.h"
#include "Porcentaje.h"
#include "RegionalSettings.h"
#include "SesionPrg.h"
#include "SqlLexer.h"
#include "VbConvert.h"
#include "VbError.h"

#include <QCoreApplication>
#include <cmath>

namespace telvar::GeneralPRG {

namespace {
// Holds helpers for the status bar, for numbers and field values typed as text, for discounts and
// for the session's active company. The status functions share one registered bar: MensajeEstado
// needs it, while the two notices do nothing without it. NormalizarNumero tries the separators as
// typed, then the regional ones, and NumeroPlano writes the result without exponent. ValorTipo
// builds on this for values that go into statements, and TextoANumero for doubles.
BarraEstado* g_barra = nullptr;
}

// The bar is borrowed and not deleted here, so it must be unregistered with null before it is
// destroyed.
void RegistrarBarraEstado(BarraEstado* barra) { g_barra = barra; }

BarraEstado* BarraRegistrada() { return g_barra; }

void MensajeEstado(const QString& texto, int panel) {
    // A missing bar raises run-time error 91 to the caller; code that may run without a bar uses
    // AvisoEstado.
    if (!g_barra) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    g_barra->TextoPanel(panel, texto);
}

void AvisoEstado(const QString& texto) {
    if (g_barra) g_barra->TextoPanel(1, texto);
}

void AvisoPosicion(QWidget* fuente, const QString& texto) {
    if (g_barra) g_barra->Posicion(fuente, texto);
}

QString TituloPrograma() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("TelvarSQL") : name;
}

namespace {
// An invariant number text as a statement takes it: no exponent ("1.5E3" is 1500), digits on
// both sides of the point. nullopt when it is too large to write in full.
std::optional<QString> NumeroPlano(QString n) {
    if (n.contains(u'E')) {
        const auto d = Decimal::parse(n);
        if (!d) return std::nullopt;
        n = d->toString();
    }
    // "5." becomes "5", ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (n.endsWith(u'.')) n.chop(1);
    if (n.startsWith(u'.')) n.prepend(u'0');
    else if (n.startsWith(QStringLiteral("-."))) n.insert(1, u'0');
    return n;
}
}  // namespace

QString NormalizarNumero(const QString& numero, const QString& separador) {
    const RegionalSettings& region = RegionalSettings::current();
    std::optional<QString> n;
    // In "1.234,56" the comma is further right and becomes the decimal separator; in "1,234.56" it
    // is the point. A lone separator counts as decimal, so "1.234" is first tried as a fraction.
    const qsizetype punto = numero.lastIndexOf(u'.'), coma = numero.lastIndexOf(u',');
    if (punto >= 0 || coma >= 0) {
        // The rightmost separator typed is the decimal one, the other groups thousands.
        RegionalSettings tecleado = region;
        tecleado.decimalSeparator = punto > coma ? QStringLiteral(".") : QStringLiteral(",");
        tecleado.thousandsSeparator = punto > coma ? QStringLiteral(",") : QStringLiteral(".");
        n = VbConvert::normalizeNumber(numero, tecleado);
    }
    // Reached with no separator typed, or when the reading above did not fit; the regional pattern
    // then decides.
    if (!n) n = VbConvert::normalizeNumber(numero, region);
    if (n) n = NumeroPlano(*n);
    // An empty text is the sign of failure, both for unreadable numbers and for those too large to
    // write in full.
    if (!n) return QString();
    const QChar sep = separador.isEmpty() ? QChar(u' ') : separador[0];
    // Replaced last, because NumeroPlano works on the point.
    if (sep != u'.') n->replace(u'.', sep);
    return *n;
}

// Gives the value as text for a statement according to its field type, and nullopt when a number
// or date cannot be read. Other types come back unchanged.
std::optional<QString> ValorTipo(const QString& tipo, const QString& valor, bool tecleado) {
    const QString t = tipo.trimmed().toUpper();
    if (t == u"NUMERO") {
        // Text typed by the user is read strictly by readTypedNumber; other values go through
        // NormalizarNumero, which infers the separators.
        if (tecleado) {
            const auto d = VbConvert::readTypedNumber(valor);
            if (!d) return std::nullopt;
            return d->normalized().toString();
        }
        const QString n = NormalizarNumero(valor);
        if (!ado::isSqlNumber(n)) return std::nullopt;
        return n;
    }
    if (t == u"FECHA") {
        const auto f = VbConvert::parseDate(valor.trimmed());
        if (!f) return std::nullopt;
        return FechaSQL(*f);
    }
    if (t == u"LOGICO") {
        static const QStringList si = {QStringLiteral("-1"), QStringLiteral("1"), QStringLiteral("TRUE"),
                                       QStringLiteral("VERDADERO"), QStringLiteral("Y"), QStringLiteral("YES"),
                                       QStringLiteral("S"), QStringLiteral("SI"), QStringLiteral("SÍ")};
        // Whatever is not in the list, empty text included, counts as false, so this type does not
        // fail.
        return si.contains(valor.trimmed().toUpper()) ? QStringLiteral("-1") : QStringLiteral("0");
    }
    return valor;
}

// Two endings are enough, since ValorTipo fails for dates and numbers alone.
QString MensajeValorTipo(const QString& tipo, const QString& valor, const QString& campo) {
    const QString t = tipo.trimmed().toUpper();
    return QStringLiteral("El valor << ") + valor + QStringLiteral(" >> del campo ") + campo +
           (t == u"FECHA" ? QStringLiteral(" no es una fecha valida") : QStringLiteral(" no es un numero valido"));
}

// Works on the fraction, not the percentage: 0.1 is 10 %, 0 is accepted and 1, a full 100 %, is
// refused.
bool DescuentoValido(const Decimal& fraccion) { return !fraccion.isNegative() && fraccion < Decimal::fromInt(1); }

QString MensajeDescuento(const Decimal& fraccion, const QString& campo) {
    return QStringLiteral("El valor << ") + Porcentaje(fraccion).TextoEdicion() + QStringLiteral("% >> del campo ") + campo +
           QStringLiteral(" no es un descuento valido: escriba un porcentaje desde 0 y menor que 100 (10 es 10 %)");
}

// Reads the number at the start of a text with the point as decimal sign, whatever the region, and
// ignores the rest: "12,5" gives 12, "1 234.5abc" gives 1234.5 and "abc" gives 0.
double LecturaPlana(const QString& texto) {
    QString t;
    for (QChar c : texto)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') t += c;
    qsizetype i = 0;
    QString num;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) num += t[i++];
    bool digitos = false;
    while (i < t.size() && t[i].isDigit()) { num += t[i++]; digitos = true; }
    if (i < t.size() && t[i] == u'.') {
        num += t[i++];
        while (i < t.size() && t[i].isDigit()) { num += t[i++]; digitos = true; }
    }
    // A sign or point without digits reads as 0.
    if (!digitos) return 0;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        QString exp = QStringLiteral("e");
        // The exponent is read ahead on its own index and joined only if it has digits, so "5E+"
        // still reads as 5. A "D" marks an exponent too: "1D3" is 1000.
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) exp += t[j++];
        bool expDig = false;
        while (j < t.size() && t[j].isDigit()) { exp += t[j++]; expDig = true; }
        if (expDig) num += exp;
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0;
}

double TextoANumero(const QString& texto, const QString& separador) {
    if (texto.isEmpty()) return 0;
    if (const auto regional = VbConvert::parseDouble(texto)) {
        // If both readings agree, the separators made no difference. With a decimal comma, "12,5"
        // gives 12.5 against 12, so the text is normalized first; separador has to be "." for the
        // plain reading to see the decimals.
        if (*regional == LecturaPlana(texto)) return *regional;
        return LecturaPlana(NormalizarNumero(texto, separador));
    }
    // Text that is no number is reported, and its leading digits are still used: "12abc" gives 12.
    const double v = LecturaPlana(texto);
    Ask::msgBox(QStringLiteral("El valor << ") + texto + QStringLiteral(" >> No es un némero. Se asumira << ") +
                    VbConvert::doubleToString(v) + QStringLiteral(" >> "),
                vbOKOnly, TituloPrograma());
    return v;
}

Currency TextoAMoneda(const Variant& valor) {
    // An empty value or text is zero, whereas Null raises an error.
    if (valor.isEmpty() || (valor.isString() && valor.stringValue().isEmpty())) return Currency();
    if (valor.isNull()) throw VbError::invalidUseOfNull();
    // Typed text reads exactly, by the regional pattern; what does not fit it is refused.
    if (valor.isString()) {
        const auto n = VbConvert::readTypedNumber(valor.stringValue());
        if (!n) throw VbError::typeMismatch();
        return n->toCurrency();
    }
    return valor.cDec().toCurrency();
}

QString FormatoDecimales(double numero, int decimales) {
    const int d = qBound(0, decimales, 20);
    const Decimal v = Decimal::fromDouble(numero);
    Decimal r = v.round(d);
    // A format pattern rounds halves away from zero; Decimal::round goes to even.
    const Decimal paso = *Decimal::parse(d == 0 ? QStringLiteral("1") : QStringLiteral("0.") + QString(d - 1, u'0') + u'1');
    const Decimal mitad = *Decimal::parse(QStringLiteral("0.") + QString(d, u'0') + u'5');
    const Decimal resto = v - r;
    // At two decimals 0.125 rounds to 0.12 and leaves exactly 0.005, so one step of 0.01 makes it
    // 0.13; -0.125 goes to -0.13 in the same way. 0.135 has already gone up to 0.14, leaves -0.005
    // and is not moved again.
    if (!v.isNegative() && resto == mitad) r = r + paso;
    if (v.isNegative() && resto == -mitad) r = r - paso;
    QString s = r.toString();
    const qsizetype punto = s.indexOf(u'.');
    QString entero = punto < 0 ? s : s.left(punto);
    QString frac = punto < 0 ? QString() : s.mid(punto + 1);
    // Pads or cuts to exactly d digits, so "5" becomes "50" for two decimals.
    frac = frac.leftJustified(d, u'0', true);
    // A small negative such as -0.001 at two decimals must not show as minus zero; -0.5 at one
    // decimal keeps its sign because its fraction is not all zeros.
    if (entero == QStringLiteral("-0") && frac.count(u'0') == frac.size()) entero = QStringLiteral("0");
    if (d == 0) return entero;
    return entero + RegionalSettings::current().decimalChar() + frac;
}

int CentroCostos(const QString& empresa) {
    SesionPrg& s = Sesion();
    // Besides returning the cost centre, the call selects the active company. An unknown name
    // leaves index 0, the same as the first company, and the cost centre returned does not depend
    // on the match.
    s.empresaActiva = 0;
    for (int i = 0; i < s.empresas.size(); ++i)
        if (s.empresas[i] == empresa) { s.empresaActiva = i; break; }
    return s.centroCostos;
}

} // namespace telvar::GeneralPRG
