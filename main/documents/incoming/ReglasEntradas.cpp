/*
 * Decides the outcome of an incoming line's checks without touching a window: each function takes
 * values, asks the user if needed and returns a result for the dialog to apply. The three limit
 * functions share ResultadoLimite but give Yes and No different meanings, and both VAT functions
 * only word a question that TasaEditada then asks. The rest picks a price column, tests for zero
 * and builds statistics SQL.
 */
#include "ReglasEntradas.h"

#include "Ask.h"
#include "GeneralPRG.h"
#include "SqlLexer.h"
#include "SqlText.h"
#include "VbError.h"

namespace telvar::documents::incoming {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString Plano(const Decimal& d) { return d.normalized().toString(); }

}  // namespace

QString LlaveLinea(const Variant& llave, int orden) { return llave.toText() + u'-' + QString::number(orden); }

// A quantity equal to the balance passes without a question. With a balance of 5 and 8 typed, Yes
// gives {true, 5}, so the line goes on with 5, and No gives {false, none}, so the field keeps 8
// and nothing is saved.
ResultadoLimite LimiteDevolucion(Currency cantidad, Currency saldo) {
    if (cantidad <= saldo) return {};
    const int r = Ask::msgBox(QStringLiteral("No puede devolver mas de << ") + Plano(saldo.toDecimal()) + QStringLiteral(" >> Unidades") +
                                  kCRLF + QStringLiteral("Desea recibir la cantidad máxima permitida"),
                              vbYesNo, QStringLiteral("Límite máximo excedido"));
    if (r == vbYes) return {true, saldo};
    return {false, std::nullopt};
}

// Unlike a return, the excess may stand: Yes gives the default result, which goes on and changes
// no quantity. No stops the save but hands back the balance for the field.
ResultadoLimite LimiteCajas(Currency cajas, Currency saldo) {
    if (cajas <= saldo) return {};
    const int r = Ask::msgBox(QStringLiteral("No deberia ingresar mas de << ") + Plano(saldo.toDecimal()) + QStringLiteral(" >> Cajas") +
                                  kCRLF + QStringLiteral("¿Desea ingresarlas de todas maneras?"),
                              vbYesNo, QStringLiteral("Límite máximo excedido"));
    if (r == vbYes) return {};
    return {false, saldo};
}

ResultadoLimite LimiteContenedor(Currency cantidad, Currency saldo, bool permitirNegativo) {
    if (cantidad <= saldo) return {};
    const QString unidades = Plano(saldo.toDecimal()) + QStringLiteral(" >> Unidades") + kCRLF;
    // The same excess has two sets of answers. For 8 over a balance of 5, with negative stock
    // allowed, Yes keeps 8 and No gives {false, 5}; without it, Yes gives {true, 5} and No gives
    // {false, none}.
    if (permitirNegativo) {
        const int r = Ask::msgBox(QStringLiteral("La existencia de este producto es << ") + unidades +
                                      QStringLiteral("Desea vender con existencia negativa"),
                                  vbYesNo, QStringLiteral("Límite máximo excedido"));
        if (r == vbYes) return {};
        return {false, saldo};
    }
    const int r = Ask::msgBox(QStringLiteral("No puede vender mas de << ") + unidades + QStringLiteral("Desea vender la cantidad máxima permitida"),
                              vbYesNo, QStringLiteral("Límite máximo excedido"));
    if (r == vbYes) return {true, saldo};
    return {false, std::nullopt};
}

namespace {

// The VAT rate of an edited line: a null stored rate takes `otra`, an equal one stays, a
// different one asks `pregunta` (Yes takes `otra`, No keeps the stored one).
ResultadoTasa TasaEditada(const std::optional<Decimal>& guardada, const Decimal& otra, const QString& pregunta) {
    ResultadoTasa r;
    if (!guardada) {
        r.tasa = otra;
        return r;
    }
    r.tasa = *guardada;
    if (*guardada == otra) return r;
    // The status text is set before the question, so it comes back whatever the answer is. On
    // Cancel tasa still holds the stored rate, so callers must test cancelada before using it.
    r.estado = QStringLiteral("EL IVA DE ESTE PRODUCTO HA CAMBIADO");
    const int a = Ask::msgBox(pregunta, vbYesNoCancel, QStringLiteral("Cambios en tarifa de IVA"));
    if (a == vbCancel) r.cancelada = true;
    else if (a == vbYes) r.tasa = otra;
    return r;
}

}  // namespace

