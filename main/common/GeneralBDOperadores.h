#pragma once
// The session's table of filter operators, found by name.
#include <QString>

namespace telvar::GeneralBD {

// Position (0 to 12) of the operator whose name equals `nombre` (upper case compared); -1 when
// no entry has it.
int IndiceOperador(const QString& nombre);

}  // namespace telvar::GeneralBD
