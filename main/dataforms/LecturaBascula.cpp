/*
 * Reads a weight from a scale by polling a serial port until the collected text holds a complete
 * frame. Leer runs the loop and closes the port after it, while PesoDeTrama looks at the whole
 * buffer on each pass, so a frame split over several reads is still found.
 */
#include "LecturaBascula.h"

#include "GeneralPRG.h"
#include "SerialComm.h"

#include <QElapsedTimer>

namespace telvar::dataforms {

namespace {
int esperaMaxima = 5000;
}

void LecturaBascula::setEsperaMaxima(int ms) { esperaMaxima = ms; }
int LecturaBascula::EsperaMaxima() { return esperaMaxima; }

std::optional<double> LecturaBascula::PesoDeTrama(const QString& recibido) {
    const qsizetype ini = recibido.indexOf(QStringLiteral("WTST"));
    if (ini < 0) return std::nullopt;
    // With the first "WTST" at 3, the next must start at 13 or later, and the weight is read from
    // positions 9 to 15.
    if (recibido.indexOf(QStringLiteral("WTST"), ini + 10) < 0) return std::nullopt;
    const QString trama = recibido.mid(ini, 16);
    // The leading numeric part of the 7 characters from the 7th.
    return GeneralPRG::LecturaPlana(trama.mid(6, 7));
}

std::optional<double> LecturaBascula::Leer(SerialComm& puerto) {
    if (!puerto.portOpen()) puerto.setCommPort(1);
    puerto.setSettings(QStringLiteral("9600,N,8,1"));
    puerto.setInputLen(0);
    if (!puerto.portOpen()) puerto.setPortOpen(true);
    QString buffer;
    std::optional<double> peso;
    QElapsedTimer reloj;
    reloj.start();
    for (int vacios = 0;;) {
        puerto.waitForInput(1);
        buffer += puerto.input();
        peso = PesoDeTrama(buffer);
        if (peso) break;
        // Empty polls count while nothing has arrived; after the first character just the time
        // limit ends the wait.
        if (buffer.isEmpty() && ++vacios >= PollsVacios) break;
        if (reloj.elapsed() >= esperaMaxima) break;
    }
    if (puerto.portOpen()) puerto.setPortOpen(false);
    return peso;
}

}  // namespace telvar::dataforms
