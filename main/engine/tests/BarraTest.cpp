// The command bar as built: the buttons at their places with their tips, Cancel and Save off.
#include <QImage>
#include <gtest/gtest.h>

#include "BotonesStandard.h"
#include "TsrTwips.h"

using namespace telvar;
using namespace telvar::engine;

TEST(BotonesStandardBarTest, ButtonsStandAtTheirPlacesWithTheirTips) {
    BotonesStandard bar;
    const struct { int i; const char* tip; int x, y; } b[] = {
        {0, "Primer registro", 120, 200},   {3, "Ultimo registro", 1920, 200}, {4, "Nuevo registro", 120, 750},
        {8, "Eliminar", 2640, 200},          {9, "Busqueda", 4080, 200},        {12, "Cambiar Vista", 3240, 200},
        {13, "Salir", 4080, 750},            {7, "Guardar", 1920, 750},
    };
    for (const auto& e : b) {
        EXPECT_EQ(bar.cmdBD(e.i)->toolTip(), QString::fromUtf8(e.tip));
        EXPECT_EQ(bar.cmdBD(e.i)->geometry(), TsrTwips::toPixels(e.x, e.y, 450, 450)) << e.i;
    }
    for (int i = 0; i < 14; ++i) EXPECT_EQ(bar.cmdBD(i)->isEnabled(), i != 6 && i != 7) << i;
    EXPECT_TRUE(bar.Frame2()->isHidden());
    EXPECT_EQ(BotonesStandard::TextoAccion()[2], "Insetando Nuevo Registro");
    EXPECT_EQ(BotonesStandard::TextoAccion()[13], QString());
}

TEST(BotonesStandardBarTest, NewLooksOnWhenItIsOnAndGreyWhenItIsOff) {
    BotonesStandard bar;
    auto verde = [&](QIcon::Mode modo) {
        const QImage img = bar.cmdBD(4)->icon().pixmap(32, 32, modo).toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.alpha() > 128 && c.green() > c.red() + 60 && c.green() > c.blue() + 60) return true;
            }
        return false;
    };
    EXPECT_TRUE(verde(QIcon::Normal));
    EXPECT_FALSE(verde(QIcon::Disabled));
}
