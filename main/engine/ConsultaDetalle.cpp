#include "ConsultaDetalle.h"

#include "SqlLexer.h"
#include "SqlText.h"

namespace telvar::engine {

ConsultaDetalle ConsultaDetalleNuevo(const DetalleDef& d, const QString& vistaSQL) {
    ConsultaDetalle c;
    const QString tipo = d.tipSQLSub;
    if (tipo == u"VISTA") {
        c.vista = true;
        c.sql = QStringLiteral("SELECT * FROM (") + vistaSQL + QStringLiteral(") as z LIMIT 0 ");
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
                                        + d.campoSec + QStringLiteral(" = ") + literal + u';';
    } else if (tipo == u"SQL" && d.sepPar == u"@") {
        c.setIdRS = QStringLiteral("SET @IDRS = ") + literal;
        c.sql = QString(d.sql).replace(QStringLiteral("@IdRS"), literal).toLower();
    } else if (tipo == u"SQL") {
        c.sql = QStringLiteral("SELECT * FROM (") + d.sql.toLower() + QStringLiteral(")z WHERE ") + d.campoSec
                + QStringLiteral(" = ") + conSep + u';';
    } else {
        c.sql = QStringLiteral("SELECT * FROM ") + d.sqlSubForm.toLower() + QStringLiteral(" WHERE ") + d.campoSec
                + QStringLiteral(" = ") + conSep + u';';
    }
    return c;
}

}  // namespace telvar::engine
