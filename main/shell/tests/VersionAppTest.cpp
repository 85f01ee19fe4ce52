// The version text: the program's own resource, and the rules for missing keys and columns.
#include <QByteArray>
#include <gtest/gtest.h>

#include "Provisional.h"
#include "VbDate.h"
#include "VersionApp.h"

using namespace telvar;
using namespace telvar::shell;

namespace {

// Puts the given rows inside a VERSIONES section and adds a complete NOTAS section, so a failed
// read in the cases below comes from the version rows and not from missing notes. The closing mark
// is appended directly, so the rows must end with their own line break.
QString texto(const QString& versiones) {
    return QStringLiteral("[VERSIONES]\r\n") + versiones + QStringLiteral("[FINSECCION]\r\n[NOTAS]\r\nFecha Descripcion\r\n[FINSECCION]\r\n");
}

} // namespace

TEST(VersionApp, ElRecursoDelProgramaSeLeeEnWindows1252) {
    QByteArray bytes;
    // Checked on the raw bytes, before any decoding: the separator ¬ is the single byte AC in
    // Windows-1252, while UTF-8 would put C2 before it and the search below would fail.
    ASSERT_TRUE(Provisional::LeerRecursoBytes(bytes, QStringLiteral("VERSION"), QStringLiteral("CONFIGAPP")));
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(bytes.contains("3.5.5 \xAC -1 \xAC Provisional"));

    ASSERT_TRUE(CargarVersionApp());
    const DatosVersion& v = VersionApp();
    EXPECT_EQ(v.Version, QStringLiteral("3.5.5"));
    EXPECT_EQ(v.Comentario, QStringLiteral("Provisional"));
    EXPECT_EQ(v.TablaForms, QStringLiteral("forms350"));
    EXPECT_EQ(v.TablaReportes, QStringLiteral("rpts350"));
    EXPECT_EQ(v.TablaVistas, QStringLiteral("vistas350"));
    EXPECT_EQ(v.TablaScript, QStringLiteral("script350"));
    EXPECT_EQ(v.FechaEXE, VbDate::fromQDate(QDate(2016, 2, 22)));
    EXPECT_TRUE(v.Notas.startsWith(QStringLiteral("Fecha")));
    EXPECT_EQ(NombreAppVersion(), QStringLiteral("TelvarSQL 3.5.5"));
}

TEST(VersionApp, ClavesYColumnasQueFaltan) {
    // When ok is false the other expected values are not compared, so those rows leave them blank
    // or 0.
    struct Caso {
        const char* versiones;
        bool ok;
        const char* version;
        const char* comentario;
        const char* tablaForms;
        const char* tablaVistas;
        int anioExe;
    };
    const Caso casos[] = {
        // two columns: no comment; no table keys: the older names; no date: 05/11/2010
        {"Ejecutable = 3.6.0 \xC2\xAC 0\r\n", true, "3.6.0", "", "forms35", "vistas35", 2010},
        {"Ejecutable = 3.6.1 \xC2\xAC -1 \xC2\xAC  Nueva \r\nTablaForms = f1\r\nTablaVistas = v1\r\nFechaEXE = 01/03/2020\r\n",
         true, "3.6.1", "Nueva", "f1", "v1", 2020},
        {"", false, "", "", "", "", 0},
        {"# solo un comentario\r\n", false, "", "", "", "", 0},
    };
    for (const Caso& c : casos) {
        DatosVersion v;
        // A marker value: a failed read must leave the caller's structure as it was, not half
        // filled.
        v.Version = QStringLiteral("previa");
        const bool ok = LeerVersion(texto(QString::fromUtf8(c.versiones)), v);
        EXPECT_EQ(ok, c.ok) << c.versiones;
        if (!ok) {
            EXPECT_EQ(v.Version, QStringLiteral("previa"));
            continue;
        }
        EXPECT_EQ(v.Version, QString::fromUtf8(c.version));
        EXPECT_EQ(v.Comentario, QString::fromUtf8(c.comentario));
        EXPECT_EQ(v.TablaForms, QString::fromUtf8(c.tablaForms));
        EXPECT_EQ(v.TablaVistas, QString::fromUtf8(c.tablaVistas));
        EXPECT_EQ(VbDate::toQDate(v.FechaEXE).year(), c.anioExe);
    }
    // Text without any section fails just like a section without usable rows.
    DatosVersion v;
    EXPECT_FALSE(LeerVersion(QString(), v));
}
