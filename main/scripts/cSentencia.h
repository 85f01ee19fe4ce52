#pragma once
// One statement of a save list: its SQL and the numbering placeholders the runner fills.
#include <QList>
#include <QString>

#include "ParamValue.h"

namespace telvar::scripts {

class cSentencia {
public:
    QString Sentencia;
    QString Tabla;
    QString Comentario;
    // For a statement that must change one row: a read, in its transaction, whose answer is the
    // message when it changes none (no answer: the runner's own).
    QString SinFila;
    // For lines of one document: the CALL that sums its totals, run once after them (and after
    // the next statements that name the same CALL) by a runner that can hold the lines'
    // triggers off meanwhile; one that cannot leaves the triggers to sum at every line.
    QString Totales;
    // The same statement with its values as markers, as ado::sqlValuesAsMarkers would mark it,
    // and those values: a runner that keeps the save prepared takes them rather than marking
    // the text again (null: it marks Sentencia itself).
    QString Marcada;
    QList<ado::ParamValue> Valores;

    // Each assignment appends: the first as given, later ones after ",".
    void setParametros(const QString& valor);
    // The list trimmed at its ends, in upper case.
    QString Parametros() const { return lista_.trimmed().toUpper(); }

private:
    QString lista_;
    QString separador_;
};

}  // namespace telvar::scripts
