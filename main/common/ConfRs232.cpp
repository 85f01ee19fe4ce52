/*
 * Links the stored serial settings, the port, and the text that scanner and scale send.
 * CargarConfRs232 fills the record shared through ConfRs232() and sets up the port; AbrirPuerto,
 * CodigoEscaner and the weight readers work from that record, so until it is loaded they see its
 * initial values. Weights are first brought to grams and then divided by the caller's divisor.
 * Port errors end here as a false or a silent return, but loading, opening and the multi-line
 * reading pass UnansweredQuestion on.
 */
#include "ConfRs232.h"

#include "GeneralPRG.h"
#include "SerialComm.h"
#include "UserSettings.h"
#include "UnansweredQuestion.h"
#include "VbConvert.h"

#include <QTimer>

namespace telvar {

namespace {

const QString kAppCom = QStringLiteral("TelvarSQL");
const QString kSeccionCom = QStringLiteral("COM");

QString leer(const QString& clave, const QString& porDefecto) { return LeerClaveRs232(clave, porDefecto); }
bool verdad(const QString& t) { return TextoVerdadRs232(t); }
QString letraParidad(const QString& palabra) { return LetraParidad(palabra); }

// Control characters out, blanks trimmed.
QString limpiar(QString t) {
    // Also takes out the ones in the middle, where trimmed() does not reach: "1", tab, "2" becomes
    // "12".
    for (QChar c : {QChar(9), QChar(10), QChar(11), QChar(12), QChar(13)}) t.remove(c);
    return t.trimmed();
}

// Grams in one unit of the scale. A pound counts as 500 g; a unit other than LB or KG, the default
// "Gr" included, is taken as grams.
double factorUnidad() {
    const QString u = ConfRs232().UndMedBascula.toUpper();
    if (u == QLatin1String("LB")) return 500;
    if (u == QLatin1String("KG")) return 1000;
    return 1;
}

// A divisor of 1 or less leaves the grams as they are, so zero never divides: 1500 with 1000 gives
// 1.5, with 0 it gives 1500.
float dividir(double gramos, int divisor) { return float(divisor > 1 ? gramos / divisor : gramos); }

} // namespace

QString LeerClaveRs232(const QString& clave, const QString& porDefecto) {
    return UserSettings::getSetting(kAppCom, kSeccionCom, clave, porDefecto);
}

void GuardarClaveRs232(const QString& clave, const QString& valor) { UserSettings::saveSetting(kAppCom, kSeccionCom, clave, valor); }

// "-1" is Visual Basic's numeric True. Other texts, "1" and the empty one among them, are false.
bool TextoVerdadRs232(const QString& t) {
    return t.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t.trimmed() == QLatin1String("-1");
}

// The comparison is exact: "par" in lower case gives no letter, and the settings text built from
// it has an empty parity field.
QString LetraParidad(const QString& palabra) {
    if (palabra == QLatin1String("Par")) return QStringLiteral("e");
    if (palabra == QLatin1String("Impar")) return QStringLiteral("o");
    if (palabra == QLatin1String("Ninguno") || palabra == QLatin1String("Ninguna")) return QStringLiteral("n");
    if (palabra == QLatin1String("Marca")) return QStringLiteral("m");
    if (palabra == QLatin1String("Espacio")) return QStringLiteral("s");
    return QString();
}

DatosRs232& ConfRs232() {
    static DatosRs232 d;
    return d;
}

void CargarConfRs232(SerialComm& MSCOM) {
    const QString puerto = leer(QStringLiteral("Puerto"), QStringLiteral("COM1"));
    const QString baudios = leer(QStringLiteral("Baudios"), QStringLiteral("9600"));
    const QString bits = leer(QStringLiteral("Bits"), QStringLiteral("8"));
    const QString paridad = leer(QStringLiteral("Paridad"), QStringLiteral("Ninguno"));
    const QString parada = leer(QStringLiteral("Parada"), QStringLiteral("1"));
    // The record is filled before the port is touched, so a refused port still leaves the scanner
    // and scale settings loaded.
    DatosRs232& c = ConfRs232();
    c.PrefijoScanner = leer(QStringLiteral("PrefijoScanner"), QString());
    c.UsarScannerSerrial = verdad(leer(QStringLiteral("UsarScannerSerrial"), QStringLiteral("False")));
    c.PedirPeso = leer(QStringLiteral("PedirPeso"), QString());
    c.EnviarEnter = verdad(leer(QStringLiteral("EnviarEnter"), QStringLiteral("False")));
    c.UsarBasculaSerrial = verdad(leer(QStringLiteral("UsarBasculaSerrial"), QStringLiteral("False")));
    c.UndMedBascula = leer(QStringLiteral("UndMedBascula"), QStringLiteral("Gr"));

    // Skips the three letters in front: "COM3" gives 3.
    const int numero = int(VbConvert::val(puerto.mid(3)) + 0.5);
    const double stop = VbConvert::val(parada);
    // Only 1.5 keeps its decimals; another value is cut to a whole number. The defaults give the
    // settings text "9600,n,8,1".
    const QString textoStop = stop == 1.5 ? QStringLiteral("1.5") : QString::number(int(stop));
    const QString ajustes = QString::number(int(VbConvert::val(baudios))) + u',' + letraParidad(paridad) + u',' +
                            QString::number(int(VbConvert::val(bits))) + u',' + textoStop;
    // A port or settings text the control refuses leaves it as it was; start-up goes on.
    try {
        // The number goes first: when it is refused, the settings text is not tried.
        MSCOM.setCommPort(numero);
        MSCOM.setSettings(ajustes);
    } catch (const UnansweredQuestion&) {
        // Caught ahead of the general handler, which would otherwise swallow it.
        throw;
    } catch (const std::exception&) {
    }
}

// A port already open is reused. With the scanner switched off the refusal is silent; with the
// scale off, or for an unknown word, the status bar tells the user.
bool AbrirPuerto(SerialComm& MSCOM, const QString& Recibir) {
    const QString modo = Recibir.toUpper();
    const DatosRs232& c = ConfRs232();
    try {
        if (modo == QLatin1String("CODIGO")) {
            if (!c.UsarScannerSerrial) return false;
            if (!MSCOM.portOpen()) MSCOM.setPortOpen(true);
            return true;
        }
        if (modo == QLatin1String("PESO")) {
            if (!c.UsarBasculaSerrial) {
                GeneralPRG::MensajeEstado(QStringLiteral("No está configurado para recibir peso por puerto Serial"), 1);
                return false;
            }
            if (!MSCOM.portOpen()) MSCOM.setPortOpen(true);
            // The request is written on each call, also when the port was already open.
            MSCOM.output(c.EnviarEnter ? c.PedirPeso + QChar(13) : c.PedirPeso);
            return true;
        }
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
    GeneralPRG::MensajeEstado(QStringLiteral("No está preparado para recibir [") + Recibir + QStringLiteral("] por puerto Serial"), 1);
    return false;
}

void CerrarPuerto(SerialComm& MSCOM) {
    try {
        if (MSCOM.portOpen()) MSCOM.setPortOpen(false);
    } catch (const std::exception&) {
    }
}

// One character past the prefix is required, the final one, which is dropped: with prefix "A",
// "A123" plus a carriage return gives "123". An empty prefix matches whatever arrives.
QString CodigoEscaner(const QString& entrada) {
    const QString& prefijo = ConfRs232().PrefijoScanner;
    if (entrada.isEmpty() || !entrada.startsWith(prefijo) || entrada.size() < prefijo.size() + 1) return QString();
    return entrada.mid(prefijo.size(), entrada.size() - prefijo.size() - 1);
}

namespace mAutomatizacion {

// With request "P", unit KG and divisor 1000, "P2" is 2, then 2000 g, then 2. A reply without the
// request text, without a number, or with a negative one gives 0.
float LeerPeso(const QString& respuesta, int divisor) {
    const QString r = limpiar(respuesta);
    const QString& pedir = ConfRs232().PedirPeso;
    if (!r.startsWith(pedir, Qt::CaseSensitive)) return 0;
    const auto numero = VbConvert::parseDouble(r.mid(pedir.size()));
    if (!numero) return 0;
    const double gramos = *numero > 0 ? *numero * factorUnidad() : 0;
    return dividir(gramos, divisor);
}

// The first line with a positive weight wins. "ST,GS,Wt:+ 1.250,kg" loses both marks and is cut at
// the comma, leaving "1.250".
float LeerPesoGS(const QString& respuesta, SerialComm* MSCOM, QTimer* timer, int divisor) {
    float resultado = 0;
    try {
        for (QString linea : respuesta.split(QStringLiteral("\r\n"))) {
            linea.remove(QStringLiteral("US,"));
            linea.remove(QStringLiteral("ST,"));
            if (!linea.contains(QStringLiteral("GS,Wt:+"))) continue;
            linea = limpiar(linea.remove(QStringLiteral("GS,Wt:+")).trimmed());
            if (linea.size() < 2) continue;
            const QString primero = linea.section(u',', 0, 0).trimmed();
            const auto numero = VbConvert::parseDouble(primero);
            if (!numero || *numero <= 0) continue;
            // parseDouble above only decides whether the line counts; the value used comes from
            // this conversion, which is given the point as separator.
            const double valor = GeneralPRG::TextoANumero(primero, QStringLiteral("."));
            const float gramos = valor > 0 ? float(valor * factorUnidad()) : 0.0f;
            resultado = dividir(gramos, divisor);
            // Reached only with a weight in hand; until then timer and port stay as they were, so
            // a later reply can still be read.
            if (timer) timer->stop();
            if (MSCOM) CerrarPuerto(*MSCOM);
            return resultado;
        }
    } catch (const UnansweredQuestion&) {
        throw;
    } catch (const std::exception&) {
    }
    return resultado;
}

} // namespace mAutomatizacion

} // namespace telvar
