/*
 * Composes the SQL that notes in sincro_nodos which node holds which row; it runs nothing, the
 * caller does. Pendiente selects the rows to send, Anotar records them once the node holds them,
 * and Cerrar then settles the rows that all nodes hold. They agree because they share Huella for
 * the values and TextoLlave for the key, so a change to either makes the stored notes stop
 * matching.
 */
#include "MarcasNodo.h"

#include "SqlText.h"

namespace telvar::sync {

// The table name is trimmed and lowercased because it is also stored and compared as text in the
// notes.
MarcasNodo::MarcasNodo(const QString& tabla, const QString& llave, const QStringList& columnas, const QString& nodo,
                       const QStringList& nodos)
    : tabla_(tabla.trimmed().toLower()), llave_(llave), nodo_(nodo), columnas_(columnas), nodos_(nodos) {}

QString MarcasNodo::ClaveNodo(const QString& servidor, const QString& baseDatos) {
    return servidor.trimmed().toLower() + QLatin1Char('/') + baseDatos.trimmed().toLower();
}

// The marks are left out because Cerrar rewrites them, which would change the print of a row whose
// data did not change. Column order counts: values 5 and NULL hash the text '5',NULL, and the
// reverse order hashes differently.
QString MarcasNodo::Huella() const {
    // QUOTE tells NULL from the text 'NULL' and keeps each value apart.
    QStringList partes;
    const QString t = ado::sqlIdentifier(tabla_) + QLatin1Char('.');
    for (const QString& c : columnas_)
        if (c.compare(QLatin1String("Sinc"), Qt::CaseInsensitive) != 0 && c.compare(QLatin1String("IdSinc"), Qt::CaseInsensitive) != 0)
            partes << QStringLiteral("QUOTE(") + t + ado::sqlIdentifier(c) + QLatin1Char(')');
    return QStringLiteral("MD5(CONCAT_WS(',', ") + partes.join(QStringLiteral(", ")) + QStringLiteral("))");
}

QString MarcasNodo::TextoLlave() const {
    return QStringLiteral("CAST(") + ado::sqlIdentifier(tabla_) + QLatin1Char('.') + ado::sqlIdentifier(llave_) +
           QStringLiteral(" AS CHAR)");
}

// A row is pending both when the node has no note for it and when its note carries the print of
// older values.
QString MarcasNodo::Pendiente() const {
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM sincro_nodos r WHERE r.Tabla = ") + ado::sqlLiteral(tabla_) +
           QStringLiteral(" AND r.Nodo = ") + ado::sqlLiteral(nodo_) + QStringLiteral(" AND r.Llave = ") + TextoLlave() +
           QStringLiteral(" AND r.Huella = ") + Huella() + QLatin1Char(')');
}

QString MarcasNodo::Recibidos() const {
    return QStringLiteral("SELECT Llave FROM sincro_nodos WHERE Tabla = ") + ado::sqlLiteral(tabla_) +
           QStringLiteral(" AND Nodo = ") + ado::sqlLiteral(nodo_);
}

// The server computes the print from the row as it stands when the statement runs. The literals
// are joined as given, so they must already be quoted, and at least one is needed, as MySQL
// rejects IN ().
QString MarcasNodo::Anotar(const QStringList& literales, bool caducos) const {
    const QString t = ado::sqlIdentifier(tabla_);
    return QStringLiteral("REPLACE INTO sincro_nodos (Tabla, Llave, Nodo, Huella) SELECT ") + ado::sqlLiteral(tabla_) +
           QStringLiteral(", ") + TextoLlave() + QStringLiteral(", ") + ado::sqlLiteral(nodo_) + QStringLiteral(", ") +
           (caducos ? QStringLiteral("''") : Huella()) + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE ") + t +
           QLatin1Char('.') + ado::sqlIdentifier(llave_) + QStringLiteral(" IN (") + literales.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// The statements must run in this order: the first sets 'Z', the second fills IdSinc in rows still
// marked, and the third deletes the notes of rows no longer marked. With 3 nodes, a row held by 2
// fails 2 >= 3 and keeps its mark and notes; the third node's note closes it.
QStringList MarcasNodo::Cerrar(const QStringList& literales) const {
    const QString t = ado::sqlIdentifier(tabla_);
    const QString en = QStringLiteral(" WHERE ") + t + QLatin1Char('.') + ado::sqlIdentifier(llave_) + QStringLiteral(" IN (") +
                       literales.join(QStringLiteral(", ")) + QStringLiteral(") AND ") + t + QStringLiteral(".Sinc IN ('N', 'M')");
    QStringList nodos;
    for (const QString& n : nodos_) nodos << ado::sqlLiteral(n);
    // A row keeps the IdSinc of its first trip: the nodes that hold it find it by that.
    const QString idSinc = QStringLiteral("IdSinc = IF(IFNULL(") + t + QStringLiteral(".IdSinc, '') = '', ") + TextoLlave() +
                           QStringLiteral(", ") + t + QStringLiteral(".IdSinc)");
    return {QStringLiteral("UPDATE ") + t + QStringLiteral(" SET Sinc = 'Z', ") + idSinc + en +
                QStringLiteral(" AND (SELECT COUNT(DISTINCT r.Nodo) FROM sincro_nodos r WHERE r.Tabla = ") + ado::sqlLiteral(tabla_) +
                QStringLiteral(" AND r.Llave = ") + TextoLlave() + QStringLiteral(" AND r.Huella = ") + Huella() +
                QStringLiteral(" AND r.Nodo IN (") + nodos.join(QStringLiteral(", ")) + QStringLiteral(")) >= ") +
                QString::number(nodos_.size()),
            QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + idSinc + en,
            QStringLiteral("DELETE FROM sincro_nodos WHERE Tabla = ") + ado::sqlLiteral(tabla_) + QStringLiteral(" AND Llave IN (SELECT ") +
                TextoLlave() + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE ") + t + QLatin1Char('.') +
                ado::sqlIdentifier(llave_) + QStringLiteral(" IN (") + literales.join(QStringLiteral(", ")) + QStringLiteral(") AND ") + t +
                QStringLiteral(".Sinc NOT IN ('N', 'M'))")};
}

}  // namespace telvar::sync
