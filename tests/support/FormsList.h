#pragma once
// The user's forms list (the session's FormsRS) as a fabricated recordset with the columns the
// program reads, for tests that open forms by code.
#include <QList>
#include <QString>

#include "AdoEnums.h"
#include "Recordset.h"

namespace telvar::test {

struct FormRow {
    QString CodForm;
    QString IdItem;  // empty: Null
    QString Titulo;
    int add = -1, edit = -1, del = -1;
    int addS = 0, editS = 0, delS = 0;
    QString FiltroUF;  // empty: Null
    int Modulo = 0;
    bool DistinguirTE = false;
};

inline FormRow formRow(const QString& code, const QString& item, const QString& title) {
    FormRow f;
    f.CodForm = code;
    f.IdItem = item;
    f.Titulo = title;
    return f;
}

inline telvar::ado::RecordsetPtr formsList(const QList<FormRow>& rows) {
    using namespace telvar::ado;
    auto rs = Recordset::create();
    auto f = rs->Fields();
    f.Append(QStringLiteral("CodForm"), adVarChar, 20);
    f.Append(QStringLiteral("IdItem"), adVarChar, 20);
    f.Append(QStringLiteral("NombreRpt"), adVarChar, 40);
    f.Append(QStringLiteral("DistinguirTE"), adBoolean);
    f.Append(QStringLiteral("Usos"), adVarChar, 40);
    f.Append(QStringLiteral("Titulo"), adVarChar, 60);
    f.Append(QStringLiteral("FiltroUF"), adVarChar, 200);
    f.Append(QStringLiteral("Modulo"), adInteger);
    for (const char* n : {"PermitirADD", "PermitirEDIT", "PermitirDELETE", "PermitirADDS", "PermitirEDITS",
                          "PermitirDELETES"})
        f.Append(QString::fromLatin1(n), adInteger);
    rs->Open(QString(), nullptr, adOpenStatic, adLockOptimistic);
    for (const FormRow& r : rows) {
        auto orNull = [](const QString& s) { return s.isEmpty() ? telvar::Variant::null() : telvar::Variant(s); };
        rs->AddNew({QStringLiteral("CodForm"), QStringLiteral("IdItem"), QStringLiteral("NombreRpt"),
                    QStringLiteral("DistinguirTE"), QStringLiteral("Usos"), QStringLiteral("Titulo"),
                    QStringLiteral("FiltroUF"), QStringLiteral("PermitirADD"), QStringLiteral("PermitirEDIT"),
                    QStringLiteral("PermitirDELETE"), QStringLiteral("PermitirADDS"), QStringLiteral("PermitirEDITS"),
                    QStringLiteral("PermitirDELETES"), QStringLiteral("Modulo")},
                   {telvar::Variant(r.CodForm), orNull(r.IdItem), telvar::Variant(QStringLiteral("rpt") + r.CodForm),
                    telvar::Variant(r.DistinguirTE), telvar::Variant(QString()), telvar::Variant(r.Titulo),
                    orNull(r.FiltroUF), telvar::Variant(r.add), telvar::Variant(r.edit), telvar::Variant(r.del),
                    telvar::Variant(r.addS), telvar::Variant(r.editS), telvar::Variant(r.delS),
                    telvar::Variant(r.Modulo)});
    }
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
}

}  // namespace telvar::test
