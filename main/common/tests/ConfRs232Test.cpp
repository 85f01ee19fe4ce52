// The serial scanner and scale: stored settings into the port, opening for a code or a weight
// through a pseudo-terminal pair, scanner frames and scale replies.
#include <QTimer>
#include <gtest/gtest.h>

#include "BarraEstado.h"
#include "ConfRs232.h"
#include "GeneralPRG.h"
#include "PtyPair.h"
#include "SerialComm.h"
#include "UserSettings.h"

using namespace telvar;
using telvar::test::PtyPair;

namespace {

// Stores one value in the TelvarSQL/COM section, which SetUp empties. The settings in use do not
// follow by themselves: CargarConfRs232 has to run afterwards.
void guardar(const char* clave, const QString& valor) {
    UserSettings::saveSetting(QStringLiteral("TelvarSQL"), QStringLiteral("COM"), QString::fromLatin1(clave), valor);
}

// Both the stored section and the object behind ConfRs232() outlive a single test, so SetUp resets
// the two of them. The status bar is registered by address and is a member of the fixture, so
// TearDown unregisters it before it is destroyed.
class SerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserSettings::deleteSetting(QStringLiteral("TelvarSQL"), QStringLiteral("COM"));
        ConfRs232() = DatosRs232();
        GeneralPRG::RegistrarBarraEstado(&barra);
    }
    void TearDown() override { GeneralPRG::RegistrarBarraEstado(nullptr); }
    BarraEstado barra{4};
};

} // namespace

TEST_F(SerialTest, SinNadaGuardadoYConAjustes) {
    SerialComm com;
    CargarConfRs232(com);
    EXPECT_EQ(com.commPort(), 1);
    EXPECT_EQ(com.settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_FALSE(ConfRs232().UsarScannerSerrial);
    EXPECT_EQ(ConfRs232().UndMedBascula, QStringLiteral("Gr"));

    guardar("Puerto", QStringLiteral("COM12"));
    guardar("Baudios", QStringLiteral("19200"));
    guardar("Paridad", QStringLiteral("Ninguna"));
    guardar("Bits", QStringLiteral("7"));
    guardar("Parada", QStringLiteral("2"));
    guardar("UsarBasculaSerrial", QStringLiteral("True"));
    // Loading again into the same object replaces the earlier values. The settings text is built
    // as speed, parity, data bits and stop bits, with "Ninguna" written as n: 19200,n,7,2.
    CargarConfRs232(com);
    EXPECT_EQ(com.commPort(), 12);
    EXPECT_EQ(com.settings(), QStringLiteral("19200,n,7,2"));
    EXPECT_TRUE(ConfRs232().UsarBasculaSerrial);
}

TEST_F(SerialTest, AbrirParaPesoEscribeLaPeticionYLeeLaRespuesta) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Maps port number 5 to the slave end of the pair, so that the stored "COM5" opens the
    // pseudo-terminal. The map is static and outlives com, hence the empty name at the end.
    SerialComm::setDevice(5, pty.slaveName());
    guardar("Puerto", QStringLiteral("COM5"));
    guardar("UsarBasculaSerrial", QStringLiteral("True"));
    guardar("UsarScannerSerrial", QStringLiteral("True"));
    guardar("PedirPeso", QStringLiteral("P"));
    guardar("EnviarEnter", QStringLiteral("True"));
    guardar("UndMedBascula", QStringLiteral("kg"));
    guardar("PrefijoScanner", QStringLiteral("]C"));
    SerialComm com;
    CargarConfRs232(com);

    // The mode is matched without regard to case. Opening for a weight also sends the request:
    // PedirPeso "P" plus a carriage return, because EnviarEnter is on.
    EXPECT_TRUE(AbrirPuerto(com, QStringLiteral("peso")));
    EXPECT_TRUE(com.portOpen());
    EXPECT_EQ(pty.received(), QByteArray("P\r"));
    pty.send("P2,5\r\n");
    ASSERT_TRUE(com.waitForInput(2000));
    // The echoed "P" is dropped and the comma read as the decimal sign. With the unit in kg, the
    // divisor 1000 leaves 2.5 as it is.
    EXPECT_FLOAT_EQ(mAutomatizacion::LeerPeso(com.input(), 1000), 2.5f);

    // Open already: a code needs no request.
    EXPECT_TRUE(AbrirPuerto(com, QStringLiteral("CODIGO")));
    pty.send("]C7701234567890\r");
    ASSERT_TRUE(com.waitForInput(2000));
    EXPECT_EQ(CodigoEscaner(com.input()), QStringLiteral("7701234567890"));
    EXPECT_EQ(CodigoEscaner(QStringLiteral("7701234\r")), QString());   // not this scanner's frame
    // The right prefix alone is not enough: this text has no carriage return and gives an empty
    // code.
    EXPECT_EQ(CodigoEscaner(QStringLiteral("]CX")), QString());

    CerrarPuerto(com);
    EXPECT_FALSE(com.portOpen());
    // Closing a port that is already closed must do no harm.
    CerrarPuerto(com);
    SerialComm::setDevice(5, QString());
}

