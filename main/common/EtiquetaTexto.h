#pragma once
// A label of plain text much taller than its text (a product's name in a panel of its own):
// QLabel repaints its whole rectangle at every new text, and the window paints its background and
// the frames behind all of it again. Here a new text repaints the rows the old and the new text
// can take (bounded without laying the text out), with a line of room above and below for glyphs
// past the lines' height; what is painted is the label's own painting. Any other label, or a text
// the label lays out otherwise (rich text, a mnemonic, a selectable text, an indent or frame, a
// letter past ASCII its font lacks), repaints whole as QLabel does.
#include <QFontMetrics>
#include <QLabel>
#include <optional>

namespace telvar {

class EtiquetaTexto : public QLabel {
public:
    explicit EtiquetaTexto(QWidget* padre = nullptr) : QLabel(padre) {}
    // These hide QLabel's: called through a QLabel* they repaint the label whole.
    void setText(const QString& texto);
    void clear() { setText(QString()); }

private:
    // Whether the label lays its text out plainly, whatever the text.
    bool Llana() const;
    // The rows `texto` can be painted on, the label's whole width; none when they cannot be told.
    std::optional<QRect> Filas(const QString& texto, const QFontMetrics& fm) const;
};

}  // namespace telvar
