#pragma once
// A rectangle by its edges, right and bottom exclusive, as the button's layout keeps them.
#include <QRect>

namespace telvar {

struct TsrRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    TsrRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    TsrRect inset(int d) const { return {left + d, top + d, right - d, bottom - d}; }
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const TsrRect&) const = default;
};

} // namespace telvar
