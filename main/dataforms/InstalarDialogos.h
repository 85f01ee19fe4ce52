#pragma once
// The program calls this once at start: the named views then ask missing parameters in the
// parameter dialog, the filter dialog regenerates a form's view through the view catalogue,
// and every pick list (GeneralBD::BuscarEnLista, GeneralPRG::SeleccionarVendedor) shows the
// lookup grid OrigenFilas.
#include "GeneralBDDatos.h"

namespace telvar::dataforms {

void InstalarDialogosDatos();
// The definitions' pick lists (appdef::TsrRutinas::Escoger: a form's filter tokens such as the
// document type) in the same lookup grid; part of InstalarDialogosDatos.
void InstalarSelectorOrigenFilas();

// The lookup grid over the pick list's rows, shown modally (the hook InstalarDialogosDatos installs).
GeneralBD::RespuestaLista MostrarOrigenFilas(const GeneralBD::PeticionLista& p);

}  // namespace telvar::dataforms
