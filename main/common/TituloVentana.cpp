#include "TituloVentana.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QWidget>

namespace telvar {

int AnchoParaTitulo(const QWidget* ventana) {
    // Bars draw about the desktop's letters; Qt's title font, unless a desktop theme sets it, is a
    // fallback half as large again.
    QFont letra = QGuiApplication::font();
    letra.setBold(true);
    const QFontMetrics medida(letra);
    // Icon, minimize, maximize and close: each about as wide as the bar is high.
    const int boton = medida.height() + 8;
    return medida.horizontalAdvance(ventana->windowTitle()) + 4 * boton + 2 * medida.averageCharWidth();
}

}  // namespace telvar
