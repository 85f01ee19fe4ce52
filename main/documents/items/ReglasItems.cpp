/*
 * Decides whether an item line may enter an invoice, a quotation or an outgoing transfer, and
 * which VAT rate it carries. Each Validar settles quantity and stock first and price second, and
 * stops at the first refusal, so the user is not asked about a price on a line already turned
 * down. The result carries the acceptance, the box to return to and the price to put there.
 * Product, discounts and switches are members the caller must fill before validating. The helpers
 * at the top hold the messages and the floor and cost steps that several dialogs share.
 */
#include "ReglasItems.h"

#include "Ask.h"
#include "GeneralPRGPermisos.h"
#include "VbFormat.h"

#include <algorithm>

namespace telvar::documents::items {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kCantidad = QStringLiteral("La cantidad deberia ser mayor que <<  0  >>");
const QString kSinExistencia = QStringLiteral("No hay existencia suficiente de este articulo, ¿Desea cotizarlo de todas maneras?");
const QString kAdvertencia = QStringLiteral("Advertencia...");

QString Formato(Currency valor, const QString& formato) { return VbFormat::format(Variant(valor), formato); }

// The product is worked out in Decimal and turned into Currency once, at the end.
Currency PorTasa(Currency a, const Decimal& b) { return Currency::fromDecimal(a.toDecimal() * b); }

// Drops the fraction: 1699.85 becomes 1699.
Currency Entero(const Decimal& valor) { return Currency::fromDecimal(valor.floor()); }

bool PreguntarCantidad() {
    return Ask::msgBox(kCantidad + kCRLF + QStringLiteral("¿Desea continuar?"), vbYesNo) == vbYes;
}

void AvisarExistenciaLocal(const Producto& p) {
    Ask::msgBox(QStringLiteral("La existencia Local es : ") + Formato(p.exisLocal, QStringLiteral("Standard")) +
                    QStringLiteral("  pero la Existencia Global es :") + Formato(p.exisGlobal, QStringLiteral("Standard")),
                vbInformation, QStringLiteral("La existencia local no alcanza"));
}

bool PreguntarSinExistencia() { return Ask::msgBox(kSinExistencia, vbYesNo, kAdvertencia) == vbYes; }

// The warehouse's own stock does not cover the line though the company's does: where the
// warehouse admits no negative stock the line is refused, since the sale would leave it below
// zero in its books; elsewhere it is told and taken.
bool ExistenciaLocalCorta(const Producto& p, bool autoServicio, bool admiteNegativa) {
    // Both callers get here only when the local stock falls short and the global one suffices. A
    // product that keeps no stock or a self-service sale is told the figures and accepted too.
    if (autoServicio || !p.manejaExistencia || admiteNegativa) {
        AvisarExistenciaLocal(p);
        return true;
    }
    Ask::msgBox(QStringLiteral("La existencia Local es : ") + Formato(p.exisLocal, QStringLiteral("Standard")) +
                    QStringLiteral("  pero la Existencia Global es :") + Formato(p.exisGlobal, QStringLiteral("Standard")) +
                    kCRLF + kCRLF +
                    QStringLiteral("Este puesto no admite salidas sin existencia: traslade primero la mercancía desde el "
                                   "puesto que la tiene, o marque \"Salidas sin existencia\" del puesto en Inventario > "
                                   "\"Bodegas\"."),
                vbInformation, QStringLiteral("La existencia local no alcanza"));
    return false;
}

// Stock that does not count yet says why and what to do: a new year's opening month not yet
// closed, entries of the product saved without approval.
void AvisarSinExistencia(const Producto& p) {
    QString texto = QStringLiteral("No hay existencia suficiente para este articulo");
    if (!p.aperturaPendiente.isEmpty())
        texto += kCRLF + kCRLF + QStringLiteral("Las existencias iniciales del año están en el mes de apertura << ") +
                 p.aperturaPendiente +
                 QStringLiteral(" >>, que aún no se ha cerrado, y no cuentan hasta entonces. Ciérrelo con Sistema > "
                                "Cambiar Mes > \"Ir a Mes Inicial\" y Contabilidad > \"Cierre de Mes\" (\"PreAprobar "
                                "Documentos\"), y vuelva luego a la fecha de trabajo.");
    if (!p.entradasSinAprobar.isEmpty())
        texto += kCRLF + kCRLF + QStringLiteral("Entradas de este articulo guardadas sin aprobar: ") + p.entradasSinAprobar +
                 QStringLiteral(". Sus cantidades entran a la existencia cuando se aprueban: Ctrl+F5 en el documento, o "
                                "\"PreAprobar Dia\" en Contabilidad > \"Interface Contable\".");
    Ask::msgBox(texto, vbInformation, QStringLiteral("La existencia global no alcanza"));
}

// The three strings are only there to satisfy the call and are not read afterwards; the yes or no
// is all that counts.
bool PermisoBajoCosto() {
    QString accion, mensaje, usuario;
    return GeneralPRG::Autorizar(QStringLiteral("03_005"), QStringLiteral("Items Salidas"), 5, QString(), accion, mensaje,
                                 QStringLiteral("BD"), usuario);
}

// aceptada stays at its default here; it is set to true only where a line has got through every
// check.
ResultadoRegla Rechazo(Foco foco) {
    ResultadoRegla r;
    r.foco = foco;
    return r;
}

// A rate is held as a fraction, so 0.19 shows as 19; normalizing removes trailing zeros such as
// those of 19.00.
QString Porcentaje(const Decimal& tasa) { return (tasa * Decimal::fromInt(100)).normalized().toString(); }

// Floor of the quotation and configurable dialogs: the list price on clearance, else the list
// price less the discount; without a list price 0 on clearance, else the cost.
void PisoConRemate(const Producto& p, const Decimal& tasa, ResultadoRegla& r) {
    r.precioLista = p.precioLista;
    if (p.precioLista > Currency()) {
        // With a list price of 200 and a rate of 0.15 the floor is 170; on clearance it stays at
        // 200, so no discount is left to give.
        r.precioMinimo = p.remate ? p.precioLista : p.precioLista - PorTasa(p.precioLista, tasa);
        return;
    }
    // A negative list price is reported as 0 as well, because callers may put this value in the
    // price box.
    r.precioLista = Currency();
    if (p.remate) {
        r.estado = QStringLiteral("ADVERTENCIA!!!. Producto en [REMATE] sin Precio de Venta");
        // With a floor of 0 any net price that is not negative passes the floor check.
        r.precioMinimo = Currency();
    } else {
        r.estado = QStringLiteral("ADVERTENCIA!!!. Este producto no tiene Precio de Venta");
        r.precioMinimo = p.precioCosto;
    }
}

// The cost floor of the configurable dialogs: a price at (or near) the cost needs "03_005";
// without it the floor becomes the cost and the price box gets the cost (or the list price).
void CostoPermitido(bool bajoCosto, const Producto& p, bool lanzarPrecioMinimo, ResultadoRegla& r) {
    // Permission is asked only when the price is low, as the && stops first otherwise. Say list
    // 100, cost 80 and a floor of 70: a net price of 75 clears the floor but needs permission. If
    // it is denied, the floor rises to 80 and the price box gets 80 or 100, depending on
    // lanzarPrecioMinimo.
    if (bajoCosto && !PermisoBajoCosto()) {
        r.precioMinimo = p.precioCosto;
        Ask::msgBox(QStringLiteral("Usted no está autorizado para conceder este descuento"));
        r.foco = Foco::Precio;
        r.precioCaja = lanzarPrecioMinimo ? p.precioCosto : r.precioLista;
        return;
    }
    r.aceptada = true;
}

ResultadoIVA TasaIVAConfigurable(const Decimal& guardada, const Decimal& producto, bool columnaEnFilas) {
    ResultadoIVA r;
    // The stored rate is the default answer, so equal rates, a No and a Cancel all leave the
    // line's rate as it was.
    r.tasa = guardada;
    if (guardada == producto) return r;
    if (columnaEnFilas) {
        r.estado = QStringLiteral("EL IVA DE ESTE PRODUCTO HA CAMBIADO");
        const int a = Ask::msgBox(QStringLiteral("Parece que la tarifa de IVA de este producto ha cambiado de ") +
                                      Porcentaje(guardada) + QStringLiteral("% a ") + Porcentaje(producto) +
                                      QStringLiteral("%") + kCRLF + QStringLiteral("¿Desea actualizarla?"),
                                  vbYesNoCancel, QStringLiteral("Cambios en tarifa de IVA"));
        // Cancel is reported apart from No, so that the caller can abandon the line instead of
        // going on with the old rate.
        if (a == vbCancel) r.cancelada = true;
        else if (a == vbYes) r.tasa = producto;
        return r;
    }
    // This form offers no Cancel, so cancelada is not set on this path.
    if (Ask::msgBox(QStringLiteral("La tarifa de IVA de este producto ha cambiado ¿desea actualizarlo?"), vbYesNo) == vbYes)
        r.tasa = producto;
    return r;
}

}  // namespace

