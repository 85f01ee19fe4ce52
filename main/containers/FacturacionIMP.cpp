/*
 * Supplies the SQL texts and small calculations used to invoice a container by client mark. Two
 * query templates are picked by name and filled in one of two ways: with the values written into
 * the text, or with the quoted ones bound as parameters; both ways end in the same routine for
 * bare placeholders. Lookups in a keyed collection fall back to a default when a key is absent.
 * The manual numbering keeps its counter and prefix between calls, so one object must serve a
 * whole run.
 */
#include "FacturacionIMP.h"
#include "FinLinea.h"

#include "GeneralPRG.h"
#include "SqlLexer.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace telvar::containers {

namespace {


// The line break also separates words: some template lines end without a space and the next starts
// with a keyword.
QString Unir(std::initializer_list<const char*> lineas) {
    QStringList l;
    for (const char* t : lineas) l << QString::fromUtf8(t);
    return l.join(kCrLf);
}

const QString& DisponibleMarca() {
    static const QString t = Unir({
        "SELECT CodProducto, NombreProd, Entradas, Salidas, Disponible, MaxFact, IF(Disponible > MaxFact, MaxFact, Disponible)Cant, ",
        "       PrecioVenta ValorBase, (t.PorIVA) IVA, (PrecioVenta)ValorNeto, IdItem, u.Referencia FROM ",
        "(( ",
        "    SELECT CodProducto, NombreProd, SUM(Ent)Entradas, SUM(IF(ISNULL(Sal), 0, Sal)) Salidas, SUM(Ent-IF(ISNULL(Sal), 0, Sal))Disponible, ",
        "           SUM(Ent * [PorcentajeCant]) MaxFact, PrecioVenta, e.IdItem, e.Referencia ",
        "    FROM ",
        "    ( ",
        "        SELECT i.CodProducto, CONCAT(NomProd, ' ', Marca, ' ', Referencia) NombreProd,  SUM(i.Cant)Ent, PrecioVenta, f.IdItem, f.Referencia ",
        "        FROM ((comprobantes c JOIN documentosentrada d ON c.IdComprobante = d.TipoDocumento)",
        "        JOIN itemsentradas i ON IdDocEnt = DocRelacionado)",
        "        JOIN productos_facturacion f ON i.IdItem = f.IdItem ",
        "        WHERE (NOT d.ANULADO) AND (c.ManejaKardex)",
        "        AND f.Salida = '[SALIDA]' AND f.MarcaClt = '[MARCA]' GROUP BY f.IdItem ",
        "    ) e LEFT JOIN ",
        "    ( ",
        "        SELECT IdItem, SUM(i.Cant)Sal ",
        "        FROM ((comprobantes c JOIN documentossalida d ON c.IdComprobante = d.TipoDocumento) ",
        "        JOIN itemssalidas i ON IdDocSal = DocRelacionado)",
        "        LEFT JOIN productos_facturacion f ON i.IdEnt = f.IdItem ",
        "        WHERE (NOT d.ANULADO) AND (c.ManejaKardex) ",
        "        AND f.Salida = '[SALIDA]' GROUP BY f.IdItem ",
        "    )s ON e.IdItem = s.IdItem GROUP BY IdItem",
        ")u JOIN productos p ON u.CodProducto = p.IdProd) LEFT JOIN tarifas t ON p.IVA = t.IdTar ",
        "WHERE (Disponible > 0 AND MaxFact > 0) OR [TODO]",
    });
    return t;
}

// Grouping by IdDocSal gives one row per document however many of its lines carry the mark. Adding
// 0 sorts the numbers by value, so 9 comes before 10.
const QString& FacturasMarca() {
    static const QString t = Unir({
        // Third parties have a document type and sales lines a container here: both are the header's.
        "SELECT CONCAT(d.TipoDocumento, ': ', NumeroDoc) Documento, Fecha,  ",
        "       IF(ISNULL(t.Apellido), t.Nombre, CONCAT(t.Nombre, ' ', t.Apellido)) Cliente, ",
        "       t.IdTercero MarcaClt, d.Contenedor Salida,  IdDocSal ",
        "FROM ((documentossalida d JOIN itemssalidas i ON IdDocSal = DocRelacionado) ",
        "LEFT JOIN terceros t ON d.CodTercero = t.IdTercero)",
        "LEFT JOIN productos_facturacion f ON i.IdEnt = f.IdItem ",
        "WHERE d.Contenedor = '[SALIDA]' AND f.MarcaClt = '[MARCA]' GROUP BY IdDocSal ORDER BY NumeroDoc + 0",
    });
    return t;
}

}  // namespace

namespace {

// An empty text means there is no such template, and both SentenciaDef functions return empty on
// it.
QString Plantilla(const QString& Variable) {
    const QString nombre = Variable.toUpper();
    if (nombre == u"STRDISPMARCA") return DisponibleMarca();
    if (nombre == u"STRFACVEN") return FacturasMarca();
    return QString();
}

// Bare placeholders take numbers only; quoted ones are left to the caller.
std::optional<QString> Numeros(const QString& texto, const QHash<QString, QString>& valores, bool textos) {
    ado::SqlMarkerOptions op;
    op.forms = {{QStringLiteral("["), QStringLiteral("]"), false}};
    const auto resolver = [&valores, textos](const ado::SqlMarker& m) {
        const auto it = valores.constFind(m.name);
        if (it == valores.cend()) return ado::SqlMarkerValue::notMarker();
        // The binding overload passes textos as false, because it has already turned the quoted
        // placeholders it has values for into markers.
        if (m.inLiteral()) return textos ? ado::SqlMarkerValue::text(*it) : ado::SqlMarkerValue::notMarker();
        return ado::SqlMarkerValue::number(*it);
    };
    return ado::substituteSqlMarkers(texto, op, resolver);
}

}  // namespace

