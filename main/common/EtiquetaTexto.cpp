#include "EtiquetaTexto.h"

#include <QFontMetrics>
#include <QMovie>
#include <QPicture>
#include <QPixmap>
#include <QTextDocument>

namespace telvar {

namespace {

// How the label lays its plain text out: its alignment and whether it wraps.
int Banderas(const QLabel& l) { return int(l.alignment()) | (l.wordWrap() ? int(Qt::TextWordWrap) : 0); }

}  // namespace

std::optional<QRect> EtiquetaTexto::Filas(const QString& texto) const {
    const QFontMetrics fm = fontMetrics();
    // A label a few lines high is repainted whole: measuring its text would cost more than
    // the rows it leaves out.
    if (!isVisible() || height() < 4 * fm.height()) return std::nullopt;
    if (textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(texto)))
        return std::nullopt;
    if (buddy() || indent() >= 0 || frameWidth() > 0 || movie() || !pixmap().isNull() || !picture().isNull() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
        return std::nullopt;
    if (texto.isEmpty()) return QRect();
    if (medida_ && medida_->texto == texto && medida_->tam == size() && medida_->fuente == font() && medida_->banderas == Banderas(*this) &&
        medida_->margen == margin())
        return medida_->filas;
    const int m = margin();
    const QRect lineas = fm.boundingRect(contentsRect().adjusted(m, m, -m, -m), Banderas(*this), texto);
    // The whole width: a word longer than the label runs past its contents.
    return QRect(0, lineas.top() - fm.height(), width(), lineas.height() + 2 * fm.height()) & rect();
}

void EtiquetaTexto::setText(const QString& texto) {
    if (texto == text()) return;
    const std::optional<QRect> antes = Filas(text());
    const std::optional<QRect> despues = antes ? Filas(texto) : std::nullopt;
    if (!despues) {
        medida_.reset();
        QLabel::setText(texto);
        return;
    }
    // QLabel asks for its whole rectangle; the rows are asked instead.
    const bool sinRepintar = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    QLabel::setText(texto);
    setAttribute(Qt::WA_UpdatesDisabled, sinRepintar);
    medida_ = Medida{texto, size(), font(), Banderas(*this), margin(), *despues};
    update(antes->united(*despues));
}

}  // namespace telvar
