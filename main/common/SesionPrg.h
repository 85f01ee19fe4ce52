#pragma once
// Program-wide values of the session: one record for the run, filled by the main window at login
// and by the session loader, read by every helper and window of main/. Windows that live above
// main/common install themselves here as hooks.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace telvar {

class TsrParametros;

namespace ado {
class Recordset;
}
namespace dbaccess {
class TsrADO;
class TsrLog;
}
namespace appdef {
class cAplicacion;
}

// One entry of the filter-operator table the detail grid offers.
struct OperadorFiltro {
    QString nombre;
    QString operador;
    QString prefijo;
    QString sufijo;
    QString tipos;
};

// The locale separators the main window reads at start.
struct DatosRegional {
    QString SepDecimal;
    QString SepMiles;
    QString SepFecha;
    QString FormatoFecha;   // short date pattern, upper-cased
};

// One company of the session's company table (a row of `empresas`).
struct DatosEmpresa {
    QString Codigo, Nit, Empresa, Establecimiento, RepLegal, Direccion, Ciudad, Pais, Tel1, Tel2, Fax, Email, Regimen;
};

struct SesionPrg {
    // The session's connection object (the menu window's fmED); not owned.
    dbaccess::TsrADO* fmED = nullptr;
    // The session's application object, through which forms are opened by code; not owned.
    appdef::cAplicacion* objAplicacion = nullptr;
    // The main program's session log; not owned. Without one nothing is logged.
    dbaccess::TsrLog* log = nullptr;

    bool modoDepuracion = false;

    QString nombrePC;
    QString usuario;           // login name
    QString nombreUsuario;
    int nivelUsuario = 0;
    // The server account every connection of the session uses, its password and the password
    // as typed at sign-in; kept in memory only, never written or shown.
    QString cuentaServidor;
    QString claveServidor;
    QString claveTecleada;

    // Working date as a date value; 0 until the session loader sets it.
    double fechaProg = 0;
    QString mesACT;            // YYMM
    QString mesANT;
    QString anioFiscal;        // four characters
    QString mesINI;            // initial month of the active company (YYMM)
    QString mesInicial;        // parameter "MESINICIAL"; empty: the working year with "00"
    QString pma;               // first open month
    QString umc;               // last closed month
    QString periodo;           // working accounting period
    int sucursal = 1;          // branch of the active workstation
    int sucursales = 1;        // number of branches of the company
    QString regimen;           // tax regime of the active company

    int puesto = 0;            // IdPuesto of the active workstation
    QString nombrePuesto;
    int centroCostos = 0;      // IdCenCos of the workstation, 0 when none
    int caja = -1;             // cash register; -1 none

    QStringList empresas;      // company codes in the order read
    int empresaActiva = 0;     // index into empresas

    QString prefijo;           // parameter "PREFIJO"
    QString calcularUtilidadSobre;  // parameter "CALCULAR_UTILIDAD_SOBRE"
    QString driverODBC = QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver}");  // INI "CONEXION"/"Driver"
    QString rutaFotos;         // photo folder of the connection section; may be empty
    QString ultimoSQL;         // the shared last-SQL text of debug displays

    QString tablaForms = QStringLiteral("forms35");
    QString tablaReportes = QStringLiteral("rpts35");
    QString tablaVistas = QStringLiteral("vistas35");

    // The filter-operator table: 13 entries, the first eight filled at start.
    std::array<OperadorFiltro, 13> operadoresFiltro = operadoresIniciales();

    // The main window's debug-mode action (menu "Depurar"); the text viewer's second button
    // calls it. When unset, the viewer only flips modoDepuracion.
    std::function<void()> alternarDepuracion;
    // The parameter dialog (main/dataforms installs it): shows the collection, leaves the
    // answers in each parameter's Valor and answers true when the user confirmed.
    std::function<bool(TsrParametros&)> dialogoParametros;

    // --- filled by the session loader (main/shell) ---
    QString grupoUsuario;
    QString tdtq = QStringLiteral("OS");       // parameter "TDTQ"
    QString generar = QStringLiteral("LOCAL"); // parameter "GENERAR" ("LOCAL", "ACCES")
    QString tipoServidor;                      // "MASTER" or "NODO"
    QString ipMaster;
    QString bdOrigen;
    QString metodoContab;
    bool requerirApCt = false;
    bool multiSucursal = false;
    QString tipoEmpresa;                       // upper-cased company type text
    int numTipoEmpresa = 0;                    // 0 COMERCIAL, 1 CONSOLIDADORCARGA, 2 SIA, 3 MULTINIVEL, 4 COMERCIAL_SIMP
    QString empresa;                           // code of the active company
    QString nombreEmpresa;
    QString nombreEstablecimiento;
    QString prefijoSucursal;
    QString formatoSucursal;
    double pda = 0, uda = 0, pdm = 0, udm = 0; // first and last day of the working year and month
    QList<DatosEmpresa> datosEmpresas;         // the company table, in code order
    std::shared_ptr<ado::Recordset> rsEmpresas;       // the active company's row
    std::shared_ptr<ado::Recordset> rsDatosEmpresas;  // the companies for the report generator
    bool logoOk = false;
    bool logoFactOk = false;

    // --- program-wide values of the main program (main/shell) ---
    DatosRegional regional;
    // A voucher whose absolute debit-credit difference is at least this (and not 0) is unbalanced.
    double diferenciaMaxima = 1;
    bool sincroAbierta = false;
    // Leaving allowed: the user confirmed the exit, or a data form finished loading.
    bool permitirSalir = false;
    // Product-lookup view last chosen in the item dialogs.
    QString ultimaVistaItems;
    // A development run shows the "Test" menu.
    bool desarrollo = false;

    static std::array<OperadorFiltro, 13> operadoresIniciales();
};

// The one instance of the run.
SesionPrg& Sesion();
// The session's connection object; error 91 while there is none.
dbaccess::TsrADO& SesionED();
// The session's application object; error 91 while there is none.
appdef::cAplicacion& AplicacionSesion();

// The working date; today while the session has none.
double FechaSesion();
// Month code "YYMM" of a date.
QString MesCodigo(double fecha);
// Asks the parameters through the installed dialog. Without one every unlocked parameter is
// asked in an input box; a cancel of any of them cancels all.
bool DialogoParametros(TsrParametros& parametros);
// One line of the session log, when there is one.
void RegistrarLog(const QString& linea);

} // namespace telvar
