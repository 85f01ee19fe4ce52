#pragma once
#include <QFont>
#include <QString>

namespace telvar {

// The width of `texto` in `fuente`, in pixels, as QFontMetrics gives it. Shaping a text costs
// more than the rest of a grid's load, and the windows measure the same titles on every read:
// each width is measured once a font. For the windows' own titles, not for values.
int AnchoTexto(const QFont& fuente, const QString& texto);

}  // namespace telvar
