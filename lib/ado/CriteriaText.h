#pragma once
// Values written into Find and Filter criteria (the grammar of Criteria.h). Every criterion
// built from a value goes through these, so a typed quote or letters for a number can never
// break the criterion.
#include <QString>
#include <optional>

#include "Variant.h"

namespace telvar::ado {

// The value as a criterion literal for a field of type `type` (a DataType code): text between
// single quotes (a quote inside doubled), numbers in invariant form, dates as
// #yyyy/mm/dd hh:mm:ss#, truth values True/False. nullopt when the field cannot take the value
// (letters for a number, no date, a binary field): the caller then finds nothing.
std::optional<QString> criterionLiteral(const Variant& value, int type);

// A text as a quoted criterion literal; in a LIKE pattern "*" and "%" stay wildcards.
QString criterionText(const QString& text);

// A field name as a criterion reads it: [name] unless it is a plain word.
QString criterionField(const QString& name);

// "field op literal" (op "=", "<>", "<", ">", "<=", ">=" or "LIKE") for a value; when the field
// cannot take the value, a criterion that matches no record.
QString criterionCompare(const QString& field, const QString& op, const Variant& value, int type);

}  // namespace telvar::ado
