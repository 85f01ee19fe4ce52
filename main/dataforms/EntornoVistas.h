#pragma once
// What the named views read from the running program: the session's values behind the
// parameter keywords, module options, the parameter dialog, the text window and the debug
// flag. The shell and the parameter dialog install their parts once at start; until they do,
// the views work with the session values of the common helpers and ask through the question
// seam.
#include <QString>
#include <functional>

namespace telvar {
class TsrParametros;
}

namespace telvar::dataforms {

struct SesionVistas {
    double fechaProg = 0;          // working date (date serial); 0 means today
    QString periodo;               // accounting period of the working date
    int sucursal = 1;              // branch of the active workstation
    int sucursales = 1;            // number of branches of the company
    int puesto = 0;                // active workstation
    int centroCostos = 0;          // cost centre of the workstation (company "01")
    QString regimen;               // tax regime of the active company
    QString mesInicial;            // parameter "MESINICIAL"; empty: the working year with "00"
    QString pma;                   // first open month
    QString umc;                   // last closed month
    QString calcularUtilidadSobre; // application parameter "CALCULAR_UTILIDAD_SOBRE"
    QString tablaVistas;           // the view-file table; empty: the session's
};

// The parameter dialog: shows the collection modally, leaves the answers in each parameter's
// Valor and answers true when the user confirmed.
using DialogoParametrosVista = std::function<bool(TsrParametros& parametros)>;

struct EntornoVistas {
    std::function<SesionVistas()> sesion;
    // Column "Valor" of line `linea` in the configuration of module option `opcion`, or
    // `predeterminado` when there is none.
    std::function<QString(const QString& opcion, const QString& linea, const QString& predeterminado)> configuracion;
    DialogoParametrosVista dialogoParametros;
    std::function<void(const QString&)> mostrarTexto;
    std::function<bool()> modoDepuracion;
};

// The one environment of the run.
EntornoVistas& Entorno();

// The parameter dialog registers itself here (the seam GenerarSQL asks through).
void InstalarDialogoParametros(DialogoParametrosVista dialogo);

// Shortcuts with the defaults used while nothing is installed.
SesionVistas Sesion();
QString ValorConfiguracion(const QString& opcion, const QString& linea, const QString& predeterminado);
bool DialogoParametros(TsrParametros& parametros);
void MostrarTexto(const QString& texto);
bool ModoDepuracion();

// Session dates and month codes ("YYMM").
double FechaSesion();
QString FechaSQL(double fecha);  // "YYYY/MM/DD"
QString MesCodigo(double fecha);

}  // namespace telvar::dataforms
