#include "ConsultaDetalle.h"

#include "SqlLexer.h"
#include "SqlText.h"

namespace telvar::engine {

namespace {

// The one named constant a detail section may use: the field definitions of the forms.
const QString kSqlCampos = QStringLiteral("SELECT * FROM campos");

bool EsSqlCampos(const DetalleDef& d) { return d.sqlSubForm.toUpper() == u"12_SQLCAMPOS"; }

}  // namespace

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
                                        + d.campoSec + QStringLiteral(" = ") + literal + u';';
    } else if (tipo == u"CONSTANTE") {
        // Another constant builds no query (and says nothing).
        if (EsSqlCampos(d))
            c.sql = QStringLiteral("SELECT * FROM (") + kSqlCampos + QStringLiteral(")z WHERE ") + d.campoSec
                    + QStringLiteral(" = ") + conSep + u';';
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
