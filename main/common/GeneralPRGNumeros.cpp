// Status line, numbers, the calculator's formatting and the session's cost centre.
#include "Ask.h"
#include "BarraEstado.h"
#include "Decimal.h"
#include "GeneralPRG.h"
#include "RegionalSettings.h"
#include "SesionPrg.h"
#include "VbConvert.h"
#include "VbError.h"

#include <QCoreApplication>
#include <cmath>

namespace telvar::GeneralPRG {

namespace {
BarraEstado* g_barra = nullptr;
}

void RegistrarBarraEstado(BarraEstado* barra) { g_barra = barra; }

BarraEstado* BarraRegistrada() { return g_barra; }

void MensajeEstado(const QString& texto, int panel) {
    if (!g_barra) throw VbError(91, QStringLiteral("Object variable or With block variable not set"));
    g_barra->TextoPanel(panel, texto);
}

QString TituloPrograma() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("TelvarSQL") : name;
}

QString NormalizarNumero(const QString& numero, const QString& separador) {
    const QChar sep = separador.isEmpty() ? QChar(u' ') : separador[0];
    const QString t = numero.trimmed();
    QString out;
    bool puntoVisto = false;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            out.prepend(c);
        } else if (c == u'-') {
            out.prepend(c);
        } else if ((c == u'.' || c == u',') && !puntoVisto) {
            puntoVisto = true;
            out.prepend(sep);
        }
    }
    return out;
}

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
    if (!digitos) return 0;
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        QString exp = QStringLiteral("e");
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
        if (*regional == LecturaPlana(texto)) return *regional;
        return LecturaPlana(NormalizarNumero(texto, separador));
    }
    const double v = LecturaPlana(texto);
    Ask::msgBox(QStringLiteral("El valor << ") + texto + QStringLiteral(" >> No es un némero. Se asumira << ") +
                    VbConvert::doubleToString(v) + QStringLiteral(" >> "),
                vbOKOnly, TituloPrograma());
    return v;
}

Currency TextoAMoneda(const Variant& valor) {
    if (valor.isEmpty() || (valor.isString() && valor.stringValue().isEmpty())) return Currency();
    if (valor.isNull()) throw VbError::invalidUseOfNull();
    // Read exactly: a number with a separator keeps its fraction digits as written.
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
    if (!v.isNegative() && resto == mitad) r = r + paso;
    if (v.isNegative() && resto == -mitad) r = r - paso;
    QString s = r.toString();
    const qsizetype punto = s.indexOf(u'.');
    QString entero = punto < 0 ? s : s.left(punto);
    QString frac = punto < 0 ? QString() : s.mid(punto + 1);
    frac = frac.leftJustified(d, u'0', true);
    if (entero == QStringLiteral("-0") && frac.count(u'0') == frac.size()) entero = QStringLiteral("0");
    if (d == 0) return entero;
    return entero + RegionalSettings::current().decimalChar() + frac;
}

int CentroCostos(const QString& empresa) {
    SesionPrg& s = Sesion();
    s.empresaActiva = 0;
    for (int i = 0; i < s.empresas.size(); ++i)
        if (s.empresas[i] == empresa) { s.empresaActiva = i; break; }
    return s.centroCostos;
}

} // namespace telvar::GeneralPRG
