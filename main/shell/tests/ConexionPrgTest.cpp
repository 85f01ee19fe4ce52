// The connection file: first run, the choice of section, the settings of the chosen section and
// the year rule of the database name.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ConexionPrg.h"
#include "FicherosINI.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "ScriptedAnswers.h"
#include "TsrParametros.h"

using namespace telvar;
using namespace telvar::shell;
using telvar::test::answers;

namespace {

// Each test gets its own empty program folder, so the connection files it finds are those it wrote
// itself. The chosen connection and the dialog handler outlive a test, hence the resets around it.
class ConexionPrgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        ProgramFolder::setPath(carpeta_.path());
        ConexionPrg() = DatosConexion();
        InstalarDialogoConexion({});
    }
    void TearDown() override {
        // A handler installed by a test captures that test's local variables by reference. They
        // are gone by now, so the handler must go before another test could call it.
        InstalarDialogoConexion({});
        ProgramFolder::setPath(QString());
    }
    QString ruta(const QString& nombre) const { return QDir(carpeta_.path()).filePath(nombre); }
    void escribir(const QString& seccion, const QString& clave, const QString& valor, const QString& archivo = QStringLiteral("vbTelvarMnu.ini")) {
        FicherosINI::EscribirINI(ruta(archivo), seccion, clave, valor);
    }
    QString leer(const QString& seccion, const QString& clave) {
        // The default "<no>" tells a key that is absent from one that is present but empty.
        return FicherosINI::LeerINI(ruta(QStringLiteral("vbTelvarMnu.ini")), seccion, clave, QStringLiteral("<no>"));
    }

    QTemporaryDir carpeta_;
};

} // namespace

TEST_F(ConexionPrgTest, PrimeraVezPropuestaDesdeElArchivoViejoYEscrita) {
    // Only the older file is written. The connection file itself does not exist yet, which makes
    // this a first run that takes its proposals from the old values.
    escribir(QStringLiteral("CONEXION"), QStringLiteral("BaseDatos"), QStringLiteral("empresa"), QStringLiteral("vbTelvar.ini"));
    escribir(QStringLiteral("CONEXION"), kClaveAnio, QStringLiteral("0000"), QStringLiteral("vbTelvar.ini"));
    escribir(QStringLiteral("CONEXION"), QStringLiteral("Host"), QStringLiteral("srv1"), QStringLiteral("vbTelvar.ini"));
    QStringList vistos;
    InstalarDialogoConexion([&](TsrParametros& p) {
        // The parameters count from 1, and their order is part of what is checked.
        for (int i = 1; i <= p.Count(); ++i)
            vistos << p.Item(i).Nombre() + QLatin1Char('=') + p.Item(i).Valor().toText();
        // A value changed in the dialog must win over the proposal: CN1 has to end up with
        // "Oficina" and not "empresa - srv1".
        p.Item(QStringLiteral("Comentario")).setValor(QStringLiteral("Oficina"));
        return true;
    });
    // Starts as true so that the false expected below can only come from the call.
    bool hayUser = true;
    ASSERT_TRUE(ElegirConexion(hayUser));
    // Host, BaseDatos and the year come from the older file. It has no port, so 3306 is proposed,
    // and the comment is put together from the database and the host.
    const QStringList esperados = {QStringLiteral("Comentario=empresa - srv1"), QStringLiteral("Host=srv1"),
                                   QStringLiteral("Puerto=3306"), QStringLiteral("BaseDatos=empresa"),
                                   QStringLiteral("AÑO=0000"), QStringLiteral("RutaFotos=") + carpeta_.path() + QStringLiteral("/Imagenes"),
                                   QStringLiteral("TipoBD=MySQL50"), QStringLiteral("Driver=DRIVER={MariaDB Unicode}")};
    EXPECT_EQ(vistos, esperados);
    EXPECT_EQ(leer(QStringLiteral("CN1"), QStringLiteral("Comentario")), QStringLiteral("Oficina"));
    EXPECT_EQ(leer(QStringLiteral("CN1"), kClaveAnio), QStringLiteral("0000"));
    EXPECT_EQ(leer(QStringLiteral("CONEXION"), QStringLiteral("TipoBD")), QStringLiteral("MySQL50"));
    EXPECT_EQ(leer(QStringLiteral("MENU"), QStringLiteral("DEFAULT")), QStringLiteral("CN1"));
    EXPECT_EQ(ConexionPrg().Seccion, QStringLiteral("CN1"));
    EXPECT_FALSE(hayUser);

    // Choosing and reading are two steps: ElegirConexion leaves the section name in ConexionPrg(),
    // and this call then loads that section. The year "0000" keeps the database name without a
    // year.
    ASSERT_TRUE(LeerConfiguracionConexion());
    EXPECT_EQ(ConexionPrg().TipoBD, 3);
    EXPECT_EQ(ConexionPrg().BaseDatosCompleta(), QStringLiteral("empresa"));
    EXPECT_EQ(ConexionPrg().Host, QStringLiteral("srv1"));
    EXPECT_EQ(ConexionPrg().Puerto, QStringLiteral("3306"));
}

