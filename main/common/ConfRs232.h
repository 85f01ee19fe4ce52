#pragma once
// The workstation's serial scanner and scale: the stored settings (section "COM" under
// "TelvarSQL"), the port opened for a code or a weight, and the scale replies read as weights.
#include <QString>

class QTimer;

namespace telvar {
class SerialComm;
}

namespace telvar {

struct DatosRs232 {
    bool UsarScannerSerrial = false;
    QString PrefijoScanner;
    bool UsarBasculaSerrial = false;
    QString PedirPeso;
    bool EnviarEnter = false;
    QString UndMedBascula = QStringLiteral("Gr");
};

// The one record of the run.
DatosRs232& ConfRs232();

// One key of the stored settings, and its writing ("True"/"False" for truth values).
QString LeerClaveRs232(const QString& clave, const QString& porDefecto);
void GuardarClaveRs232(const QString& clave, const QString& valor);
bool TextoVerdadRs232(const QString& texto);
// The settings-string letter of a parity name ("Ninguno" gives "n"); empty for a name outside
// the table.
QString LetraParidad(const QString& nombre);

// A window that works on the program's serial port is handed it by its opener.
class UsaPuertoSerie {
public:
    virtual ~UsaPuertoSerie() = default;
    virtual void setMSCOM(SerialComm* puerto) = 0;
};

// Reads the stored settings into ConfRs232() and configures the port (left closed).
void CargarConfRs232(SerialComm& MSCOM);
// Opens the port for "CODIGO" (scanner) or "PESO" (scale; the request is written), in any case.
bool AbrirPuerto(SerialComm& MSCOM, const QString& Recibir);
void CerrarPuerto(SerialComm& MSCOM);
// The code of a scanner frame (prefix, code, one final character); empty when the input is no
// frame of this scanner.
QString CodigoEscaner(const QString& entrada);

namespace mAutomatizacion {
// A single-line scale reply that begins with the request text.
float LeerPeso(const QString& respuesta, int divisor);
// A multi-line reply ("US,"/"ST," lines with "GS,Wt:+"); once it has a weight it stops the timer
// and closes the port it was given.
float LeerPesoGS(const QString& respuesta, SerialComm* MSCOM, QTimer* timer, int divisor);
} // namespace mAutomatizacion

} // namespace telvar
