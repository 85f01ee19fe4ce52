#pragma once
// The program's own embedded data (views, form definitions, scripts, version and upgrade
// texts, templates), found by type and name without regard to letter case.
//
// Resources live in Qt resource files under the prefix "/recursos", one folder per type:
// ":/recursos/CONFIGAPP/VERSION", ":/recursos/VISTAS/12RsMenu.txt". Any number of .qrc files
// may contribute to the same folders. A file matches a name by its whole name or by its name
// without the last extension.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace telvar::Provisional {

// True and the bytes in `datos` when found; false and `datos` untouched otherwise.
bool LeerRecursoBytes(QByteArray& datos, const QString& nombre, const QString& tipo);
// The bytes as text: UTF-8 when valid (a byte-order mark dropped), else Windows-1252.
// `conversion` is the code callers pass (64) and changes nothing. Empty text when not found.
QString LeerRecursoTexto(const QString& nombre, const QString& tipo, int conversion = 64);

// Path of the resource (":/recursos/..."), empty when not found.
QString RutaRecurso(const QString& nombre, const QString& tipo);
// The types, and the names of one type, that the program carries.
QStringList TiposRecurso();
QStringList NombresRecurso(const QString& tipo);

} // namespace telvar::Provisional
