/*
 * Checks the drawing of icons by reading single pixels back, with no stored pictures to compare
 * against. The fixture writes three solid-colour icons into a temporary directory and sets the
 * image object to 16 x 16. Its tests pass those paths in and then look at the images the object
 * keeps, at the widget, or at a target image. The colour translation test needs none of this and
 * runs without the fixture.
 */
#include "CargaDePrueba.h"
#include "button/TsrColor.h"
#include "cImageButton.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace telvar;

namespace {

// A 16 x 16 icon: a solid square of the colour inside a transparent 4-pixel border.
QString icono(const QTemporaryDir& dir, const char* nombre, QColor color) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // The painter is a temporary, so painting has ended before the image is saved. The square
    // covers pixels 4 to 11 both ways.
    QPainter(&img).fillRect(4, 4, 8, 8, color);
    const QString ruta = dir.path() + u'/' + QString::fromUtf8(nombre) + QStringLiteral(".png");
    img.save(ruta);
    return ruta;
}

// Pixel (8, 8) lies inside the coloured square, and the mask drops alpha, so a red icon reads
// 0xFF0000.
QRgb centro(const QPixmap& p) { return p.toImage().pixel(8, 8) & 0xFFFFFF; }

class cImageButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        rojo_ = icono(dir_, "rojo", Qt::red);
        azul_ = icono(dir_, "azul", Qt::blue);
        verde_ = icono(dir_, "verde", Qt::green);
        imagenes_.Init(16, 16);
    }
    // Owns the icon files: they go when the fixture does, so the paths below hold for one test
    // only.
    QTemporaryDir dir_;
    QString rojo_, azul_, verde_;
    cImageButton imagenes_;
};

TEST_F(cImageButtonTest, ButtonsTakeOneIconPerState) {
    QPushButton boton(QStringLiteral("Aceptar"));
    EXPECT_TRUE(imagenes_.Implement(&boton, rojo_));
    ASSERT_EQ(imagenes_.iconos().size(), 1);

    // The second call replaces the list instead of adding to it: five entries, not six. The first
    // three follow the arguments, and the last two, which were given no icon, repeat the first.
    EXPECT_TRUE(imagenes_.Implement(&boton, rojo_, azul_, verde_));
    ASSERT_EQ(imagenes_.iconos().size(), 5);
    const QRgb esperado[] = {0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF0000};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(centro(imagenes_.iconos()[i]), esperado[i]) << i;

    // Pressed shows its icon once the button has it down, the normal one after.
    boton.resize(80, 30);
    boton.show();
    QTest::mousePress(&boton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(centro(boton.icon().pixmap(16, 16)), 0x00FF00u);
    QTest::mouseRelease(&boton, Qt::LeftButton);
    boton.clearFocus();
    QCoreApplication::processEvents();
    EXPECT_NE(centro(boton.icon().pixmap(16, 16)), 0x00FF00u);
}

TEST_F(cImageButtonTest, AWidgetWithoutIconsGetsIconAndCaptionCentredTogether) {
    // The empty caption is the edge case: the icon must then be centred alone, without the gap.
    for (const QString& texto : {QStringLiteral("Hola"), QString()}) {
        QLabel etiqueta(texto);
        etiqueta.resize(120, 40);
        // False tells that the widget takes no icon of its own; the picture is drawn all the same
        // and read from bitmapActual().
        EXPECT_FALSE(imagenes_.Implement(&etiqueta, rojo_));
        const QImage& b = imagenes_.bitmapActual();
        ASSERT_EQ(b.size(), QSize(120, 40));
        const int tw = texto.isEmpty() ? 0 : QFontMetrics(etiqueta.font()).horizontalAdvance(texto);
        // The 6 is the gap between icon and caption. Without a caption the left edge is 60 - 8 =
        // 52; with one 30 pixels wide the group takes 52, so it starts at 34. The top is (40 - 16)
        // / 2 = 12.
        const int ancho = texto.isEmpty() ? 16 : 16 + tw + 6;
        const int izquierda = qRound(60 - ancho / 2.0), arriba = 12;
        EXPECT_EQ(b.pixel(izquierda + 4, arriba + 4) & 0xFFFFFF, 0xFF0000u) << texto.toStdString();
        EXPECT_EQ(b.pixel(izquierda + 11, arriba + 11) & 0xFFFFFF, 0xFF0000u);
        EXPECT_NE(b.pixel(izquierda + 3, arriba + 4) & 0xFFFFFF, 0xFF0000u) << "the icon's border stays clear";
        // The caption's ink lies right of the icon, 6 pixels on.
        const QRgb fondo = b.pixel(0, 0);
        int tinta = 0;
        // 22 is the icon's 16 plus the gap. With no caption this whole area must match the
        // background, so the count has to be exactly zero.
        for (int x = izquierda + 22; x < 120; ++x)
            for (int y = 0; y < 40; ++y) tinta += b.pixel(x, y) != fondo;
        EXPECT_EQ(tinta > 0, !texto.isEmpty()) << texto.toStdString();
        EXPECT_FALSE(etiqueta.pixmap().isNull());
    }
}

TEST_F(cImageButtonTest, DrawBitmapDCDrawsOverTheBackgroundOrNothing) {
    QImage destino(64, 64, QImage::Format_ARGB32);
    destino.fill(Qt::white);
    const QImage antes = destino;
    const QString texto = dir_.path() + QStringLiteral("/nota.png");
    test::escribirArchivo(texto, "no es una imagen");
    // A directory, a text file named as an image and a missing file. The target must stay
    // untouched, so the background may not be painted before the icon has loaded.
    for (const QString& malo : {dir_.path(), texto, dir_.path() + QStringLiteral("/falta.png")}) {
        EXPECT_FALSE(imagenes_.DrawBitmapDC(malo, &destino, 10, 20, 32, 32, TsrColor::ButtonFace));
        EXPECT_EQ(destino, antes);
    }

    ASSERT_TRUE(imagenes_.DrawBitmapDC(rojo_, &destino, 10, 20, 32, 32, TsrColor::ButtonFace));
    const QRgb cara = QApplication::palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    EXPECT_EQ(destino.pixel(10, 20) & 0xFFFFFF, cara) << "transparent parts show the button face";
    // Offset 16 is the middle of the 32 x 32 area. The next two points lie just outside it: one
    // pixel to the left, and the first past the far corner (10 + 32, 20 + 32).
    EXPECT_EQ(destino.pixel(10 + 16, 20 + 16) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(destino.pixel(9, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(destino.pixel(42, 52) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(cImageButtonColor, TraducirColor) {
    // The expected value comes from the palette in use, so the test holds under any desktop theme.
    // A plain colour passes unchanged, and a value with the high bit set that matches no system
    // colour gives -1.
    EXPECT_EQ(cImageButton::TraducirColor(TsrColor::ButtonFace),
              qint64(TsrColor::fromQColor(QApplication::palette().color(QPalette::Button))));
    EXPECT_EQ(cImageButton::TraducirColor(0x0000FF), 0x0000FF);
    EXPECT_EQ(cImageButton::TraducirColor(0x800000FFu), -1);
}

}  // namespace
