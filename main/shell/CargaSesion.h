#pragma once
// The session loader run after a login: general parameters, user, branches, companies, the
// active workstation with its branch, company and cost centre, the cash register and the period.
// Every statement runs on the session connection (Sesion().fmED).
#include <QImage>
#include <QString>
#include <functional>

namespace telvar::shell {

// What the loader shows on the login window; the login window installs it. Unset parts show
// nothing.
struct VentanaSesion {
    std::function<void(const QString& nombreEmpresa)> mostrarEmpresa;
    // The company's logo; `leido` false when the stored picture could not be read (the window
    // then shows the program's own logo).
    std::function<void(const QImage& logo, bool leido)> mostrarLogo;
    std::function<void(const QImage& logo, bool leido)> mostrarLogoFact;
};
void InstalarVentanaSesion(VentanaSesion v);
const VentanaSesion& VentanaSesionInstalada();

// Loads the session for Sesion().usuario; false (after its own messages) when the login must be
// refused. In debug mode failures reach the caller.
bool CargarParametros();
// Makes `IdPuesto` the active workstation (the first one when it does not exist; the argument
// then receives it). False when it stopped early; the session values say what was loaded.
bool CargarPuesto(int& IdPuesto);
// The active cash register of the session user at the active workstation; -1 when none.
int Caja();
// Company type from its text ("COMERCIAL", "SIA"...): session values, the per-user setting and
// the server variable @TipEmp.
void AsignarTipoEmpresa(const QString& tipo);
// The parameter "TDTQ" into the session; false when the parameters table cannot be read.
bool CargarTDTQ();
// The period of `periodos` holding the working date; "0000" when none.
QString PeriodoActivo();

} // namespace telvar::shell
