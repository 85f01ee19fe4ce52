/*
 * Judges a counter line's price and quantity from plain values and returns a verdict with the
 * texts to show, leaving the dialogs and the writing to the caller. Revisar takes the discount
 * limit from Limite and the net price from Neto, then compares the net with the minimum it worked
 * out. The limits are the one state kept between calls, so a change through CambiarLimites affects
 * the reviews that follow. The stock check is static and reaches the stock and the user through
 * the callbacks it receives.
 */
#include "ReglasPrecio.h"

#include "Variant.h"
#include "VbConvert.h"
#include "VbFormat.h"

namespace telvar::sales {

namespace {

const Decimal kUnoRegla = Decimal::fromInt(1);
const Decimal kCeroRegla = Decimal::fromInt(0);

} // namespace

// An origin other than IMP, an empty one included, falls to the national limit.
Decimal ReglasPrecio::Limite(const QString& origen) const {
    return origen.trimmed().toUpper() == u"IMP" ? limites_.imp : limites_.nal;
}

// The discount is a fraction: 10000 at 0.15 gives 10000 * 0.85 = 8500.
Decimal ReglasPrecio::Neto(const Decimal& valorUnit, const Decimal& descuento) {
    return (valorUnit * (kUnoRegla - descuento)).round(4);
}

QString ReglasPrecio::Moneda(const Decimal& valor) {
    return VbFormat::format(Variant(Currency::fromDecimal(valor)), QStringLiteral("Currency"));
}

RevisionLinea ReglasPrecio::Revisar(const ProductoPrecio& p, const Decimal& valorUnit, const Decimal& descuento,
                                    bool agregando) const {
    RevisionLinea r;
    r.precioVenta = p.precioVenta;
    const Decimal limite = Limite(p.origen);
    if (p.precioVenta <= kCeroRegla) {
        r.precioVenta = kCeroRegla;
        if (p.remate) {
            r.advertencia = QStringLiteral("ADVERTENCIA!!!. Producto en [REMATE] sin Precio de Venta");
            r.minimo = kCeroRegla;
        } else {
            r.advertencia = QStringLiteral("ADVERTENCIA!!!. Este producto no tiene Precio de Venta");
            // With no list price to discount from, the cost becomes the minimum.
            r.minimo = p.costo;
        }
    } else if (p.costo > p.precioVenta || p.remate) {
        r.minimo = p.precioVenta;  // no discount below the list price
    } else {
        // A price of 10000 with a limit of 0.15 gives a minimum of 8500.
        r.minimo = p.precioVenta - p.precioVenta * limite;
    }
    r.neto = Neto(valorUnit, descuento);

    // Both sides are floored, so cents do not refuse a line: 8500.10 passes a minimum of 8500.90,
    // while 8499.90 fails one of 8500.
    if (agregando && r.neto.floor() < r.minimo.floor()) {
        r.veredicto = VeredictoLinea::BajoMinimo;
        const QString vendiendo = QStringLiteral(" Se está intentando vender en: ") + Moneda(r.neto);
        r.mensaje1 = p.remate ? QStringLiteral("Este producto está en << REMATE >> \r\nEl precio mínimo es: ") + Moneda(r.minimo)
                              : QStringLiteral("El precio mínimo es: ") + Moneda(r.minimo) + vendiendo;
        Decimal piso = r.minimo;
        // The second message raises the floor to the cost, capped at the list price: minimum 8500,
        // cost 9000 and price 10000 tell 9000.
        if (r.minimo < p.costo) piso = p.costo > r.precioVenta ? r.precioVenta : p.costo;
        r.mensaje2 = QStringLiteral("El precio mínimo es: ") + Moneda(piso) + vendiendo;
        return r;
    }
    // Selling at the list price counts as covered even when the cost is higher: cost 12000, price
    // 10000 and net 10000 is accepted, while a change to 9500 asks for authorisation.
    const bool cubreCosto = r.neto.floor() >= p.costo.floor() || r.neto >= r.precioVenta;
    r.veredicto = cubreCosto ? VeredictoLinea::Aceptada : VeredictoLinea::PedirAutorizacion;
    return r;
}

RevisionExistencia ReglasPrecio::RevisarExistencia(const Decimal& cantidad, const Decimal& extra, double local,
                                                   const std::function<double()>& global,
                                                   const std::function<QString(const QString&, const QString&)>& pedir) {
    RevisionExistencia r;
    r.cantidad = cantidad;
    if (extra.toDouble() <= local) return r;
    const double glb = global();
    if (extra.toDouble() <= glb) return r;
    // Leaves before the question, since no positive quantity could satisfy the loop below.
    if (glb <= 0) {
        r.veredicto = VeredictoExistencia::SinExistencia;
        r.mensaje = QStringLiteral("La existencia global es 0");
        return r;
    }
    const QString existencia = VbFormat::format(Variant(glb));
    do {
        const QString t = pedir(QStringLiteral("La cantidad solicitada es: ") + VbFormat::format(Variant(r.cantidad)) + u'\r' +
                                    QStringLiteral("La existencia Global es: ") + existencia,
                                QStringLiteral("Digite la cantidad que desea vender"));
        r.cantidad = Decimal::fromDouble(VbConvert::val(t));
    } while (r.cantidad.toDouble() > glb);
    // A zero or negative answer also ends the loop, and it is read here as giving up.
    if (r.cantidad <= kCeroRegla) r.veredicto = VeredictoExistencia::Desistio;
    return r;
}

Decimal ReglasPrecio::CantidadPropuesta(double existenciaGlb, double undEmpaque) {
    // The stock is compared at single precision, as the quantity is held.
    const float existencia = float(existenciaGlb);
    const float empaque = float(undEmpaque);
    return Decimal::fromDouble(existencia < empaque ? existencia : empaque);
}

// 15 becomes 0.15, while exactly 1 stays as it is and means 100 %.
Decimal ReglasPrecio::DescuentoGuardado(const Decimal& dtoDir) {
    return dtoDir > kUnoRegla ? dtoDir / Decimal::fromInt(100) : dtoDir;
}

QStringList ReglasPrecio::CambiarLimites(const Decimal& nal, const Decimal& imp) {
    QStringList mensajes;
    auto digitado = [](const Decimal& v) {
        return QStringLiteral("\r\nValor digitado << ") + VbFormat::format(Variant(v * Decimal::fromInt(100))) + QStringLiteral("% >>");
    };
    if (nal > kUnoRegla)
        mensajes << QStringLiteral("No se permite un descuento mayor al 100% en Mercancia Nacional.") + digitado(nal);
    else
        limites_.nal = nal;
    if (imp > kUnoRegla)
        mensajes << QStringLiteral("No se permite un descuento mayor al 100% en Mercancia Importada.") + digitado(imp);
    else
        limites_.imp = imp;
    return mensajes;
}

} // namespace telvar::sales
