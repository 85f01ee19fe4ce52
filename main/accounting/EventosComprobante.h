#pragma once
// The voucher behaviour the master-detail window gets from accounting: the balance check and
// its labels after Cancel and on every move, and the check of each detail line before the grid
// saves it. Attached through the window handler registry.
namespace telvar::forms {
class VentanaDatos;
}

namespace telvar::accounting {

// DespuesDeCancelar and SeMovio of a window over "transacciones".
void AdjuntarEventosComprobante(forms::VentanaDatos& v);
// AntesDeGuardar of the window's detail grid (every master-detail window).
void AdjuntarValidacionLineas(forms::VentanaDatos& v);

}  // namespace telvar::accounting
