#pragma once
// A printable key typed into a line box goes in as the box itself would insert it, without the
// box's match of the key against every standard shortcut (some thirty at its shortcut check and
// again at its press): that match was most of a typed character's processor time in the counter
// windows' boxes, where a scanner types each code key by key.
#include <QEvent>
#include <QString>

class QLabel;
class QLineEdit;

namespace telvar {

// For an event filter on `caja`: takes a key press or its shortcut check when the key is one
// printable character without Ctrl, Alt or Meta, and the box is editable, shows its text as
// typed and has neither completer nor input mask. The press inserts the character (in capitals
// when `mayusculas`), replacing the selection; the shortcut check (with Shift or no modifier) is
// accepted, so no window shortcut takes the key, as the box would decide. The shortcut check of a
// key from Escape up (Enter, function keys, a modifier alone) in a plain QLineEdit without a
// completer gets the answer the box gave the first time for that key, modifiers and mode, and
// goes on to the parents when the box left it. Anything else returns false and goes on to the box
// as before.
bool EscribirTecla(QLineEdit* caja, QEvent* e, bool mayusculas = false);

// `caja->setText(texto)`, left out when the box already stands as that call leaves it (the same
// text, the cursor at its end, nothing selected, modified or to undo): the box lays its text out
// and repaints at every setText, which is most of showing a record whose values did not change.
// A box given VistaGuardada has its repaint asked as told there.
void PonerTexto(QLineEdit* caja, const QString& texto);

// `etiqueta->setText(texto)`, with its repaint asked as VistaGuardada tells for a label given it
// (not one showing a picture, a movie or a pixmap, nor one whose text can be selected).
void PonerTexto(QLabel* etiqueta, const QString& texto);

// For a box or a label whose texts are put in through PonerTexto, called once where it is made:
// a text put in asks its repaint once the events waiting are handled, and only when the widget
// then shows other than at its last whole painting. A step that sets it to several values in turn
// and ends on the one on screen (a count that went 0, 1, 2, 3 and is shown at 3 again) repaints
// nothing.
void VistaGuardada(QLineEdit* caja);
void VistaGuardada(QLabel* etiqueta);

} // namespace telvar
