#pragma once
#include <QFont>
#include <QString>

namespace telvar {

// The width of `texto` in `fuente`, in pixels, as QFontMetrics gives it. Shaping a text costs
// more than the rest of a grid's load, and the windows measure the same titles on every read:
// each width is measured once a font. For the windows' own titles, and for the values a record's
// boxes are widened to (a record shown again, the same customer or date on the next one).
int AnchoTexto(const QFont& fuente, const QString& texto);

}  // namespace telvar
