/*
 * Reads and writes single INI values through a fresh IniFile per call, letting no standard
 * exception reach the caller.
 */
#include "FicherosINI.h"

#include "IniFile.h"

namespace telvar::FicherosINI {

QString LeerINI(const QString& archivo, const QString& seccion, const QString& clave, const Variant& porDefecto) {
    try {
        return IniFile(archivo).readString(seccion, clave, porDefecto.toText(), IniFile::ProfileBufferSize);
    } catch (const std::exception&) {
        // A failed read gives an empty string, not porDefecto.
        return QString();
    }
}

void EscribirINI(const QString& archivo, const QString& seccion, const QString& clave, const Variant& valor) {
    try {
        IniFile(archivo).writeString(seccion, clave, valor.toText());
    } catch (const std::exception&) {
    }
}

} // namespace telvar::FicherosINI
