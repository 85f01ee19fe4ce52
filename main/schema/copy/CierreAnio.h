#pragma once
// The year-closing command of the main window ("Cerrar Año"): its choices, the supervisor's
// authorisation and the steps of the new year's builder in their order.
#include <QString>

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::schema {

class cCrearBD;

class CierreAnio {
public:
    // The whole command, as the menu item runs it.
    static void mnuEstructura_Click();
    // The chosen steps on a builder already set up; false when a step stopped the closing. A
    // closing that carries balances first holds the old year's open months (state 'K': other
    // workstations' writes to them are refused naming the closing) and refuses while a document
    // of the year is unposted; the months close when it ends, and open again when it stops.
    // `cuentaMeses`: the connection that may write `meses` (the origin's when null).
    static bool EjecutarPasos(cCrearBD& b, bool estructura, bool datos, bool inventario, bool contabilidad, bool cartera,
                              dbaccess::TsrADO* cuentaMeses = nullptr);
    // The documents of the year "yyyy" that post and have no live voucher, and those its month
    // close did not approve, a line each, every branch and month; empty when there are none.
    static QString SinContabilizarAnio(dbaccess::TsrADO& ed, const QString& anio);
    // The next year's database name: the base name and the year after the session's. A
    // connection without a year suffix whose name ends in a year has that year replaced.
    static QString NombreSiguienteAnio(const QString& baseDatos, const QString& anio);
    // Once its balances went to the new year, the closed year's months (the year before
    // `anoNuevo`, "yyyy") are closed in the origin: its data windows then refuse new documents
    // and vouchers with the closed month's message. The closing text to show; empty when
    // nothing was closed.
    static QString CerrarMesesAnioAnterior(dbaccess::TsrADO& origen, const QString& anoNuevo);
};

// Puts the year closing ("Cerrar Año") and the single-file dump (test menu "Eventos") in place
// of the main window's "not available" items, and gives "Restore..." its window
// ("FrmBackUPRestaurar") and the backup window its restorer.
void InstalarMenusCopia();

}  // namespace telvar::schema