// A descuentoTC, when there is one, replaces both maximums, even if it is lower. Otherwise the
// origin decides, in either letter case: "imp" takes maxDI, and any other text, an empty one
// included, takes maxDN.
Decimal Descuentos::tasa(const QString& origen) const {
    if (tieneDescuentoTC) return descuentoTC;
    return origen.toUpper() == QStringLiteral("IMP") ? maxDI : maxDN;
}

// --- sales invoice ---

// Quantity and stock of the sales invoice and of the quotation with field controls: a quantity
// not above zero is asked, then the local stock, the global one (told, or refused where the
// warehouse admits no negative stock), self-service or a product that keeps no stock, and the
// document type's permission (asked); false refuses the line.
bool CadenaExistencias(const Producto& p, Currency cantidad, Currency anterior, bool autoServicio, bool permiteExisNeg) {
    // A yes here accepts the line at once, without looking at the stock.
    if (cantidad <= Currency()) return PreguntarCantidad();
    // The quantity the line had before the edit is added back, since it is the line's own: with 3
    // in stock and 2 on the line, up to 5 passes.
    if (cantidad <= p.exisLocal + anterior) return true;
    if (cantidad <= p.exisGlobal + anterior) return ExistenciaLocalCorta(p, autoServicio, permiteExisNeg);
    // Beyond the global stock these two cases pass without a message.
    if (autoServicio || !p.manejaExistencia) return true;
    if (permiteExisNeg) return PreguntarSinExistencia();
    AvisarSinExistencia(p);
    return false;
}

