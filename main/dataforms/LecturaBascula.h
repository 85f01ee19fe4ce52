#pragma once
// Reading of the weighing scale on a serial port: the scale repeats frames that start with
// "WTST"; the weight stands in the 7 characters from the 7th character of a frame.
#include <QString>
#include <optional>

namespace telvar {
class SerialComm;
}

namespace telvar::dataforms {

class LecturaBascula {
public:
    // Polls before giving up while nothing at all has arrived.
    static constexpr int PollsVacios = 50000;

    // The weight of the first complete frame read from `puerto` (port 1, "9600,N,8,1", opened
    // when closed and closed at the end); nothing when no complete frame came in time. Errors
    // of the port (no device, in use) reach the caller.
    static std::optional<double> Leer(SerialComm& puerto);

    // The weight in a received text: from the first "WTST" when another "WTST" stands at or
    // after its position + 10; nothing while the frame is not complete.
    static std::optional<double> PesoDeTrama(const QString& recibido);

    // Longest wait for a complete frame, in milliseconds (also when characters arrive but never
    // a second "WTST").
    static void setEsperaMaxima(int ms);
    static int EsperaMaxima();
};

}  // namespace telvar::dataforms
