/*
 * Settles sales settings by trying sources in turn: the value already held, the configuration, for
 * the price list also a parameter, and finally a built-in default. FormulaCF and ListaPred read
 * through the functions they are given and return any warning as text, leaving its display to the
 * caller. CostoCifrado and ListaCliente stand apart from that chain.
 */
#include "AjustesMostrador.h"

#include "BD_ADO.h"
#include "Criptografia.h"
#include "InstallationSettings.h"
#include "ModulosCfg.h"
#include "TsrDividirSeccion.h"
#include "VbConvert.h"

#include <cmath>

namespace telvar::sales {

namespace {

// A list that is no number counts as 0: the next source is asked, and at the end list 1.
double NumeroLista(const QString& texto) {
    const auto n = VbConvert::parseDouble(texto.trimmed());
    // A NaN would pass the range test in ListaPred, as its comparisons are false, and converting
    // it to int would be undefined.
    return n && std::isfinite(*n) ? *n : 0;
}

} // namespace

AjusteMostrador AjustesMostrador::FormulaCF(const QString& actual, bool depuracion, const std::function<QString()>& leerCfg) {
    AjusteMostrador a{actual, QString()};
    if (a.valor.isEmpty() || depuracion) a.valor = leerCfg();
    if (a.valor.trimmed().isEmpty()) {
        a.mensaje = QStringLiteral("No se ha definido Formula para ClaveCif");
        a.valor = FormulaPredeterminada();
    }
    return a;
}

AjusteMostrador AjustesMostrador::ListaPred(const QString& actual, bool depuracion, const std::function<QString()>& leerCfg,
                                            const std::function<QString()>& leerParametro) {
    AjusteMostrador a{actual, QString()};
    if (NumeroLista(a.valor) == 0 || depuracion) a.valor = leerCfg();
    if (NumeroLista(a.valor) == 0) {
        a.valor = leerParametro();
        const double n = NumeroLista(a.valor);
        if (n > 0 && n < 6) a.mensaje = QStringLiteral("El parámetro << ListaPred >> debe definirse por variables de Entorno");
    }
    if (NumeroLista(a.valor) == 0) a.valor = QStringLiteral("1");
    const double n = NumeroLista(a.valor);
    // The range is tested before the fraction is cut: 2.7 becomes 2, but 5.5 is rejected and gives
    // 1. This warning replaces an earlier one.
    if (n < 0 || n > 5) {
        a.mensaje = QStringLiteral("La << Lista de Precios >> predeterminada no es válida");
        a.valor = QStringLiteral("1");
    }
    a.valor = QString::number(int(std::trunc(NumeroLista(a.valor))));
    return a;
}

QString AjustesMostrador::Cfg03Ventas(const QString& clave) {
    ModulosCfg::Lector l = ModulosCfgGlobal().CfgMod(QStringLiteral("03VENTAS"));
    // No reader gives an empty text, which sends FormulaCF and ListaPred to their next source.
    return l ? l->ValorCol(clave, QStringLiteral("Valor"), QString()) : QString();
}

QString AjustesMostrador::Parametro(const QString& variable, const QString& predeterminado) {
    return scripts::BD_ADO::BuscarValor(QStringLiteral("parametros"), QStringLiteral("variable"), variable, QStringLiteral("Valor"),
                               QStringLiteral("'"), Variant(predeterminado));
}

QString AjustesMostrador::CostoCifrado(const QString& origen, const Decimal& costo, bool tieneCostoImp, const Decimal& costoImp) {
    Criptografia c;
    const QString normal = InstallationSettings::read(QStringLiteral("Mostrador"), QStringLiteral("AlfabetoNormal"));
    const QString cifrado = InstallationSettings::read(QStringLiteral("Mostrador"), QStringLiteral("AlfabetoCifrado"));
    // Both alphabets must have ten characters; otherwise neither is applied.
    if (normal.size() == 10 && cifrado.size() == 10) c.AlfabetosNumericos(normal, cifrado);
    Decimal valor;
    // A cost of 1234.56 is coded as 1235, but as 1234.56 when it is the import cost of an "IMP"
    // product.
    if (origen != u"IMP" || !tieneCostoImp)
        valor = costo.round(0);
    else
        valor = costoImp.round(2);
    return c.EncriptarNumero(valor.toDouble(), 2);
}

int AjustesMostrador::ListaCliente(const QString& tipo, int predeterminada, bool desdeUno) {
    bool ok = false;
    // Text such as "2.5" or a number too large for an int leaves ok false and gives the default.
    const int n = tipo.trimmed().toInt(&ok);
    if (!ok || n > 6 || n < (desdeUno ? 1 : 0)) return predeterminada;
    return n;
}

} // namespace telvar::sales
