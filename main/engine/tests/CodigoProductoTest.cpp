// Product codes: letters by scheme, the next consecutive and its width.
#include <gtest/gtest.h>

#include "CodigoProducto.h"

using namespace telvar::engine;

TEST(CodigoProductoTest, LettersConsecutiveAndWidth) {
    EXPECT_EQ(PrefijoCodigo("pcatnomcon", "x", "Tornillos", "acero"), "XTORACE");
    EXPECT_EQ(PrefijoCodigo("CATNOMCON", "X", "Bo", "O'Neil"), "BOO'N");
    EXPECT_EQ(SiguienteCodigo("TORACE", std::nullopt, 3).value(), "TORACE001");
    EXPECT_EQ(SiguienteCodigo("TORACE", QString("TORACE041"), 3).value(), "TORACE042");
    EXPECT_EQ(SiguienteCodigo("TORACE", QString("TORACE999"), 3).value(), "TORACE000");
    EXPECT_EQ(SiguienteCodigo("", QString("00099"), 5).value(), "00100");
    EXPECT_FALSE(SiguienteCodigo("", QString("A0099"), 5));
    EXPECT_EQ(AnchoConsecutivo("consec"), 6);
    EXPECT_EQ(AnchoConsecutivo("CATCON"), 0);
}
