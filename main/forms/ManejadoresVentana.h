#pragma once
// Behaviour of other subsystems on the generic windows (voucher handling, container buttons,
// the master-form tools...). A subsystem registers it once at start-up, keyed like the per-table
// rules: by the main section's data source (ObjetoSQL), the engine's main table (TablaPri) or the
// form code (CodForm), compared without regard to case, or for every definition. Each window,
// once its definition and data are loaded, runs the attach step of every handler that serves it
// and wires its option-panel buttons: a button that no serving handler names stays disabled.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "TransaccionGuardar.h"

namespace telvar::forms {

class VentanaDatos;

enum class ClaveManejador { ObjetoSQL, TablaPri, CodForm, Todas };

struct Manejador {
    // Only windows of this kind; every kind when empty.
    std::optional<TipoVentana> ventana;
    // Runs once per window after its load: connect to the window's engine (`Botones`), its
    // grid, its labels, or change its members. The window outlives every connection made here.
    std::function<void(VentanaDatos&)> adjuntar;
    // Option-panel buttons by object name ("CalcPyG", "cmdTrasladar", "cmdAjustar"...), each with
    // its click.
    QHash<QString, std::function<void(VentanaDatos&)>> botones;
};

class ManejadoresVentana {
public:
    // `valor` is ignored for ClaveManejador::Todas.
    static void Registrar(ClaveManejador clave, const QString& valor, Manejador m);
    // The handlers serving a definition, in registration order.
    static QList<const Manejador*> Para(TipoVentana ventana, const QString& objetoSQL, const QString& tablaPri,
                                        const QString& codForm);
    // The click of a button among those handlers; empty when none names it.
    static std::function<void(VentanaDatos&)> Boton(const QList<const Manejador*>& manejadores,
                                                    const QString& nombre);
    // Forgets every handler (tests).
    static void Limpiar();
};

}  // namespace telvar::forms
