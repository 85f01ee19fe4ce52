/*
 * Decides which window class opens a menu definition and prepares the SQL of a report item.
 * ClaseVentana replaces the generic form name by one of three classes and passes other names
 * through. SqlReporte either puts a filter into the text or sets user variables on the connection,
 * so the report must then run on that same connection to see them.
 */
#include "DespachoMenu.h"

#include <QRegularExpression>

#include "TsrADO.h"
#include "Variant.h"

namespace telvar::shell {

bool DespachoMenu::EsReemplazado(const QString& FormPrg) {
    return FormPrg.compare(QLatin1String("FRMNR"), Qt::CaseInsensitive) == 0;
}

QString DespachoMenu::ClaseVentana(const QString& FormPrg, bool TieneSub, const QString& TablaPri) {
    if (!EsReemplazado(FormPrg)) return FormPrg;
    if (!TieneSub) return QStringLiteral("FRMMAESTRO");
    // The test takes ten letters, the length of "DOCUMENTOS", after trimming: " documentosVentas"
    // matches, "Documento" does not.
    if (TablaPri.trimmed().left(10).toUpper() == QLatin1String("DOCUMENTOS")) return QStringLiteral("FRMDOCUMENTOES");
    return QStringLiteral("FRMMAESTRODETALLES");
}

QString DespachoMenu::SqlReporte(dbaccess::TsrADO& ed, const QString& SepPar, const QString& SQL,
                                 const QString& FiltroWhere, const QString& CampoWhere, const QString& ValorWhere) {
    if (SepPar == QLatin1String("[")) {
        QString s = SQL;
        return s.replace(QStringLiteral("[FILTROWHERE]"), FiltroWhere, Qt::CaseInsensitive);
    }
    if (SepPar != QLatin1String("@")) return QString();
    // The value travels bound; the variable's name only as a plain identifier.
    static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (auto cn = ed.CN()) {
        const QList<ado::ParamValue> valor{ado::ParamValue::of(Variant(ValorWhere))};
        try {
            cn->executePrepared(QStringLiteral("SET @CTA = ?"), valor);
        } catch (const std::exception&) {
            // Its outcome does not stop the report.
        }
        // A variable name cannot be bound as a parameter, so it is joined to the statement, and
        // only after this match. "CodCta" passes; an empty name or "a b" is skipped and the SQL
        // still returned.
        if (identificador.match(CampoWhere).hasMatch()) {
            try {
                cn->executePrepared(QStringLiteral("SET @") + CampoWhere + QStringLiteral(" = ?"), valor);
            } catch (const std::exception&) {
            }
        }
    }
    return SQL;
}

}  // namespace telvar::shell
