#pragma once
// The access key of a caption: the character after its first single "&"; "&&" is a plain "&".
#include <QChar>
#include <QString>

namespace telvar {

class TsrAccessKey {
public:
    // Lower-case key, or a null QChar when the caption has none.
    static QChar of(const QString& caption);
};

} // namespace telvar
