#include "EtiquetaTexto.h"

#include <QFontMetrics>
#include <QMovie>
#include <QPicture>
#include <QPixmap>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <algorithm>

namespace telvar {

bool EtiquetaTexto::Llana() const {
    if (!isVisible() || buddy() || indent() >= 0 || frameWidth() > 0 || textFormat() == Qt::RichText ||
        textFormat() == Qt::MarkdownText ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
        return false;
    // A text set clears a picture, a pixmap and a movie: only an empty label can show one (each
    // asked for makes a copy).
    return !text().isEmpty() || (!movie() && pixmap().isNull() && picture().isNull());
}

std::optional<QRect> EtiquetaTexto::Filas(const QString& texto, const QFontMetrics& fm) const {
    if (textFormat() == Qt::AutoText && Qt::mightBeRichText(texto)) return std::nullopt;
    if (texto.isEmpty()) return QRect();
    // Laying the text out to find its rows would cost what its painting does. They are bounded
    // instead: no more lines than places a line may end (where the text may wrap or must), each
    // a line's height at most, where the font has every letter past ASCII (another font's may be
    // taller).
    int lineas = 0;
    QTextBoundaryFinder fin(QTextBoundaryFinder::Line, texto);
    while (fin.toNextBoundary() > 0) ++lineas;
    for (const QChar c : texto)
        if (c.unicode() > 0x7e && !c.isSpace() && !fm.inFont(c)) return std::nullopt;
    const int m = margin();
    const QRect cr = contentsRect().adjusted(m, m, -m, -m);
    const int alto = lineas * (std::max(fm.lineSpacing(), fm.height()) + 1);
    const Qt::Alignment v = alignment() & Qt::AlignVertical_Mask;
    const int arriba = v & Qt::AlignVCenter ? cr.top() + (cr.height() - alto) / 2 - 1 : v & Qt::AlignBottom ? cr.bottom() + 1 - alto : cr.top();
    // A line more above and below for glyphs past the lines' height; the whole width, as a word
    // longer than the label runs past its contents.
    return QRect(0, arriba - fm.height(), width(), alto + 2 + 2 * fm.height()) & rect();
}

void EtiquetaTexto::setText(const QString& texto) {
    if (texto == text()) return;
    const QFontMetrics fm = fontMetrics();
    // A label a few lines high is repainted whole: the rows it would leave out are few.
    const bool filas = height() >= 4 * fm.height() && Llana();
    const std::optional<QRect> antes = filas ? Filas(text(), fm) : std::nullopt;
    const std::optional<QRect> despues = antes ? Filas(texto, fm) : std::nullopt;
    if (!despues) {
        QLabel::setText(texto);
        return;
    }
    // QLabel asks for its whole rectangle; the rows are asked instead.
    const bool sinRepintar = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(texto);
    setAttribute(Qt::WA_UpdatesDisabled, sinRepintar);
    update(antes->united(*despues));
}

}  // namespace telvar
