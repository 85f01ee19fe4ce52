#pragma once
// Helpers of the definition library's tests: definition texts on disk in Windows-1252 with
// CR LF and a clean session for each test (the forms list comes from FormsList.h).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "FormsList.h"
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
