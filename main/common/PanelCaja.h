#pragma once
// Text boxes whose background and frame are painted from a picture kept per size and state. The
// application style strokes the frame's rounded outline whole at every repaint, whatever part of
// it the repaint reaches; on the counter screen a box repaints at every code or line, and that
// outline was most of each of its repaints. The picture is the style's own drawing, made on a
// transparent ground once: laid over the box's parent it gives the same pixels.

class QLineEdit;

namespace telvar {

// Paints `caja`'s panel from the kept picture (the box keeps its own style otherwise).
void PanelGuardado(QLineEdit* caja);

} // namespace telvar
