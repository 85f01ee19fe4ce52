#pragma once
// Window-side handlers of the field events of the generic windows: what Enter does on a field,
// the values of other fields for a field's SQL variables, and the chart-of-accounts fill of
// form "C0625". They see the fields through CamposVentana, so the windows and the tests give
// them the same view.
#include <QString>
#include <functional>
#include <optional>

#include "TransaccionGuardar.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

// What the handlers read and write of the window's field controls (indexes from 0).
struct CamposVentana {
    std::function<int()> cuenta;
    std::function<QString(int)> texto;
    // Writing a text that differs is a change of the field: the window raises its events.
    std::function<void(int, const QString&)> setTexto;
    std::function<QString(int)> nombreCampo;
};

// What Enter on a field comes to.
enum class AccionTecla {
    Ninguna,        // left to the field
    Guardar,        // press the engine's save button
    Describir,      // describe the value, then tab on (or open the forced lookup)
    Tabular,        // one Tab keystroke
    EntrarRejilla,  // enter the detail grid (the header is saved first)
};

struct TeclaEnter {
    bool consumir = false;  // KeyAscii = 0
    AccionTecla accion = AccionTecla::Ninguna;
};

TeclaEnter DecidirEnter(TipoVentana ventana, const QString& accionENTER, bool tieneBusqueda, int indice,
                        int ultimoCampoVisible, bool editando, bool tieneSub);

// The value of an SQL variable from the fields; nullopt when there is none (after the message
// "No se ha definido la variable: ", except for an empty "TIPOCOMPROBANTE" field of the
// master-detail window, which answers nothing silently).
std::optional<QString> ValorVariable(TipoVentana ventana, const CamposVentana& campos, const QString& variable);

// The chart-of-accounts fill of form "C0625" (master window, new or edited record only).
class RellenoPuc {
public:
    RellenoPuc(dbaccess::TsrADO& ed, CamposVentana campos) : ed_(ed), campos_(std::move(campos)) {}
    // FueModificado of field `indice`; esNuevo picks where the nature comes from.
    void FueModificado(int indice, bool esNuevo);
    // LostFocus of field 6 (the sub-account).
    void SalioSubcuenta();

private:
    QString Buscar(const QString& tabla, const QString& llave, const QString& valor, const QString& columna);
    // Fields 8 to 12 from the changed text (field 9 only on leaving the sub-account).
    void Cola(const QString& cambiado, bool auxiliares);
    void Escribir(int indice, const QString& texto);

    dbaccess::TsrADO& ed_;
    CamposVentana campos_;
};

}  // namespace telvar::forms
