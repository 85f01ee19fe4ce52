/*
 * Builds the text of a grid filter from the session's operator table. OperadoresPara gives the
 * operator indexes for a field type, CondicionFiltro turns one of them and a typed value into a
 * condition, and AgregarCondicion chains conditions. Nothing is kept between calls; the caller
 * holds the growing filter.
 */
#include "FiltroRejilla.h"

#include "AdoEnums.h"
#include "CriteriaText.h"
#include "SesionPrg.h"
#include "VbConvert.h"
#include "VbError.h"

namespace telvar::grid {

QList<int> OperadoresPara(const QString& tipo) {
    QList<int> r;
    if (tipo.isEmpty()) return r;
    const auto& t = Sesion().operadoresFiltro;
    for (int i = 0; i <= 10; ++i)
        if (!t[std::size_t(i)].nombre.isEmpty() && t[std::size_t(i)].tipos.contains(tipo)) r << i;
    return r;
}

QString CondicionFiltro(const QString& campo, const QString& tipo, int operador, const QString& valor) {
    // Out-of-range indexes are clamped: -1 uses entry 0 and 20 uses entry 12.
    const OperadorFiltro& op = Sesion().operadoresFiltro.at(std::size_t(std::clamp(operador, 0, 12)));
    const QString texto = valor.trimmed();
    std::optional<QString> literal;
    if (tipo == u"NUMERO") {
        const auto n = VbConvert::parseDouble(texto);
        if (!n) throw VbError::typeMismatch();
        literal = ado::criterionLiteral(Variant(*n), ado::adDouble);
    } else if (tipo == u"FECHA") {
        const auto d = VbConvert::parseDate(texto);
        if (!d) throw VbError::typeMismatch();
        literal = ado::criterionLiteral(Variant::fromDate(*d), ado::adDBTimeStamp);
    } else if (tipo == u"LOGICO") {
        static const QStringList si = {"VERDADERO", "V", "SI", "S", "YES", "Y"};
        // Truth values are -1 and 0; a boolean column reads any non-zero as true.
        literal = si.contains(valor.toUpper()) ? QStringLiteral("-1") : QStringLiteral("0");
    } else {
        // Only text takes the operator's prefix and suffix, added after trimming so that blanks
        // don't end up inside them.
        literal = ado::criterionText(op.prefijo + texto + op.sufijo);
    }
    if (!literal) throw VbError::typeMismatch();
    return ado::criterionField(campo) + u' ' + op.operador + u' ' + *literal;
}

QString AgregarCondicion(const QString& filtro, const QString& condicion) {
    // The first condition stands alone, without a leading AND.
    return filtro.isEmpty() ? condicion : filtro + QStringLiteral(" AND ") + condicion;
}

}  // namespace telvar::grid
