#pragma once
// A save sent to the server as one statement: a block (BEGIN NOT ATOMIC ... END) that opens its
// transaction, writes the registry row, takes the number, runs the list with "NUMDOC"/"NUMERO"
// as the number's text, stops where a "UNAFILA" statement changes other than one row (with its
// SinFila reason), commits and answers the number's text as its one row (or its own read). Any error rolls it
// back and comes to the client as it was raised. Lines that name their document's totals
// (cSentencia::Totales) are written with the totals triggers held off and summed once after.
// The session is left as found: autocommit, LAST_INSERT_ID and its user variables.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ParamValue.h"
#include "cScriptSQL.h"

namespace telvar::forms {

// The error number of the block's own refusals: their text is the user's message.
inline constexpr int kAvisoBloque = 45101;

struct BloqueGuardado {
    // A further number the list names by its variable (telvar_..., BIGINT): taken right after
    // the number's, or before the first statement of a list that takes none, in their order.
    struct Toma {
        QString variable;
        QString expresion;
        QString sinValor;  // what it says when it gives none
    };
    QString registro;                              // the registry row's INSERT (empty: none)
    QString toma;                                  // the take: the new number, NULL when none
    QString subida;                                // a statement run right before `toma` is read (empty: none)
    std::function<QString(const QString&)> texto;  // the number's text as an SQL expression of it
    QString sinNumero;                             // what a take that gave none says
    QString sinFila;                               // what a UNAFILA statement without a reason says
    std::vector<Toma> tomas;
    QString respuesta;  // one read answered after the COMMIT (empty: the number's text)

    // The block for `lista` (then `despues`), `marca` the entry that takes the number. nullopt
    // for a list it cannot hold: more than one entry that takes, "NUMERO" before it, an item
    // that is not one statement or not a write that answers no rows. With `valores`, the values
    // the statements write stand as markers and go there (none where a statement has markers of
    // its own): saves that differ in their values alone are one text, kept prepared.
    std::optional<QString> Componer(scripts::cScriptSQL& lista, const QStringList& despues, const QString& marca,
                                    QList<ado::ParamValue>* valores = nullptr) const;
};

}  // namespace telvar::forms