ResultadoRegla ReglasFV::Validar(const Linea& l) const {
    const Producto& p = producto;
    if (!CadenaExistencias(p, l.cantidad, l.cantidadAnterior, autoServicio, permiteExisNeg)) return Rechazo(Foco::Cantidad);

    ResultadoRegla r;
    r.precioLista = p.precioLista;
    r.precioMinimo = p.precioLista - PorTasa(p.precioLista, descuentos.tasa(p.origen));
    // The cost matters only when both the discounted floor and the typed price lie below it. With
    // list 100, rate 0.10 and cost 95 the floor is 90: a price of 96 passes unasked, while 92
    // needs permission and, without it, meets a floor of 95.
    if (r.precioMinimo < p.precioCosto && l.precio < p.precioCosto) {
        if (p.precioLista >= p.precioCosto) {
            if (!PermisoBajoCosto()) r.precioMinimo = p.precioCosto;
        } else {
            // The product already lists below its cost, so the list price becomes the floor and no
            // discount is allowed: list 80 and cost 95 give 80, with no permission asked.
            r.precioMinimo = p.precioLista;
        }
    }
    if (l.precio < r.precioMinimo) {
        Ask::msgBox(QStringLiteral("El precio mínimo es: ") + Formato(r.precioMinimo, QStringLiteral("Currency")));
        r.foco = Foco::Precio;
        // The line is refused either way; the switch only chooses whether the box offers the
        // lowest price or the list price.
        r.precioCaja = lanzarPrecioMinimo ? r.precioMinimo : p.precioLista;
        return r;
    }
    r.aceptada = true;
    return r;
}

