/*
 * Checks that CreateThumbNail returns a canvas of the requested size with the picture scaled to
 * fit, and a null image for a null picture or a zero side.
 */
#include "clsCDImage.h"

#include <gtest/gtest.h>

using telvar::clsCDImage;

TEST(clsCDImageTest, FitsThePictureIntoTheBox)
{
    QImage foto(400, 200, QImage::Format_RGB32);
    foto.fill(Qt::red);

    const QImage mini = clsCDImage::CreateThumbNail(foto, QSize(128, 128), 0);
    ASSERT_EQ(mini.size(), QSize(128, 128));
    // 2:1 picture: full width, half height, centred; the rest stays white.
    EXPECT_EQ(mini.pixelColor(64, 64), QColor(Qt::red));
    // 400x200 fits as 128x64, covering rows 32 to 95, so row 33 is just inside.
    EXPECT_EQ(mini.pixelColor(0, 33), QColor(Qt::red));
    EXPECT_EQ(mini.pixelColor(64, 10), QColor(Qt::white));
    EXPECT_EQ(mini.pixelColor(64, 120), QColor(Qt::white));

    EXPECT_EQ(clsCDImage::CreateThumbNail(foto, QSize(300, 100)).size(), QSize(300, 100));
    EXPECT_EQ(clsCDImage::CreateThumbNail(foto, QSize(10, 10), 64).size(), QSize(64, 64));
    EXPECT_TRUE(clsCDImage::CreateThumbNail(QImage(), QSize(128, 128)).isNull());
    EXPECT_TRUE(clsCDImage::CreateThumbNail(foto, QSize(0, 128)).isNull());
}
