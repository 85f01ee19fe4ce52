#pragma once
// Start-module utilities: stored mail passwords, opening a file with its desktop program,
// new document identifiers and the Ctrl+letter shortcuts of record bars.
#include <QString>

namespace telvar {

namespace dbaccess {
class TsrADO;
}

namespace Cifrar {

// Stored mail passwords are hexadecimal pairs, each a character combined by exclusive-or with
// the installation key (8 characters, repeating). The key is no constant of the program: it is
// the installation's secret, kept outside the database in a file only its user may read.
QString DescifrarClave(const QString& cifrada);
QString CifrarClave(const QString& clave);

// The installation key. Read from TELVAR_MAIL_KEY_FILE when set, else "clave-correo.key" in the
// per-user settings folder; created with a random key (mode 0600) when missing. Copy that file to
// every workstation of the installation so that all read the same stored passwords.
QString ClaveInstalacion();
QString ArchivoClaveInstalacion();
// Replaces the key for this process and, with `guardar`, in the key file.
void FijarClaveInstalacion(const QString& clave, bool guardar = false);

// Takes the next number of the program-wide counter and registers "<PREFIJO>-<10 digits>" in
// `documentos`, in one transaction on `ed`; false (rolled back, no identifier) on any failure.
bool NuevoDocumento(const QString& tercero, QString& idDocumento, dbaccess::TsrADO* ed, const QString& tabla = QString());

// Opens a file or a link with the desktop's program for it; the result is not tested.
void AbrirArchivo(const QString& ruta);

// Position (0..11) of the record button of a Ctrl+letter key: `tabla` 2 is the item
// dialogs' table, anything else the record bar's; 255 when the key has no shortcut.
int BuscarAtajo(int codigoTecla, int tabla = 1);

} // namespace Cifrar
} // namespace telvar