ResultadoIVA ReglasFV::TasaIVA(const Decimal& guardada, const Decimal& producto) {
    ResultadoIVA r;
    r.tasa = guardada;
    // The rates are compared first, so the question appears only when they differ; any answer but
    // yes keeps the stored rate.
    if (guardada != producto &&
        Ask::msgBox(QStringLiteral("La tarifa de IVA de este producto ha cambiado ¿desea actualizarlo?"), vbYesNo) == vbYes)
        r.tasa = producto;
    return r;
}

// --- quotation ---

Currency ReglasCT::PrecioNeto(Currency valorUnit, const Decimal& dtoDir) {
    // Rounds down to whole units: 1999 less 0.15 is 1699.15, which gives 1699. Validar must
    // therefore round its floor and cost down too before comparing.
    return Entero(valorUnit.toDecimal() * (Decimal::fromInt(1) - dtoDir));
}

Currency ValorLinea(Currency cantidad, Currency valorUnit, const Decimal& dtoDir) {
    // Unlike PrecioNeto this keeps the fraction: 3 x 1999 less 0.15 is 5097.45, not 3 x 1699 =
    // 5097.
    return Currency::fromDecimal(cantidad.toDecimal() * valorUnit.toDecimal() * (Decimal::fromInt(1) - dtoDir));
}

ResultadoRegla ReglasCT::Validar(const Linea& l) const {
    const Producto& p = producto;
    // Stock this line can draw on, its earlier quantity included. With 4 in stock, 2 on the line
    // before and 10 wanted, local is 6 and faltante ends up as 4.
    const Currency local = p.exisLocal + l.cantidadAnterior;
    Currency faltante;
    if (l.cantidad <= Currency()) {
        if (!PreguntarCantidad()) return Rechazo(Foco::Ninguno);
    } else if (!p.manejaExistencia || l.cantidad <= local) {
    } else if (l.cantidad <= p.exisGlobal + l.cantidadAnterior) {
        AvisarExistenciaLocal(p);
        // With no local stock, or a negative one, the whole quantity is missing: 5 wanted against
        // -3 gives 5, not 8.
        faltante = p.exisLocal > Currency() ? l.cantidad - local : l.cantidad;
    } else if (autoServicio) {
        faltante = l.cantidad - local;
    } else if (permiteExisNeg) {
        if (!PreguntarSinExistencia()) return Rechazo(Foco::Ninguno);
        faltante = l.cantidad - local;
    } else {
        AvisarSinExistencia(p);
        return Rechazo(Foco::Ninguno);
    }

    ResultadoRegla r;
    // Set before the price checks, so a line refused for its price still reports its shortfall.
    r.faltante = faltante;
    PisoConRemate(p, descuentos.tasa(p.origen), r);
    const Currency neto = PrecioNeto(l.valorUnit, l.dtoDir);
    // The floor is rounded down like the net price; otherwise a price exactly at a floor of
    // 1699.15 would be refused for having become 1699.
    if (neto < Entero(r.precioMinimo.toDecimal())) {
        if (p.remate)
            Ask::msgBox(QStringLiteral("Este producto está en << REMATE >> ") + kCRLF + QStringLiteral("El precio mínimo es: ") +
                        Formato(r.precioMinimo, QStringLiteral("Currency")));
        else
            Ask::msgBox(QStringLiteral("El precio mínimo es: ") + Formato(r.precioMinimo, QStringLiteral("Currency")) +
                        QStringLiteral(" Se está intentando vender en: ") + Formato(neto, QStringLiteral("Currency")));
        r.foco = Foco::Precio;
        r.precioCaja = lanzarPrecioMinimo ? r.precioMinimo : r.precioLista;
        return r;
    }
    // Reached only once the floor is met, so permission concerns prices the discount allows but
    // the cost does not. Clearance products skip it.
    CostoPermitido(neto < Entero(p.precioCosto.toDecimal()) && !p.remate, p, lanzarPrecioMinimo, r);
    return r;
}

