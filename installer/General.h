#pragma once
// Starting another program from the installer.
#include <QString>

namespace telvar::General {

// Starts the file as a process of its own, working in the installer's folder. resultado gets a
// shell result code: above 32 when it started, else why not (2 not found, 5 not allowed, 31 other).
void EjecutarPrograma(const QString& archivo, int& resultado);

} // namespace telvar::General
