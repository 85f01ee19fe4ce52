#pragma once
// The counter's price rules for one line: the minimum price from the discount limit of the
// product's origin, the floor below which a line is refused, the sale below cost that needs a
// supervisor, the stock a quantity needs, the proposed quantity and the discount limits a
// supervisor edits. Money and fractions are exact decimals; nothing here touches a window or
// the database.
#include "Decimal.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace telvar::sales {

// The product shown, as the rules read it.
struct ProductoPrecio {
    Decimal precioVenta;  // whole units; 0 or less when the product has no sale price
    Decimal costo;
    bool remate = false;
    QString origen;       // "NAL" or "IMP"
};

struct LimitesDescuento {
    Decimal nal;  // fractions of one: 0.15 is 15 %
    Decimal imp;
};

enum class VeredictoLinea {
    Aceptada,           // write it
    BajoMinimo,         // refused on add: the two messages, nothing written
    PedirAutorizacion,  // below cost: ask "03_005" before writing
};

struct RevisionLinea {
    VeredictoLinea veredicto = VeredictoLinea::Aceptada;
    Decimal minimo;
    Decimal neto;
    Decimal precioVenta;  // 0 when the product has no sale price (the window keeps it)
    QString advertencia;  // status-bar warning of a product without sale price
    QString mensaje1;     // BajoMinimo: the minimum ...
    QString mensaje2;     // ... and the floor raised to the cost
};

enum class VeredictoExistencia {
    Aceptada,      // write it with `cantidad`
    SinExistencia, // "La existencia global es 0": nothing written
    Desistio,      // the quantity typed at the stock question was 0 or none
};

struct RevisionExistencia {
    VeredictoExistencia veredicto = VeredictoExistencia::Aceptada;
    Decimal cantidad;
    QString mensaje;
};

class ReglasPrecio {
public:
    explicit ReglasPrecio(LimitesDescuento limites) : limites_(limites) {}

    const LimitesDescuento& Limites() const { return limites_; }
    void setLimites(const LimitesDescuento& l) { limites_ = l; }

    // The limit of the product's origin ("IMP" in any case is imported).
    Decimal Limite(const QString& origen) const;
    // Unit price less the direct discount, as money (four decimals).
    static Decimal Neto(const Decimal& valorUnit, const Decimal& descuento);
    // Checks a line: `agregando` enforces the minimum (an add); a change only warns.
    RevisionLinea Revisar(const ProductoPrecio& p, const Decimal& valorUnit, const Decimal& descuento,
                          bool agregando) const;

    // A line's quantity against the stock: `extra` is what must come out of it (the whole
    // quantity on an add, the increase on a change). The global stock is read only when the
    // local one is short; when the global one is short too, `pedir` asks another quantity
    // (prompt, title; its leading number, 0 when none) until it fits.
    static RevisionExistencia RevisarExistencia(const Decimal& cantidad, const Decimal& extra, double local,
                                                const std::function<double()>& global,
                                                const std::function<QString(const QString&, const QString&)>& pedir);

    // The quantity proposed for a new line: the global stock when it is below the packing unit.
    static Decimal CantidadPropuesta(double existenciaGlb, double undEmpaque);
    // A stored discount above 1 was written as a percentage.
    static Decimal DescuentoGuardado(const Decimal& dtoDir);

    // The limits a supervisor typed: each above 1 (100 %) is refused with its message and the
    // old one kept; the other is still taken. Returns the messages, in order.
    QStringList CambiarLimites(const Decimal& nal, const Decimal& imp);

    // The named format "Currency" of an amount.
    static QString Moneda(const Decimal& valor);

private:
    LimitesDescuento limites_;
};

} // namespace telvar::sales
