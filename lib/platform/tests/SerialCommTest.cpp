#include "SerialComm.h"
#include "VbError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "PtyPair.h"

using telvar::SerialComm;
using telvar::VbError;
using telvar::test::PtyPair;

namespace {

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}


// Everything the port hands out until n characters came or it stays silent.
QString readPort(SerialComm& port, int n) {
    QString got;
    while (got.size() < n) {
        if (port.inBufferCount() == 0 && !port.waitForInput(2000)) break;
        got += port.input();
    }
    return got;
}

TEST(SerialComm, SettingsText) {
    SerialComm port;
    EXPECT_EQ(port.settings(), QStringLiteral("9600,n,8,1"));
    for (const char* good : {"9600,N,8,1", "4800,e,7,2", "19200,o,8,1.5", "2400,m,5,1", "9600,s,6,2"}) {
        EXPECT_EQ(errorOf([&] { port.setSettings(good); }), 0) << good;
        EXPECT_EQ(port.settings(), QString::fromUtf8(good));
    }
    for (const char* bad : {"", "9600", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3", "abc,n,8,1", "9600,n,8,1,1"})
        EXPECT_EQ(errorOf([&] { port.setSettings(bad); }), 380) << bad;
    EXPECT_EQ(port.settings(), QStringLiteral("9600,s,6,2"));  // a bad text changes nothing
}

TEST(SerialComm, PortNumbersMapToDevices) {
    SerialComm::setDevice(3, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialComm::deviceFor(3), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialComm::deviceFor(1), qEnvironmentVariable("TELVAR_COM1", QStringLiteral("/dev/ttyS0")));
    SerialComm::setDevice(3, QString());
    EXPECT_EQ(SerialComm::deviceFor(3), qEnvironmentVariable("TELVAR_COM3", QStringLiteral("/dev/ttyS2")));
}

TEST(SerialComm, ErrorsOfAClosedOrMissingPort) {
    SerialComm port;
    SerialComm::setDevice(41, QStringLiteral("/dev/no-such-serial-device"));
    port.setCommPort(41);
    EXPECT_EQ(errorOf([&] { port.setPortOpen(true); }), 8002);
    EXPECT_FALSE(port.portOpen());
    EXPECT_EQ(errorOf([&] { port.output(QStringLiteral("x")); }), 8018);
    EXPECT_EQ(errorOf([&] { port.input(); }), 8018);
    EXPECT_EQ(errorOf([&] { port.setCommPort(0); }), 8002);
    EXPECT_EQ(errorOf([&] { port.setPortOpen(false); }), 0);
    SerialComm::setDevice(41, QString());
}

TEST(SerialComm, BytesThroughAPseudoTerminal) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialComm::setDevice(7, pty.slaveName());
    SerialComm port;
    port.setCommPort(7);
    port.setSettings(QStringLiteral("9600,n,8,1"));
    port.setPortOpen(true);
    ASSERT_TRUE(port.portOpen());
    EXPECT_EQ(errorOf([&] { port.setCommPort(2); }), 8005);

    // Scanner frame in, Windows-1252 text.
    pty.send("08A\xF1o-77\r");
    EXPECT_EQ(readPort(port, 9), QStringLiteral("08Año-77\r"));
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_EQ(port.input(), QString());  // nothing new

    // Input reads at most InputLen characters.
    port.setInputLen(3);
    pty.send("US,GS,Wt:+0001.250kg\r\n");
    EXPECT_EQ(readPort(port, 3), QStringLiteral("US,"));
    port.setInputLen(0);
    EXPECT_EQ(readPort(port, 19), QStringLiteral("GS,Wt:+0001.250kg\r\n"));

    // Weight request out; settings change on the open port.
    port.output(QStringLiteral("P\r"));
    EXPECT_EQ(pty.receive(2), QByteArray("P\r"));
    port.setSettings(QStringLiteral("4800,e,7,2"));
    port.output(QByteArray("\x05"));
    EXPECT_EQ(pty.receive(1), QByteArray("\x05"));

    port.setPortOpen(false);
    EXPECT_FALSE(port.portOpen());
    port.setPortOpen(true);  // opens again
    EXPECT_TRUE(port.portOpen());
    SerialComm::setDevice(7, QString());
}

// The arrival notice comes from the event loop with each arrival; reading inside it raises no
// second notice, and a removed notice is not called.
TEST(SerialComm, ArrivalNoticeWhileTheLoopRuns) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialComm::setDevice(8, pty.slaveName());
    SerialComm port;
    port.setCommPort(8);
    port.setPortOpen(true);
    QStringList leidos;
    port.setOnComm([&] { leidos << port.input(); });
    auto esperar = [&](int n) {
        QDeadlineTimer limite(5000);
        while (leidos.join(QString()).size() < n && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    pty.send("##779\r");
    esperar(6);
    EXPECT_EQ(leidos.join(QString()), QStringLiteral("##779\r"));
    for (const QString& l : leidos) EXPECT_FALSE(l.isEmpty());  // no notice without characters

    port.setOnComm({});
    leidos.clear();
    pty.send("X");
    QDeadlineTimer corto(300);
    while (!corto.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(leidos.isEmpty());
    EXPECT_EQ(readPort(port, 1), QStringLiteral("X"));
    SerialComm::setDevice(8, QString());
}

}  // namespace
