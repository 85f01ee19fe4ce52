#include "ConsultaDetalle.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "SqlLexer.h"
#include "SqlText.h"

namespace telvar::engine {

namespace {

// Ends each key in the text of every line's key: a character no key holds.
constexpr QChar kFinLlave = QChar(0x1f);
constexpr char kFinLlaveByte = char(kFinLlave.unicode());

// The one named constant a detail section may use: the field definitions of the forms.
const QString kSqlCampos = QStringLiteral("SELECT * FROM campos");

bool EsSqlCampos(const DetalleDef& d) { return d.sqlSubForm.toUpper() == u"12_SQLCAMPOS"; }

// The lines' order ending the statement, with its ";".
QString OrdenYFin(const DetalleDef& d) {
    if (d.orden.isEmpty()) return QStringLiteral(";");
    QStringList columnas;
    for (const QString& c : d.orden) columnas << ado::sqlIdentifier(c.trimmed());
    return QStringLiteral(" ORDER BY ") + columnas.join(QStringLiteral(", ")) + u';';
}

// An existing record's rows of a table's detail, `valor` where its key goes.
QString ConsultaDeTabla(const DetalleDef& d, const QString& valor) {
    return QStringLiteral("SELECT * FROM ") + d.sqlSubForm.toLower() + QStringLiteral(" WHERE ") + d.campoSec +
           QStringLiteral(" = ") + valor + OrdenYFin(d);
}

}  // namespace

bool DetalleDelPrograma(const QString& plantilla) { return DetallesDelPrograma().contains(plantilla); }

bool TotalesDelPrograma(const QString& plantilla) {
    static const QStringList todas{
        QStringLiteral("SELECT IdDocSal, TotalDoc, SubTotal, IVA FROM documentossalida WHERE IdDocSal = |'IDRS'|"),
        QStringLiteral("SELECT IdDocEnt, TotalDoc, SubTotal, IVA FROM documentosentrada WHERE IdDocEnt = |'IDRS'|"),
    };
    return todas.contains(plantilla.trimmed());
}

QStringList ColumnasTotalesDelPrograma(const QString& plantilla, QString* tabla) {
    if (!TotalesDelPrograma(plantilla)) return {};
    static const QRegularExpression forma(QStringLiteral("^SELECT (.+) FROM (\\w+) WHERE "));
    const QRegularExpressionMatch m = forma.match(plantilla.trimmed());
    if (!m.hasMatch()) return {};
    if (tabla) *tabla = m.captured(2);
    QStringList columnas;
    for (const QString& c : m.captured(1).split(u',')) columnas << c.trimmed();
    return columnas;
}

const QStringList& DetallesDelPrograma() {
    static const QStringList todas = [] {
        struct Detalle {
            const char* tabla;
            const char* campo;
            const char* llave;  // with Orden, the lines' order; none: unordered
        };
        const Detalle detalles[] = {
            {"itemssalidas", "DocRelacionado", "IdSalida"},
            {"itemssalidas", "DocRelacionado", ""},
            {"itemsentradas", "DocRelacionado", "IdEntrada"},
        };
        QStringList out;
        for (const Detalle& x : detalles) {
            DetalleDef d;
            d.sqlSubForm = QString::fromLatin1(x.tabla);
            d.campoSec = QString::fromLatin1(x.campo);
            if (*x.llave) d.orden = QStringList{QStringLiteral("Orden"), QString::fromLatin1(x.llave)};
            out << ConsultaDeTabla(d, QStringLiteral("?"));
        }
        return out;
    }();
    return todas;
}

std::optional<DetalleUnido> UnirDetalle(const DetalleDef& d, const QStringList& columnas, const QString& maestro,
                                        const QString& llave) {
    if (columnas.isEmpty() || llave.trimmed().isEmpty() || !DetalleDelPrograma(ConsultaDeTabla(d, QStringLiteral("?"))))
        return std::nullopt;
    static const QString kAlias = QStringLiteral("telvar_d");
    DetalleUnido u;
    for (qsizetype i = 0; i < columnas.size(); ++i)
        u.columnas += QStringLiteral(", ") + kAlias + u'.' + ado::sqlIdentifier(columnas[i]) + QStringLiteral(" AS telvar_linea_") +
                      QString::number(i);
    u.union_ = QStringLiteral(" LEFT JOIN ") + d.sqlSubForm.toLower() + u' ' + kAlias + QStringLiteral(" ON ") + kAlias + u'.' +
               ado::sqlIdentifier(d.campoSec) + QStringLiteral(" = ") + maestro + u'.' + ado::sqlIdentifier(llave.trimmed());
    QStringList orden, leido;
    for (const QString& c : d.orden) {
        orden << kAlias + u'.' + ado::sqlIdentifier(c.trimmed());
        const auto igual = [&](const QString& n) { return n.compare(c.trimmed(), Qt::CaseInsensitive) == 0; };
        const auto it = std::find_if(columnas.begin(), columnas.end(), igual);
        if (it != columnas.end()) leido << QStringLiteral("telvar_linea_") + QString::number(it - columnas.begin());
    }
    if (!orden.isEmpty() && leido.size() == orden.size()) u.ordenLeido = leido.join(QStringLiteral(", "));
    else if (!orden.isEmpty()) u.orden = QStringLiteral(" ORDER BY ") + orden.join(QStringLiteral(", "));
    u.cuenta = int(columnas.size());
    return u;
}

ConsultaDetalle ConsultaDetalleNuevo(const DetalleDef& d, const QString& vistaSQL) {
    ConsultaDetalle c;
    const QString tipo = d.tipSQLSub;
    if (tipo == u"VISTA") {
        c.vista = true;
        c.sql = QStringLiteral("SELECT * FROM (") + vistaSQL + QStringLiteral(") as z LIMIT 0 ");
    } else if (tipo == u"CONSTANTE") {
        if (!EsSqlCampos(d)) {
            c.error = QStringLiteral("No se ha definido Constante sqlsubform");
            return c;
        }
        // A key no record has, written as a literal.
        c.sql = QStringLiteral("SELECT * FROM (") + kSqlCampos + QStringLiteral(")z WHERE (") + d.campoSec
                + QStringLiteral(" = '!*');");
    } else if (tipo == u"SQL" && d.sepPar == u"@") {
        c.sql = QString(d.sql).replace(QStringLiteral("@IdRS"), QStringLiteral("'!*!'"));
    } else if (tipo == u"SQL" && d.sepPar == u"[") {
        // No filter for a record not saved yet: a condition no row meets.
        c.sql = QString(d.sql).replace(QStringLiteral("[FiltroWhere]"), QStringLiteral("1 = 0"), Qt::CaseInsensitive);
    } else if (tipo == u"SQL") {
        c.sql = QStringLiteral("SELECT * FROM (") + d.sql + QStringLiteral(")z LIMIT 0;");
    } else {
        c.sql = QStringLiteral("SELECT * FROM ") + d.sqlSubForm + QStringLiteral(" LIMIT 0;");
    }
    c.sql = c.sql.toLower();
    return c;
}

ConsultaDetalle ConsultaDetalleExistente(const DetalleDef& d, const QString& llave, const QString& vistaSQL,
                                         bool vistaConParametro) {
    ConsultaDetalle c;
    const QString literal = ado::sqlLiteral(llave);
    QString conSep = literal;
    if (d.sepLlave.isEmpty()) {
        if (!ado::isSqlNumber(llave.trimmed())) {
            c.error = QStringLiteral("La llave << ") + llave + QStringLiteral(" >> del registro no es un numero");
            return c;
        }
        conSep = llave.trimmed();
    }
    const QString tipo = d.tipSQLSub.toUpper();
    if (d.tipSQLSub == u"VISTA") {
        c.vista = true;
        c.sql = vistaConParametro ? vistaSQL
                                  : QStringLiteral("SELECT * FROM (") + vistaSQL + QStringLiteral(") as z WHERE ")
                                        + d.campoSec + QStringLiteral(" = ") + literal + OrdenYFin(d);
    } else if (tipo == u"CONSTANTE") {
        // Another constant builds no query (and says nothing).
        if (EsSqlCampos(d))
            c.sql = QStringLiteral("SELECT * FROM (") + kSqlCampos + QStringLiteral(")z WHERE ") + d.campoSec
                    + QStringLiteral(" = ") + conSep + OrdenYFin(d);
    } else if (tipo == u"SQL" && d.sepPar == u"@") {
        c.setIdRS = QStringLiteral("SET @IDRS = ") + literal;
        c.sql = QString(d.sql).replace(QStringLiteral("@IdRS"), literal).toLower();
    } else if (tipo == u"SQL") {
        c.sql = QStringLiteral("SELECT * FROM (") + d.sql.toLower() + QStringLiteral(")z WHERE ") + d.campoSec
                + QStringLiteral(" = ") + conSep + OrdenYFin(d);
    } else {
        c.sql = ConsultaDeTabla(d, conSep);
        // One statement whatever the record: admitted once, not once a key.
        c.plantilla = ConsultaDeTabla(d, QStringLiteral("?"));
    }
    return c;
}

namespace {

// The terms of the ORDER BY that starts at `desde` and ends the statement, when each is a bare
// name of one of `columnas` (as written there) with an optional direction; nothing otherwise.
std::optional<QList<std::pair<QString, bool>>> OrdenPorColumnas(const QString& sql, qsizetype desde, const QStringList& columnas) {
    QStringList piezas;  // words and commas of the clause; a back-quoted name keeps its quotes
    for (const ado::SqlToken& t : ado::sqlTokens(sql)) {
        const qsizetype fin = t.start + t.length;
        if (fin <= desde) continue;
        if (t.region == ado::SqlRegion::LineComment || t.region == ado::SqlRegion::BlockComment) continue;
        if (t.region == ado::SqlRegion::BackQuoted && t.closed) {
            piezas << sql.mid(t.start, t.length);
            continue;
        }
        if (t.region != ado::SqlRegion::Code) return std::nullopt;
        static const QRegularExpression pieza(QStringLiteral("\\s*(?:([A-Za-z0-9_$]+)|(,))"));
        qsizetype i = std::max(t.start, desde);
        while (i < fin) {
            const auto m = pieza.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch() || m.capturedEnd() > fin) {
                if (sql.mid(i, fin - i).trimmed().isEmpty()) break;
                return std::nullopt;
            }
            piezas << m.captured(1) + m.captured(2);
            i = m.capturedEnd();
        }
    }
    if (piezas.size() < 3 || piezas[0].compare(u"order", Qt::CaseInsensitive) != 0 || piezas[1].compare(u"by", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QList<std::pair<QString, bool>> terminos;
    for (qsizetype i = 2; i < piezas.size();) {
        QString nombre = piezas[i];
        // A bare number is a position in the select list, not a name.
        static const QRegularExpression numero(QStringLiteral("^[0-9]+$"));
        if (numero.match(nombre).hasMatch()) return std::nullopt;
        if (nombre.size() >= 2 && nombre.front() == u'`') nombre = nombre.mid(1, nombre.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
        const auto c = std::find_if(columnas.cbegin(), columnas.cend(),
                                    [&](const QString& k) { return k.compare(nombre, Qt::CaseInsensitive) == 0; });
        if (c == columnas.cend()) return std::nullopt;
        bool desc = false;
        if (++i < piezas.size() && (piezas[i].compare(u"asc", Qt::CaseInsensitive) == 0 || piezas[i].compare(u"desc", Qt::CaseInsensitive) == 0)) {
            desc = piezas[i].compare(u"desc", Qt::CaseInsensitive) == 0;
            ++i;
        }
        terminos.append({*c, desc});
        if (i == piezas.size()) break;
        if (piezas[i] != u"," || ++i == piezas.size()) return std::nullopt;
    }
    return terminos;
}

// The one SELECT of `totales` without its end, for a derived table; nothing for anything else, or
// for a statement with a marker of its own.
std::optional<QString> ConsultaTotales(const QString& totales) {
    const QList<ado::SqlStatementText> sentencias = ado::sqlStatements(totales);
    if (sentencias.size() != 1) return std::nullopt;
    const QString sql = sentencias.first().text.trimmed();
    QString codigo;
    for (const ado::SqlToken& t : ado::sqlTokens(sql))
        if (t.region == ado::SqlRegion::Code) codigo += sql.mid(t.start, t.length);
    static const QRegularExpression select(QStringLiteral("^\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!select.match(codigo).hasMatch() || codigo.contains(u'?')) return std::nullopt;
    return sql;
}

std::optional<QString> ArmarLineaDetalle(const QString& sqlDetalle, const QStringList& columnas, const QString& campo,
                                         const QString& totales) {
    const std::optional<QString> deTotales = totales.isEmpty() ? std::nullopt : ConsultaTotales(totales);
    const QList<ado::SqlStatementText> sentencias = ado::sqlStatements(sqlDetalle);
    qsizetype posicion = 0;
    while (posicion < columnas.size() && columnas[posicion].compare(campo.trimmed(), Qt::CaseInsensitive) != 0) ++posicion;
    if (sentencias.size() != 1 || campo.trimmed().isEmpty() || posicion == columnas.size()) return std::nullopt;
    const QString sql = sentencias.first().text;
    // The code alone, in lower case, with its parenthesis depth: literals and comments say nothing.
    QString codigo(sql.size(), u' ');
    for (const ado::SqlToken& t : ado::sqlTokens(sql))
        if (t.region == ado::SqlRegion::Code)
            for (qsizetype i = t.start; i < t.start + t.length; ++i) codigo[i] = sql[i].toLower();
    static const QRegularExpression cruzadas(QStringLiteral(
        "\\b(group\\s+by|union|distinct|limit|over|rollup|(sum|count|avg|min|max|group_concat|row_number|rank|dense_rank|lag|lead)"
        "\\s*\\()|@"));
    if (cruzadas.match(codigo).hasMatch()) return std::nullopt;
    static const QRegularExpression orden(QStringLiteral("\\border\\s+by\\b"));
    qsizetype exterior = -1;
    for (auto it = orden.globalMatch(codigo); it.hasNext();) {
        const qsizetype p = it.next().capturedStart();
        int nivel = 0;
        for (qsizetype i = 0; i < p; ++i) nivel += codigo[i] == u'(' ? 1 : codigo[i] == u')' ? -1 : 0;
        // An order inside a derived table is the server's to ignore; the outer one places lines.
        if (nivel == 0) exterior = p;
    }
    const QString alias = QStringLiteral("telvar_linea");
    QString cuerpo = sql, llavesEnOrden;
    if (exterior >= 0) {
        const auto terminos = OrdenPorColumnas(sql, exterior, columnas);
        if (!terminos) return std::nullopt;
        // The keys come in the lines' order; the line itself needs none.
        QStringList partes;
        for (const auto& [columna, desc] : *terminos)
            partes << alias + u'.' + ado::sqlIdentifier(columna) + (desc ? QStringLiteral(" DESC") : QString());
        llavesEnOrden = partes.join(QStringLiteral(", "));
        cuerpo = sql.left(exterior).trimmed();
    }
    const QString columna = alias + u'.' + ado::sqlIdentifier(campo.trimmed());
    // On a line of its own: a line comment ending the statement would take the rest of its line.
    const QString desde = QStringLiteral(" FROM (") + cuerpo + QStringLiteral("\n) AS ") + alias;
    // The keys come in one value of one row (each row costs the driver more than its bytes); the
    // line's columns keep their names and types (Null takes any).
    QStringList llaves(columnas.size(), QStringLiteral("NULL"));
    if (!deTotales) {
        llaves << ColumnaLlavesDetalle(columna, llavesEnOrden);
        return QStringLiteral("SELECT ") + alias + QStringLiteral(".*, NULL AS telvar_llaves") + desde +
               QStringLiteral(" WHERE ") + columna + QStringLiteral(" = ? UNION ALL SELECT ") + llaves.join(QStringLiteral(", ")) +
               desde;
    }
    // The header's totals follow each row's columns: one row of them, or no row at all (the
    // caller then reads the detail whole).
    const QString conTotales = QStringLiteral(" CROSS JOIN (") + *deTotales + QStringLiteral("\n) AS telvar_totales");
    llaves << QStringLiteral("telvar_todas.telvar_llaves") << QStringLiteral("telvar_totales.*");
    return QStringLiteral("SELECT ") + alias + QStringLiteral(".*, NULL AS telvar_llaves, telvar_totales.*") + desde + conTotales +
           QStringLiteral(" WHERE ") + columna + QStringLiteral(" = ? UNION ALL SELECT ") + llaves.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM (SELECT ") + ColumnaLlavesDetalle(columna, llavesEnOrden) + QStringLiteral(" AS telvar_llaves") +
           desde + QStringLiteral(") AS telvar_todas") + conTotales;
}

}  // namespace

QString ColumnaLlavesDetalle(const QString& columna, const QString& orden) {
    return QStringLiteral("CONCAT(COUNT(*), ':', IFNULL(GROUP_CONCAT(CONCAT(IFNULL(") + columna + QStringLiteral(", ''), '") +
           kFinLlave + QStringLiteral("')") + (orden.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orden) +
           QStringLiteral(" SEPARATOR ''), ''))");
}

std::optional<QString> ConsultaLineaDetalle(const QString& sqlDetalle, const QStringList& columnas, const QString& campo,
                                            const QString& totales) {
    // Every save of a document asks for the same statement: the last one is kept.
    struct Armada {
        QString sql, campo, totales;
        QStringList columnas;
        std::optional<QString> consulta;
    };
    thread_local Armada ultima;
    if (ultima.sql != sqlDetalle || ultima.campo != campo || ultima.totales != totales || ultima.columnas != columnas)
        ultima = {sqlDetalle, campo, totales, columnas, ArmarLineaDetalle(sqlDetalle, columnas, campo, totales)};
    return ultima.consulta;
}

std::optional<std::vector<std::string_view>> LlavesDetalle(std::string_view texto) {
    const std::size_t dos = texto.find(':');
    if (dos == std::string_view::npos || dos == 0) return std::nullopt;
    long long cuantas = 0;
    for (const char c : texto.substr(0, dos)) {
        if (c < '0' || c > '9' || cuantas > (std::numeric_limits<int>::max)()) return std::nullopt;
        cuantas = cuantas * 10 + (c - '0');
    }
    std::string_view resto = texto.substr(dos + 1);
    std::vector<std::string_view> llaves;
    if (cuantas > 0) {
        // Every key ends with the mark, the last one too: a value the server cut short does not.
        if (resto.empty() || resto.back() != kFinLlaveByte) return std::nullopt;
        // A key holding the mark reads as more keys than there are lines.
        if (std::size_t(std::count(resto.cbegin(), resto.cend(), kFinLlaveByte)) != std::size_t(cuantas)) return std::nullopt;
        llaves.reserve(std::size_t(cuantas));
        for (std::size_t desde = 0; desde < resto.size();) {
            const std::size_t fin = resto.find(kFinLlaveByte, desde);
            llaves.push_back(resto.substr(desde, fin - desde));
            desde = fin + 1;
        }
    } else if (!resto.empty()) {
        return std::nullopt;
    }
    return llaves;
}

}  // namespace telvar::engine
