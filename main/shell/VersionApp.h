#pragma once
// The program's version text (resource "CONFIGAPP"/"VERSION"): component versions, the
// definition tables, the build date and the support server.
#include <QString>

namespace telvar::shell {

struct DatosVersion {
    QString Ejecutable;
    QString BaseDatos;
    QString Formularios;
    QString Reportes;
    QString Version;
    QString Comentario;
    QString TablaForms = QStringLiteral("forms35");
    QString TablaReportes = QStringLiteral("rpts35");
    QString TablaVistas = QStringLiteral("vistas35");
    QString TablaScript = QStringLiteral("script35");
    double FechaEXE = 0;
    QString RutaSoporte;
    QString Notas;   // section "NOTAS" as it stands
};

// The one record of the run.
DatosVersion& VersionApp();

// Reads a version text; false when it is empty or its "VERSIONES" section has no key (the
// record is left as it was then).
bool LeerVersion(const QString& texto, DatosVersion& v);
// Reads the program's own resource into VersionApp().
bool CargarVersionApp();

// "TelvarSQL " + the version, for titles.
QString NombreAppVersion();

} // namespace telvar::shell
