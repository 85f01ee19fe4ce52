/*
 * Turns a sectioned version text into the one DatosVersion record that the run shares.
 * CargarVersionApp reads the resource and passes it to LeerVersion, which checks the text first
 * and replaces the target record in one assignment at the end. Until a load succeeds the record
 * keeps its defaults, so NombreAppVersion gives "TelvarSQL " with nothing after it.
 */
#include "VersionApp.h"

#include "Provisional.h"
#include "TsrCadenas.h"
#include "TsrDividirSeccion.h"
#include "VbDate.h"

#include <QDate>

namespace telvar::shell {

DatosVersion& VersionApp() {
    static DatosVersion v;
    return v;
}

namespace {

// "DD/MM/YYYY" as written in the text; 0 when it is no date.
double fechaDMY(const QString& texto) {
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("d/M/yyyy"));
    return d.isValid() ? VbDate::fromQDate(d) : 0;
}

} // namespace

bool LeerVersion(const QString& texto, DatosVersion& v) {
    if (texto.isEmpty()) return false;
    const TsrDividirSeccion claves(TsrCadenas::MidSeccion(texto, QStringLiteral("VERSIONES")));
    if (claves.Count() < 1) return false;

    // Filled apart from v, so a Comentario from an earlier text does not survive when this one
    // carries none.
    DatosVersion n;
    n.Ejecutable = claves.ValorClave(QStringLiteral("Ejecutable"));
    n.BaseDatos = claves.ValorClave(QStringLiteral("BaseDatos"));
    n.Formularios = claves.ValorClave(QStringLiteral("Formularios"));
    n.Reportes = claves.ValorClave(QStringLiteral("Reportes"));
    n.TablaForms = claves.ValorClave(QStringLiteral("TablaForms"), QStringLiteral("forms35"));
    n.TablaReportes = claves.ValorClave(QStringLiteral("TablaReportes"), QStringLiteral("rpts35"));
    n.TablaVistas = claves.ValorClave(QStringLiteral("TablaVistas"), QStringLiteral("vistas35"));
    n.TablaScript = claves.ValorClave(QStringLiteral("TablaScript"), QStringLiteral("script35"));
    n.FechaEXE = fechaDMY(claves.ValorClave(QStringLiteral("FechaEXE"), QStringLiteral("05/11/2010")));
    n.RutaSoporte = claves.ValorClave(QStringLiteral("RutaSoporte"));
    // The parts are separated by U+00AC: "3.5¬x¬Nota" gives Version "3.5" and Comentario "Nota".
    // With fewer than three parts Comentario stays empty.
    const QStringList partes = n.Ejecutable.split(QChar(0x00AC));
    n.Version = partes.value(0).trimmed();
    if (partes.size() >= 3) n.Comentario = partes[2].trimmed();
    n.Notas = TsrCadenas::MidSeccion(texto, QStringLiteral("NOTAS"));
    v = n;
    return true;
}

bool CargarVersionApp() {
    return LeerVersion(Provisional::LeerRecursoTexto(QStringLiteral("VERSION"), QStringLiteral("CONFIGAPP"), 64),
                       VersionApp());
}

QString NombreAppVersion() { return QStringLiteral("TelvarSQL ") + VersionApp().Version; }

} // namespace telvar::shell
