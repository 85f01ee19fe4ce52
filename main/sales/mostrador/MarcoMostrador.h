#pragma once
// Frames of the counter windows drawn as an etched line, as their boxes always looked. The
// application style fills each frame with a stretched picture: on these windows, with some twenty
// nested frames, that fill was most of a repaint after every scan.
#include <QString>

class QGroupBox;
class QWidget;

namespace telvar::sales {

// A frame with the counter windows' line border; an empty title draws none.
QGroupBox* MarcoMostrador(const QString& titulo, QWidget* padre);

} // namespace telvar::sales
