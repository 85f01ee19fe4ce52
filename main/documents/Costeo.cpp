#include "Costeo.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Ask.h"
#include "Decimal.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "GeneralPRGPermisos.h"
#include "SqlText.h"
#include "StepRunner.h"
#include "TotalesDiferidos.h"
#include "TsrADO.h"
#include "TsrVista.h"
#include "TsrVistas.h"
#include "VbDate.h"
#include "VbFormat.h"

namespace telvar::documents {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kSinPonderar = QStringLiteral("No se han ponderado costos");
const QString kEnPesos = QStringLiteral("Ponderando costo en pesos");

QString Dinero(Currency c) { return c.toString(); }

Currency Moneda(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Currency();
    return v.cCur();
}

Decimal Numero(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return Decimal();
    return v.cDec();
}

QString Miles(const Variant& v) { return VbFormat::format(v, QStringLiteral("#,###.##")); }

// A line's product and its tariff, when there are both.
const QString kTarifaLinea =
    QStringLiteral(" LEFT JOIN (productos pp JOIN tarifas tt ON tt.IdTar = pp.IVA) ON pp.IdProd = i.CodProducto");

// A deferred line's expression with the test of "the line is pending" put in.
QString Pendiente(QString expresion, const QString& pendiente) {
    return expresion.replace(QStringLiteral("{pendiente}"), pendiente);
}

// Writes the weighed costs in one transaction, the caller's when it holds one; the error of a
// failed write in `error`.
bool EscribirCostos(dbaccess::TsrADO& ed, const QStringList& escrituras, QString& error) {
    if (escrituras.isEmpty()) return true;
    const bool propia = !ed.TransaccionIniciada();
    bool ok = !propia || ed.BEGIN();
    for (const QString& e : escrituras)
        if (ok) ok = ed.ExecuteSQL(e);
    if (ok && propia) ok = ed.COMMIT();
    if (!ok) {
        error = ed.LastErrorDesc();
        if (propia && ed.TransaccionIniciada()) ed.ROLLBACK();
    }
    return ok;
}

// A costed line's own unit costs.
Costeo::Componentes Compra(const ado::Fields& f) {
    return {Moneda(f[QStringLiteral("CostoIN")].Value()), Moneda(f[QStringLiteral("CostoIM")].Value()),
            Moneda(f[QStringLiteral("CostoFL")].Value()), Moneda(f[QStringLiteral("DtoFN")].Value())};
}

struct LineaPendiente {
    QString IdEntrada;
    QString CodProducto;
    int Orden = 0;
    QString Nombre;
};

}  // namespace

namespace {

// A decimal of at most `escala` decimals as an integer of that many decimals; false when it has
// more or is too large for the exact sums below.
bool Entero(const Decimal& d, int escala, __int128& out) {
    if (d.scale() > escala) return false;
    unsigned __int128 m = d.magnitude();
    for (int k = d.scale(); k < escala; ++k) m *= 10;
    if (m >> 62) return false;
    out = d.isNegative() ? -static_cast<__int128>(m) : static_cast<__int128>(m);
    return true;
}

bool Cabe(std::int64_t v) { return v > -(std::int64_t(1) << 62) && v < (std::int64_t(1) << 62); }

}  // namespace

Currency Costeo::Ponderar(Currency anterior, const Decimal& E, Currency compra, const Decimal& C) {
    // Quantities of the server carry a few decimals: the weighted value is then an exact
    // quotient of integers, rounded once, half to even, to the ten-thousandth.
    const int escala = std::max(E.scale(), C.scale());
    __int128 e = 0, c = 0;
    const std::int64_t a = anterior.raw(), b = compra.raw();
    if (escala <= 6 && Entero(E, escala, e) && Entero(C, escala, c) && Cabe(a) && Cabe(b) &&
        e + c != 0) {
        __int128 num = static_cast<__int128>(a) * e + static_cast<__int128>(b) * c;
        __int128 den = e + c;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        __int128 q = num / den, r = num % den;
        if (r != 0) {
            const __int128 doble = (r < 0 ? -r : r) * 2;
            if (doble > den || (doble == den && (q & 1) != 0)) q += r < 0 ? -1 : 1;
        }
        if (q >= INT64_MIN && q <= INT64_MAX) return Currency::fromRaw(static_cast<std::int64_t>(q));
    }
    const Decimal suma = Decimal::fromCurrency(anterior) * E + Decimal::fromCurrency(compra) * C;
    return Currency::fromDecimal(suma / (E + C));
}

Costeo::Componentes Costeo::Ponderar(const Componentes& antes, Decimal E, const Componentes& compra, const Decimal& C) {
    if (E < Decimal()) E = Decimal();
    return {Ponderar(antes.base, E, compra.base, C), Ponderar(antes.impuesto, E, compra.impuesto, C),
            Ponderar(antes.gasto, E, compra.gasto, C), Ponderar(antes.desc, E, compra.desc, C)};
}

QString Costeo::SentenciaCostos(const QString& producto, const Componentes& c, const QString& extra) {
    const QString val = Dinero(c.Valor());
    return QStringLiteral("UPDATE costos SET CostoBase = ") + Dinero(c.base) + QStringLiteral(", Impuesto = ") +
           Dinero(c.impuesto) + QStringLiteral(", Gasto = ") + Dinero(c.gasto) + QStringLiteral(", DescFN = ") +
           Dinero(c.desc) + QStringLiteral(", CostoVAL = ") + val + QStringLiteral(", CostoPP = ") + val + extra +
           QStringLiteral(" WHERE CodProducto = ") + ado::sqlLiteral(producto);
}

bool Costeo::Repromediar(dbaccess::TsrADO& ed, const QString& IdDoc, bool anulado) {
    // Where each product's first marked line of the purchase stands in the costing order (the
    // run's place, then the lines' order as the costing read them), and its costs before it. A
    // line the costing ignored (a gift) keeps no costs, but its units were held by every later
    // receipt.
    auto inicio = ed.OpenRS(QStringLiteral(
                                "SELECT i.CodProducto, i.SecCosto, i.Orden, i.IdEntrada, d.Mes, i.AntBase, i.AntImpuesto, "
                                "i.AntGasto, i.AntDescFN, IF(p.Origen = 'IMP', i.bk_CostoIMP, NULL) bk_CostoIMP, i.bk_GastoIMP "
                                "FROM itemsentradas i JOIN documentosentrada d ON d.IdDocEnt = i.DocRelacionado "
                                "LEFT JOIN productos p ON p.IdProd = i.CodProducto WHERE i.DocRelacionado = ") +
                            ado::sqlLiteral(IdDoc) +
                            QStringLiteral(" AND i.AfectoCosto <> 0 AND i.SecCosto IS NOT NULL "
                                           "ORDER BY i.CodProducto, i.SecCosto, i.Orden, i.IdEntrada"));
    if (!inicio) return false;
    using Costos = Componentes;
    auto costos = [](const ado::Fields& f) -> std::optional<Costos> {
        if (f[QStringLiteral("AntBase")].Value().isNull()) return std::nullopt;
        return Costos{Moneda(f[QStringLiteral("AntBase")].Value()), Moneda(f[QStringLiteral("AntImpuesto")].Value()),
                      Moneda(f[QStringLiteral("AntGasto")].Value()), Moneda(f[QStringLiteral("AntDescFN")].Value())};
    };
    // An imported product's foreign cost and its expense, as the purchase's backup kept them.
    struct Importado {
        Currency costo, gasto;
    };
    struct Inicio {
        QString producto, desde, mes;
        std::optional<Costos> antes;
        std::optional<Importado> importado;
    };
    std::vector<Inicio> productos;
    for (; !inicio->isEOF(); inicio->MoveNext()) {
        const ado::Fields f = inicio->Fields();
        const QString producto = f[QStringLiteral("CodProducto")].Value().toText();
        if (!productos.empty() && productos.back().producto == producto) continue;
        productos.push_back({producto,
                             QStringLiteral("(i.SecCosto, i.Orden, i.IdEntrada) >= (") +
                                 f[QStringLiteral("SecCosto")].Value().toText() + u',' +
                                 f[QStringLiteral("Orden")].Value().toText() + u',' +
                                 ado::sqlLiteral(f[QStringLiteral("IdEntrada")].Value().toText()) + u')',
                             f[QStringLiteral("Mes")].Value().toText(), costos(f),
                             f[QStringLiteral("bk_CostoIMP")].Value().isNull()
                                 ? std::nullopt
                                 : std::optional<Importado>(Importado{Moneda(f[QStringLiteral("bk_CostoIMP")].Value()),
                                                                      Moneda(f[QStringLiteral("bk_GastoIMP")].Value())})});
    }
    for (const Inicio& p : productos) {
        // Every later marked line in costing order, annulled ones too: they weigh nothing now,
        // but keep what they would weigh against should their annulment be reverted.
        auto rs = ed.OpenRS(QStringLiteral("SELECT i.IdEntrada, i.DocRelacionado, d.Mes, IFNULL(d.ANULADO, 0) <> 0 AS Anulado, "
                                           "i.Cant, i.CostoIN, i.CostoIM, i.CostoFL, i.DtoFN, i.CostoUS, i.bk_CostoIMP, i.ExisCosto, i.AntBase, "
                                           "i.AntImpuesto, i.AntGasto, i.AntDescFN FROM itemsentradas i "
                                           "JOIN documentosentrada d ON d.IdDocEnt = i.DocRelacionado WHERE i.CodProducto = ") +
                            ado::sqlLiteral(p.producto) +
                            QStringLiteral(" AND i.AfectoCosto <> 0 AND i.SecCosto IS NOT NULL AND ") + p.desde +
                            QStringLiteral(" ORDER BY i.SecCosto, i.Orden, i.IdEntrada"));
        if (!rs) return false;
        // Unknown while the purchase's first lines were ignored ones: the next costed line kept
        // the cost then in force.
        std::optional<Costos> costo = p.antes;
        // An imported product's foreign cost and expense weigh along, from the backup the
        // purchase's run kept of them.
        std::optional<Importado> importado = p.importado;
        Decimal propias;  // the purchase's units of the product met so far
        QStringList escrituras;
        for (; !rs->isEOF(); rs->MoveNext()) {
            const ado::Fields f = rs->Fields();
            const bool propia = f[QStringLiteral("DocRelacionado")].Value().toText() == IdDoc;
            const Decimal C = Numero(f[QStringLiteral("Cant")].Value());
            const std::optional<Costos> antes = costos(f);
            if (!antes) {
                // Ignored: it moved no cost, but its units were on hand for what came after.
                if (propia) propias = propias + C;
                continue;
            }
            if (!costo) costo = antes;
            Costos& v = *costo;
            const Variant exis = f[QStringLiteral("ExisCosto")].Value();
            // A line kept without stock set the cost to its own values, averaging nothing.
            const bool promedia = !exis.isNull();
            Decimal E = Numero(exis);
            if (propia) {
                propias = propias + C;
                if (anulado) continue;
            } else if (f[QStringLiteral("Mes")].Value().toText() >= p.mes) {
                // A receipt of the purchase's month or later held its units when it was costed.
                E = anulado ? E - propias : E + propias;
            }
            escrituras << QStringLiteral("UPDATE itemsentradas SET ExisCosto = ") +
                              (promedia ? E.toString() : QStringLiteral("NULL")) + QStringLiteral(", AntBase = ") +
                              Dinero(v.base) + QStringLiteral(", AntImpuesto = ") + Dinero(v.impuesto) +
                              QStringLiteral(", AntGasto = ") + Dinero(v.gasto) + QStringLiteral(", AntDescFN = ") +
                              Dinero(v.desc) + QStringLiteral(" WHERE IdEntrada = ") +
                              ado::sqlLiteral(f[QStringLiteral("IdEntrada")].Value().toText());
            if (importado && !propia && !f[QStringLiteral("bk_CostoIMP")].Value().isNull())
                escrituras << QStringLiteral("UPDATE itemsentradas SET bk_CostoIMP = ") + Dinero(importado->costo) +
                                  QStringLiteral(", bk_GastoIMP = ") + Dinero(importado->gasto) + QStringLiteral(" WHERE IdEntrada = ") +
                                  ado::sqlLiteral(f[QStringLiteral("IdEntrada")].Value().toText());
            if (!propia && f[QStringLiteral("Anulado")].Value().cLng() != 0) continue;
            // Stock below zero weighs as none: the line's own values.
            if (!promedia) E = Decimal();
            v = Ponderar(v, E, Compra(f), C);
            if (importado) {
                const Currency us = Moneda(f[QStringLiteral("CostoUS")].Value()), fl = Moneda(f[QStringLiteral("CostoFL")].Value());
                const bool pesa = E > Decimal();
                const Importado nuevo{pesa ? Ponderar(importado->costo, E, us, C) : us, pesa ? Ponderar(importado->gasto, E, fl, C) : fl};
                // The costing writes them only when the foreign cost comes out above zero.
                if (nuevo.costo > Currency()) importado = nuevo;
            }
        }
        // Only ignored lines from there on: the cost never moved.
        if (!costo) continue;
        escrituras << SentenciaCostos(p.producto, *costo);
        if (importado)
            escrituras << QStringLiteral("UPDATE productos SET CostoIMP = ") + Dinero(importado->costo) + QStringLiteral(", Gasto = ") +
                              Dinero(importado->gasto) + QStringLiteral(" WHERE IdProd = ") + ado::sqlLiteral(p.producto);
        for (const QString& e : escrituras)
            if (!ed.ExecuteSQL(e)) return false;
    }
    return true;
}

