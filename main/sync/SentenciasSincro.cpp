/*
 * Builds the SQL text that carries rows from one database to another; apart from the engine query
 * of Transaccional it runs nothing. The row builders read the current row of the recordset and a
 * map with the table, key name and key index, so the caller must place the recordset first and run
 * the result itself. Column values pass through ClaseDe and ValorSQL, and keys through TextoLlave
 * or LiteralLlave. ArmarSentencia gives the row's own INSERT or UPDATE, and the other builders
 * give the marks, checks and replacement that go around it. The batch builders take SQL literals
 * already written.
 */
#include "SentenciasSincro.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

#include "AdoEnums.h"
#include "Field.h"
#include "Fields.h"
#include "SqlText.h"
#include "TsrADO.h"
#include "VbDate.h"

namespace telvar::sync {

using namespace telvar::ado;

// Codes that are not listed fall to Numero, where ValorSQL still quotes a value that does not read
// as a number.
SentenciasSincro::Clase SentenciasSincro::ClaseDe(int tipo) {
    switch (tipo) {
    case adDate: case adDBDate: return Clase::Fecha;
    case adDBTimeStamp: return Clase::FechaHora;
    case adDBTime: return Clase::Hora;
    case adChar: case adVarChar: case adLongVarChar: case adLongVarWChar: case adWChar: case adVarWChar: case adBSTR:
        return Clase::Texto;
    case adBoolean: return Clase::Logico;
    case adBinary: case adVarBinary: case adLongVarBinary: return Clase::Bytes;
    default: return Clase::Numero;
    }
}

QString SentenciasSincro::TextoNumero(const Variant& v) {
    switch (v.type()) {
    // A Boolean held by a numeric column is written as -1 for true, while ValorSQL writes 1 when
    // the column itself is of kind Logico.
    case VarType::Boolean: return v.boolValue() ? QStringLiteral("-1") : QStringLiteral("0");
    case VarType::Byte: case VarType::Integer: case VarType::Long: case VarType::LongLong:
        return QString::number(v.cLngLng());
    case VarType::Single: case VarType::Double:
        // The shortest form that reads back as the same double, with a point as the decimal sign:
        // 0.1 gives 0.1 and not 0.10000000000000001.
        return QString::number(v.cDbl(), 'g', QLocale::FloatingPointShortest);
    case VarType::Currency: return v.currencyValue().toString();
    case VarType::Decimal: return v.decimalValue().toString();
    case VarType::String: {
        // A text read from a numeric column: only a plain invariant number passes.
        bool ok = false;
        const QString t = v.stringValue().trimmed();
        t.toDouble(&ok);
        // The trimmed text is returned and not the parsed double, so digits beyond a double's
        // precision are kept.
        return ok ? t : QString();
    }
    default: return QString();
    }
}

// A text key passes as it is, even when it looks like a number: 007 stays 007. Other types take
// the number form, or toText when they have none; null and empty give an empty text.
QString SentenciasSincro::TextoLlave(const Variant& v) {
    if (v.isNull() || v.isEmpty()) return QString();
    const QString n = v.type() == VarType::String ? QString() : TextoNumero(v);
    return n.isEmpty() ? v.toText() : n;
}

QString SentenciasSincro::ValorSQL(const Variant& v, Clase clase) {
    if (v.isNull() || v.isEmpty()) return QStringLiteral("NULL");
    switch (clase) {
    // Date and time apart: a local date-time would ask the time zone at every value, and
    // would move a time that falls in a daylight-saving gap.
    case Clase::Fecha:
        return sqlLiteral(VbDate::toQDate(v.cDate()).toString(QStringLiteral("yyyy-MM-dd")));
    case Clase::FechaHora: {
        const double d = v.cDate();
        return sqlLiteral(VbDate::toQDate(d).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                          VbDate::toQTime(d).toString(QStringLiteral("HH:mm:ss")));
    }
    case Clase::Hora:
        // A time that arrives as text is quoted unchanged, without a trip through a date number.
        if (v.type() == VarType::String) return sqlLiteral(v.stringValue());
        return sqlLiteral(VbDate::toQTime(v.cDate()).toString(QStringLiteral("HH:mm:ss")));
    case Clase::Texto: return sqlLiteral(v.toText());
    case Clase::Logico: return v.cBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Clase::Bytes: {
        const QByteArray b = v.type() == VarType::ByteArray ? v.bytesValue() : v.toText().toUtf8();
        // Hex digits need no escaping: the bytes 01 AB become X'01ab'. A value with no bytes
        // becomes the empty literal.
        return b.isEmpty() ? QStringLiteral("''") : QStringLiteral("X'") + QString::fromLatin1(b.toHex()) + QLatin1Char('\'');
    }
    case Clase::Numero: {
        const QString n = TextoNumero(v);
        // A value that does not read as a number is still only a literal.
        return n.isEmpty() ? sqlLiteral(v.toText()) : n;
    }
    }
    // Reached only by a value outside the enumeration, since each kind returns inside the switch.
    return QStringLiteral("NULL");
}

// With an empty SepTD a key that reads as a number goes bare, so 15 is written 15; with any other
// SepTD it is written '15'. A key that is no number is quoted either way.
QString SentenciasSincro::LiteralLlave(const MapaSincro& mapa, Recordset& rs) {
    const Variant llave = rs.Fields().Item(mapa.IdxLlave).Value();
    if (mapa.SepTD.isEmpty()) {
        const QString n = TextoNumero(llave);
        if (!n.isEmpty()) return n;
    }
    return sqlLiteral(TextoLlave(llave));
}

QString SentenciasSincro::NombreSQL(const QString& nombre) {
    // Compiled once and shared by later calls. ASCII letters, digits and underscores pass unless a
    // digit comes first; a name with a space or an accent is back-quoted.
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return simple.match(nombre).hasMatch() ? nombre : sqlIdentifier(nombre);
}

// The two mark columns do not copy the origin's values. At a destination that serves several nodes
// a row that is still 'N' stays 'N' and any other becomes 'M'; elsewhere 'Z' leaves nothing
// pending. The caller passes idSinc already quoted, because an update by IdSinc and a replacement
// by key write different ones.
QString SentenciasSincro::Asignaciones(const MapaSincro& mapa, Recordset& rs, const QString& idSinc) {
    QStringList partes;
    const Fields campos = rs.Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        const Field f = campos.Item(i);
        const QString nombre = f.Name();
        if (nombre == QLatin1String("Sinc"))
            partes << (mapa.PendienteEnDestino ? QStringLiteral("Sinc = IF(Sinc = 'N', 'N', 'M')") : QStringLiteral("Sinc = 'Z'"));
        else if (nombre == QLatin1String("IdSinc"))
            partes << QStringLiteral(" IdSinc = ") + idSinc;
        else
            partes << NombreSQL(nombre) + QStringLiteral(" = ") + ValorSQL(f.Value(), ClaseDe(f.Type()));
    }
    return partes.join(QLatin1Char(','));
}