ResultadoIVA ReglasCT::TasaIVA(const Decimal& guardada, const Decimal& producto, bool columnaEnFilas) {
    return TasaIVAConfigurable(guardada, producto, columnaEnFilas);
}

// A new line counts in full; an edited one counts only by its increase, so going from 500 to 650
// gives 150. An equal or lower total gives no value at all, which differs from the 0 of a new line
// worth nothing.
std::optional<Currency> MontoCredito(bool nueva, Currency totalNuevo, Currency totalAnterior) {
    if (nueva) return totalNuevo;
    if (totalNuevo > totalAnterior) return totalNuevo - totalAnterior;
    return std::nullopt;
}

// --- configurable dialog ---

Currency ReglasDS::CantidadPorCaja(const Decimal& cajas, const Decimal& undEmp) {
    // Boxes may be fractional: 2.5 boxes of 12 units make 30.
    return Currency::fromDecimal(cajas * undEmp);
}

Currency ReglasDS::PrecioNeto(Currency valorUnit, const Decimal& dtoDir) {
    // Keeps the fraction, unlike the quotation's PrecioNeto; Validar compares with a tolerance
    // instead of rounding down.
    return Currency::fromDecimal(valorUnit.toDecimal() * (Decimal::fromInt(1) - dtoDir));
}

ResultadoRegla ReglasDS::Validar(const Linea& l) const {
    const Producto& p = producto;
    // Without stock control the earlier quantity plays no part, and the stock checks below are
    // skipped altogether.
    const Currency anterior = controlExis ? l.cantidadAnterior : Currency();
    if (l.cantidad <= Currency()) {
        // With permitirCN a quantity of zero or less only brings a warning and goes on to the
        // price checks; otherwise the user must confirm it.
        if (permitirCN)
            Ask::msgBox(kCantidad, vbExclamation, kAdvertencia);
        else if (!PreguntarCantidad())
            return Rechazo(Foco::Ninguno);
    } else if (controlExis && l.cantidad > p.exisLocal + anterior) {
        if (l.cantidad > p.exisGlobal + anterior) {
            // Self-service goes on to the price checks without a message, even beyond the global
            // stock.
            if (autoServicio) {
            } else if (exisNegativa) {
                if (!PreguntarSinExistencia()) return Rechazo(Foco::Ninguno);
            } else {
                AvisarSinExistencia(p);
                return Rechazo(Foco::Ninguno);
            }
        } else if (!ExistenciaLocalCorta(p, autoServicio, exisNegativa)) {
            return Rechazo(Foco::Ninguno);
        }
    }

    ResultadoRegla r;
    PisoConRemate(p, descuentos.tasa(p.origen), r);
    const Currency neto = PrecioNeto(l.valorUnit, l.dtoDir);
    // A shortfall of up to 0.1 passes, on the floor and on the cost alike.
    const Decimal tolerancia = *Decimal::parse(QStringLiteral("0.100000001"));
    // With a floor of 170 a net price of 169.90 passes and 169.85 is refused.
    if ((r.precioMinimo - neto).toDecimal() > tolerancia) {
        // minimo serves the message only; r.precioMinimo keeps the computed floor, which the price
        // box may receive below. For a price under cost in local currency the message names the
        // cost instead.
        Currency minimo = r.precioMinimo;
        if (p.remate) minimo = r.precioLista;
        else if (neto < p.precioCosto && monedaLocal) minimo = p.precioCosto;
        const QString vender = QStringLiteral(" y se está intentando vender en: ") + Formato(neto, formatoValor);
        if (p.remate)
            Ask::msgBox(QStringLiteral("Este producto está en << REMATE >> ") + kCRLF + QStringLiteral("El precio mínimo es: ") +
                        Formato(minimo, formatoValor) + vender);
        else
            Ask::msgBox(QStringLiteral("El precio mínimo es: ") + Formato(minimo, formatoValor) + vender);
        r.foco = Foco::Precio;
        r.precioCaja = lanzarPrecioMinimo ? r.precioMinimo : r.precioLista;
        return r;
    }
    // The margin widens the check here: with a cost of 100, a net price of 100.05 still needs
    // permission and 100.20 does not. Prices in another currency and clearance products are not
    // held against the cost.
    CostoPermitido(monedaLocal && !p.remate && (neto - p.precioCosto).toDecimal() <= tolerancia, p, lanzarPrecioMinimo, r);
    return r;
}

