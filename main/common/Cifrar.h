#pragma once
// Start-module utilities: stored mail passwords, opening a file with its desktop program,
// new document identifiers and the Ctrl+letter shortcuts of record bars.
#include <QString>
#include <functional>

namespace telvar {

namespace dbaccess {
class TsrADO;
}

namespace Cifrar {

// Stored mail passwords are hexadecimal pairs, each a character combined by exclusive-or with
// the installation key (8 characters, repeating).
QString DescifrarClave(const QString& cifrada);
QString CifrarClave(const QString& clave);

// The installation key: the setting "ClaveCifrado" of section "Correo" in the installation
// settings file (InstallationSettings); without it the key file an earlier installation made
// (TELVAR_MAIL_KEY_FILE, else "clave-correo.key" in the per-user settings folder), so passwords
// stored with it still read; without either the program's own default key.
QString ClaveInstalacion();
QString ArchivoClaveInstalacion();
// Replaces the key for this process and, with `guardar`, in the installation settings.
void FijarClaveInstalacion(const QString& clave, bool guardar = false);

// Takes the next number of the program-wide counter and registers "<PREFIJO>-<10 digits>" in
// `documentos`, in one transaction on `ed`; false (rolled back, no identifier) on any failure.
bool NuevoDocumento(const QString& tercero, QString& idDocumento, dbaccess::TsrADO* ed, const QString& tabla = QString());

// Opens a file or a link with the desktop's program for it. False when no program will show it
// (no desktop, or none for a local file's kind), so that the caller can say where it is.
bool AbrirArchivo(const QString& ruta);
// Puts another opener in place of the desktop's (tests record what would open); an empty
// function puts the desktop's back.
void InstalarAbridorArchivos(std::function<void(const QString&)> abridor);
// Stands in for the desktop itself (tests): answers whether a program showed the file. An empty
// function puts the desktop back.
void InstalarEscritorio(std::function<bool(const QString&)> escritorio);

// Position (0..11) of the record button of a Ctrl+letter key: `tabla` 2 is the item
// dialogs' table, anything else the record bar's; 255 when the key has no shortcut.
int BuscarAtajo(int codigoTecla, int tabla = 1);

} // namespace Cifrar
} // namespace telvar
