#pragma once
// The faces of the button's fourteen types in the disabled, normal and pressed states, and the
// outline each type gives the button's window.
#include <QRegion>

#include "TsrButtonContent.h"
#include "TsrButtonState.h"
#include "TsrSurface.h"

namespace telvar {

class TsrButtonFace {
public:
    enum Kind { Disabled, Normal, Pressed };

    TsrButtonFace(TsrButtonState& st, TsrSurface& surface) : st_(st), s_(surface), content_(st, surface) {}

    // Face of the current type, then the picture; the face colour must already fill the surface.
    void paint(Kind kind);

    static QRegion buildShape(int buttonType, int width, int height);

private:
    void caption(int state) { content_.drawCaption(state); }
    void captionOver() { content_.drawCaption(st_.IsOver ? 1 : 0); }
    void focus();
    void ramp(quint32 base, int q, bool relative, bool fromTop);
    quint32 sh(quint32 c, int delta, bool relative = false) const { return st_.palette.shift(c, delta, relative); }

    void thinBevel(Kind kind);
    void standard3D(Kind kind);
    void gradient(Kind kind);
    void framed3D(Kind kind);
    void flatPanel(Kind kind);
    void softRaised(Kind kind);
    void raised(Kind kind);
    void hoverHighlight(Kind kind);
    void seeThrough(Kind kind);
    void elliptic(Kind kind);
    void gradientFramed(Kind kind);

    TsrButtonState& st_;
    TsrSurface& s_;
    TsrButtonContent content_;
};

} // namespace telvar