QString SentenciasSincro::ArmarSentencia(const MapaSincro& mapa, Recordset& rs, bool comoCambio) {
    const Fields campos = rs.Fields();
    // IdxLlave is a position counted from zero among the recordset's fields. Without a Sinc column
    // nothing tells whether the row is new or changed, so no statement is built.
    if (mapa.IdxLlave < 0 || mapa.IdxLlave >= campos.Count() || !campos.contains(QStringLiteral("Sinc"))) return {};
    QString sinc = campos.Item(QStringLiteral("Sinc")).Value().toText().trimmed().toUpper();
    // The destination holds this key already and an INSERT would collide, so the row continues as
    // a change.
    if (comoCambio && sinc == QLatin1String("N")) sinc = QStringLiteral("M");
    if (sinc == QLatin1String("N")) {
        // The new row takes its own key as IdSinc, which is what the UPDATE of a later change
        // searches by.
        const QString llave = sqlLiteral(TextoLlave(campos.Item(mapa.IdxLlave).Value()));
        QStringList items;
        for (int i = 0; i < campos.Count(); ++i) {
            const Field f = campos.Item(i);
            if (f.Name() == QLatin1String("Sinc"))
                items << (mapa.PendienteEnDestino ? QStringLiteral("'N'") : QStringLiteral("'S'"));
            else if (f.Name() == QLatin1String("IdSinc"))
                items << llave;
            else
                items << ValorSQL(f.Value(), ClaseDe(f.Type()));
        }
        // The INSERT names no columns, so the items must follow the destination's column order.
        // cSincro compares the column names of both ends before it gets here.
        return PrefijoInsercion(mapa) + QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (sinc == QLatin1String("M")) {
        if (!campos.contains(QStringLiteral("IdSinc"))) return {};
        // The same IdSinc is searched for and written back, so the link between the two ends does
        // not move.
        const QString idSinc = sqlLiteral(campos.Item(QStringLiteral("IdSinc")).Value().toText());
        return QStringLiteral("UPDATE ") + NombreSQL(mapa.NomTabla) + QStringLiteral(" SET ") + Asignaciones(mapa, rs, idSinc) +
               QStringLiteral(" WHERE IdSinc  = ") + idSinc + QStringLiteral(";    ");
    }
    // Other marks, 'Z' included, give an empty text, which cSincro reports as a row left pending.
    return {};
}

// The key is used in two forms: quoted text for IdSinc, and the map's own literal in the WHERE, so
// that a numeric key is compared as a number.
QString SentenciasSincro::SentenciaMarca(const MapaSincro& mapa, Recordset& rs) {
    const QString texto = sqlLiteral(TextoLlave(rs.Fields().Item(mapa.IdxLlave).Value()));
    return QStringLiteral("UPDATE ") + sqlIdentifier(mapa.NomTabla) + QStringLiteral(" SET `Sinc` = 'Z', `IdSinc` = ") +
           texto + QStringLiteral(" WHERE ") + sqlIdentifier(mapa.NomLlave) + QStringLiteral(" = ") +
           LiteralLlave(mapa, rs);
}

QString SentenciasSincro::PrefijoInsercion(const MapaSincro& mapa) {
    return QStringLiteral("INSERT INTO ") + sqlIdentifier(mapa.NomTabla) + QStringLiteral(" VALUES ");
}

// The two lists run in parallel, one pair per row, and must not be empty. Keys 7 and 8 give WHEN 7
// THEN '7' WHEN 8 THEN '8'; the IN list keeps the update to those rows, as a row outside the CASE
// would get a null IdSinc.
QString SentenciasSincro::SentenciaMarcaLote(const MapaSincro& mapa, const QStringList& literales, const QStringList& textos) {
    const QString llave = sqlIdentifier(mapa.NomLlave);
    QString casos;
    for (int i = 0; i < literales.size(); ++i)
        casos += QStringLiteral(" WHEN ") + literales[i] + QStringLiteral(" THEN ") + sqlLiteral(textos[i]);
    return QStringLiteral("UPDATE ") + sqlIdentifier(mapa.NomTabla) + QStringLiteral(" SET `Sinc` = 'Z', `IdSinc` = CASE ") +
           llave + casos + QStringLiteral(" END WHERE ") + llave + QStringLiteral(" IN (") + literales.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Unlike the update of a change, this one searches by key and writes that key into IdSinc, so
// later changes find the row.
QString SentenciasSincro::SentenciaReemplazo(const MapaSincro& mapa, Recordset& rs) {
    const QString texto = sqlLiteral(TextoLlave(rs.Fields().Item(mapa.IdxLlave).Value()));
    return QStringLiteral("UPDATE ") + sqlIdentifier(mapa.NomTabla) + QStringLiteral(" SET ") + Asignaciones(mapa, rs, texto) +
           QStringLiteral(" WHERE ") + sqlIdentifier(mapa.NomLlave) + QStringLiteral(" = ") + LiteralLlave(mapa, rs);
}

// It ends without a semicolon because cSincro adds conditions on the marks to it.
QString SentenciasSincro::SentenciaExisteIdSinc(const MapaSincro& mapa, Recordset& rs) {
    return QStringLiteral("SELECT COUNT(*) FROM ") + sqlIdentifier(mapa.NomTabla) + QStringLiteral(" WHERE `IdSinc` = ") +
           sqlLiteral(rs.Fields().Item(QStringLiteral("IdSinc")).Value().toText());
}

QString SentenciasSincro::SentenciaIgual(const MapaSincro& mapa, Recordset& rs) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + sqlIdentifier(mapa.NomTabla) + QStringLiteral(" WHERE ") +
                  sqlIdentifier(mapa.NomLlave) + QStringLiteral(" = ") + LiteralLlave(mapa, rs);
    const Fields campos = rs.Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        const Field f = campos.Item(i);
        if (f.Name() == QLatin1String("Sinc") || f.Name() == QLatin1String("IdSinc")) continue;
        // The null-safe comparison of MySQL: with a plain = two nulls would not match, and the
        // same record would look different.
        sql += QStringLiteral(" AND ") + sqlIdentifier(f.Name()) + QStringLiteral(" <=> ") + ValorSQL(f.Value(), ClaseDe(f.Type()));
    }
    return sql;
}

