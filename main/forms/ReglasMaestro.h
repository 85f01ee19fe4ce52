#pragma once
// Per-table rules of the master and quick windows around a save, chosen by the definition's
// data source (ObjetoSQL) or form code: the checks before it (chart of accounts, third parties)
// and the upkeep of dependent tables after it (product rows, summary accounts, branch counters
// of a document type, third-party roles). A data source none of them names gets nothing.
#include <QString>
#include <functional>
#include <optional>

#include "TransaccionGuardar.h"
#include "Variant.h"

namespace telvar::dbaccess {
class TsrADO;
}

namespace telvar::forms {

// What the rules read of the window and its engine.
struct RegistroVentana {
    QString objetoSQL;   // data source of the master section
    QString codForm;     // form code
    bool esNuevo = false;
    QString primerCampo;                                               // text of Campos(0)
    std::function<std::optional<QString>(const QString&)> campo;      // a master field's text; nullopt: no such field
    std::function<Variant(const QString&)> columna;                    // a column of the current record; Null when none
    QString idRS;                                                      // key of the saved record
    int modoApertura = 0;
    std::function<void()> salir;                                       // the engine's exit button
    std::function<void(const QString&)> mostrarCuenta;                 // re-query and show the account of that code
};

// Handler of AntesDeGuardar: true refuses the save (Cancel) after telling the user why.
bool ReglasAntesDeGuardar(TipoVentana ventana, dbaccess::TsrADO& ed, const RegistroVentana& r);

// Handler of DespuesDeGuardar. `ed` is the engine's connection, `sesion` the session's.
void ReglasDespuesDeGuardar(TipoVentana ventana, dbaccess::TsrADO& ed, dbaccess::TsrADO& sesion,
                            const RegistroVentana& r);

// A field control's text read as a truth value.
bool TextoVerdadero(const QString& texto);

}  // namespace telvar::forms
