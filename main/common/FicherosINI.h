#pragma once
// One key of an INI file with the Windows profile rules (values read cut to 255 characters).
#include "Variant.h"

#include <QString>

namespace telvar::FicherosINI {

QString LeerINI(const QString& archivo, const QString& seccion, const QString& clave, const Variant& porDefecto = Variant());
// Creates the file, the section or the key as needed; failures pass silently.
void EscribirINI(const QString& archivo, const QString& seccion, const QString& clave, const Variant& valor);

} // namespace telvar::FicherosINI
