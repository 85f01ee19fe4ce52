#pragma once
// A form definition's window opened by code on one record.
#include "Variant.h"

#include <QString>
#include <functional>

namespace telvar {
namespace appdef {
class cFormulario;
}

namespace GeneralPRG {

// Opens the window of the form definition `CodForm` on one record, without modality, as the
// session's user may: the definition's title and its master section's become `Titulo` and
// `TituloSeccion`, its parameter `Parametro` takes `Valor` (none when empty: `preparar` then
// chooses the rows), and `preparar` (when given) adjusts
// the definition before the window is made. "No se cargo el Formulario" when it did not load;
// "Hay un error en la Llamada a este Formulario << CodForm >> " when it lacks the parameter.
// True when the window opened.
bool AbrirFormularioRegistro(const QString& CodForm, const QString& Titulo, const QString& TituloSeccion,
                             const QString& Parametro, const Variant& Valor,
                             const std::function<void(appdef::cFormulario&)>& preparar = {});

}  // namespace GeneralPRG
}  // namespace telvar
