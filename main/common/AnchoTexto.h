#pragma once
#include <QFont>
#include <QString>

class QWidget;

namespace telvar {

// The width of `texto` in `fuente`, in pixels, as QFontMetrics gives it. Shaping a text costs
// more than the rest of a grid's load, and the windows measure the same titles on every read:
// each width is measured once a font. For the windows' own titles, and for the values a record's
// boxes are widened to (a record shown again, the same customer or date on the next one).
int AnchoTexto(const QFont& fuente, const QString& texto);

// The texts of `ventana` and the widgets in it mapped to glyphs directly for the scripts that
// need no shaping (Latin among them; any other is shaped as before): shaping a text costs more
// than drawing it, and a counter's boxes and labels lay their texts out again at every key and
// every line. Kerning then comes from a face's old kerning table alone: a face that kerns in its
// OpenType tables only draws a kerned pair ("AV", "To") a pixel or so apart. For a window's own
// fonts alone: printing takes fonts of its own, and its measures stay.
void TextoDirecto(QWidget* ventana);

}  // namespace telvar