ResultadoIVA ReglasDS::TasaIVA(const Decimal& guardada, const Decimal& producto, bool columnaEnFilas) {
    return TasaIVAConfigurable(guardada, producto, columnaEnFilas);
}

// --- quotation with field controls ---

Currency ReglasCC::PrecioMinimo(Currency precioLista, Currency precioCosto, const Decimal& tasa) {
    Currency minimo = precioLista - PorTasa(precioLista, tasa);
    // A floor below cost rises to the cost, or to the list price if that is lower: list 100, rate
    // 0.30 and cost 80 give 80, while list 60 and cost 80 give 60. No permission can lower it,
    // unlike on the invoice.
    if (minimo < precioCosto) minimo = std::min(precioLista, precioCosto);
    return minimo;
}

ResultadoRegla ReglasCC::Validar(const Linea& l) const {
    const Producto& p = producto;
    if (!CadenaExistencias(p, l.cantidad, l.cantidadAnterior, autoServicio, permiteExisNeg)) return Rechazo(Foco::Cantidad);
    ResultadoRegla r;
    r.precioLista = p.precioLista;
    r.precioMinimo = PrecioMinimo(p.precioLista, p.precioCosto, descuentos.tasa(p.origen));
    // The line discount is taken off before the floor check, so it cannot be used to get below the
    // minimum; the result is not rounded down to whole units.
    const Currency neto = Currency::fromDecimal(l.valorUnit.toDecimal() * (Decimal::fromInt(1) - l.dtoDir));
    if (neto < r.precioMinimo) {
        Ask::msgBox(QStringLiteral("El precio mínimo es: ") + Formato(r.precioMinimo, QStringLiteral("Currency")));
        r.foco = Foco::Precio;
        r.precioCaja = lanzarPrecioMinimo ? r.precioMinimo : p.precioLista;
        return r;
    }
    r.aceptada = true;
    return r;
}

// --- outgoing transfer ---

ResultadoRegla ReglasTS::Validar(const Linea& l) const {
    // A transfer refuses zero and negative quantities outright, where the sales dialogs let the
    // user insist.
    if (l.cantidad <= Currency()) {
        Ask::msgBox(QStringLiteral("La cantidad debe ser mayor que <<  0  >>"), vbInformation);
        return Rechazo(Foco::Cantidad);
    }
    // Only the local stock counts, as the goods leave from here: with 5 in stock and 2 on the line
    // before, 7 passes and 8 does not.
    if (l.cantidad > exisLocal + l.cantidadAnterior) {
        if (permiteExisNeg) {
            if (Ask::msgBox(QStringLiteral("No hay existencia suficiente de este articulo, ¿Desea trasladarlo de todas maneras?"),
                            vbYesNo, kAdvertencia) != vbYes)
                return Rechazo(Foco::Cantidad);
        } else {
            Ask::msgBox(QStringLiteral("No hay existencia suficiente para este articulo"), vbInformation,
                        QStringLiteral("La existencia Local no alcanza"));
            return Rechazo(Foco::Cantidad);
        }
    }
    ResultadoRegla r;
    // The floor is simply 0: a transfer may go without a price, and a negative one is refused and
    // the box reset to 0.
    if (l.valorUnit < Currency()) {
        Ask::msgBox(QStringLiteral("El precio mínimo es: ") + Formato(Currency(), QStringLiteral("Currency")));
        r.foco = Foco::Precio;
        r.precioCaja = Currency();
        return r;
    }
    r.aceptada = true;
    return r;
}

}  // namespace telvar::documents::items
