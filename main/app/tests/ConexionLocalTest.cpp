// The program's --conexion-local run: the local server's section of vbTelvarMnu.ini follows the
// port of each run and the other sections stay as they were.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "FicherosINI.h"

using telvar::FicherosINI::LeerINI;

namespace {

// Runs the built program as a separate process on a temporary home folder, then reads back the INI
// file it leaves there. The tests repeat such runs with different ports and check both the section
// name printed last and the keys stored on disk. A run that fails, or outlasts 60 seconds, yields
// a text starting with "<fallo>" in place of the program's output, which the callers' endsWith
// checks are there to catch.
QString correr(const QString& home, const QString& puerto, const QString& base, const QStringList& mas = {}) {
    QProcess p;
    // The child starts from the full system environment, so it keeps what it needs to load and
    // run; just the home folder, host and port are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TELVAR_HOME"), home);
    env.insert(QStringLiteral("TELVAR_DB_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("TELVAR_DB_PORT"), puerto);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TELVARSQL_PROGRAM), QStringList{QStringLiteral("--conexion-local"), base} + mas);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("<fallo> ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

// CN1 already belongs to another connection, so the first run has to create CN2, and the second
// has to find CN2 again instead of adding CN3.
TEST(ConexionLocal, LaSeccionLocalSigueElPuertoDeCadaCorrida) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString ini = QDir(home.path()).filePath(QStringLiteral("vbTelvarMnu.ini"));
    telvar::FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("Comentario"), QStringLiteral("Sucursal norte"));
    telvar::FicherosINI::EscribirINI(ini, QStringLiteral("CN1"), QStringLiteral("Puerto"), QStringLiteral("3306"));

    EXPECT_TRUE(correr(home.path(), QStringLiteral("41001"), QStringLiteral("telvar2026")).endsWith(QStringLiteral("[CN2]")));
    EXPECT_TRUE(correr(home.path(), QStringLiteral("41002"), QStringLiteral("telvar2026")).endsWith(QStringLiteral("[CN2]")));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("Puerto")), QStringLiteral("41002"));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("Host")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("BaseDatos")), QStringLiteral("telvar2026"));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QString::fromUtf8("AÑO")), QStringLiteral("0000"));
    // CN1 keeps 3306 although the runs passed 41001 and 41002.
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN1"), QStringLiteral("Puerto")), QStringLiteral("3306"));
    // The test never writes the CONEXION section, so this value comes from the program's runs.
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CONEXION"), QStringLiteral("TipoBD")), QStringLiteral("MYSQL50"));
    // A name followed by the year signed in to: the year key left empty.
    EXPECT_TRUE(correr(home.path(), QStringLiteral("41003"), QStringLiteral("telvar"), {QStringLiteral("--anio-en-nombre")})
                    .endsWith(QStringLiteral("[CN2]")));
    // The same section now holds "telvar" where it held "telvar2026": a different database name
    // does not make a new section.
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("BaseDatos")), QStringLiteral("telvar"));
    // The "<no>" fallback tells a key that is missing from one that is stored empty.
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QString::fromUtf8("AÑO"), QStringLiteral("<no>")), QString());
}

// The connections the program added to the local server (a restored copy, a year's company)
// follow the server to the port of each run; a connection to another server stays.
TEST(ConexionLocal, LasOtrasConexionesAlServidorLocalSiguenSuPuerto) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString ini = QDir(home.path()).filePath(QStringLiteral("vbTelvarMnu.ini"));
    // The folder starts without an INI file, so the local server's section takes the first name,
    // CN1.
    EXPECT_TRUE(correr(home.path(), QStringLiteral("41001"), QStringLiteral("telvar"), {QStringLiteral("--anio-en-nombre")})
                    .endsWith(QStringLiteral("[CN1]")));
    const auto seccion = [&](const char* s, const char* comentario, const char* host, const char* puerto) {
        telvar::FicherosINI::EscribirINI(ini, QString::fromLatin1(s), QStringLiteral("Comentario"), QString::fromLatin1(comentario));
        telvar::FicherosINI::EscribirINI(ini, QString::fromLatin1(s), QStringLiteral("BaseDatos"), QStringLiteral("copia"));
        telvar::FicherosINI::EscribirINI(ini, QString::fromLatin1(s), QStringLiteral("Host"), QString::fromLatin1(host));
        telvar::FicherosINI::EscribirINI(ini, QString::fromLatin1(s), QStringLiteral("Puerto"), QString::fromLatin1(puerto));
    };
    // CN2 has the host and port the first run stored, while CN3 shares the port but not the host.
    // After the run with 41002, CN2 must go from 41001 to 41002 and CN3 must stay at 41001, so an
    // equal port alone is not enough to be updated.
    seccion("CN2", "Restaurada copia", "127.0.0.1", "41001");
    seccion("CN3", "Sucursal norte", "10.0.0.5", "41001");
    EXPECT_TRUE(correr(home.path(), QStringLiteral("41002"), QStringLiteral("telvar"), {QStringLiteral("--anio-en-nombre")})
                    .endsWith(QStringLiteral("[CN1]")));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN1"), QStringLiteral("Puerto")), QStringLiteral("41002"));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("Puerto")), QStringLiteral("41002"));
    // The added connection follows the port but keeps its own database, "copia", not the "telvar"
    // given to the run.
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN2"), QStringLiteral("BaseDatos")), QStringLiteral("copia"));
    EXPECT_EQ(LeerINI(ini, QStringLiteral("CN3"), QStringLiteral("Puerto")), QStringLiteral("41001"));
}
