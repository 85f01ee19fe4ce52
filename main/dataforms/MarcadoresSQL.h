#pragma once
// The markers of a lookup SQL text ("{@MES}", "{CLIENTE}"): the cut into literal runs and
// markers, and the join with each marker replaced. Replacements are written so that they can
// never change the statement: inside a quoted literal quotes and backslashes are escaped,
// outside one a value that is not a plain number goes in as a quoted literal.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace telvar::dataforms {

struct PiezaSQL {
    bool marcador = false;
    QString texto;  // the literal run, or the marker's name as written (no braces)
};

class MarcadoresSQL {
public:
    // Cuts the text: each "{name}" is a marker; a "{" without a later "}" is dropped and what
    // follows stays literal. A text with n markers gives 2n + 1 pieces.
    static QList<PiezaSQL> Dividir(const QString& sql);

    // What a marker stands for: a value, or nothing to drop the whole result.
    struct Reemplazo {
        QString valor;
        bool anularTodo = false;
    };
    using Resolver = std::function<Reemplazo(const QString& marcadorMayus, const QString& marcadorEscrito)>;

    // Joins the pieces, each marker replaced through `resolver` (called with the marker in
    // capitals and as written). Empty when a marker asks to drop the whole result.
    static QString Unir(const QList<PiezaSQL>& piezas, const Resolver& resolver);

    // The value as it may stand at that point of the statement (see above).
    static QString Seguro(const QString& valor, bool dentroDeComillas);
};

}  // namespace telvar::dataforms
