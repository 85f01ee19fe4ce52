#pragma once
// The rules of an incoming line that need no window: the line key, the quantity limits of a
// return and of an entry against an order, the VAT rate of an edited return, the exchange rate
// in a formula, the list price a picked search row gives and the statistics statements of a
// purchase. Questions go through the question seam.
#include "Currency.h"
#include "Decimal.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace telvar::documents::incoming {

// A new line's key: the document key, "-" and its order number.
QString LlaveLinea(const Variant& llave, int orden);

// A quantity above its limit. `seguir` false: the line is not saved; `cantidad`: the value the
// quantity field takes.
struct ResultadoLimite {
    bool seguir = true;
    std::optional<Currency> cantidad;
};
// A return above the balance still returnable: Yes returns the balance, No saves nothing.
ResultadoLimite LimiteDevolucion(Currency cantidad, Currency saldo);
// Boxes above the balance still to receive: Yes keeps them, No puts the balance in the box.
ResultadoLimite LimiteCajas(Currency cajas, Currency saldo);
// A container sale above the row's available balance. Where negative stock is allowed Yes sells
// it and No puts the balance in the field without saving; otherwise Yes sells the balance and
// No saves nothing.
ResultadoLimite LimiteContenedor(Currency cantidad, Currency saldo, bool permitirNegativo);

// The VAT rate of an edited return line (`guardada` empty for a null rate) against the sale's.
struct ResultadoTasa {
    bool cancelada = false;
    Decimal tasa;
    QString estado;  // for the main window's status line
};
ResultadoTasa TasaDevolucion(const std::optional<Decimal>& guardada, const Decimal& venta);
// The VAT rate of an edited container sale line against the product's current rate.
ResultadoTasa TasaContenedor(const std::optional<Decimal>& guardada, const Decimal& producto);

// A formula with "{TasaCambio}" (that case only) replaced by the rate, "." as decimal point.
QString ConTasaCambio(QString formula, const Decimal& tasa);

// A value that reads as zero by the regional settings; empty and unreadable text too.
bool LeeComoCero(const Variant& valor);

// The list price of a row picked in the product search: the sale-value column for the
// dialog's sale types, else the first cost column the row has.
struct ColumnasPrecio {
    QStringList tiposVenta;
    QString columnaVenta;
    QStringList columnasCosto;
    bool avisarCostoVal = false;  // taking "CostoVal" says the form is outdated
};
struct PrecioElegido {
    QString columna;  // empty: no column applies
    bool aviso = false;
};
PrecioElegido ColumnaPrecio(const ColumnasPrecio& c, const QString& tipoDoc, const std::function<bool(const QString&)>& existe);

// Open physical counts of a product at a workstation, in lower case outside its literals; the
// code and the workstation are its markers ("?"), in that order.
QString SentenciaConteos();
// The same with the code and the workstation written in.
QString SentenciaConteos(const QString& codigo, int puesto);
// The product's last six purchase prices with supplier and date; the code is its one marker ("?").
QString SentenciaUltimasCompras();

}  // namespace telvar::documents::incoming
