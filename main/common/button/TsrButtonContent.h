#pragma once
// Paints the button's caption and picture for a state, with their embossing effects.
#include <QImage>
#include <optional>

#include "TsrButtonState.h"
#include "TsrSurface.h"

namespace telvar {

class TsrButtonContent {
public:
    enum PictureState { PictureNormalState, PicturePressedState, PictureDisabledState };

    TsrButtonContent(TsrButtonState& st, TsrSurface& surface) : st_(st), s_(surface) {}

    // Caption states: 0 normal, 1 pointer over, 2 pressed, 3 disabled engraved, 4 disabled flat,
    // 5 disabled gradient, 6 disabled gradient-framed, 7 pressed gradient-framed.
    void drawCaption(int state);
    void drawPicture(PictureState state);

private:
    void drawCaptionEffect(const TsrRect& r);
    void drawPictureEffect(int offset, const QImage& picture);
    void composePicture(int x, int y, const QImage& picture, std::optional<quint32> colour, bool darkOnly,
                        bool greyscale, bool fade);
    void text(const TsrRect& r, quint32 c);

    TsrButtonState& st_;
    TsrSurface& s_;
};

} // namespace telvar