QString SentenciasSincro::ColumnaDocumento(Recordset& rs) {
    const Fields campos = rs.Fields();
    for (const char* c : {"DocRelacionado", "CodTransaccion"})
        if (campos.contains(QString::fromLatin1(c))) return QString::fromLatin1(c);
    return {};
}

// The column list is the union of what the rows set, in order of first appearance. A row with a=1,
// b=2 and another with a=3, c=4 give the columns a, b, c and the tuples (1, 2, DEFAULT) and (3,
// DEFAULT, 4).
QString SentenciasSincro::InsercionLote(const QString& tabla, const QList<FilaLote>& filas) {
    QStringList columnas;
    for (const FilaLote& f : filas)
        for (const QString& c : f.columnas)
            if (!columnas.contains(c)) columnas << c;
    QStringList tuplas;
    for (const FilaLote& f : filas) {
        QStringList vals;
        for (const QString& c : columnas) {
            const int k = int(f.columnas.indexOf(c));
            vals << (k < 0 ? QStringLiteral("DEFAULT") : f.valores[k]);
        }
        tuplas << u'(' + vals.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
           tuplas.join(QStringLiteral(", "));
}

// There must be at least one row, and each row must give its values in the order of the first
// row's columns: they are matched by position, as c0, c1 and so on.
QString SentenciasSincro::ActualizacionLote(const QString& tabla, const QString& llave, const QList<FilaLote>& filas) {
    QStringList selects;
    for (const FilaLote& f : filas) {
        QString s = QStringLiteral("SELECT ") + f.literal;
        const bool primera = selects.isEmpty();
        // A UNION takes its column names from its first SELECT, so only that one needs the
        // aliases.
        if (primera) s += QStringLiteral(" AS k");
        for (int k = 0; k < f.valores.size(); ++k) {
            s += QStringLiteral(", ") + f.valores[k];
            if (primera) s += QStringLiteral(" AS c") + QString::number(k);
        }
        selects << s;
    }
    QStringList asignaciones;
    const QStringList& columnas = filas.first().columnas;
    for (int k = 0; k < columnas.size(); ++k) asignaciones << QStringLiteral("d.") + columnas[k] + QStringLiteral(" = o.c") + QString::number(k);
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" AS d JOIN (") + selects.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") AS o ON d.") + llave + QStringLiteral(" = o.k SET ") + asignaciones.join(QStringLiteral(", "));
}

bool SentenciasSincro::Transaccional(dbaccess::TsrADO& ed, const QString& tabla) {
    const auto rs = ed.OpenRS(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                             "AND TABLE_NAME = ") +
                              sqlLiteral(tabla));
    // A failed query or a table the current database does not have counts as not transactional,
    // and so does any engine other than InnoDB.
    return rs && rs->RecordCount() > 0 && rs->Fields().Item(0).Value().toText().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
}

}  // namespace telvar::sync
