#pragma once
// The installer's file operations: a payload resource written as a file into a folder made when
// missing, a copy that asks before replacing, deletion by pattern and existence tests. Folder texts
// that build file names end in "/".
#include <QString>

namespace telvar::ArchivosCarpetas {

// Error numbers the routines report.
constexpr int ErrArchivoNoEncontrado = 53;
constexpr int ErrAccesoRuta = 75;
// The payload's bytes are not those its manifest lists.
constexpr int ErrRecursoDanado = 1001;

// Writes resource `tipo`/`nombre` as carpeta + base + extension and answers that path, or empty
// text (errNumero, errTexto filled) when nothing was written. An empty folder is "TEMP" under the
// installer's folder; a folder that cannot be made sends the file beside the installer. The file
// is written under a temporary name and renamed only once the bytes match the manifest, so a
// former target stays whole on any failure.
QString ExtraerRecurso(const QString& nombre, const QString& tipo, int& errNumero, QString& errTexto,
                       const QString& base, const QString& extension, QString& carpeta);

// resultado: 1 copied onto a new target, 2 replaced an existing one, 0 the user declined; it keeps
// the caller's value when the source is missing or the copy fails (each said in a message box).
void CopiarConConfirmacion(const QString& origen, const QString& destino, quint8& resultado);

// Deletes the files matching the pattern (wildcards * and ? in the name, any letter case); false
// when none matches or one cannot be deleted.
bool BorrarArchivos(const QString& patron, int& errNumero, QString& errTexto);

// Appends "/" to the caller's folder text when missing; true when the folder exists.
bool ExisteDirectorio(QString& carpeta);

// Makes every missing folder of the path; false (errors filled) when one cannot be made.
bool CrearDirectorios(const QString& ruta, int& errNumero, QString& errTexto);

// tipo "FILE" or "FOLDER" (any letter case).
bool ExisteEnDisco(const QString& ruta, const QString& tipo);

} // namespace telvar::ArchivosCarpetas
