/*
 * Keeps one table of handlers for the whole program and picks those that serve a window. Registrar
 * appends to it; Para filters by window kind and registered key and returns pointers into the
 * table, among which Boton looks for a button's click. Limpiar destroys the entries, so pointers
 * obtained earlier must not be used after it.
 */
#include "ManejadoresVentana.h"

#include <memory>
#include <vector>

namespace telvar::forms {

namespace {
struct Entrada {
    ClaveManejador clave;
    QString valor;
    Manejador m;
};

// Registered once at start-up on the interface thread; entries are never moved once read.
std::vector<std::unique_ptr<Entrada>>& Tabla() {
    // Growth of the vector moves the owning pointers, not the entries, so what Para returned stays
    // valid when more handlers are registered.
    static std::vector<std::unique_ptr<Entrada>> t;
    return t;
}

bool Igual(const QString& a, const QString& b) {
    // A blank key matches nothing, not even another blank one.
    return !a.trimmed().isEmpty() && a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
}  // namespace

void ManejadoresVentana::Registrar(ClaveManejador clave, const QString& valor, Manejador m) {
    Tabla().push_back(std::make_unique<Entrada>(Entrada{clave, valor.trimmed(), std::move(m)}));
}

QList<const Manejador*> ManejadoresVentana::Para(TipoVentana ventana, const QString& objetoSQL,
                                                 const QString& tablaPri, const QString& codForm) {
    QList<const Manejador*> r;
    for (const auto& e : Tabla()) {
        if (e->m.ventana && *e->m.ventana != ventana) continue;
        bool sirve = false;
        switch (e->clave) {
        case ClaveManejador::ObjetoSQL: sirve = Igual(e->valor, objetoSQL); break;
        case ClaveManejador::TablaPri: sirve = Igual(e->valor, tablaPri); break;
        case ClaveManejador::CodForm: sirve = Igual(e->valor, codForm); break;
        case ClaveManejador::Todas: sirve = true; break;
        }
        if (sirve) r << &e->m;
    }
    return r;
}

std::function<void(VentanaDatos&)> ManejadoresVentana::Boton(const QList<const Manejador*>& manejadores,
                                                             const QString& nombre) {
    for (const Manejador* m : manejadores) {
        auto it = m->botones.constFind(nombre);
        // The first handler in registration order wins; a name registered with an empty function
        // is passed over.
        if (it != m->botones.constEnd() && *it) return *it;
    }
    return {};
}

void ManejadoresVentana::Limpiar() { Tabla().clear(); }

}  // namespace telvar::forms