namespace {

// The company's average cost at the master of several branches (see PonderarIntercambio).
std::optional<QStringList> PonderarEmpresa(dbaccess::TsrADO& ed, QString& error) {
    using Componentes = Costeo::Componentes;
    const QString delNodo = QStringLiteral(" AND (@sincro_nodo IS NULL OR s.Nodo IN ('', @sincro_nodo))");
    const QString notados = QStringLiteral("SELECT i.CodProducto FROM sincro_documentos s JOIN itemsentradas i ON s.Tipo = 'E' AND "
                                           "i.DocRelacionado = s.IdDoc WHERE 1 = 1") +
                            delNodo +
                            QStringLiteral(" UNION SELECT i.CodProducto FROM sincro_documentos s JOIN itemssalidas i ON s.Tipo = 'S' "
                                           "AND i.DocRelacionado = s.IdDoc WHERE 1 = 1") +
                            delNodo;
    const QString cantidad = QStringLiteral("IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.%1, 0), IFNULL(i.Cant, 0))");
    const QString comun = QStringLiteral("i.CodProducto, DATE_FORMAT(d.Fecha, '%Y%m%d') AS Fecha, d.Mes, %1 AS Costea, %2 AS Doc, "
                                         "i.Orden, %3 AS Linea, %4 AS Cant, ");
    const QString sinCostos = QStringLiteral("NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
    const QString vivo = QStringLiteral(" AND IFNULL(d.ANULADO, 0) = 0 AND i.CodProducto IN (") + notados + QLatin1Char(')');
    // Lines of a purchase not yet costed join the average when they are, as at every end.
    auto rs = ed.OpenRS(
        QStringLiteral("SELECT ") + comun.arg(QStringLiteral("1"), QStringLiteral("d.IdDocEnt"), QStringLiteral("i.IdEntrada"),
                                              QStringLiteral("i.Cant")) +
        QStringLiteral("i.CostoIN, i.CostoIM, i.CostoFL, i.DtoFN, i.ExisCosto, i.AntBase, i.AntImpuesto, i.AntGasto, i.AntDescFN "
                       "FROM documentosentrada d JOIN itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE i.AfectoCosto <> 0 "
                       "AND i.SecCosto IS NOT NULL") +
        vivo + QStringLiteral(" UNION ALL SELECT ") +
        comun.arg(QStringLiteral("0"), QStringLiteral("d.IdDocEnt"), QStringLiteral("i.IdEntrada"),
                  cantidad.arg(QStringLiteral("Recibido"))) +
        sinCostos +
        QStringLiteral(" FROM documentosentrada d JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento JOIN itemsentradas i "
                       "ON i.DocRelacionado = d.IdDocEnt WHERE c.ManejaKardex <> 0 AND c.AfectaCostos = 0") +
        vivo + QStringLiteral(" UNION ALL SELECT ") +
        comun.arg(QStringLiteral("0"), QStringLiteral("d.IdDocSal"), QStringLiteral("i.IdSalida"),
                  QStringLiteral("-") + cantidad.arg(QStringLiteral("Entregado"))) +
        sinCostos +
        QStringLiteral(" FROM documentossalida d JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento JOIN itemssalidas i "
                       "ON i.DocRelacionado = d.IdDocSal WHERE c.ManejaKardex <> 0") +
        vivo + QStringLiteral(" ORDER BY CodProducto, Fecha, Costea, Doc, Orden, Linea"));
    if (!rs) {
        error = ed.LastErrorDesc();
        return std::nullopt;
    }
    struct Movimiento {
        bool costea = false, promedia = false;
        Decimal cant;
        Componentes compra;
        std::optional<Componentes> antes;  // none: a costed line the costing ignored
    };
    struct Producto {
        QString desde;  // the month of its first movement
        std::vector<Movimiento> movimientos;
    };
    QStringList orden;
    QHash<QString, Producto> productos;
    for (; !rs->isEOF(); rs->MoveNext()) {
        const ado::Fields f = rs->Fields();
        const QString cod = f[QStringLiteral("CodProducto")].Value().toText();
        if (!productos.contains(cod)) orden << cod;
        Producto& p = productos[cod];
        const QString mes = f[QStringLiteral("Mes")].Value().toText();
        if (p.desde.isEmpty() || mes < p.desde) p.desde = mes;
        Movimiento m;
        m.costea = f[QStringLiteral("Costea")].Value().cLng() != 0;
        m.cant = Numero(f[QStringLiteral("Cant")].Value());
        if (m.costea) {
            m.promedia = !f[QStringLiteral("ExisCosto")].Value().isNull();
            m.compra = Compra(f);
            if (!f[QStringLiteral("AntBase")].Value().isNull())
                m.antes = Componentes{Moneda(f[QStringLiteral("AntBase")].Value()), Moneda(f[QStringLiteral("AntImpuesto")].Value()),
                                      Moneda(f[QStringLiteral("AntGasto")].Value()), Moneda(f[QStringLiteral("AntDescFN")].Value())};
        }
        p.movimientos.push_back(m);
    }
    QStringList escritos, escrituras;
    for (const QString& cod : orden) {
        const Producto& p = productos[cod];
        // Before its first movement the stock is what the months before it hold (an opening
        // carried as stock rather than as a document).
        auto inicial = ed.OpenRS(QStringLiteral("SELECT CAST(IFNULL(SUM(IFNULL(EntPAP, 0) - IFNULL(SalPAP, 0)), 0) AS CHAR), "
                                                "(SELECT CONCAT_WS('|', IFNULL(CostoBase, 0), IFNULL(Impuesto, 0), IFNULL(Gasto, 0), "
                                                "IFNULL(DescFN, 0), IFNULL(CostoVAL, 0), IFNULL(CostoPP, 0)) "
                                                "FROM costos WHERE CodProducto = ") +
                                 ado::sqlLiteral(cod) + QStringLiteral(") FROM existencias WHERE CodProducto = ") +
                                 ado::sqlLiteral(cod) + QStringLiteral(" AND Mes < ") + ado::sqlLiteral(p.desde));
        if (!inicial || inicial->isEOF()) {
            error = ed.LastErrorDesc();
            return std::nullopt;
        }
        Decimal E = Decimal::parse(inicial->Fields().Item(0).Value().toText()).value_or(Decimal());
        std::optional<Componentes> costo;
        for (const Movimiento& m : p.movimientos) {
            if (m.costea && m.antes) {
                if (!costo) costo = m.antes;
                costo = Costeo::Ponderar(*costo, m.promedia ? E : Decimal(), m.compra, m.cant);
            }
            E = E + m.cant;
        }
        if (!costo) continue;
        escritos << cod;
        const QString v = costo->Valor().toString();
        const QString ahora = inicial->Fields().Item(1).Value().toText();
        const QStringList nuevo = {costo->base.toString(), costo->impuesto.toString(), costo->gasto.toString(),
                                   costo->desc.toString(), v, v};
        QStringList actual = ahora.split(u'|');
        for (QString& a : actual) a = Currency::parse(a).value_or(Currency()).toString();
        if (actual != nuevo) escrituras << Costeo::SentenciaCostos(cod, *costo);
    }
    if (!EscribirCostos(ed, escrituras, error)) return std::nullopt;
    return escritos;
}

}  // namespace

std::optional<QStringList> Costeo::PonderarIntercambio(dbaccess::TsrADO& ed, bool empresa, QString& error) {
    if (empresa) return PonderarEmpresa(ed, error);
    // The notes of the node the exchange names on this connection (@sincro_nodo), and those noted
    // before notes were kept per node; all of them when none is named.
    const QString delNodo = QStringLiteral(" AND (@sincro_nodo IS NULL OR %1.Nodo IN ('', @sincro_nodo))");
    // The costed lines of the documents either end had pending, in the order they are weighed:
    // by date, on one date the master's first, then each end's costing order.
    const QString lado = QStringLiteral("s.Lado, CAST(s.SecMaster AS CHAR) AS SecMaster, CAST(s.SecNodo AS CHAR) AS SecNodo, "
                                        "DATE_FORMAT(d.Fecha, '%Y%m%d') AS Fecha");
    auto lineas = ed.OpenRS(QStringLiteral("SELECT i.CodProducto, ") + lado +
                            QStringLiteral(", IFNULL(d.ANULADO, 0) <> 0 AS Anulado, i.Cant, i.CostoIN, i.CostoIM, i.CostoFL, "
                                           "i.DtoFN, i.ExisCosto, i.AntBase, i.AntImpuesto, i.AntGasto, i.AntDescFN, "
                                           "CAST(i.SecCosto AS CHAR) AS SecCosto FROM sincro_documentos s JOIN documentosentrada d "
                                           "ON s.Tipo = 'E' AND d.IdDocEnt = s.IdDoc JOIN itemsentradas i ON i.DocRelacionado = "
                                           "d.IdDocEnt WHERE i.AfectoCosto <> 0 AND i.SecCosto IS NOT NULL") +
                            delNodo.arg(QStringLiteral("s")) +
                            QStringLiteral(" ORDER BY i.CodProducto, d.Fecha, s.Lado = 'NODO', i.SecCosto, i.Orden, i.IdEntrada"));
    // Their products' other movements in those documents: entries that do not cost (a transfer
    // received) and exits, as the stock counts them; annulled ones move nothing.
    const QString cantidad = QStringLiteral("IF(c.ManejaPendientes OR c.DisminuyePendientes, IFNULL(i.%1, 0), IFNULL(i.Cant, 0))");
    const QString costeados = QStringLiteral(" AND i.CodProducto IN (SELECT i2.CodProducto FROM sincro_documentos s2 JOIN "
                                             "itemsentradas i2 ON s2.Tipo = 'E' AND i2.DocRelacionado = s2.IdDoc WHERE "
                                             "i2.AfectoCosto <> 0 AND i2.SecCosto IS NOT NULL") +
                             delNodo.arg(QStringLiteral("s2")) + QStringLiteral(")") + delNodo.arg(QStringLiteral("s"));
    auto movimientos =
        lineas ? ed.OpenRS(QStringLiteral("SELECT i.CodProducto, ") + lado + QStringLiteral(", ") + cantidad.arg(QStringLiteral("Recibido")) +
                           QStringLiteral(" AS Cant FROM sincro_documentos s JOIN documentosentrada d ON s.Tipo = 'E' AND "
                                          "d.IdDocEnt = s.IdDoc JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento JOIN "
                                          "itemsentradas i ON i.DocRelacionado = d.IdDocEnt WHERE c.ManejaKardex <> 0 AND "
                                          "c.AfectaCostos = 0 AND IFNULL(d.ANULADO, 0) = 0") +
                           costeados + QStringLiteral(" UNION ALL SELECT i.CodProducto, ") + lado + QStringLiteral(", -") +
                           cantidad.arg(QStringLiteral("Entregado")) +
                           QStringLiteral(" FROM sincro_documentos s JOIN documentossalida d ON s.Tipo = 'S' AND d.IdDocSal = "
                                          "s.IdDoc JOIN comprobantes c ON c.IdComprobante = d.TipoDocumento JOIN itemssalidas i "
                                          "ON i.DocRelacionado = d.IdDocSal WHERE c.ManejaKardex <> 0 AND IFNULL(d.ANULADO, 0) = 0") +
                           costeados)
               : nullptr;
    if (!lineas || !movimientos) {
        error = ed.LastErrorDesc();
        return std::nullopt;
    }
    // Something of one end: where and when it was typed, and when each end received it (the
    // server's place in its costing order at the start of the exchange that carried it).
    struct Hecho {
        bool nodo = false;
        QString fecha;
        quint64 secMaster = 0, secNodo = 0;
        Decimal cant;
    };
    auto hecho = [](const ado::Fields& f) {
        Hecho h;
        h.nodo = f[QStringLiteral("Lado")].Value().toText().trimmed().toUpper() == QStringLiteral("NODO");
        h.fecha = f[QStringLiteral("Fecha")].Value().toText();
        h.secMaster = f[QStringLiteral("SecMaster")].Value().toText().toULongLong();
        h.secNodo = f[QStringLiteral("SecNodo")].Value().toText().toULongLong();
        h.cant = Numero(f[QStringLiteral("Cant")].Value());
        return h;
    };
    struct Linea {
        Hecho h;
        bool anulada = false, promedia = false;
        quint64 sec = 0;
        Decimal existencia;
        Componentes compra;
        std::optional<Componentes> antes;  // none: a line the costing ignored
    };
    struct Producto {
        std::vector<Linea> lineas;
        std::vector<Hecho> movimientos;
    };
    QStringList orden;
    QHash<QString, Producto> productos;
    for (; !lineas->isEOF(); lineas->MoveNext()) {
        const ado::Fields f = lineas->Fields();
        const QString cod = f[QStringLiteral("CodProducto")].Value().toText();
        if (!productos.contains(cod)) orden << cod;
        Linea l;
        l.h = hecho(f);
        l.anulada = f[QStringLiteral("Anulado")].Value().cLng() != 0;
        l.promedia = !f[QStringLiteral("ExisCosto")].Value().isNull();
        l.existencia = Numero(f[QStringLiteral("ExisCosto")].Value());
        l.sec = f[QStringLiteral("SecCosto")].Value().toText().toULongLong();
        l.compra = Compra(f);
        if (!f[QStringLiteral("AntBase")].Value().isNull())
            l.antes = Componentes{Moneda(f[QStringLiteral("AntBase")].Value()), Moneda(f[QStringLiteral("AntImpuesto")].Value()),
                                  Moneda(f[QStringLiteral("AntGasto")].Value()), Moneda(f[QStringLiteral("AntDescFN")].Value())};
        productos[cod].lineas.push_back(l);
    }
    for (; !movimientos->isEOF(); movimientos->MoveNext()) {
        const ado::Fields f = movimientos->Fields();
        auto it = productos.find(f[QStringLiteral("CodProducto")].Value().toText());
        if (it != productos.end()) it->movimientos.push_back(hecho(f));
    }
    QStringList escritos, escrituras;
    for (const QString& cod : orden) {
        const Producto& p = productos[cod];
        // Only what both ends moved needs weighing again: one end's own receipts weighed all it had.
        bool master = false, nodo = false;
        for (const Linea& l : p.lineas) (l.h.nodo ? nodo : master) = true;
        for (const Hecho& m : p.movimientos) (m.nodo ? nodo : master) = true;
        if (!master || !nodo) continue;
        std::optional<Componentes> costo;
        for (size_t k = 0; k < p.lineas.size(); ++k) {
            const Linea& x = p.lineas[k];
            if (!x.antes) continue;  // ignored: its units are in its own end's later stock
            if (!costo) costo = x.antes;
            if (x.anulada) continue;
            // Not yet received where it was costed: sent after its place in that end's order.
            auto ajeno = [&x](const Hecho& y) {
                return y.nodo != x.h.nodo && (x.h.nodo ? y.secNodo : y.secMaster) > x.sec;
            };
            Decimal E = x.existencia;
            for (size_t j = 0; j < k; ++j)
                if (!p.lineas[j].anulada && ajeno(p.lineas[j].h)) E = E + p.lineas[j].h.cant;
            for (const Hecho& m : p.movimientos)
                if (ajeno(m) && (m.fecha < x.h.fecha || (m.fecha == x.h.fecha && !m.nodo))) E = E + m.cant;
            costo = Ponderar(*costo, x.promedia ? E : Decimal(), x.compra, x.h.cant);
        }
        if (!costo) continue;
        escritos << cod;
        escrituras << SentenciaCostos(cod, *costo);
    }
    if (!EscribirCostos(ed, escrituras, error)) return std::nullopt;
    return escritos;
}

bool Costeo::Devolver(dbaccess::TsrADO& ed, const QString& IdDoc, bool sacar, bool pendientes) {
    auto doc = ed.OpenRS(QStringLiteral("SELECT DATE_FORMAT(d.Fecha, '%Y/%m/%d') AS Fecha, IFNULL((SELECT UPPER(TRIM(em.REGIMEN)) "
                                        "FROM puestos p JOIN sucursales s ON s.IdSucursal = p.Sucursal JOIN empresas em ON "
                                        "em.Empresa = s.Empresa WHERE p.IdPuesto = d.Puesto), '') AS Regimen "
                                        "FROM documentossalida d WHERE d.IdDocSal = ") +
                         ado::sqlLiteral(IdDoc));
    if (!doc) return false;
    if (doc->isEOF() || doc->Fields()[QStringLiteral("Fecha")].Value().isNull()) return true;
    const QString fecha = doc->Fields()[QStringLiteral("Fecha")].Value().toText();
    const bool simplificado = doc->Fields()[QStringLiteral("Regimen")].Value().toText() == QStringLiteral("SIMPLIFICADO");
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto vista = vistas.IdSql(QStringLiteral("01ExistProdDevCos"), QStringLiteral("VISTA"));
    if (!vista) return false;
    vista->setParametro(QStringLiteral("FechaDoc = ") + fecha);
    vista->setParametro(QStringLiteral("IDDOC = ") + IdDoc);
    vista->setParametro(QStringLiteral("Marcadas = ") + (pendientes ? QStringLiteral("0") : QStringLiteral("-1")));
    vista->setParametro(QStringLiteral("Simplificado = ") + (simplificado ? QStringLiteral("-1") : QStringLiteral("0")));
    if (!vistas.GenerarSQL(vista) || !vistas.ABRIR(vista) || !vista->Rs1) return false;
    auto& rs = vista->Rs1;
    QStringList escrituras, lineas;
    for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
        const ado::Fields f = rs->Fields();
        lineas << f[QStringLiteral("Lineas")].Value().toText();
        // The units on hand without the return, and with it.
        const Decimal sin = Numero(f[QStringLiteral("Existencia")].Value());
        const Decimal R = Numero(f[QStringLiteral("Cant")].Value());
        const Decimal con = sin - R;
        if (con <= Decimal()) continue;
        Decimal valor = Numero(f[QStringLiteral("Valor")].Value()), iva = Numero(f[QStringLiteral("Iva")].Value());
        if (simplificado) {
            valor = valor + iva;
            iva = Decimal();
        }
        const Decimal base = Decimal::fromCurrency(Moneda(f[QStringLiteral("CostoBase")].Value()));
        const Decimal impuesto = Decimal::fromCurrency(Moneda(f[QStringLiteral("Impuesto")].Value()));
        // Taken out: from the value of the units before the return; put back: onto the value of
        // the units it left.
        const Currency nBase = Currency::fromDecimal(sacar ? (base * sin - valor) / con : (base * con + valor) / sin);
        const Currency nImpuesto = Currency::fromDecimal(sacar ? (impuesto * sin - iva) / con : (impuesto * con + iva) / sin);
        if (nBase <= Currency() || nImpuesto < Currency()) continue;
        const Currency val = nBase + nImpuesto + Moneda(f[QStringLiteral("Gasto")].Value()) - Moneda(f[QStringLiteral("DescFN")].Value());
        escrituras << QStringLiteral("UPDATE costos SET CostoBase = ") + Dinero(nBase) + QStringLiteral(", Impuesto = ") +
                          Dinero(nImpuesto) + QStringLiteral(", CostoVAL = ") + Dinero(val) + QStringLiteral(", CostoPP = ") +
                          Dinero(val) + QStringLiteral(" WHERE CodProducto = ") +
                          ado::sqlLiteral(f[QStringLiteral("CodProducto")].Value().toText());
    }
    if (pendientes && !lineas.isEmpty())
        escrituras << QStringLiteral("UPDATE itemssalidas SET AfectoCosto = -1 WHERE IdSalida IN (") +
                          lineas.join(QStringLiteral(",")) + u')';
    if (escrituras.isEmpty()) return true;
    const bool propia = !ed.TransaccionIniciada();
    if (propia && !ed.BEGIN()) return false;
    for (const QString& e : escrituras)
        if (!ed.ExecuteSQL(e)) {
            if (propia) ed.ROLLBACK();
            return false;
        }
    return !propia || ed.COMMIT();
}

