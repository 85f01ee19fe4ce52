#pragma once
// Helpers of the definition library's tests: definition texts on disk in Windows-1252 with
// CR LF, a fabricated forms list, and a clean session for each test.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "Recordset.h"
#include "SesionApp.h"
#include "VbDate.h"

namespace apoyo {

// Writes the text ("¬" as in the code, "\n" as CR LF) into dir/name and answers the path.
inline QString EscribirTexto(const QTemporaryDir& dir, const QString& nombre, const QString& texto) {
    const QString ruta = dir.filePath(nombre);
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    QString t = texto;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    f.write(telvar::Cp1252::encode(t));
    return ruta;
}

struct FilaForms {
    QString CodForm;
    QString IdItem;  // empty: Null
    QString Titulo;
    int add = -1, edit = -1, del = -1;
    int addS = 0, editS = 0, delS = 0;
    QString FiltroUF;  // empty: Null
    int Modulo = 0;
    bool DistinguirTE = false;
};

inline FilaForms Fila(const QString& cod, const QString& item, const QString& titulo) {
    FilaForms f;
    f.CodForm = cod;
    f.IdItem = item;
    f.Titulo = titulo;
    return f;
}

// The user's forms list with the columns the library reads.
inline telvar::ado::RecordsetPtr FormsRS(const QList<FilaForms>& filas) {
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
    for (const FilaForms& r : filas) {
        auto nulo = [](const QString& s) { return s.isEmpty() ? telvar::Variant::null() : telvar::Variant(s); };
        rs->AddNew({QStringLiteral("CodForm"), QStringLiteral("IdItem"), QStringLiteral("NombreRpt"),
                    QStringLiteral("DistinguirTE"), QStringLiteral("Usos"), QStringLiteral("Titulo"),
                    QStringLiteral("FiltroUF"), QStringLiteral("PermitirADD"), QStringLiteral("PermitirEDIT"),
                    QStringLiteral("PermitirDELETE"), QStringLiteral("PermitirADDS"), QStringLiteral("PermitirEDITS"),
                    QStringLiteral("PermitirDELETES"), QStringLiteral("Modulo")},
                   {telvar::Variant(r.CodForm), nulo(r.IdItem), telvar::Variant(QStringLiteral("rpt") + r.CodForm),
                    telvar::Variant(r.DistinguirTE), telvar::Variant(QString()), telvar::Variant(r.Titulo), nulo(r.FiltroUF),
                    telvar::Variant(r.add), telvar::Variant(r.edit), telvar::Variant(r.del), telvar::Variant(r.addS),
                    telvar::Variant(r.editS), telvar::Variant(r.delS), telvar::Variant(r.Modulo)});
    }
    if (rs->RecordCount() > 0) rs->MoveFirst();
    return rs;
}

// A fresh session: working date 2024-03-05, open month 2403, workstation 4, branch 2.
inline void SesionLimpia() {
    auto& s = telvar::appdef::Sesion();
    s = telvar::appdef::SesionApp();
    s.FechaProg = telvar::VbDate::dateSerial(2024, 3, 5);
    s.MesAbierto = QStringLiteral("2403");
    s.Puesto = 4;
    s.Sucursal = 2;
}

}  // namespace apoyo
