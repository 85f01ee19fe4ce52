#pragma once
// A widget drawn over the window, panels and frames that hold it keeps a picture of what they
// paint in its place and lays it down under its own painting: marked opaque, its repaint no
// longer repaints them. On the counter screen each label's repaint after a code repainted the
// window, the panels and the two or three frames around it for its place, which was about as
// much as the labels' own text.

class QWidget;

namespace telvar {

// Called once where `w` is made. The picture is the ones under it painting their part of its
// place, made again whenever any of them shows another size, place, palette, colour group,
// style, font or frame title; while another widget under it reaches its place, a window or
// panel of another kind is among them, or the screen's pixels are not one to one, `w` paints
// over them as before.
void FondoGuardado(QWidget* w);

} // namespace telvar
