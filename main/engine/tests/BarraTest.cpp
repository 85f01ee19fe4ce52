// The command bar as built: the buttons at their places with their tips, Cancel and Save off.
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
