#pragma once
// What the script engine and the table model read from the running program: the session's
// values (working date, branch, workstation ...) and the places where they report (status
// line, session log, text viewer, parameter dialog). The shell installs these once at start;
// until it does, the engine works with neutral defaults and asks through the question seam.
#include <QString>
#include <functional>

#include "Connection.h"
#include "Variant.h"

namespace telvar {
class TsrParametros;
}

namespace telvar::scripts {

struct ValoresSesion {
    double fechaProg = 0;              // working date (date serial); 0 means today
    int sucursal = 1;                  // branch of the active workstation
    int puesto = 0;                    // active workstation
    int centroCostos = 0;              // cost centre of the workstation (company "01")
    QString mesINI;                    // initial month of the active company
    QString regimen;                   // tax regime of the active company
    QString periodo;                   // accounting period of the working date
    QString calcularUtilidadSobre;     // general parameter "CALCULAR_UTILIDAD_SOBRE"
    QString driverODBC = QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver}");  // INI "CONEXION"/"Driver"
};

struct EntornoScripts {
    std::function<ValoresSesion()> sesion;
    std::function<bool()> modoDepuracion;
    // Status line, panel 1.
    std::function<void(const QString&)> mensajeEstado;
    // One line of the session log.
    std::function<void(const QString&)> registrarLog;
    // The program's text window.
    std::function<void(const QString&)> mostrarTexto;
    // The parameter dialog: true when the user accepted (values left in the collection).
    std::function<bool(TsrParametros&)> dialogoParametros;
    // The session's database connection (the helpers' default connection).
    std::function<ado::ConnectionPtr()> conexion;
};

// The one environment of the run.
EntornoScripts& Entorno();

// Shortcuts that fall back to safe defaults when the shell installed nothing.
ValoresSesion Sesion();
bool ModoDepuracion();
void MensajeEstado(const QString& texto);
QString UltimoMensajeEstado();
void RegistrarLog(const QString& linea);
void MostrarTexto(const QString& texto);
bool DialogoParametros(TsrParametros& parametros);

// Session date helpers (the working date, today when none is set).
double FechaSesion();
QString FechaSQL(double fecha);           // "YYYY/MM/DD"
QString MesCodigo(double fecha);          // "YYMM"
QString MesAnterior(double fecha);        // month code of the month before

}  // namespace telvar::scripts
