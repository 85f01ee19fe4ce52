#pragma once
// Registration of one written library: its entry point (DllRegisterServer, DllUnregisterServer)
// runs in the installer's process on a worker thread, waited for a limited time.
#include <QString>

namespace telvar::mRegistrarLibrerias {

constexpr int EsperaPorDefecto = 10000;

// modo 0 registers, 1 unregisters. True when the entry point ended within `esperaMs` answering 0.
// With `mensajes` each failure is also said in a "DLL/OCX Register" box. A worker still running
// when the wait ends keeps its library loaded to the end of the process.
bool RegistrarLibreria(const QString& archivo, int modo, bool mensajes, int esperaMs = EsperaPorDefecto);

} // namespace telvar::mRegistrarLibrerias
