#pragma once
// How wide a window must be for the window manager's bar to show its title whole.
class QWidget;

namespace telvar {

// The title measured in the desktop's letters, bold as bars draw it, plus room for the bar's icon
// and its buttons. The window manager's own font cannot be asked for, so this errs on the wide side.
int AnchoParaTitulo(const QWidget* ventana);

}  // namespace telvar
