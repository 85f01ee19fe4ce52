/*
 * Connects the maintenance tools to the main window's menu items. ClicMenu turns a tool's method
 * into a handler; on a click the handler goes through EjecutarEnSesion, which lends it the session
 * connection, and builds the tool just for that run. Tools therefore keep nothing between clicks.
 * One flag shared by them all, plus the disabled menu bar and window area, keeps a second tool
 * from starting before the first ends.
 */
#include "MenusMantenimiento.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>

#include "CambiarDocumentos.h"
#include "ControlConsecutivos.h"
#include "DocumentosContables.h"
#include "EjecutarScript.h"
#include "MantenimientoDatos.h"
#include "MantenimientoInventario.h"
#include "Principal.h"
#include "Procedimientos.h"
#include "ReenumerarConsecutivos.h"
#include "RevisarFechas.h"
#include "SesionPrg.h"

namespace telvar::tools {

namespace {

// A tool runs to its end inside the click, on the session connection. While it runs the main
// window's menus and windows take no command: a second tool, or a window writing on the same
// connection, would land inside the tool's transaction.
void EjecutarEnSesion(const std::function<void(dbaccess::TsrADO&)>& herramienta) {
    // The connection is looked up at each click because the handlers are installed at start-up.
    // Without one the click does nothing.
    dbaccess::TsrADO* ed = Sesion().fmED;
    if (!ed) return;
    // The flag lives in this plain function and not in the ClicMenu template, where each tool
    // class would get its own copy and two different tools could overlap.
    static bool activa = false;
    if (activa) return;
    activa = true;
    // QPointer becomes null if the window is destroyed while the tool runs, so the restoring code
    // never touches a deleted widget.
    QPointer<shell::Principal> p(shell::Principal::Instancia());
    QList<QPointer<QWidget>> bloqueados;
    if (p) {
        for (QWidget* w : {static_cast<QWidget*>(p->menuBar()), static_cast<QWidget*>(p->AreaMDI())})
            if (w && w->isEnabled()) {
                // Only widgets that were enabled are noted, so one that was already disabled stays
                // so afterwards.
                w->setEnabled(false);
                bloqueados << w;
            }
    }
    // The destructor restores the widgets and the flag on every way out, including an exception.
    // It is declared after bloqueados, so it is destroyed first and its reference is still valid.
    struct Restaurar {
        QList<QPointer<QWidget>>& l;
        ~Restaurar() {
            for (auto& w : l)
                if (w) w->setEnabled(true);
            activa = false;
        }
    } restaurar{bloqueados};
    herramienta(*ed);
}

// H is deduced from the method: &RevisarFechas::mnuRevFechas_Click gives RevisarFechas. The class
// must be constructible from a TsrADO& and the method must take no arguments.
template <class H>
std::function<void()> ClicMenu(void (H::*metodo)()) {
    return [metodo] {
        EjecutarEnSesion([metodo](dbaccess::TsrADO& ed) {
            H herramienta(ed);
            (herramienta.*metodo)();
        });
    };
}

}  // namespace

void InstalarMenusMantenimiento() {
    using shell::Principal;
    // The compiler checks the class and method on the right, but not the menu item's name in the
    // text.
    Principal::InstalarManejadorMenu(QStringLiteral("mnuCambiarDocMes"), ClicMenu(&CambiarDocumentos::mnuCambiarDocMes_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuCambiarDocPto"), ClicMenu(&CambiarDocumentos::mnuCambiarDocPto_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuReenumerarConsec"),
                                     ClicMenu(&ReenumerarConsecutivos::mnuReenumerarConsec_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuControlConsec"), ClicMenu(&ControlConsecutivos::mnuControlConsec_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuExecuteScript"), ClicMenu(&EjecutarScript::mnuExecuteScript_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuRevFechas"), ClicMenu(&RevisarFechas::mnuRevFechas_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("MnuProcedimientos"), ClicMenu(&Procedimientos::MnuProcedimientos_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("MnuInvenActProd"), ClicMenu(&ActivarProductos::MnuInvenActProd_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuActFechaUC"), ClicMenu(&ActualizarFechaUC::mnuActFechaUC_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuBackUpConfig"), ClicMenu(&BackUpConfiguracion::mnuBackUpConfig_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuContabDSC"), ClicMenu(&DocumentosSinContabilizar::mnuContabDSC_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuExpContabDocum"), ClicMenu(&DocumentosContables::mnuExpContabDocum_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("mnuImpContabDoc"), ClicMenu(&DocumentosContables::mnuImpContabDoc_Click));
    Principal::InstalarManejadorMenu(QStringLiteral("MnuExportarPedidoConso"),
                                     ClicMenu(&PedidoConsolidado::MnuExportarPedidoConso_Click));
}

}  // namespace telvar::tools
