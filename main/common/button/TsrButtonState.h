#pragma once
// Everything one owner-drawn button knows: its property values and the record its painting and
// input handling keep (layout, palette, last state drawn, pointer and focus).
#include <QFont>
#include <QImage>
#include <QString>

#include "TsrButtonLayout.h"
#include "TsrButtonPalette.h"
#include "TsrColor.h"

namespace telvar {

struct TsrButtonState {
    enum Face { Normal = 0, Pressed = 2 };

    // Property values.
    quint32 BackColor = TsrColor::ButtonFace;
    quint32 BackOver = TsrColor::ButtonFace;
    quint32 ForeColor = TsrColor::ButtonText;
    quint32 ForeOver = TsrColor::ButtonText;
    quint32 MaskColor = TsrColor::rgb(192, 192, 192);
    int ButtonType = 2;
    QString Caption;
    bool Enabled = true;
    QFont Font;
    int ColorScheme = 1;
    bool ShowFocusRect = true;
    bool SoftBevel = false;
    QImage PictureNormal;
    QImage PictureOver;
    int PicturePosition = 0;
    bool UseMaskColor = true;
    bool UseGreyscale = false;
    int SpecialEffect = 0;
    bool CheckBoxBehaviour = false;
    bool value = false;

    // The record.
    int ClientWidth = 0;
    int ClientHeight = 0;
    TsrButtonLayout layout;
    TsrButtonPalette palette;
    int LastState = Normal;
    QString LastCaption;
    int TextState = 0;
    bool IsOver = false;
    bool HasFocus = false;
    int LastButton = 0;
    int LastKey = 0;
    bool RedrawEnabled = true;
    bool ResizeSuspended = false;
    bool Default = false;   // the host shows the button as its default button
    QImage BackgroundCopy;

    bool hasPicture() const { return !PictureNormal.isNull() || !PictureOver.isNull(); }
    void relayout() {
        layout.layoutContent(ClientWidth, ClientHeight, PicturePosition, Caption,
                             TsrButtonLayout::fontMeasure(Font), hasPicture());
    }
    // The effect value as it behaves: negatives are none, above 3 a shadow.
    int effect() const { return SpecialEffect < 0 ? 0 : (SpecialEffect > 3 ? 3 : SpecialEffect); }
};

} // namespace telvar
