#pragma once
// A number read from the database as a statement of the panel tools writes it.
#include <QString>
#include <optional>

#include "Variant.h"

namespace telvar::documents::imports {

// The value with "." as decimal separator and no grouping; nullopt for a NULL or no number.
std::optional<QString> NumeroSQL(const Variant& v);

}  // namespace telvar::documents::imports
