#include "Busqueda.h"

#include <QRegularExpression>

#include "AdoEnums.h"
#include "CriteriaText.h"
#include "GeneralPRG.h"
#include "VbConvert.h"

namespace telvar::engine {

QString CriterioBusqueda(const QString& columna, int tipo, const QString& palabra) {
    if (palabra.trimmed().isEmpty()) return QString();
    const QString campo = ado::criterionField(columna);
    if (tipo == 10 || tipo == ado::adVarChar || tipo == ado::adVarWChar)
        return campo + QStringLiteral(" LIKE ") + ado::criterionText((palabra + u'%').trimmed());
    if (tipo == ado::adDBTimeStamp) {
        // A keyword that reads as no date finds nothing: no criterion at all.
        const auto f = VbConvert::parseDate(palabra.trimmed());
        if (!f) return QString();
        return campo + QStringLiteral(" = ") + ado::criterionText(GeneralPRG::FechaSQL(*f));
    }
    // The keyword's leading number, 0 when it has none.
    static const QRegularExpression numero(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = numero.match(palabra);
    QString n = m.hasMatch() ? m.captured(0).trimmed() : QStringLiteral("0");
    if (n.startsWith(u'+')) n.remove(0, 1);
    if (n.endsWith(u'.')) n.chop(1);
    return campo + QStringLiteral(" = ") + n;
}

}  // namespace telvar::engine
