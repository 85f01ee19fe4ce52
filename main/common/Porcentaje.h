#pragma once
// A per-cent value as a field holds it: stored as a fraction (0.16), edited as percentage
// points ("16") and shown in the percent form ("16,00%"). The conversion happens once each
// way: focusing shows the points of the stored fraction, and leaving converts the text back
// only when the user changed it, by the one rule of typed per cents (DesdeTecleado). Focus in
// and out never moves the value.
#include "Decimal.h"

#include <QString>

namespace telvar {

class Porcentaje {
public:
    Porcentaje() = default;
    explicit Porcentaje(const Decimal& fraccion) : fraccion_(fraccion) {}

    const Decimal& Fraccion() const { return fraccion_; }
    void setFraccion(const Decimal& fraccion) { fraccion_ = fraccion; }

    // Text of the box while it has the focus: percentage points, regional separator.
    QString TextoEdicion() const;
    // Text of the box without the focus: points with two decimals and "%".
    QString TextoMostrado() const;
    // The box lost the focus holding `texto`. Unchanged text keeps the value; any other number
    // is read by DesdeTecleado. False (value kept) when the text is no number.
    bool AlSalir(const QString& texto);

    static Decimal Puntos(const Decimal& fraccion);
    static Decimal DesdePuntos(const Decimal& puntos);
    // The fraction of a typed or given per cent: a number of 1 or more (by its size: -5 too) is a
    // percentage and is divided by 100; below 1 it is the fraction itself ("10" and "0,1" are 10 %).
    static Decimal DesdeTecleado(const Decimal& numero);

private:
    Decimal fraccion_;
};

} // namespace telvar
