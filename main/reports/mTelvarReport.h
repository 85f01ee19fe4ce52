#pragma once
// Page tokens and column formulas of the report generator, over the data recordset at the
// record being printed.
#include <QString>

#include "Recordset.h"

namespace telvar::reports::mTelvarReport {

// "{Pag}" becomes the page number and "{Field}" the current record's value of each non-null
// field (names in any case); the result is trimmed. Nothing changes on an empty recordset.
QString ReemplazarVariables(const QString& texto, const ado::RecordsetPtr& rs, int pagina);

// "SUBTOTALGRP, sum field, group field": the sum field's total over the current record's group;
// "=" and an expression over {Field} tokens, evaluated here (never sent to the server);
// anything else is 0. A NULL answer raises error 94; an expression that cannot be evaluated
// raises error 5 naming the formula and why. A group field that is not a plain name raises
// error 5.
// Group totals are kept for the run, per data recordset and group value.
double EvaluarFormula(const QString& formula, const ado::RecordsetPtr& rs);
// The message that refuses a report over one of its formulas, saying why it cannot be computed.
QString FormulaRechazada(const QString& formula, const QString& porque);
// Forgets the kept group totals; every run starts with it.
void NuevaCorrida();

// True for a plain column name: letters, digits and "_", not beginning with a digit.
bool EsNombrePlano(const QString& nombre);

}  // namespace telvar::reports::mTelvarReport
