#include "AnchoTexto.h"

#include <QFontMetrics>
#include <QHash>
#include <QWidget>

namespace telvar {

int AnchoTexto(const QFont& fuente, const QString& texto) {
    // The widgets' thread only. Bounded: titles are few, and a font changed now and then. The
    // font itself is the key (its hash and comparison are cheap; QFont::key() writes a text).
    static QHash<QFont, QHash<QString, int>> medidos;
    if (medidos.size() >= 64 && !medidos.contains(fuente)) medidos.clear();
    QHash<QString, int>& deFuente = medidos[fuente];
    if (const auto it = deFuente.constFind(texto); it != deFuente.cend()) return *it;
    if (deFuente.size() >= 4096) deFuente.clear();
    const int ancho = QFontMetrics(fuente).horizontalAdvance(texto);
    deFuente.insert(texto, ancho);
    return ancho;
}

void TextoDirecto(QWidget* ventana) {
    // The window's font as it is, so an explicit family or size stays; its widgets inherit the
    // strategy unless one sets its own.
    QFont f = ventana->font();
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    ventana->setFont(f);
}

}  // namespace telvar
