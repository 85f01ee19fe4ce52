#include "Variables.h"

#include "ReportSettings.h"
#include "VbFormat.h"
#include "VbStrings.h"

#include <QDate>
#include <functional>

namespace telvar::reportctl {

namespace {

QString fecha(double serial) { return VbFormat::formatDate(serial, QStringLiteral("dd/mmm/yyyy")); }

} // namespace

QString SustituirVariables(const QString& texto, const QString&) {
    RowSource* rs = ReportSettings::RsVariablesPrg().get();
    if (VbStrings::trim(texto).size() < 3 || !rs) return texto;
    QString out = texto;
    try {
        if (rs->recordCount() < 1) return texto;
        const int index = ReportSettings::IndexEmpresa();
        if ((rs->bof() || rs->eof()) && rs->recordCount() >= index + 1) rs->setAbsolutePosition(index + 1);
    } catch (...) {
    }
    // Each replacement on its own: one that fails leaves its variable and the rest go on.
    auto replace = [&](const QString& variable, const std::function<QString()>& value) {
        try {
            out.replace(variable, value(), Qt::CaseInsensitive);
        } catch (...) {
        }
    };
    replace(QStringLiteral("|"), [] { return QString(); });
    auto column = [rs](const char* name) {
        return [rs, name] { return rs->value(QString::fromLatin1(name)).cStr(); };
    };
    replace(QStringLiteral("@NIT"), column("Nit"));
    replace(QStringLiteral("@EMPRESA"), column("Empresa"));
    replace(QStringLiteral("@ESTABLECIMIENTO"), column("Establecimiento"));
    replace(QStringLiteral("@REPLEGAL"), column("RepLegal"));
    replace(QStringLiteral("@REGIMEN"), column("Regimen"));
    replace(QStringLiteral("@DIRECCION"), column("Direccion"));
    replace(QStringLiteral("@CIUDAD"), column("Ciudad"));
    replace(QStringLiteral("@PAIS"), column("Pais"));
    replace(QStringLiteral("@FECHAPRG"), [] { return fecha(ReportSettings::FechaSesion()); });
    replace(QStringLiteral("@FECHA"), [] { return fecha(Variant(QDate::currentDate()).cDate()); });
    replace(QStringLiteral("@TELEFONO1"), column("Tel1"));
    replace(QStringLiteral("@TELEFONO2"), column("Tel2"));
    replace(QStringLiteral("@FAX"), column("Fax"));
    replace(QStringLiteral("@EMAIL"), column("Email"));
    return out;
}

QString SustituirCampos(const QString& texto, const RowSource* rs) {
    QString out = texto;
    if (rs && rs->recordCount() >= 1 && out.contains(u'{')) {
        for (int i = 0; i < rs->fieldCount(); ++i) {
            const Variant v = rs->value(i);
            if (v.isNull()) continue;
            out.replace(u'{' + rs->fieldName(i) + u'}', v.cStr());
        }
    }
    return VbStrings::trim(out);
}

} // namespace telvar::reportctl
