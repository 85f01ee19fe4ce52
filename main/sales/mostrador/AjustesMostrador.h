#pragma once
// The sales settings every counter window settles as it loads: the price-code expression and
// the default price list (module configuration "03VENTAS", then `parametros`), the label key,
// and the coded cost some companies show in place of the price code.
#include "Decimal.h"

#include <QString>
#include <functional>

namespace telvar::sales {

// A settled value and the status-bar text it leaves (empty when none).
struct AjusteMostrador {
    QString valor;
    QString mensaje;
};

class AjustesMostrador {
public:
    static QString FormulaPredeterminada() { return QStringLiteral("ClaveCif(PrecioVenta01, PrecioVenta02, PrecioVenta03, 0, 0, 0)"); }

    // `leerCfg` gives the configuration's value, `leerParametro` the row of `parametros`; each is
    // asked only when the value is still to settle (empty / 0, or always in debug mode).
    static AjusteMostrador FormulaCF(const QString& actual, bool depuracion, const std::function<QString()>& leerCfg);
    static AjusteMostrador ListaPred(const QString& actual, bool depuracion, const std::function<QString()>& leerCfg,
                                     const std::function<QString()>& leerParametro);

    // The price list of a client's type: a number up to 6 (0 too, unless `desdeUno`), else the
    // default list; an empty, "Error" or non-numeric type gives the default list.
    static int ListaCliente(const QString& tipo, int predeterminada, bool desdeUno);

    // Readers over the session: "03VENTAS" column "Valor" of a key, and a row of `parametros`.
    static QString Cfg03Ventas(const QString& clave);
    static QString Parametro(const QString& variable, const QString& predeterminado);

    // The coded cost: a national product's cost to units, an imported one's import cost to
    // cents (when the view gives it), written in the installation's alphabets (setting
    // "[Mostrador] AlfabetoNormal" and "AlfabetoCifrado"; without them the class's own pair).
    static QString CostoCifrado(const QString& origen, const Decimal& costo, bool tieneCostoImp, const Decimal& costoImp);
};

} // namespace telvar::sales
