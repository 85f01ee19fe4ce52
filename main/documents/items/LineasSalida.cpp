/*
 * Writes the lines of one sales document to itemssalidas and reads their total. Statements run on
 * the document's connection, while the line number comes from the session's counter and is drawn
 * before the insert, since it forms part of the key. Errors from these writes become a false
 * answer, so callers must test the result; a failed insert or update also shows the noGuardado
 * text, a failed delete does not.
 */
#include "LineasSalida.h"

#include "Ask.h"
#include "Connection.h"
#include "GeneralBDDatos.h"
#include "TsrADO.h"

namespace telvar::documents::items {

namespace {

ado::ParamValue V(const Variant& v) { return ado::ParamValue::of(v); }

}  // namespace

void LineasSalida::Avisar() const {
    if (!noGuardado.isEmpty()) Ask::msgBox(noGuardado);
}

// A failed statement leaves *filas untouched, so a caller that reads it must set it beforehand, as
// Eliminar does with 0.
bool LineasSalida::Ejecutar(const QString& sql, const QList<ado::ParamValue>& valores, long long* filas) {
    try {
        const long long n = ed_.CN()->executePrepared(sql, valores);
        if (filas) *filas = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool LineasSalida::Insertar(const LineaSalida& l, QString* idSalida) {
    const int n = sesion_.TablaConsec(QStringLiteral("itemssalidas"));
    // Without a number the key would end in "-0" and clash with the next such line.
    if (n < 1) {
        Avisar();
        return false;
    }
    // With document key "A1" and number 57 the line's key is "A1-57"; the bare 57 is stored as
    // Orden and "A1" as DocRelacionado.
    const QString id = llave_ + QStringLiteral("-") + QString::number(n);
    if (!Ejecutar(QStringLiteral("INSERT INTO itemssalidas (CodProducto, Cant, ValorUnit, IVA, UndEmp, Orden, DocRelacionado, "
                                 "IdSalida, DesSinExis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                  {V(Variant(l.codigo)), V(Variant(l.cantidad)), V(Variant(l.valorUnit)), V(Variant(l.iva.value_or(Decimal()))),
                   V(Variant(l.undEmp.value_or(Currency()))), V(Variant(n)), V(Variant(llave_)), V(Variant(id))})) {
        Avisar();
        return false;
    }
    if (idSalida) *idSalida = id;
    return true;
}

bool LineasSalida::Actualizar(const QString& idSalida, const LineaSalida& l) {
    // Columns and values are appended in step because the parameters bind by position; the key
    // goes last, to match the closing WHERE.
    QString sql = QStringLiteral("UPDATE itemssalidas SET CodProducto = ?, Cant = ?");
    QList<ado::ParamValue> valores{V(Variant(l.codigo)), V(Variant(l.cantidad))};
    if (l.iva) {
        sql += QStringLiteral(", Iva = ?");
        valores << V(Variant(*l.iva));
    }
    sql += QStringLiteral(", ValorUnit = ?");
    valores << V(Variant(l.valorUnit));
    if (l.undEmp) {
        sql += QStringLiteral(", UndEmp = ?");
        valores << V(Variant(*l.undEmp));
    }
    valores << V(Variant(idSalida));
    if (!Ejecutar(sql + QStringLiteral(" WHERE IdSalida = ?"), valores)) {
        Avisar();
        return false;
    }
    return true;
}

bool LineasSalida::Eliminar(const QString& idSalida) {
    long long filas = 0;
    return Ejecutar(QStringLiteral("DELETE FROM itemssalidas WHERE IdSalida = ?"), {V(Variant(idSalida))}, &filas) && filas > 0;
}

Currency LineasSalida::Subtotal() {
    try {
        auto rs = GeneralBD::SubtotalDocumento(Variant(llave_));
        if (!rs || rs->isEOF()) return Currency();
        // No row, a null sum and a failed read all give 0, so the caller cannot tell them apart.
        const Variant v = (*rs)["SubTot"].Value();
        return v.isNull() || v.isEmpty() ? Currency() : v.cCur();
    } catch (const std::exception&) {
        return Currency();
    }
}

}  // namespace telvar::documents::items