TEST_F(ConexionPrgTest, PrimeraVezRechazadaNoCreaElArchivo) {
    // Both start with a text no proposal has, so the checks also prove that the dialog was
    // reached.
    QString puerto = QStringLiteral("<no>"), host = puerto;
    InstalarDialogoConexion([&](TsrParametros& p) {
        puerto = p.Item(QStringLiteral("Puerto")).Valor().toText();
        host = p.Item(QStringLiteral("Host")).Valor().toText();
        return false;
    });
    bool hayUser = false;
    EXPECT_FALSE(ElegirConexion(hayUser));
    // Without the older file the proposals reach a server on this computer.
    EXPECT_EQ(host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(puerto, QStringLiteral("3306"));
    EXPECT_FALSE(QFile::exists(ruta(QStringLiteral("vbTelvarMnu.ini"))));
}

TEST_F(ConexionPrgTest, SeOfrecenLasSeccionesHastaLaPrimeraQueFalta) {
    // CN3 is left out on purpose. The search stops at that gap, so CN4 exists in the file but is
    // not among the two rows offered.
    for (const char* s : {"CN1", "CN2", "CN4"}) {
        escribir(QString::fromLatin1(s), QStringLiteral("Comentario"), QStringLiteral("Conexion ") + QString::fromLatin1(s));
        escribir(QString::fromLatin1(s), QStringLiteral("BaseDatos"), QStringLiteral("BD_") + QString::fromLatin1(s));
    }
    escribir(QStringLiteral("CONEXION"), QStringLiteral("Usuario"), QStringLiteral("cajero1"));
    escribir(QStringLiteral("CONEXION"), QStringLiteral("TipoBD"), QStringLiteral("mysql50"));
    // The answer counts rows from 0, so 1 picks the second row, CN2.
    answers().answerPick(1);
    bool hayUser = false;
    ASSERT_TRUE(ElegirConexion(hayUser));
    const Question q = answers().asked().value(0);
    EXPECT_EQ(q.rows.size(), 2);
    EXPECT_EQ(ConexionPrg().Seccion, QStringLiteral("CN2"));
    EXPECT_TRUE(hayUser);
    EXPECT_EQ(ConexionPrg().Usuario, QStringLiteral("cajero1"));
    EXPECT_EQ(leer(QStringLiteral("MENU"), QStringLiteral("DEFAULT")), QStringLiteral("CN2"));
    ASSERT_TRUE(LeerConfiguracionConexion());
    // The name was written as BD_CN2 and is read in lower case.
    EXPECT_EQ(ConexionPrg().BaseDatos, QStringLiteral("bd_cn2"));

    // The next start offers the whole list again; closing the chooser ends the start.
    answers().cancel(Question::Kind::Pick);
    // MENU/DEFAULT already holds CN2 here, yet the question is asked again: the stored default
    // does not replace the choice.
    EXPECT_FALSE(ElegirConexion(hayUser));
    EXPECT_EQ(answers().asked().last().rows.size(), 2);
}

TEST_F(ConexionPrgTest, TipoDeBaseDesconocidoDetieneElInicio) {
    // No TipoBD is written. The choice of section still succeeds, and the failure appears only
    // when the settings are read.
    escribir(QStringLiteral("CN1"), QStringLiteral("Comentario"), QStringLiteral("Unica"));
    bool hayUser = false;
    ASSERT_TRUE(ElegirConexion(hayUser));  // one section: no question
    answers().answerMessage(vbOK).text(QStringLiteral("Error en la Variable TipoBD"));
    EXPECT_FALSE(LeerConfiguracionConexion());
}

TEST(ReglaAnio, Tabla) {
    struct Caso {
        const char* valor;
        bool enNombre;
        const char* anio;
    };
    // "0000" means no year in the name and an empty value means the current year. Of the rest,
    // 2010 and 2015 are taken, while "15", "1899" and "abc" leave the name without a year.
    const Caso casos[] = {{"0000", false, ""}, {"2010", true, "2010"}, {"", true, "2026"}, {"2015", true, "2015"}, {"15", false, ""}, {"1899", false, ""}, {"abc", false, ""}};
    for (const Caso& c : casos) {
        DatosConexion cn;
        // The old value must be replaced in every case, so "x" would show a branch that forgets to
        // set it.
        cn.Anio = QStringLiteral("x");
        // The current year is passed in, so the result for an empty value does not depend on the
        // clock.
        AplicarReglaAnio(QString::fromLatin1(c.valor), cn, 2026);
        EXPECT_EQ(cn.AnioEnNombre, c.enNombre) << c.valor;
        EXPECT_EQ(cn.Anio, QString::fromLatin1(c.anio)) << c.valor;
    }
}

TEST_F(ConexionPrgTest, SeccionLocalSeRefrescaSinTocarLasDemas) {
    escribir(QStringLiteral("CN1"), QStringLiteral("Comentario"), QStringLiteral("Oficina"));
    escribir(QStringLiteral("CN1"), QStringLiteral("Puerto"), QStringLiteral("3306"));
    const QString ini = ruta(QStringLiteral("vbTelvarMnu.ini"));
    // CN1 carries another comment, so the local section takes the next free number, CN2.
    EXPECT_EQ(ActualizarSeccionLocal(ini, QStringLiteral("Local"), QStringLiteral("127.0.0.1"), QStringLiteral("41000"),
                                     QStringLiteral("telvar"), QString()),
              QStringLiteral("CN2"));
    // The same comment "Local" finds CN2 again. Its port and database are refreshed in place, and
    // no CN3 may appear.
    EXPECT_EQ(ActualizarSeccionLocal(ini, QStringLiteral("Local"), QStringLiteral("127.0.0.1"), QStringLiteral("42000"),
                                     QStringLiteral("telvar2027"), QStringLiteral("0000")),
              QStringLiteral("CN2"));
    EXPECT_EQ(leer(QStringLiteral("CN2"), QStringLiteral("Puerto")), QStringLiteral("42000"));
    EXPECT_EQ(leer(QStringLiteral("CN2"), QStringLiteral("BaseDatos")), QStringLiteral("telvar2027"));
    EXPECT_EQ(leer(QStringLiteral("CN3"), QStringLiteral("Comentario")), QStringLiteral("<no>"));
    EXPECT_EQ(leer(QStringLiteral("CN1"), QStringLiteral("Puerto")), QStringLiteral("3306"));
    EXPECT_EQ(leer(QStringLiteral("CONEXION"), QStringLiteral("TipoBD")), QStringLiteral("MYSQL50"));
    // The year key is written in UTF-8.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are compared raw, since reading back through FicherosINI would not show the
    // encoding. The escape ends before the O, which is no hexadecimal digit.
    EXPECT_TRUE(f.readAll().contains("A\xC3\x91O="));
}