TEST_F(SerialTest, ModosQueNoAbren) {
    SerialComm com;
    CargarConfRs232(com);
    // With neither device enabled, a refused code leaves the panel empty, while a refused weight
    // or an unknown mode explains itself there, the latter quoting the mode as it was passed.
    EXPECT_FALSE(AbrirPuerto(com, QStringLiteral("CODIGO")));
    EXPECT_EQ(barra.TextoPanel(1), QString());
    EXPECT_FALSE(AbrirPuerto(com, QStringLiteral("PESO")));
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("No está configurado para recibir peso por puerto Serial"));
    EXPECT_FALSE(AbrirPuerto(com, QStringLiteral("Precio")));
    EXPECT_EQ(barra.TextoPanel(1), QStringLiteral("No está preparado para recibir [Precio] por puerto Serial"));
    EXPECT_FALSE(com.portOpen());
}

TEST_F(SerialTest, RespuestasDeLaBascula) {
    struct Caso {
        const char* pedir;
        const char* unidad;
        const char* respuesta;
        int divisor;
        float peso;
    };
    // One pound counts as 500, so "P1" gives 500. A divisor of 0 is harmless with grams. With no
    // request text there is no prefix to remove, and line breaks are dropped: "12", "5" becomes
    // 125. A prefix in the wrong case, a negative number or letters give 0.
    const Caso casos[] = {
        {"P", "Lb", "P1", 1, 500}, {"P", "Gr", "P250", 0, 250},  {"P", "KG", "P2,5", 1000, 2.5f},
        {"P", "Gr", "P", 1, 0},    {"P", "Gr", "p250", 1, 0},    {"", "Gr", "12\r\n5", 1, 125},
        {"P", "Gr", "P-3", 1, 0},  {"P", "Gr", "Pabc", 1, 0},
    };
    for (const Caso& c : casos) {
        ConfRs232().PedirPeso = QString::fromLatin1(c.pedir);
        ConfRs232().UndMedBascula = QString::fromLatin1(c.unidad);
        EXPECT_FLOAT_EQ(mAutomatizacion::LeerPeso(QString::fromLatin1(c.respuesta), c.divisor), c.peso) << c.respuesta;
    }

    ConfRs232().UndMedBascula = QStringLiteral("Gr");
    QTimer timer;
    timer.start(1000);
    // Neither a zero nor a negative reading counts as a weight.
    EXPECT_FLOAT_EQ(mAutomatizacion::LeerPesoGS(QStringLiteral("US,GS,Wt:+0.000,kg\r\nUS,GS,Wt:-5,kg"), nullptr, &timer, 1), 0);
    EXPECT_TRUE(timer.isActive());  // no weight yet: the poll goes on
    EXPECT_FLOAT_EQ(mAutomatizacion::LeerPesoGS(QStringLiteral("US,GS,Wt:+5\r\n"), nullptr, &timer, 1), 0);  // one character
    EXPECT_FLOAT_EQ(mAutomatizacion::LeerPesoGS(QString(), nullptr, &timer, 1), 0);
    EXPECT_TRUE(timer.isActive());
    // The first usable line wins, 1.250 and not 9, even with a space after the sign; a line of
    // noise is skipped. Finding a weight stops the timer, so each round starts it again.
    for (const char* r : {"ST,GS,Wt:+ 1.250,kg\r\nST,GS,Wt:+9,kg", "ruido\r\nUS,GS,Wt:+1.25"}) {
        timer.start(1000);
        EXPECT_FLOAT_EQ(mAutomatizacion::LeerPesoGS(QString::fromLatin1(r), nullptr, &timer, 1), 1.25f) << r;
        EXPECT_FALSE(timer.isActive());
    }
}
