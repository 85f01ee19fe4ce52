#pragma once
// Paints a button picture onto the face pixel by pixel: mask-colour transparency, silhouettes,
// dark-pixel silhouettes, greyscale and fading.
#include <QImage>
#include <optional>

namespace telvar {

class TsrPictureComposer {
public:
    struct Options {
        std::optional<quint32> colour;  // silhouette colour (RGB)
        bool darkOnly = false;           // with a colour: only pixels whose channel sum is at most 384
        bool greyscale = false;
        bool fade = false;
        bool useMask = true;
        quint32 maskKey = 0;             // transparent colour (RGB)
    };

    // The picture as a width x height 24-bit source: a picture with transparency (an icon) is first
    // drawn over a background of the mask colour.
    static QImage source(const QImage& picture, int width, int height, quint32 maskColor);
    // Composes the width x height source onto face at (x, y); pixels outside face or source are skipped.
    static void compose(QImage& face, int x, int y, const QImage& source, int width, int height, const Options& o);
    // Greyscale level of a pixel: 0.3 red + 0.59 green + 0.11 blue, halves to even.
    static int grey(int red, int green, int blue);
};

} // namespace telvar
