#pragma once
// The program folder (the folder of vbTelvarMnu.ini, Reportes, Forms, LOGs, ...):
// TELVAR_HOME when set, else the executable's folder.
#include <QString>

namespace telvar {

class ProgramFolder {
public:
    // Without a trailing "/".
    static QString path();
    // Overrides the environment and the executable's folder; empty goes back to them.
    static void setPath(const QString& folder);
    // A path below the program folder from a stored or built relative path such as
    // "\Reportes\Ventas.ini" or "fotos/abc-1.jpg": leading separators are dropped and the
    // parts are matched on the disk in any letter case.
    static QString filePath(const QString& relative);
};

} // namespace telvar
