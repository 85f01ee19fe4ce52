#pragma once
// Program-wide values of the session that the common helpers read: one instance for the run,
// filled by the start-up and the session loader, read by every window.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace telvar {

namespace ado {
class Recordset;
}
namespace dbaccess {
class TsrADO;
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

// One company of the session's company table (a row of `empresas`).
struct DatosEmpresa {
    QString Codigo, Nit, Empresa, Establecimiento, RepLegal, Direccion, Ciudad, Pais, Tel1, Tel2, Fax, Email, Regimen;
};

struct SesionPrg {
    // The session's connection object (the menu window's fmED); not owned.
    dbaccess::TsrADO* fmED = nullptr;
    // The session's application object, through which forms are opened by code; not owned.
    appdef::cAplicacion* objAplicacion = nullptr;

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
    QString periodo;           // working accounting period
    int sucursal = 1;          // branch of the active workstation

    int puesto = 0;            // IdPuesto of the active workstation
    QString nombrePuesto;
    int centroCostos = 0;      // IdCenCos of the workstation, 0 when none
    int caja = -1;             // cash register; -1 none

    QStringList empresas;      // company codes in the order read (at most 21)
    int empresaActiva = 0;     // index into empresas

    QString prefijo;           // parameter "PREFIJO"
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


    // --- filled by the session loader (main/shell) ---
    QString grupoUsuario;
    QString tdtq = QStringLiteral("OS");       // parameter "TDTQ"
    QString generar;                           // parameter "GENERAR"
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
    QString mesInicial;        // parameter "MESINICIAL"; empty: the working year with "00"
    int sucursales = 1;        // number of branches of the company
    QString regimen;           // tax regime of the active company
    QString calcularUtilidadSobre;  // parameter "CALCULAR_UTILIDAD_SOBRE"

    static std::array<OperadorFiltro, 13> operadoresIniciales();
};

// The one instance of the run.
SesionPrg& Sesion();
// The session's connection object; error 91 while there is none.
dbaccess::TsrADO& SesionED();
// The session's application object; error 91 while there is none.
appdef::cAplicacion& AplicacionSesion();

} // namespace telvar
