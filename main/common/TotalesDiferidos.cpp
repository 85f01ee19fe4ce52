/*
 * Sets a user variable on the connection while lines are written, then clears it and calls one
 * totals procedure for each distinct document.
 */
#include "TotalesDiferidos.h"

#include "SqlText.h"
#include "TsrADO.h"

namespace telvar {

TotalesDiferidos::TotalesDiferidos(dbaccess::TsrADO& ed) : ed_(ed) {
    activo_ = ed_.ExecuteSQL(QStringLiteral("SET @totales_diferidos = 1"));
}

TotalesDiferidos::~TotalesDiferidos() { Terminar(); }

bool TotalesDiferidos::Terminar() {
    // Also the way out when the first SET failed: nothing was held off, so nothing is summed.
    if (!activo_) return true;
    // Cleared first, so the destructor does nothing after an explicit call.
    activo_ = false;
    bool ok = ed_.ExecuteSQL(QStringLiteral("SET @totales_diferidos = NULL"));
    auto sumar = [&](const char* procedimiento, const QSet<QString>& docs) {
        // The statement stands left of &&, so one failure does not skip the remaining documents.
        for (const QString& d : docs)
            ok = ed_.ExecuteSQL(QStringLiteral("CALL ") + QLatin1String(procedimiento) + u'(' +
                                ado::sqlLiteral(d, ado::SqlQuote::Escaped) + u')') &&
                 ok;
    };
    sumar("TotalesDocEntrada", entradas_);
    sumar("TotalesDocSalida", salidas_);
    entradas_.clear();
    salidas_.clear();
    return ok;
}

}  // namespace telvar