bool Costeo::PonderarCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) { return Ejecutar(IdDoc, ORIGEN_COMPRA, false); }

bool Costeo::EstablecerCostos(QString& IdDoc, const QString& ORIGEN_COMPRA) {
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("02_035"), h_.Caption, 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario))
        return false;
    return Ejecutar(IdDoc, ORIGEN_COMPRA, true);
}

bool Costeo::RevertirCosteo(const QString& IdDoc) {
    if (!h_.ED) return false;
    dbaccess::TsrADO& ed = *h_.ED;
    auto doc = ed.OpenRS(QStringLiteral("SELECT IFNULL(ANULADO, 0) <> 0 AS Anulado FROM documentosentrada WHERE IdDocEnt = ") +
                         ado::sqlLiteral(IdDoc));
    if (!doc) return false;
    const bool anulado = !doc->isEOF() && doc->Fields()[0].Value().cLng() != 0;
    const bool propia = !ed.TransaccionIniciada();
    if (propia && !ed.BEGIN()) return false;
    // Left in the average, the purchase's earlier weighing would count twice once it is costed
    // again.
    const bool ok = (anulado || Repromediar(ed, IdDoc, true)) &&
                    ed.ExecuteSQL(QStringLiteral("UPDATE itemsentradas SET AfectoCosto = 0 WHERE DocRelacionado = ") +
                                  ado::sqlLiteral(IdDoc)) &&
                    (!propia || ed.COMMIT());
    if (!ok && propia && ed.TransaccionIniciada()) ed.ROLLBACK();
    return ok;
}