SentenciaEnlazada SentenciaDef(const QString& Variable, const QList<QPair<QString, QString>>& valores) {
    const QString texto = Plantilla(Variable);
    if (texto.isEmpty()) return {};
    QHash<QString, QString> porNombre;
    // When a name is given twice, the first value stays.
    for (const auto& [n, v] : valores)
        if (!porNombre.contains(n)) porNombre.insert(n, v);
    // A literal that is one whole placeholder becomes the marker of a bound value.
    SentenciaEnlazada out;
    QString sql;
    // Values are collected in the order their markers appear, once per appearance: STRDISPMARCA
    // yields SALIDA, MARCA, SALIDA.
    for (const ado::SqlToken& t : ado::sqlTokens(texto)) {
        const QStringView pieza = QStringView(texto).mid(t.start, t.length);
        // More than four characters means there is a name between the quotes and brackets. For
        // '[MARCA]', nine characters long, the slice from 2 with length 5 is MARCA.
        if (t.region == ado::SqlRegion::SingleQuoted && pieza.size() > 4 && pieza.startsWith(u"'[") && pieza.endsWith(u"]'")) {
            const auto it = porNombre.constFind(pieza.mid(2, pieza.size() - 4).toString());
            if (it != porNombre.cend()) {
                sql += u'?';
                out.valores << ado::ParamValue::of(Variant(*it));
                continue;
            }
        }
        sql += pieza;
    }
    const auto hecho = Numeros(sql, porNombre, false);
    // A fresh result is returned so that no values go out without their statement.
    if (!hecho) return {};
    out.sql = *hecho;
    return out;
}

QString SentenciaDef(const QString& Variable, const QString& Parametros) {
    const QString texto = Plantilla(Variable);
    if (texto.isEmpty()) return QString();

    // The first assignment of a name fills its placeholders; the rest find none left.
    QHash<QString, QString> valores;
    for (const QString& asignacion : Parametros.split(u';')) {
        // Only the piece between the first and second equals sign is taken, so a value holding one
        // is cut there; the overload that takes a list has no such limit.
        const QStringList partes = asignacion.trimmed().split(u'=');
        if (partes.size() < 2) continue;
        const QString n = partes[0].trimmed();
        if (!valores.contains(n)) valores.insert(n, partes[1].trimmed());
    }
    return Numeros(texto, valores, true).value_or(QString());
}

// An item that cannot be read as an integer answers false just like a missing key, and Indice
// keeps what it had.
bool ExisteClave(const ColeccionClaves& col, const QString& Clave, short& Indice) {
    if (!col.exists(Clave)) return false;
    try {
        Indice = short(col.item(Clave).cInt());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

QString StrItem(const ColeccionClaves& col, const QString& Clave) {
    return col.exists(Clave) ? col.item(Clave).toText() : QString();
}

// The fallback 1 looks the same as a real column 1; a caller that must tell them apart needs
// ExisteClave.
int IndexCol(const ColeccionClaves& col, const QString& Clave) {
    if (!col.exists(Clave)) return 1;
    try {
        return int(col.item(Clave).cLng());
    } catch (const std::exception&) {
        return 1;
    }
}

// The key is looked up first so that a duplicate gets the caller's chosen answer instead of an
// error notice.
bool AdicionarClave(ColeccionClaves& col, const Variant& Valor, const QString& Clave, bool ExisteOk) {
    if (col.exists(Clave)) return ExisteOk;
    try {
        col.add(Valor, Clave);
        return true;
    } catch (const VbError& e) {
        GeneralPRG::AvisoEstado(QStringLiteral("Clave ") + Clave + QStringLiteral(" - Ocurrio el error ") +
                                  QString::number(e.number()) + QStringLiteral(": ") + e.description());
        return false;
    }
}

NumeracionManual::NumeracionManual(const QString& tecleado) : largo_(int(tecleado.size())) {
    qsizetype i = tecleado.size();
    while (i > 0 && tecleado[i - 1].isDigit()) --i;
    const QString cola = tecleado.mid(i);
    base_ = cola.isEmpty() ? 0 : cola.toLongLong();
    const int cifras = int(QString::number(base_).size());
    // Leading zeros are not part of base_, so they stay in the prefix: A0099 gives base 99, prefix
    // A00 and length 5.
    prefijo_ = cifras >= tecleado.size() ? QString() : tecleado.left(tecleado.size() - cifras);
}

// The first call returns the typed number itself. After A0099 the count reaches 100, A00100 would
// be six long, so one zero goes and the result is A0100. With no zero left to drop, A99 grows to
// A100.
QString NumeracionManual::Siguiente() {
    const QString cifras = QString::number(base_ + k_++);
    if (prefijo_.size() + cifras.size() > largo_ && prefijo_.endsWith(u'0')) prefijo_.chop(1);
    return prefijo_ + cifras;
}

qint64 UnidadesFacturables(double cant) {
    // Written as a negation so that a NaN also ends here with 0.
    if (!(cant > 0)) return 0;
    double r = std::nearbyint(cant);  // the default rounding mode takes halves to the even neighbour
    // Rounding 2.7 gives 3, more than there is, so it falls back to 2; 2.3 rounds to 2 and stays.
    if (r > cant) r = std::floor(cant);
    return qint64(r);
}

}  // namespace telvar::containers
