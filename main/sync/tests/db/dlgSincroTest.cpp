// The import dialog's settings and states, and the downloads menu against a links table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "Cifrar.h"
#include "Descargas.h"
#include "Question.h"
#include "SincroSuite.h"
#include "VbDate.h"
#include "dlgSincro.h"

namespace telvar::sync::test {
namespace {

using telvar::test::answers;

// Leer takes the settings text and a year and gives back the database name and the server pairs.
// With 2026, telvar{AAAA} becomes telvar2026, while a name without the mark stays as written. The
// second case writes IP_WAN before IP_LAN and still expects LAN first, so the order does not
// follow the text. A text without the section yields an empty name and no servers.
TEST(OpcionesSincro, ReadsTheServersInOrderAndTheYearOfTheSourceDatabase) {
    const struct {
        const char* datos;
        const char* base;
        QStringList servidores;
    } casos[] = {
        {"[OPCIONES_SINCRO]\r\nBaseDatos = telvar{AAAA}\r\nIP_VPN = 10.8.0.1\r\n[FINSECCION]", "telvar2026",
         {"10.8.0.1 Conexion VPN"}},
        {"[OPCIONES_SINCRO]\r\nBaseDatos = fija\r\nIP_WAN = 200.1.1.1\r\nIP_LAN = 192.168.1.5\r\n[FINSECCION]", "fija",
         {"192.168.1.5 Conexion LAN", "200.1.1.1 Conexion WAN"}},
        {"[OTRA]\r\nIP_LAN = 1.1.1.1\r\n[FINSECCION]", "", {}},
    };
    for (const auto& c : casos) {
        const OpcionesSincro o = OpcionesSincro::Leer(QString::fromUtf8(c.datos), QStringLiteral("2026"));
        EXPECT_EQ(o.BaseDatos, QString::fromUtf8(c.base));
        QStringList s;
        // Address and label are joined with a space, so one list comparison checks both of them
        // and their order.
        for (const auto& par : o.Servidores) s << par.first + QLatin1Char(' ') + par.second;
        EXPECT_EQ(s, c.servidores);
    }
}

class dlgSincroVentana : public SincroSuite<dlgSincroVentana> {
protected:
    void SetUp() override {
        SincroSuite::SetUp();
        // A skip or fatal failure inside the base SetUp ends that function alone; without this
        // check the lines below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure()) return;
        Sesion().anioFiscal = QStringLiteral("2026");
    }
    // Claves goes between the section's opening and closing marks. The doubled backslashes reach
    // the server as \r\n escapes, which it turns into line ends inside the quoted text, so callers
    // separate their keys the same way. Call it before building the dialog that is to read the
    // row.
    static void Opciones(const QString& claves) {
        m().exec(QStringLiteral("REPLACE INTO configuracion (Opcion, datos) VALUES ('OPCIONES_SINCRO', "
                                "'[OPCIONES_SINCRO]\\r\\n%1\\r\\n[FINSECCION]')")
                     .arg(claves));
    }
};

TEST_F(dlgSincroVentana, TheStarterSettingsOpenWithoutServers) {
    dlgSincro d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Actualizaciones..."));
    EXPECT_EQ(d.CmbIP->count(), 0);
    EXPECT_TRUE(d.CmdConnect->isEnabled());
    EXPECT_FALSE(d.CmdAct->isEnabled());
    // The answer is queued before the click because the message comes up while click() is still
    // running.
    answers().answerMessage(vbOK).text(QStringLiteral("No se pudo establecer conexión"));
    d.CmdConnect->click();
    EXPECT_FALSE(d.CmdAct->isEnabled());
}

TEST_F(dlgSincroVentana, MissingSettingsAreTold) {
    m().exec(QStringLiteral("DELETE FROM configuracion WHERE Opcion = 'OPCIONES_SINCRO'"));
    // Queued before the dialog exists, since the message already appears while it is being built.
    answers().answerMessage(vbOK).text(QStringLiteral("No se podido obtener Informacion para Sincronizar"));
    dlgSincro d;
    EXPECT_EQ(d.CmbIP->count(), 0);
}

// Follows one dialog from picking a server, through connecting, to Actualizar and closing. LAN
// points at the test node and WAN at an address reserved for documentation, so the connection is
// made with LAN selected.
TEST_F(dlgSincroVentana, ThePickedServerIsTheOneConnectedAndActualizarArmsAndGivesBack) {
    const auto srv = telvar::test::serverInfo();
    const QString nodoHost = nodo().server().host;
    Opciones(QStringLiteral("BaseDatos = %1\\r\\nIP_LAN = %2\\r\\nIP_WAN = 192.0.2.1").arg(nodo().name(), nodoHost));
    dlgSincro d;
    d.show();
    ASSERT_EQ(d.CmbIP->count(), 2);
    EXPECT_EQ(d.CmbIP->itemText(0), QStringLiteral("Conexion LAN - ") + nodoHost);
    // The first server is already in effect on opening, before anything is picked in the list.
    EXPECT_EQ(d.ms->Host_R, nodoHost);
    EXPECT_EQ(d.ms->NombreBD_R, nodo().name());
    EXPECT_EQ(d.ms->Usuario_R, QStringLiteral("Invitado"));
    EXPECT_EQ(d.ms->Usuario_L, srv.user);  // the local side with the session's own account
    d.CmbIP->setCurrentIndex(1);
    EXPECT_EQ(d.ms->Host_R, QStringLiteral("192.0.2.1"));
    d.CmbIP->setCurrentIndex(0);

    // The guest account of this server is the test's own.
    d.ms->Usuario_R = srv.user;
    d.ms->PassWord_R = srv.password;
    d.CmdConnect->click();
    // An assertion that stops the test, because the steps below need both connections established.
    ASSERT_TRUE(d.CmdAct->isEnabled());
    // Connecting leaves a transaction open on the local side; it lasts until Actualizar ends it.
    EXPECT_TRUE(d.ms->EntornoDatosL()->TransaccionIniciada());
    EXPECT_EQ(d.lblState->text(), QStringLiteral("Las conexiones se han Establecido correctamente"));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&d, &esc);  // no run armed: nothing asked
    answers().answerMessage(vbOK).textContains(QStringLiteral("no está disponible"));
    d.CmdAct->click();
    // Actualizar ends with a message here, and must still close the local transaction, enable the
    // close button and leave Procesando off.
    EXPECT_FALSE(d.ms->EntornoDatosL()->TransaccionIniciada());
    EXPECT_TRUE(d.cmdCerrar->isEnabled());
    EXPECT_FALSE(d.ms->Procesando);
    d.cmdCerrar->click();
    EXPECT_FALSE(d.isVisible());
}

// The links live in the central configuration database, on a server of its own.
class DescargasMenu : public SincroSuite<DescargasMenu> {
public:
    static telvar::test::ServerInfo otherServer() { return telvar::test::configurationServer().info(); }

protected:
    void SetUp() override {
        SincroSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The table is built anew for each test, so no row is carried over. Its columns accept
        // NULL, which the tests use for a missing link and a missing date.
        n().exec(QStringLiteral("DROP TABLE IF EXISTS links"));
        n().exec(QStringLiteral("CREATE TABLE links (Nombre_Programa varchar(40), Fecha date, link varchar(200))"));
        abiertos.clear();
        // Links are recorded instead of opened on the desktop. The function holds this fixture's
        // address, so it must not outlive the test.
        Cifrar::InstalarAbridorArchivos([this](const QString& r) { abiertos << r; });
        const auto srv = telvar::test::serverInfo();
        d.Servidor = nodo().server().host;
        d.BaseDatos = nodo().name();
        d.Usuario = srv.user;
        d.Clave = srv.password;
        d.FechaEXE = VbDate::fromQDate(QDate(2026, 3, 1));
    }
    void TearDown() override {
        // Removes the recorder before the fixture that it points to is destroyed.
        Cifrar::InstalarAbridorArchivos({});
        SincroSuite::TearDown();
    }
    Descargas d;
    QStringList abiertos;
};

// Of the two PDFCreator rows the one dated 2026-01-01 wins over 2025-01-01. A file: link and a
// NULL link get the same message and open nothing.
TEST_F(DescargasMenu, OpensTheNewestWebLinkOfTheProgram) {
    n().exec(QStringLiteral("INSERT INTO links VALUES ('PDFCreator', '2025-01-01', 'https://viejo.example/pdf'), "
                            "('PDFCreator', '2026-01-01', 'https://nuevo.example/pdf'), "
                            "('Reportes', '2026-01-01', 'file:///etc/passwd'), ('Adobe Reader', '2026-01-01', NULL)"));
    d.mnuDescargas_Click(1);
    EXPECT_EQ(abiertos, QStringList{QStringLiteral("https://nuevo.example/pdf")});
    answers().answerMessage(vbOK).text(QStringLiteral("El Link de descarga esta errado"));
    d.mnuDescargas_Click(2);
    answers().answerMessage(vbOK).text(QStringLiteral("El Link de descarga esta errado"));
    d.mnuDescargas_Click(0);
    // Nothing to download names the program; the updater speaks of updates.
    n().exec(QStringLiteral("DELETE FROM links"));
    answers().answerMessage(vbOK).text(
        QStringLiteral("No hay un enlace de descarga de << Adobe Reader >> en el servidor de actualizaciones"));
    d.mnuDescargas_Click(0);
    answers().answerMessage(vbOK).text(QStringLiteral("No se encontraron actualizaciones"));
    d.mnuDescargas_Click(3);
    // A missing table has a message of its own, different from that of an empty one.
    n().exec(QStringLiteral("DROP TABLE links"));
    answers().answerMessage(vbOK).text(QStringLiteral("El servidor de actualizaciones no tiene la lista de descargas"));
    d.mnuDescargas_Click(1);
    // Still the single link of the first click: none of the refused ones reached the opener.
    EXPECT_EQ(abiertos.size(), 1);
}

// Link and program both carry 2026-03-01, which counts as current: the link is copied and a
// question follows. Button 1 opens nothing, button 0 opens the link.
TEST_F(DescargasMenu, TheUpdaterWhenCurrentGoesToTheClipboardAndAsks) {
    n().exec(QStringLiteral("INSERT INTO links VALUES ('TelvarUpdate35', '2026-03-01', 'https://ejemplo.example/update')"));
    answers().answerButton(1).title(QStringLiteral("TelvarUpdate"));
    d.mnuDescargas_Click(3);
    EXPECT_TRUE(abiertos.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://ejemplo.example/update"));
    answers().answerButton(0).title(QStringLiteral("TelvarUpdate"));
    d.mnuDescargas_Click(3);
    EXPECT_EQ(abiertos.size(), 1);
    d.FechaEXE = VbDate::fromQDate(QDate(2026, 2, 28));  // a newer link opens at once
    d.mnuDescargas_Click(3);
    EXPECT_EQ(abiertos.size(), 2);
    // Without a date there is nothing to compare, so a message takes the place of the question.
    n().exec(QStringLiteral("UPDATE links SET Fecha = NULL"));
    answers().answerMessage(vbOK).textContains(QStringLiteral("No se ha podido comparar la fecha"));
    d.mnuDescargas_Click(3);

    d.BaseDatos = QStringLiteral("no_existe_bd");
    answers().answerMessage(vbOK).text(QStringLiteral("No se pudo conectar al Servidor de Actualizaciones"));
    d.mnuDescargas_Click(3);
}

}  // namespace
}  // namespace telvar::sync::test
