#include "LineasSalida.h"

#include "Ask.h"
#include "Connection.h"
#include "GeneralBDDatos.h"
#include "TsrADO.h"

namespace telvar::documents::items {

namespace {

const QString kNoGuardado = QStringLiteral("Ocurrio un error. El registro no se guardó");

ado::ParamValue V(const Variant& v) { return ado::ParamValue::of(v); }

}  // namespace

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
        Ask::msgBox(kNoGuardado);
        return false;
    }
    const QString id = llave_ + QStringLiteral("-") + QString::number(n);
    if (!Ejecutar(QStringLiteral("INSERT INTO itemssalidas (CodProducto, Cant, ValorUnit, IVA, Orden, DocRelacionado, "
                                 "IdSalida, DesSinExis) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                  {V(Variant(l.codigo)), V(Variant(l.cantidad)), V(Variant(l.valorUnit)), V(Variant(l.iva)), V(Variant(n)),
                   V(Variant(llave_)), V(Variant(id))})) {
        Ask::msgBox(kNoGuardado);
        return false;
    }
    if (idSalida) *idSalida = id;
    return true;
}

bool LineasSalida::Actualizar(const QString& idSalida, const LineaSalida& l) {
    if (!Ejecutar(QStringLiteral("UPDATE itemssalidas SET CodProducto = ?, Cant = ?, Iva = ?, ValorUnit = ? WHERE IdSalida = ?"),
                  {V(Variant(l.codigo)), V(Variant(l.cantidad)), V(Variant(l.iva)), V(Variant(l.valorUnit)),
                   V(Variant(idSalida))})) {
        Ask::msgBox(kNoGuardado);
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
        const Variant v = (*rs)["SubTot"].Value();
        return v.isNull() || v.isEmpty() ? Currency() : v.cCur();
    } catch (const std::exception&) {
        return Currency();
    }
}

}  // namespace telvar::documents::items
