#pragma once
// The checks a sales line passes before it is written: quantity, stock, price floor, cost floor
// and the VAT rate of an edited line. The three item dialogs each have their own set (how the
// stock shortage counts, how the floor is rounded, when the cost permission is asked and the
// tolerance differ), so each is a class of its own. The questions go through the question seam
// and the special permission "03_005" through GeneralPRG::Autorizar; no window is touched: the
// result says where the focus goes and which price the price box takes back.
#include "Currency.h"
#include "Decimal.h"

#include <QString>
#include <optional>

namespace telvar::documents::items {

enum class Foco { Ninguno, Cantidad, Precio };

struct ResultadoRegla {
    bool aceptada = false;
    Foco foco = Foco::Ninguno;
    std::optional<Currency> precioCaja;  // the price the price box takes back after a refusal
    Currency precioMinimo;               // the floor after the rules (the dialog keeps it)
    Currency precioLista;                // the list price (0 when it was not positive)
    Currency faltante;                   // quantity not covered by the local stock (quotation dialog)
    QString estado;                      // text for the main window's status line, empty for none
};

// The product and document values the rules read, as the lookup left them.
struct Producto {
    Currency precioLista;
    Currency precioCosto;
    Currency exisGlobal;
    Currency exisLocal;
    QString origen;             // "IMP" (any case) marks imported goods
    bool remate = false;        // on clearance
    bool manejaExistencia = true;
    // The year's opening month (YYMM) whose initial stock does not count until it is closed;
    // empty when there is none pending.
    QString aperturaPendiente;
    // The session month's incoming documents of the product that wait to be pre-approved
    // ("FC 0000001 (10,00)"); empty when there are none.
    QString entradasSinAprobar;
};

struct Descuentos {
    bool tieneDescuentoTC = false;
    Decimal descuentoTC;  // fractions: 0.15 is 15 %
    Decimal maxDN;
    Decimal maxDI;
    // The rate of the line: the customer type's own, else the imported or the national maximum.
    Decimal tasa(const QString& origen) const;
};

// Outcome of the VAT question of an edited line.
struct ResultadoIVA {
    bool cancelada = false;
    Decimal tasa;
    QString estado;
};

// Line value: quantity x unit value x (1 - discount), in money.
Currency ValorLinea(Currency cantidad, Currency valorUnit, const Decimal& dtoDir);
// The amount the customer's credit is asked for before a line is written: the whole value of a
// new line, the increase of an edited one; nothing when an edited line does not grow.
std::optional<Currency> MontoCredito(bool nueva, Currency totalNuevo, Currency totalAnterior);

// Sales-invoice dialog: whole stock check with the line's own quantity, a floor from the rounded
// discount and a cost floor asked only while the list price covers the cost.
class ReglasFV {
public:
    struct Linea {
        Currency cantidad;
        Currency precio;
        Currency cantidadAnterior;  // 0 for a new line
    };
    Producto producto;
    Descuentos descuentos;
    bool autoServicio = false;
    bool permiteExisNeg = false;
    bool lanzarPrecioMinimo = false;

    ResultadoRegla Validar(const Linea& linea) const;
    // Edited line whose stored rate differs from the product's: Yes takes the product's.
    static ResultadoIVA TasaIVA(const Decimal& guardada, const Decimal& producto);
};

// Quotation dialog: the shortage is counted, prices are compared by their whole parts, a
// clearance product's floor is its list price and is never held to the cost.
class ReglasCT {
public:
    struct Linea {
        Currency cantidad;
        Currency valorUnit;
        Decimal dtoDir;             // fraction
        Currency cantidadAnterior;  // 0 for a new line
    };
    Producto producto;
    Descuentos descuentos;
    bool autoServicio = false;
    bool permiteExisNeg = false;
    bool lanzarPrecioMinimo = false;

    ResultadoRegla Validar(const Linea& linea) const;
    // Net unit price: the whole part of value x (1 - discount).
    static Currency PrecioNeto(Currency valorUnit, const Decimal& dtoDir);
    // With the stored rate at hand (the items have an "Iva" column) the question may be
    // cancelled; read from the database it is Yes or No.
    static ResultadoIVA TasaIVA(const Decimal& guardada, const Decimal& producto, bool columnaEnFilas);
};

// Configurable dialog: stock control and zero quantities per section, a tolerance of 0.1 on the
// floor and on the cost, no cost floor in a foreign-currency document.
class ReglasDS {
public:
    struct Linea {
        Currency cantidad;
        Currency valorUnit;
        Decimal dtoDir;
        Currency cantidadAnterior;  // 0 for a new line, and always 0 without stock control
    };
    Producto producto;
    Descuentos descuentos;
    bool autoServicio = false;
    bool exisNegativa = false;
    bool lanzarPrecioMinimo = false;
    bool controlExis = true;
    bool permitirCN = false;
    bool monedaLocal = true;                           // MonedaDoc = 1
    QString formatoValor = QStringLiteral("Currency"); // "##,###.###0" in another currency

    ResultadoRegla Validar(const Linea& linea) const;
    // Box mode: boxes x units per box, in money.
    static Currency CantidadPorCaja(const Decimal& cajas, const Decimal& undEmp);
    // Net unit value: value x (1 - discount), brought to four places.
    static Currency PrecioNeto(Currency valorUnit, const Decimal& dtoDir);
    static ResultadoIVA TasaIVA(const Decimal& guardada, const Decimal& producto, bool columnaEnFilas);
};

// Quotation dialog with field controls: the sales invoice's quantity and stock chain; a floor from
// the discount rate which, below the cost, becomes the cost without passing the list price; the
// net price (value less the direct discount) compared to four places.
class ReglasCC {
public:
    struct Linea {
        Currency cantidad;
        Currency valorUnit;
        Decimal dtoDir;             // fraction
        Currency cantidadAnterior;  // 0 for a new line
    };
    Producto producto;
    Descuentos descuentos;
    bool autoServicio = false;
    bool permiteExisNeg = false;
    bool lanzarPrecioMinimo = false;

    ResultadoRegla Validar(const Linea& linea) const;
    static Currency PrecioMinimo(Currency precioLista, Currency precioCosto, const Decimal& tasa);
};

// Outgoing transfer dialog: a positive quantity within the local stock (the edited line's own
// quantity counts), past it only when the workstation allows negative stock and the user
// confirms; the lowest unit value is 0.
class ReglasTS {
public:
    struct Linea {
        Currency cantidad;
        Currency valorUnit;
        Currency cantidadAnterior;  // 0 for a new line
    };
    Currency exisLocal;
    bool permiteExisNeg = false;

    ResultadoRegla Validar(const Linea& linea) const;
};

}  // namespace telvar::documents::items