bool Costeo::RevertirCosteoAutorizado(const QString& IdDoc) {
    QString accion, mensaje, usuario;
    if (!GeneralPRG::Autorizar(QStringLiteral("02_030"), h_.Caption, 5, QString(), accion, mensaje,
                               QStringLiteral("BD"), usuario)) {
        Ask::msgBox(QStringLiteral("No tiene privilegios suficientes para este procedimiento"));
        return false;
    }
    if (!h_.ED) return false;
    if (h_.ED->BEGIN() && RevertirCosteo(IdDoc) && h_.ED->COMMIT()) {
        Ask::msgBox(QStringLiteral("Proceso terminado"));
        return true;
    }
    h_.ED->ROLLBACK();
    Ask::msgBox(QStringLiteral("No se completo el procedimiento, intente de nuevo o consulte a Soporte"));
    return false;
}

bool Costeo::Ejecutar(QString& IdDoc, const QString& ORIGEN_COMPRA, bool establecer) {
    dbaccess::TsrADO& ed = *h_.ED;
    const bool importada = ORIGEN_COMPRA == QStringLiteral("IMP");
    const bool simplificado = h_.Regimen.toUpper() == QStringLiteral("SIMPLIFICADO");
    const QString tipo = h_.TipoDoc.trimmed().toUpper();

    // Step 1: date and month.
    const Variant vFecha = h_.Field(QStringLiteral("Fecha"), Variant(QString()));
    if (vFecha.isNull() || vFecha.toText().trimmed().isEmpty()) {
        Ask::msgBox(QStringLiteral("Este documento no tiene [Fecha]. Hasta que no corrija esto no podrá ponderar costos"));
        return false;
    }
    const double serial = vFecha.cDate();
    const QDate fecha = VbDate::toQDate(serial);
    const QString mesDoc = fecha.toString(QStringLiteral("yyMM"));
    if (mesDoc != h_.MesSesion) {
        Ask::msgBox(QStringLiteral("Este documento no pertenece a este mes. Cambie la Fecha de Sesion a << ") +
                    VbFormat::format(Variant::fromDate(serial), QStringLiteral("Short Date")) +
                    QStringLiteral(" >> para poder ponderar costos"));
        return false;
    }
    IdDoc = h_.IdRS;
    const QString llave = ado::sqlLiteral(IdDoc);
    const QString fechaSQL = fecha.toString(QStringLiteral("yyyy/MM/dd"));

    bool resultado = false;
    StepRunner run(h_.Depuracion);
    run.setMessagePrefix(QStringLiteral("Ocurrió el error No. "));
    run.setRollback([&ed] {
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
    });
    auto fallar = [&](const QString& texto, int estilo = vbOKOnly, const QString& titulo = QString()) {
        if (ed.TransaccionIniciada()) ed.ROLLBACK();
        if (!texto.isEmpty()) Ask::msgBox(texto, estilo, titulo);
        return false;
    };

    // The lines' VAT rates and cost columns, when the costing can end in its one final write, go
    // with that write: each line is then written once (one closed-month check and one undo
    // record a line, not two). The read of the pending lines computes the same values from the
    // lines' own columns. Whatever else ends the run writes them first, so that they stay as
    // the preparation leaves them.
    struct Diferida {
        QString juntas;                     // the preparation's statement
        QString tarifas, reparto, columnas; // its steps alone, when it fails (no freight split: empty)
        QString contenedor;                 // the headers' container fix, after the rates (empty: none)
        QString iva, flete;                 // each line's new rate and freight share, as stored
        QString costo, costoIN, costoIM, dtoFN; // its cost columns, before the column's rounding
    };
    std::optional<Diferida> diferida;

    // Steps 2 to 8: preparation, each statement on its own.
    bool seguir = false;
    bool terminado = false;
    const bool preparado = run.step(QStringLiteral("preparar"), [&] {
        seguir = false;
        // Step 2: a cost row for every product that has none.
        // Every cost row belongs to a product (its key and foreign key), so equal counts mean no
        // product lacks one, and the search over every product is spared.
        QString insertar = QStringLiteral("INSERT INTO costos (CodProducto)\r\nSELECT p.IdProd\r\nFROM productos p LEFT "
                                          "JOIN costos c ON p.IdProd = c.CodProducto \r\nWHERE ISNULL(c.CodProducto)");
        // The freight method of step 7 (cubic or manual freight writes the header before step 8).
        const Variant metodoV = h_.Field(QStringLiteral("MetodoGasto"), Variant(QStringLiteral("PORCENTAJE")));
        QString metodo = metodoV.isNull() ? QStringLiteral("PORCENTAJE") : metodoV.toText().trimmed().toUpper();
        if (metodo.isEmpty()) metodo = QStringLiteral("PORCENTAJE");
        const bool fleteLineas = metodo == QStringLiteral("CUBICAJE") || metodo == QStringLiteral("MANUAL");
        // Unless the totals read the lines' VAT rates or the header's freight is written from the
        // lines, nothing before step 5 changes what the totals read.
        const bool ivaAntes = (simplificado && h_.ManejaIVA) || fleteLineas;
        // Step 5's totals. The read also tells whether any header lacks its container text; the
        // fix of those headers runs only once the rates are written, and may follow the read,
        // which takes a missing container for none. No row when the document has no line.
        const QString totalesSql =
            (ivaAntes ? QStringLiteral("SELECT IF(ISNULL(d.Flete), 0, d.Flete) Flete, IF(ISNULL(d.DtoFin), 0, d.DtoFin) "
                                       "DtoFin, d.Contenedor, ( SUM( (Cant * ValorUnit) * (1 - IFNULL(DtoDir, 0)) * (1 + "
                                       "IFNULL(Iva, 0)))) AS SubTot")
                      : QStringLiteral("SELECT IF(ISNULL(d.Flete), 0, d.Flete) Flete, IF(ISNULL(d.DtoFin), 0, d.DtoFin) "
                                       "DtoFin, d.Contenedor, ( Sum( (Cant * ValorUnit) * (1 - IFNULL(DtoDir, 0)) )) AS SubTot")) +
            QStringLiteral(", EXISTS(SELECT 1 FROM documentosentrada WHERE Contenedor IS NULL) AS Nulos") + kCRLF +
            QStringLiteral("FROM documentosentrada d LEFT JOIN itemsentradas i ON IdDocEnt = "
                           "DocRelacionado WHERE DocRelacionado = ") +
            llave + QStringLiteral(" GROUP BY DocRelacionado");
        // Step 3's count of pending lines is read in the same query: the insert does not touch
        // them; so are the totals when nothing before them changes what they read.
        int ra = 0;
        const QString contar = QStringLiteral("SELECT (SELECT COUNT(*) FROM productos) - (SELECT COUNT(*) FROM costos) "
                                              "Faltan, (SELECT COUNT(IdEntrada) FROM itemsentradas WHERE "
                                              "DocRelacionado = ") +
                               llave + QStringLiteral(" AND NOT AfectoCosto) Items");
        ado::RecordsetPtr cuentas;
        if (!ivaAntes)
            cuentas = ed.OpenRS(QStringLiteral("SELECT c.*, t.* FROM (") + contar + QStringLiteral(") c LEFT JOIN (") + totalesSql +
                                QStringLiteral(") t ON TRUE"));
        // Read apart when they could not be read together, so that a failing totals read still
        // says so at step 5.
        const bool conTotales = cuentas != nullptr;
        if (!cuentas) cuentas = ed.OpenRS(contar);
        const bool contadas = cuentas && !cuentas->isEOF();
        const QString faltan = contadas ? cuentas->Fields()[QStringLiteral("Faltan")].Value().toText() : QStringLiteral("1");
        if (faltan.trimmed() != QStringLiteral("0")) ed.ExecuteSQL(insertar, ra);

        // Step 3: pending lines and confirmation.
        const QString cuenta = contadas ? cuentas->Fields()[QStringLiteral("Items")].Value().toText() : QString();
        if (cuenta.trimmed().toInt() <= 0) {
            if (establecer) {
                Ask::msgBox(QStringLiteral("Esta compra ya << Ponderó Costos >>. Si desea valorizar estos productos "
                                           "por esta compra ignorando el las compras anteriores, haga Click en << "
                                           "Revertir Costeo >> y Repita ésta opción"));
                resultado = false;
            } else {
                resultado = true;
            }
            terminado = true;
            return;
        }
        const QString pregunta =
            establecer ? QStringLiteral("Esta opción está prevista para costear estos productos por esta compra "
                                        "ignorando la existencia y el Costo anterior") +
                             kCRLF +
                             QStringLiteral("Es importante recordar que la mejor manera de << Costear >> La mercancía "
                                            "es por el método de Promedio Ponderado, ") +
                             kCRLF +
                             QStringLiteral("Solo se recomienda usar esta opción cuando el Costo Anterior está errado "
                                            "o por conveniencia en ocasiones poco usuales") +
                             kCRLF + QStringLiteral("¿Realmente desea Costear estos productos por esta Compra? Si / No ")
                       : QStringLiteral("¿Desea ponderar costos ahora? Si / No ");
        if (!h_.Confirmado && Ask::inputBox(pregunta, QStringLiteral("Advertencia"), QString()).toUpper() != QStringLiteral("SI")) {
            terminado = true;
            return;
        }
        const QString bandera = h_.ManejaIVA ? QStringLiteral("-1") : QStringLiteral("0");
        if (establecer) {
            QString variables = QStringLiteral("SET @RegimenEmp = ") + ado::sqlLiteral(h_.Regimen) +
                                QStringLiteral(", @DocumGra = ") + bandera;
            if (!ed.ExecuteSQL(variables, ra)) {
                Ask::msgBox(QStringLiteral("Ocurrió un error enviando variables al Servidor"), vbInformation, kSinPonderar);
                terminado = true;
                return;
            }
        }

        // Every path from here writes the lines' VAT rates, which would make the totals trigger sum
        // the document again on each line: it is summed once when the preparation ends, or once
        // the deferred lines are written.
        const bool diferible = !establecer && !ivaAntes;
        std::optional<TotalesDiferidos> totales;
        if (!diferible) {
            totales.emplace(ed);
            totales->Entrada(IdDoc);
        }

        // Step 4: VAT rates of the lines (cost setting: every line). Unless the totals read the
        // rates or the header's freight is written from the lines, it goes with step 8's
        // statement, which writes the same lines: a single-table UPDATE assigns left to right,
        // so the line costs read the new rates.
        const QString pendiente = establecer ? QString() : QStringLiteral(" AND NOT i.AfectoCosto");
        const QString ivaSet = QStringLiteral("IVA = IF(") + (establecer ? QStringLiteral("TRUE") : QStringLiteral("NOT AfectoCosto")) +
                               QStringLiteral(", IFNULL((SELECT IF(") + bandera +
                               QStringLiteral(", t.PorIVA / 100, 0) FROM productos p JOIN tarifas t ON p.IVA = t.IdTar "
                                              "WHERE p.IdProd = itemsentradas.CodProducto), IVA), IVA)");
        bool ivaHecho = false;
        const QString ivaSql = QStringLiteral("UPDATE (productos p JOIN itemsentradas i  ON p.IdProd = i.CodProducto) JOIN "
                                              "tarifas t ON p.IVA = t.IdTar\r\nSET i.IVA =  IF(") +
                               bandera + QStringLiteral(", t.PorIVA / 100, 0) WHERE i.DocRelacionado = ") + llave + pendiente;
        auto tarifas = [&] {
            QString iva = ivaSql;
            ivaHecho = ed.ExecuteSQL(iva, ra);
            if (!ivaHecho) {
                Ask::msgBox(QStringLiteral("Ocurrió un error actualizando las tarifas de IVA"), vbInformation, kSinPonderar);
                terminado = true;
            }
            return ivaHecho;
        };
        if (ivaAntes && !tarifas()) return;

        // Step 5: document totals, read with the counts unless the rates had to be written first.
        const ado::RecordsetPtr tot = conTotales ? cuentas : ed.OpenRS(totalesSql);
        const bool totalizado = tot && !tot->isEOF() && !tot->Fields()[QStringLiteral("Nulos")].Value().isNull();
        bool fijar = !totalizado || tot->Fields()[QStringLiteral("Nulos")].Value().cLng() != 0;
        auto contenedores = [&] {
            if (!fijar) return;
            fijar = false;
            QString fijarContenedor = QStringLiteral("UPDATE documentosentrada SET Contenedor = ''  WHERE ISNULL(Contenedor);");
            ed.ExecuteSQL(fijarContenedor, ra);
        };
        if (!totalizado) {
            if (!ivaHecho && !tarifas()) return;
            contenedores();
            Ask::msgBox(QStringLiteral("Ocurrió un error totalizando el documento"), vbInformation, kSinPonderar);
            terminado = true;
            return;
        }
        if (ivaHecho) contenedores();
        const Decimal subTot = Numero(tot->Fields()[QStringLiteral("SubTot")].Value());
        Decimal flete = Numero(tot->Fields()[QStringLiteral("Flete")].Value());
        const Decimal dtoFin = Numero(tot->Fields()[QStringLiteral("DtoFin")].Value());
        const QString contenedor = tot->Fields()[QStringLiteral("Contenedor")].Value().toText().trimmed();

        // Step 6: freight factor, exact.
        Decimal factor;
        if (flete > Decimal() && subTot > Decimal()) factor = flete / subTot;

        // Step 7: freight split. By percentage it goes with step 8's statement, which writes the
        // same lines: a single-table UPDATE assigns left to right, so the line cost reads the new
        // freight share.
        const QString repartoSet = QStringLiteral("CostoFL = (ValorUnit *    (1 - IFNULL(DtoDir, 0)) * ") +
                                   factor.toString() + QStringLiteral(")");
        bool repartir = false;
        if (metodo == QStringLiteral("PORCENTAJE")) {
            repartir = !(!contenedor.isEmpty() && flete <= Decimal());
        } else if (fleteLineas) {
            const QString total = ed.ObtenerDato(QStringLiteral("SELECT SUM(cant*CostoFL) TotGasto FROM itemsentradas "
                                                                "WHERE DocRelacionado = ") +
                                                     llave + QStringLiteral(";"),
                                                 QString(), QString(), QStringLiteral("TotGasto"), QStringLiteral("'"),
                                                 QString(), QString());
            const Currency fleteNuevo = Currency::parse(total.trimmed()).value_or(Currency());
            QString fijar = QStringLiteral("UPDATE documentosentrada SET Flete = ") + Dinero(fleteNuevo) +
                            QStringLiteral(" WHERE  IdDocEnt = ") + llave + QStringLiteral(";");
            if (ed.ExecuteSQL(fijar, ra) && h_.MostrarFlete) h_.MostrarFlete(fleteNuevo);
        }

        // Step 8: line cost columns.
        const QString base = simplificado ? QStringLiteral("(ValorUnit * (1 - IFNULL(DtoDir, 0)) * (1 + IFNULL(IVA, 0)))")
                                          : QStringLiteral("(ValorUnit * (1 - IFNULL(DtoDir, 0)))");
        const QString impuesto = simplificado ? QStringLiteral("0")
                                              : QStringLiteral("(ValorUnit * (1 - IFNULL(DtoDir, 0)) *  IFNULL(IVA, 0) )");
        const QString columnasSet =
            QStringLiteral("Costo = (ValorUnit * (1 - IFNULL(DtoDir, 0)) * (1 + IFNULL(IVA, 0))) + (CostoFL), \r\n") +
            QStringLiteral("CostoIN = ") + base + QStringLiteral(", \r\n") + QStringLiteral("CostoIM = ") + impuesto +
            QStringLiteral(", \r\n") + QStringLiteral("DtoFN = (ValorUnit * (1 - IFNULL(DtoDir, 0)) * ") +
            dtoFin.toString() + QStringLiteral(") \r\n");
        const QString donde = QStringLiteral("WHERE DocRelacionado = ") + llave + QStringLiteral(";");
        const QString split = QStringLiteral("UPDATE itemsentradas AS I SET \r\n") + repartoSet + QStringLiteral("\r\n") + donde;
        const QString columnas = QStringLiteral("UPDATE itemsentradas SET \r\n") + columnasSet + donde;
        if (repartir || !ivaHecho) {
            QString juntas = QStringLiteral("UPDATE itemsentradas SET \r\n") +
                             (ivaHecho ? QString() : ivaSet + QStringLiteral(", \r\n")) +
                             (repartir ? repartoSet + QStringLiteral(", \r\n") : QString()) + columnasSet + donde;
            if (diferible && !ivaHecho) {
                // The same values from the line's own columns (alias i) and its product's tariff
                // (tt, of kTarifaLinea), each as its column stores it where a later one reads it:
                // a multi-table UPDATE does not promise the order of its assignments.
                // "{pendiente}" stands for "the line is pending".
                Diferida d{juntas, ivaSql, repartir ? split : QString(), columnas,
                           fijar ? QStringLiteral("UPDATE documentosentrada SET Contenedor = ''  WHERE ISNULL(Contenedor);")
                                 : QString(),
                           QStringLiteral("CAST(IF({pendiente}, IF(tt.IdTar IS NULL, i.IVA, IF(") + bandera +
                               QStringLiteral(", tt.PorIVA / 100, 0)), i.IVA) AS DECIMAL(7,4))"),
                           repartir ? QStringLiteral("CAST((i.ValorUnit * (1 - IFNULL(i.DtoDir, 0)) * ") + factor.toString() +
                                          QStringLiteral(") AS DECIMAL(19,4))")
                                    : QStringLiteral("i.CostoFL"),
                           {}, {}, {}, {}};
                const QString neto = QStringLiteral("(i.ValorUnit * (1 - IFNULL(i.DtoDir, 0))");
                const QString conIva = neto + QStringLiteral(" * (1 + IFNULL(") + d.iva + QStringLiteral(", 0)))");
                d.costo = conIva + QStringLiteral(" + (") + d.flete + u')';
                d.costoIN = simplificado ? conIva : neto + u')';
                d.costoIM = simplificado ? QStringLiteral("0")
                                         : neto + QStringLiteral(" * IFNULL(") + d.iva + QStringLiteral(", 0))");
                d.dtoFN = neto + QStringLiteral(" * ") + dtoFin.toString() + u')';
                diferida = std::move(d);
                seguir = true;
                return;
            }
            if (ed.ExecuteSQL(juntas, ra)) {
                contenedores();
                seguir = true;
                return;
            }
            // It wrote nothing: the statements alone, in their order, tell which one fails.
            if (!ivaHecho) {
                if (!tarifas()) return;
                contenedores();
            }
        }
        if (repartir) {
            QString reparto = split;
            if (!ed.ExecuteSQL(reparto, ra)) {
                Ask::msgBox(QStringLiteral("Ocurrió un error actualizando la variable [CostoFL]"), vbInformation,
                            kSinPonderar);
                terminado = true;
                return;
            }
        }
        QString lineas = columnas;
        if (!ed.ExecuteSQL(lineas, ra)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error preparando datos para Ponderar Costos"), vbInformation,
                        kSinPonderar);
            terminado = true;
            return;
        }
        seguir = true;
    });
    // Writes the deferred lines as the preparation would have; false (its message shown) when
    // they could not be written.
    auto asentar = [&]() -> bool {
        if (!diferida) return true;
        Diferida d = std::move(*diferida);
        diferida.reset();
        int ra = 0;
        TotalesDiferidos totales(ed);
        totales.Entrada(IdDoc);
        if (ed.ExecuteSQL(d.juntas, ra)) {
            if (!d.contenedor.isEmpty()) ed.ExecuteSQL(d.contenedor, ra);
            return true;
        }
        // It wrote nothing: the statements alone, in their order, tell which one fails.
        if (!ed.ExecuteSQL(d.tarifas, ra)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error actualizando las tarifas de IVA"), vbInformation, kSinPonderar);
            return false;
        }
        if (!d.contenedor.isEmpty()) ed.ExecuteSQL(d.contenedor, ra);
        if (!d.reparto.isEmpty() && !ed.ExecuteSQL(d.reparto, ra)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error actualizando la variable [CostoFL]"), vbInformation, kSinPonderar);
            return false;
        }
        if (!ed.ExecuteSQL(d.columnas, ra)) {
            Ask::msgBox(QStringLiteral("Ocurrió un error preparando datos para Ponderar Costos"), vbInformation, kSinPonderar);
            return false;
        }
        return true;
    };
    // Any way out but the final write leaves the lines prepared.
    struct AlSalir {
        std::function<void()> f;
        ~AlSalir() { f(); }
    } alSalir{[&] {
        try {
            asentar();
        } catch (...) {
        }
    }};
    if (!preparado || terminado || !seguir) return resultado;

    // Step 9: pending lines, read with their stock and previous costs in one pass, and the
    // transaction. Each line is worked out in memory in its order; a product's later line
    // weighs against what its earlier line left. Costs and marks are written at the end.
    // The view's columns the costing reads, by position; converted inside each line's step.
    enum Col { cOrigen, cExistencia, cCostoIMP, cGastoIMP, cCostoBase, cImpuesto, cGasto, cDescFN, cCant,
               cCostoUS, cCostoIN, cCostoIM, cCostoFL, cDtoFN, kCols };
    static const char* const kNombres[kCols] = {"Origen",  "Existencia", "CostoIMP", "GastoIMP", "CostoBase",
                                                "Impuesto", "Gasto",     "DescFN",   "Cant",     "CostoUS",
                                                "CostoIN",  "CostoIM",   "CostoFL",  "DtoFN"};
    struct Linea {
        LineaPendiente p;
        std::array<Variant, kCols> v;
        bool leida = false;  // the view gave its row
        bool doble = false;  // ... more than once
    };
    std::vector<Linea> lineas;
    // The view gives one row per pending line in the lines' order, so it is the read of the
    // pending lines as well. When it cannot be read, the lines are read alone and the first
    // one reports that its stock could not be had.
    auto& vistas = dataforms::VistasAPP();
    vistas.setEntornoDatos(&ed);
    auto vista = vistas.IdSql(QStringLiteral("01ExistProdPonCos"), QStringLiteral("VISTA"));
    bool leidas = false;
    if (vista) {
        vista->setParametro(QStringLiteral("FechaDoc = ") + fechaSQL);
        vista->setParametro(QStringLiteral("IDDOC = ") + IdDoc);
        const bool generada = vistas.GenerarSQL(vista);
        // Deferred lines: their cost columns as the preparation will write them.
        if (generada && diferida) {
            QString sql = vista->StrSQL.trimmed();
            while (sql.endsWith(u';')) sql = sql.chopped(1).trimmed();
            const QString pendiente = QStringLiteral("NOT i.AfectoCosto");
            auto guardado = [](const QString& e) { return QStringLiteral("CAST(") + e + QStringLiteral(" AS DECIMAL(19,4))"); };
            vista->StrSQL = QStringLiteral("SELECT v.*, ") + guardado(Pendiente(diferida->flete, pendiente)) +
                            QStringLiteral(" PrepCostoFL, ") + guardado(Pendiente(diferida->costoIN, pendiente)) +
                            QStringLiteral(" PrepCostoIN, ") + guardado(Pendiente(diferida->costoIM, pendiente)) +
                            QStringLiteral(" PrepCostoIM, ") + guardado(Pendiente(diferida->dtoFN, pendiente)) +
                            QStringLiteral(" PrepDtoFN FROM (") + sql +
                            QStringLiteral(") v JOIN itemsentradas i ON i.IdEntrada = v.IdEntrada") + kTarifaLinea +
                            QStringLiteral(" ORDER BY v.Orden, v.IdEntrada");
        }
        if (generada && vistas.ABRIR(vista) && vista->Rs1 &&
            vista->Rs1->Fields().contains(QStringLiteral("Orden"))) {
            leidas = true;
            QHash<QString, size_t> porLinea;
            auto& rs = vista->Rs1;
            const ado::Fields campos = rs->Fields();
            int pos[kCols];
            for (int k = 0; k < kCols; ++k) pos[k] = campos.indexOf(QString::fromLatin1(kNombres[k]));
            if (diferida) {
                pos[cCostoFL] = campos.indexOf(QStringLiteral("PrepCostoFL"));
                pos[cCostoIN] = campos.indexOf(QStringLiteral("PrepCostoIN"));
                pos[cCostoIM] = campos.indexOf(QStringLiteral("PrepCostoIM"));
                pos[cDtoFN] = campos.indexOf(QStringLiteral("PrepDtoFN"));
            }
            const int pId = campos.indexOf(QStringLiteral("IdEntrada")), pCod = campos.indexOf(QStringLiteral("CodProducto")),
                      pOrden = campos.indexOf(QStringLiteral("Orden")), pNombre = campos.indexOf(QStringLiteral("NombreProd"));
            auto valor = [&campos](int i) { return i < 0 ? Variant() : campos.Item(i).Value(); };
            for (rs->MoveFirst(); !rs->isEOF(); rs->MoveNext()) {
                const QString id = valor(pId).toText();
                // A line that reads twice cannot be told apart.
                if (porLinea.contains(id)) {
                    lineas[porLinea.value(id)].doble = true;
                    continue;
                }
                porLinea.insert(id, lineas.size());
                Linea l{{id, valor(pCod).toText(), static_cast<int>(valor(pOrden).cLng()), valor(pNombre).toText()}, {}};
                for (int k = 0; k < kCols; ++k) l.v[k] = valor(pos[k]);
                l.leida = true;
                lineas.push_back(std::move(l));
            }
        }
    }
    if (!leidas) {
        auto rs = ed.OpenRS(QStringLiteral("SELECT i.IdEntrada, i.CodProducto, i.Orden, p.NomProd AS NombreProd FROM "
                                           "itemsentradas i LEFT JOIN productos p ON p.IdProd = i.CodProducto WHERE "
                                           "i.DocRelacionado = ") +
                            llave + QStringLiteral(" AND NOT i.AfectoCosto ORDER BY i.Orden, i.IdEntrada;"));
        if (!rs) {
            Ask::msgBox(QStringLiteral("No fué posible ponderar costos porque no se pudo acceder a los << items >> de la "
                                       "compra"));
            return false;
        }
        for (; !rs->isEOF(); rs->MoveNext())
            lineas.push_back({{rs->Fields()[QStringLiteral("IdEntrada")].Value().toText(),
                               rs->Fields()[QStringLiteral("CodProducto")].Value().toText(),
                               static_cast<int>(rs->Fields()[QStringLiteral("Orden")].Value().cLng()),
                               rs->Fields()[QStringLiteral("NombreProd")].Value().toText()},
                              {}});
    }
    if (lineas.empty()) return false;
    // Unless imported costs are written line by line, the lines are worked out in memory and
    // every write of the run goes in one statement at the end, atomic by itself, so no
    // transaction is opened for it. An open transaction or a missing connection still fails
    // here, as opening one would.
    bool enUna = leidas && !importada;
    for (const Linea& l : lineas)
        if (l.v[cOrigen].toText().trimmed().toUpper() == QStringLiteral("IMP")) enUna = false;
    const QString sinTransaccion = QStringLiteral("No se pudo inciar una nueva transaccion en el Servidor");
    if (!enUna || ed.TransaccionIniciada() || !ed.CN()) {
        if (!asentar()) return false;
        if (!ed.BEGIN()) return fallar(sinTransaccion);
    }

    // Step 10: backup of the imported costs.
    if (importada) {
        QString respaldo = QStringLiteral("UPDATE productos p JOIN itemsentradas i ON p.IdProd = i.CodProducto\r\nSET "
                                          "i.bk_CostoIMP = p.CostoIMP, i.bk_GastoIMP = p.Gasto \r\nWHERE "
                                          "i.DocRelacionado = ") +
                           llave + QStringLiteral(" AND NOT i.AfectoCosto;");
        int ra = 0;
        if (!ed.ExecuteSQL(respaldo, ra))
            return fallar(QStringLiteral("No fué posible ponderar costos porque no se pudieron salvar los costos actuales"));
    }

    // What this costing leaves in a product's cost row.
    struct Producto {
        Currency base, impuesto, gasto, desc, imp, gastoImp;
        Currency val, uc, mayor, menor;
        bool escrito = false;
    };
    QHash<QString, Producto> productos;
    // Units of each product this run has weighed or ignored so far: its later lines hold them.
    QHash<QString, Decimal> recibidas;
    QStringList marcas;
    // Per marked line, what it weighed against: the units held and the costs before it (none
    // for a line the costing ignored).
    std::vector<QStringList> historia;

    enum class Fin { Sigue, Falso };
    for (size_t n = 0; n < lineas.size(); ++n) {
        const LineaPendiente& l = lineas[n].p;
        const Linea& fila = lineas[n];
        const QString N = QString::number(n + 1);
        const QString item = QStringLiteral("el item No. ") + N;
        const QString nombre = kCRLF + QStringLiteral("<< ") + l.Nombre + QStringLiteral(" >>");
        Fin fin = Fin::Sigue;
        const bool ok = run.step(QStringLiteral("linea ") + N, [&] {
            fin = Fin::Falso;
            int ra = 0;
            // Step 11: the line's stock and previous cost.
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
            GeneralPRG::AvisoEstado(QStringLiteral("Actualizando item No. ") + N);
            if (!leidas) {
                fallar(QStringLiteral("No fué posible ponderar costos porque no se pudo obtener informacion sobre ") +
                       item + nombre);
                return;
            }
            if (!fila.leida) {
                fallar(QStringLiteral("No fué posible ponderar costos porque no se pudo obtener informacion sobre ") +
                       item);
                return;
            }
            if (fila.doble) {
                fallar(QStringLiteral("No fué posible ponderar costos porque no se pudo obtener informacion sobre ") +
                       item + nombre);
                return;
            }
            auto campo = [&fila](Col c) -> const Variant& { return fila.v[c]; };
            // A product's earlier line in this purchase left its costs here.
            const bool previo = productos.contains(l.CodProducto);
            Producto antes;
            if (previo) {
                antes = productos.value(l.CodProducto);
            } else {
                antes.imp = Moneda(campo(cCostoIMP));
                antes.gastoImp = Moneda(campo(cGastoIMP));
                antes.base = Moneda(campo(cCostoBase));
                antes.impuesto = Moneda(campo(cImpuesto));
                antes.gasto = Moneda(campo(cGasto));
                antes.desc = Moneda(campo(cDescFN));
            }

            // Step 12: the purchase's values.
            const bool impProd = campo(cOrigen).toText().trimmed().toUpper() == QStringLiteral("IMP");
            // Cost setting, cost adjustments and a company that does not average take the
            // purchase's values whatever the stock.
            const bool promedia = !establecer && tipo != QStringLiteral("AC") &&
                                  h_.TipoEmpresa.toUpper() != QStringLiteral("COMERCIAL_SIMP");
            // Below zero when more was issued than received; it weighs as none.
            const Decimal existencia = Numero(campo(cExistencia)) + recibidas.value(l.CodProducto);
            Decimal E = promedia ? existencia : Decimal();
            const Decimal C = Numero(campo(cCant));
            const Currency costoUS = Moneda(campo(cCostoUS));
            const Currency antImp = establecer ? Currency() : antes.imp;
            const Currency antGastoImp = establecer ? Currency() : antes.gastoImp;
            const Currency antBase = establecer ? Currency() : antes.base;
            const Currency antImpuesto = establecer ? Currency() : antes.impuesto;
            const Currency antGasto = establecer ? Currency() : antes.gasto;
            const Currency antDesc = establecer ? Currency() : antes.desc;
            Currency B = Moneda(campo(cCostoIN));
            Currency T = Moneda(campo(cCostoIM));
            if (!establecer && simplificado) {
                B = B + T;
                T = Currency();
            }
            const Currency F = Moneda(campo(cCostoFL));
            const Currency D = Moneda(campo(cDtoFN));
            const Currency U = B + T + F - D;

            Currency nBase = B, nImpuesto = T, nGasto = F, nDesc = D, nImp = costoUS, nGastoImp = F;
            if (!establecer) {
                // Step 13: a line without purchase cost.
                if (B <= Currency()) {
                    const QString texto =
                        QStringLiteral("Hay una inconsistencia con el item No. ") + N +
                        QStringLiteral(". No se digitó ValorUnitario para el producto: ") + kCRLF + QStringLiteral("<< ") +
                        l.Nombre + QStringLiteral(" >>") + kCRLF +
                        QStringLiteral("Puede tratarse de un obsequio del proveedor, una bonificación en especie o un "
                                       "error de digitación.") +
                        kCRLF +
                        QStringLiteral("Ignorar Item: Marca el Item como si hubiera ponderado pero no altera el Costo "
                                       "Promedio Ponderado (CostoPP)") +
                        kCRLF +
                        (E > Decimal() ? QStringLiteral("Ponderar Item: Pondera con << CostoCompra >> cero (0)")
                                       : QStringLiteral("Ponderar Item: ADVERTENCIA: No hay Existencia anterior, si usa "
                                                        "esta opción el producto quedará con costo CERO (0)")) +
                        kCRLF +
                        QStringLiteral("Dejar Pendiente: Permite continuar con el resto de la Compra dejando este item "
                                       "pendiente") +
                        kCRLF + QStringLiteral("¿Que desea hacer?");
                    const int r = DlgPersonal::MensajePersonal(
                        QStringLiteral("Inconsistencia Ponderando Costos"), texto,
                        QStringLiteral("Cancelar; Ignorar item; Ponderar Item; Dejar Pendiente"), 0, 0, 2400);
                    if (r == 0) {
                        fallar(QString());
                        return;
                    }
                    if (impProd ? antImp <= Currency() : antBase <= Currency()) E = Decimal();
                    if (C <= Decimal()) {
                        fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                               QStringLiteral(" no tiene Cant") + nombre);
                        return;
                    }
                    if (r == 3) {
                        fin = Fin::Sigue;
                        return;
                    }
                    if (r == 1) {
                        // Marked as costed, its product's costs untouched; its units are held
                        // by the product's later lines all the same.
                        marcas << ado::sqlLiteral(l.IdEntrada);
                        // Marked, with no history.
                        historia.push_back({ado::sqlLiteral(l.IdEntrada), QStringLiteral("NULL"), QStringLiteral("NULL"),
                                            QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("NULL")});
                        recibidas.insert(l.CodProducto, recibidas.value(l.CodProducto) + C);
                        fin = Fin::Sigue;
                        return;
                    }
                } else if (C <= Decimal()) {
                    // A line without quantity would divide the average by the stock alone.
                    fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                           QStringLiteral(" no tiene Cant") + nombre);
                    return;
                }

                // Step 14: weighted average.
                if (E > Decimal()) {
                    if (impProd) {
                        nImp = Ponderar(antImp, E, costoUS, C);
                        nGastoImp = Ponderar(antGastoImp, E, F, C);
                    }
                    nBase = Ponderar(antBase, E, B, C);
                    if (B == Currency()) {
                        const QString aviso =
                            QStringLiteral("Esta a punto de ponderar con CostoCompra CERO (0) el producto: ") + kCRLF +
                            QStringLiteral("<< ") + l.Nombre + QStringLiteral(" >>") + kCRLF + QStringLiteral("Exist: ") +
                            Miles(Variant(E)) + QStringLiteral("    CostoBaseAnterior: ") + Miles(Variant(antBase)) +
                            kCRLF + QStringLiteral("CantCompra: ") + Miles(Variant(C)) +
                            QStringLiteral("    CostoBaseCompra: ") + Miles(Variant(B)) + kCRLF +
                            QStringLiteral("Si continua se establecerá como Nuevo CostoBase: ") + Miles(Variant(nBase)) +
                            kCRLF + QStringLiteral("¿Está seguro que desea contunuar?");
                        if (Ask::msgBox(aviso, vbYesNo, QStringLiteral("Advertencia...")) != vbYes) {
                            fallar(QString());
                            return;
                        }
                    }
                    nImpuesto = Ponderar(antImpuesto, E, T, C);
                    nGasto = Ponderar(antGasto, E, F, C);
                    nDesc = Ponderar(antDesc, E, D, C);
                }
            }
            const Currency nVal = nBase + nImpuesto + nGasto - nDesc;

            // Step 15: imported product costs.
            Producto despues = antes;
            if (impProd) {
                if (nImp > Currency()) {
                    QString prod = QStringLiteral("UPDATE productos SET \r\nCostoIMP = ") + Dinero(nImp) +
                                   QStringLiteral(", \r\nGasto = ") + Dinero(nGastoImp) +
                                   QStringLiteral(" \r\nWHERE IdProd = ") + ado::sqlLiteral(l.CodProducto);
                    if (!ed.ExecuteSQL(prod, ra)) {
                        fallar(QStringLiteral("Ocurrió un error mientras intentaba ponderar costos para ") + item + nombre,
                               vbInformation, QStringLiteral("Ponderando costo en moneda extranjera"));
                        return;
                    }
                    despues.imp = nImp;
                    despues.gastoImp = nGastoImp;
                } else if (importada) {
                    fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                           QStringLiteral(" corresponde a un producto Importado y no tiene CostoUS") + nombre);
                    return;
                } else if (Ask::msgBox(QStringLiteral("El item No. ") + N +
                                           QStringLiteral(" corresponde a un producto Importado y no tiene CostoUS") +
                                           nombre + kCRLF +
                                           QStringLiteral("¿Desea continuar y ponderar solo el costo en pesos?"),
                                       vbYesNo, QStringLiteral("Advertencia")) != vbYes) {
                    fallar(QString());
                    return;
                }
            } else if (importada) {
                GeneralPRG::AvisoEstado(QStringLiteral("El item No. ") + N +
                                        QStringLiteral(" corresponde a un producto NACIONAL y se está ingresando por una "
                                                       "Compra Importada << ") +
                                        l.Nombre + QStringLiteral(" >>"));
            }

            // Step 16: the cost row; step 17: the highest and lowest valued cost of the run.
            if (nBase <= Currency()) {
                fallar(QStringLiteral("No fué posible ponderar costos porque ") + item +
                       QStringLiteral(" es un producto Nacional y no tiene Costo en pesos") + nombre);
                return;
            }
            despues.base = nBase;
            despues.impuesto = nImpuesto;
            despues.gasto = nGasto;
            despues.desc = nDesc;
            despues.val = nVal;
            despues.uc = establecer ? nVal : U;
            despues.mayor = despues.escrito && despues.mayor > nVal ? despues.mayor : nVal;
            despues.menor = despues.escrito && despues.menor < nVal ? despues.menor : nVal;
            despues.escrito = true;
            productos.insert(l.CodProducto, despues);
            // Step 18: the line is costed.
            marcas << ado::sqlLiteral(l.IdEntrada);
            // What it weighed against, the stock as it was (none when it did not average) and
            // the costs before it, so that an earlier purchase's annulment or its reversal
            // weighs it again as it was weighed.
            historia.push_back({ado::sqlLiteral(l.IdEntrada), promedia ? existencia.toString() : QStringLiteral("NULL"),
                                Dinero(antes.base), Dinero(antes.impuesto), Dinero(antes.gasto), Dinero(antes.desc)});
            recibidas.insert(l.CodProducto, recibidas.value(l.CodProducto) + C);
            fin = Fin::Sigue;
        }, StepRunner::Ignorable::No);
        if (!ok || fin == Fin::Falso) {
            if (ed.TransaccionIniciada()) ed.ROLLBACK();
            return false;
        }
    }

    // The cost rows of the run; rows exist for every product (step 2). The statistics keep the
    // highest and lowest valued cost among the stored one and the run's.
    const bool conFecha = tipo != QStringLiteral("AC");
    std::vector<QStringList> filas;
    for (auto it = productos.cbegin(); it != productos.cend(); ++it) {
        const Producto& p = it.value();
        if (!p.escrito) continue;
        filas.push_back({ado::sqlLiteral(it.key()), QStringLiteral("'") + fechaSQL + QStringLiteral("'"), Dinero(p.base),
                         Dinero(p.impuesto), Dinero(p.gasto), Dinero(p.desc), Dinero(p.val), Dinero(p.uc), Dinero(p.mayor),
                         Dinero(p.menor)});
    }
    const QString listaMarcas = marcas.join(QStringLiteral(", "));
    // The marked lines' history as a derived table keyed by line.
    QString tablaHistoria = QStringLiteral("SELECT NULL IdEntrada,NULL ExisCosto,NULL AntBase,NULL AntImpuesto,NULL AntGasto,"
                                           "NULL AntDescFN");
    for (size_t f = 0; f < historia.size(); ++f) {
        const QStringList& h = historia[f];
        if (f == 0)
            tablaHistoria = QStringLiteral("SELECT %1 IdEntrada,%2 ExisCosto,%3 AntBase,%4 AntImpuesto,%5 AntGasto,%6 AntDescFN")
                                .arg(h[0], h[1], h[2], h[3], h[4], h[5]);
        else
            tablaHistoria += (f == 1 ? QStringLiteral(" UNION ALL VALUES\r\n(") : QStringLiteral(",\r\n(")) +
                             h.join(u',') + u')';
    }
    if (marcas.isEmpty() && !ed.TransaccionIniciada()) return asentar();
    // One place in the costing order for the whole run, the lines' order within it: a value per
    // row would follow the order the UPDATE visits the rows in, not the lines'.
    auto historiaSet = [](const QString& secuencia) {
        return QStringLiteral("i.ExisCosto=h.ExisCosto,i.AntBase=h.AntBase,i.AntImpuesto=h.AntImpuesto,"
                              "i.AntGasto=h.AntGasto,i.AntDescFN=h.AntDescFN,i.SecCosto=") +
               secuencia;
    };
    if (!ed.TransaccionIniciada()) {
        // The marks and the cost rows in one statement. Each cost row is written once however
        // many marked lines carry its product, and each assignment reads only the run's values
        // and the column it writes. The run's highest and lowest valued cost are sent only when
        // some product's differ from its last one (it had more than one line).
        bool extremos = false;
        for (auto it = productos.cbegin(); it != productos.cend(); ++it)
            if (it->escrito && (it->mayor != it->val || it->menor != it->val)) extremos = true;
        static const char* const kColumnas[] = {"CodProducto", "FechaUC", "CostoBase", "Impuesto", "Gasto",
                                                "DescFN",      "CostoVAL", "CostoUC",  "CostoMA",  "CostoME"};
        const int columnas = extremos ? 10 : 8;
        QString todo = QStringLiteral("UPDATE itemsentradas i");
        if (diferida) todo += kTarifaLinea;
        if (!filas.empty()) {
            QString tabla = QStringLiteral("SELECT ");
            for (int k = 0; k < columnas; ++k) {
                if (k == 1) continue;  // the date is one for all
                tabla += (k ? QStringLiteral(",") : QString()) + filas[0][k] + QStringLiteral(" ") +
                         QLatin1String(kColumnas[k]);
            }
            for (size_t f = 1; f < filas.size(); ++f) {
                tabla += f == 1 ? QStringLiteral(" UNION ALL VALUES\r\n(") : QStringLiteral(",\r\n(");
                for (int k = 0; k < columnas; ++k) {
                    if (k == 1) continue;
                    tabla += (k ? QStringLiteral(",") : QString()) + filas[f][k];
                }
                tabla += QStringLiteral(")");
            }
            todo += QStringLiteral(" LEFT JOIN (costos c JOIN (") + tabla +
                    QStringLiteral(") v ON v.CodProducto=c.CodProducto) ON c.CodProducto=i.CodProducto");
        }
        todo += QStringLiteral(" LEFT JOIN (") + tablaHistoria + QStringLiteral(") h ON h.IdEntrada=i.IdEntrada");
        // The run's place, taken once: a derived table with LIMIT is filled before the rows are
        // visited, never merged into the statement.
        todo += QStringLiteral(" JOIN (SELECT UUID_SHORT() Sec LIMIT 1) q");
        if (diferida) {
            // Every line of the document takes its prepared columns; the marked ones (those with
            // a row in h) their mark and history as well.
            const QString pendiente = QStringLiteral("(h.IdEntrada IS NOT NULL OR NOT i.AfectoCosto)");
            const std::pair<const char*, const QString*> preparadas[] = {
                {"IVA", &diferida->iva},         {"CostoFL", &diferida->flete}, {"Costo", &diferida->costo},
                {"CostoIN", &diferida->costoIN}, {"CostoIM", &diferida->costoIM}, {"DtoFN", &diferida->dtoFN}};
            todo += QStringLiteral("\r\nSET ");
            for (const auto& [columna, valor] : preparadas)
                todo += QStringLiteral("i.") + QLatin1String(columna) + u'=' + Pendiente(*valor, pendiente) +
                        QStringLiteral(",\r\n");
            todo += QStringLiteral("i.AfectoCosto=IF(h.IdEntrada IS NULL,i.AfectoCosto,-1)");
            for (const char* c : {"ExisCosto", "AntBase", "AntImpuesto", "AntGasto", "AntDescFN"})
                todo += QStringLiteral(",i.%1=IF(h.IdEntrada IS NULL,i.%1,h.%1)").arg(QLatin1String(c));
            todo += QStringLiteral(",i.SecCosto=IF(h.IdEntrada IS NULL,i.SecCosto,q.Sec)");
        } else {
            todo += QStringLiteral("\r\nSET i.AfectoCosto=-1,") + historiaSet(QStringLiteral("q.Sec"));
        }
        if (!filas.empty()) {
            const QString ma = extremos ? QStringLiteral("v.CostoMA") : QStringLiteral("v.CostoVAL");
            const QString me = extremos ? QStringLiteral("v.CostoME") : QStringLiteral("v.CostoVAL");
            todo += QStringLiteral(",\r\n") + (conFecha ? QStringLiteral("c.FechaUC=") + filas[0][1] + QStringLiteral(",") : QString()) +
                    QStringLiteral("c.CostoBase=v.CostoBase,c.Impuesto=v.Impuesto,c.Gasto=v.Gasto,c.DescFN=v.DescFN,"
                                   "c.CostoVAL=v.CostoVAL,c.CostoPP=v.CostoVAL,c.CostoUC=v.CostoUC,\r\n") +
                    QStringLiteral("c.CostoMA=IF(ISNULL(c.CostoMA) OR %1>c.CostoMA,%1,c.CostoMA),\r\n"
                                   "c.CostoME=IF(ISNULL(c.CostoME) OR c.CostoME=0 OR %2<c.CostoME,%2,c.CostoME)")
                        .arg(ma, me);
        }
        todo += diferida ? QStringLiteral("\r\nWHERE i.DocRelacionado = ") + llave
                         : QStringLiteral("\r\nWHERE i.IdEntrada IN (") + marcas.join(QStringLiteral(",")) + QStringLiteral(")");
        int ra = 0;
        if (!diferida) {
            if (ed.ExecuteSQL(todo, ra)) return true;
        } else {
            // The new rates would make the totals trigger sum the document on every line.
            TotalesDiferidos totales(ed);
            totales.Entrada(IdDoc);
            if (ed.ExecuteSQL(todo, ra)) {
                const QString contenedor = diferida->contenedor;
                diferida.reset();
                if (!contenedor.isEmpty()) {
                    QString fijar = contenedor;
                    ed.ExecuteSQL(fijar, ra);
                }
                return true;
            }
        }
        // It wrote nothing; the lines are prepared on their own and the writes made again one by
        // one in a transaction, so that a failure names the statement that failed.
        if (!asentar()) return false;
        if (!ed.BEGIN()) return fallar(sinTransaccion);
    }
    if (!filas.empty()) {
        QStringList valores;
        for (const QStringList& f : filas) valores << QStringLiteral("(") + f.join(QStringLiteral(", ")) + QStringLiteral(")");
        QString costos =
            QStringLiteral("INSERT INTO costos (CodProducto, FechaUC, CostoBase, Impuesto, Gasto, DescFN, CostoVAL, CostoUC, "
                           "CostoMA, CostoME) VALUES \r\n") +
            valores.join(QStringLiteral(",\r\n")) +
            QStringLiteral("\r\nON DUPLICATE KEY UPDATE \r\n") +
            (conFecha ? QStringLiteral("FechaUC = VALUES(FechaUC), \r\n") : QString()) +
            QStringLiteral("CostoMA = IF(ISNULL(CostoMA) OR VALUES(CostoMA) > CostoMA, VALUES(CostoMA), CostoMA), \r\n"
                           "CostoME = IF(ISNULL(CostoME) OR CostoME = 0 OR VALUES(CostoME) < CostoME, VALUES(CostoME), "
                           "CostoME), \r\n"
                           "CostoBase = VALUES(CostoBase), Impuesto = VALUES(Impuesto), Gasto = VALUES(Gasto), "
                           "DescFN = VALUES(DescFN), \r\n"
                           "CostoVAL = VALUES(CostoVAL), CostoPP = VALUES(CostoVAL), CostoUC = VALUES(CostoUC)");
        int ra = 0;
        if (!ed.ExecuteSQL(costos, ra))
            return fallar(QStringLiteral("Ocurrió un error mientras intentaba ponderar costos"), vbInformation, kEnPesos);
    }
    if (!marcas.isEmpty()) {
        auto sec = ed.OpenRS(QStringLiteral("SELECT CAST(UUID_SHORT() AS CHAR)"));
        if (!sec || sec->isEOF())
            return fallar(QStringLiteral("Ocurrió un error mientras intentaba ponderar costos"), vbInformation, kEnPesos);
        QString marca = QStringLiteral("UPDATE itemsentradas i LEFT JOIN (") + tablaHistoria +
                        QStringLiteral(") h ON h.IdEntrada=i.IdEntrada SET i.AfectoCosto=-1,") +
                        historiaSet(sec->Fields()[0].Value().toText()) +
                        QStringLiteral(" WHERE i.IdEntrada IN (") + listaMarcas + QStringLiteral(")");
        int ra = 0;
        if (!ed.ExecuteSQL(marca, ra))
            return fallar(QStringLiteral("No se pudo actualizar el campo [AfectoCosto] de los items de la compra"),
                          vbInformation, kEnPesos);
    }
    // Step 19.
    return ed.COMMIT();
}

}  // namespace telvar::documents
