#pragma once
// The minimum-requirements text (EspMin) of a customs subheading ("COLOR 3; TALLA 1"): parts separated
// by ";", ":" or ",", each a label normally followed by a blank and the minimum length.
#include <QList>
#include <QString>

namespace telvar::dataforms {

struct FilaMascara {
    QString etiqueta;
    QString minimo;  // one character, normally a digit
};

class TextoEspMin {
public:
    // Rows kept by the dialog: the four fixed ones and at most 17 parts.
    static constexpr int MaxFilas = 21;

    // The four rows every article has.
    static QList<FilaMascara> FilasFijas();
    // The parts of the text, in order; an empty text gives none, a text ending in a separator a
    // last part with an empty label. Parts beyond the room of the table are dropped.
    static QList<FilaMascara> Partes(const QString& espMin);
    // The description: field 0's text, then for each further field a blank, its label, a blank
    // and its text; trimmed.
    static QString Componer(const QList<FilaMascara>& filas, const QStringList& textos);
};

}  // namespace telvar::dataforms