ResultadoTasa TasaContenedor(const std::optional<Decimal>& guardada, const Decimal& producto) {
    const Decimal cien = Decimal::fromInt(100);
    return TasaEditada(guardada, producto,
                       guardada ? QStringLiteral("Parece que la tarifa de IVA de este producto ha cambiado de ") + Plano(producto * cien) +
                                      QStringLiteral("% a ") + Plano(*guardada * cien) + QStringLiteral("%") + kCRLF +
                                      QStringLiteral("¿Desea actualizarla?")
                                : QString());
}

// For a sale at 0.19 and a stored 0.05 the question shows 19% and 5%, and Yes returns 0.19.
// Without a stored rate the text is left empty, because TasaEditada then returns before asking.
ResultadoTasa TasaDevolucion(const std::optional<Decimal>& guardada, const Decimal& venta) {
    const Decimal cien = Decimal::fromInt(100);
    return TasaEditada(guardada, venta,
                       guardada ? QStringLiteral("Este producto se vendió con IVA del ") + Plano(venta * cien) +
                                      QStringLiteral("% y se estádevolviendo con IVA del ") + Plano(*guardada * cien) + QStringLiteral("%") +
                                      kCRLF + QStringLiteral("¿Desea corregirlo?")
                                : QString());
}

QString ConTasaCambio(QString formula, const Decimal& tasa) {
    return formula.replace(QStringLiteral("{TasaCambio}"), Plano(tasa));
}

bool LeeComoCero(const Variant& valor) {
    if (valor.isNull() || valor.isEmpty()) return true;
    if (valor.isString()) {
        if (valor.stringValue().trimmed().isEmpty()) return true;
        // Text goes through TextoAMoneda and other values through cCur. A conversion error counts
        // as zero in both paths instead of reaching the caller.
        try {
            return GeneralPRG::TextoAMoneda(valor) == Currency();
        } catch (const VbError&) {
            return true;
        }
    }
    try {
        return valor.cCur() == Currency();
    } catch (const VbError&) {
        return true;
    }
}

// A sale type whose sale column is missing gets an empty name and does not fall back to a cost
// column. For other types the list order is the priority: with Costo, CostoVal and a row holding
// just CostoVal, the result is CostoVal, flagged when avisarCostoVal is set.
PrecioElegido ColumnaPrecio(const ColumnasPrecio& c, const QString& tipoDoc, const std::function<bool(const QString&)>& existe) {
    if (c.tiposVenta.contains(tipoDoc)) return {existe(c.columnaVenta) ? c.columnaVenta : QString(), false};
    for (const QString& col : c.columnasCosto)
        if (existe(col)) return {col, c.avisarCostoVal && col.compare(QStringLiteral("CostoVal"), Qt::CaseInsensitive) == 0};
    return {};
}

QString SentenciaConteos() {
    return ado::sqlLowerCode(QStringLiteral("select CONCAT(TipoDocumento, '-', NumeroDoc) AS Doc , Cant \r\n"
                                            "FROM documentosentrada de JOIN itemsentradas ie on de.IdDocEnt = ie.DocRelacionado \r\n"
                                            "WHERE de.Estado = 'PROCESO' AND de.TipoDocumento = 'CF' AND ie.Codproducto = ? "
                                            "AND de.Puesto = ? \r\nOrder By ie.Orden"));
}

QString SentenciaConteos(const QString& codigo, int puesto) {
    QString sql = SentenciaConteos();
    const QString literal = ado::sqlLiteral(codigo);
    // The second marker is searched after the inserted literal, so a question mark inside the
    // product code is not taken for the workstation. For the code A?1 the search resumes past the
    // closing quote. This depends on the statement keeping the code's marker first.
    const qsizetype i = sql.indexOf(u'?');
    sql.replace(i, 1, literal);
    sql.replace(sql.indexOf(u'?', i + literal.size()), 1, QString::number(puesto));
    return sql;
}

QString SentenciaUltimasCompras() {
    return QStringLiteral("SELECT `t`.`Nombre` AS `Nombre`,`i`.`ValorUnit` AS `ValorUnit`, d.Fecha, `i`.`CodProducto` AS `CodProducto` \r\n"
                          "FROM ((`documentosentrada` `d` join `itemsentradas` `i` on((`d`.`IdDocEnt` = `i`.`DocRelacionado`))) \r\n"
                          "JOIN `terceros` `t` on((`d`.`CodTercero` = `t`.`IdTercero`))) \r\n"
                          "WHERE (CodProducto = ?) AND (`d`.`TipoDocumento` IN ('CO','FC')) \r\nORDER BY d.Fecha DESC LIMIT 6");
}

}  // namespace telvar::documents::incoming
