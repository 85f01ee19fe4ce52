#pragma once
// The installation's own settings: one INI file, "instalacion.ini" in the program folder, or
// the file TELVAR_INSTALL_SETTINGS names. It holds secrets (the passwords made at installation,
// the mail-password key), so it is created, and kept, readable and writable by its owner only.
// Tools and windows add their own sections to it.
#include <QString>

namespace telvar {

class InstallationSettings {
public:
    static QString path();
    // The value, or `fallback` when the file, the section or the key is missing.
    static QString read(const QString& section, const QString& key, const QString& fallback = QString());
    // Writes one key; false when the file cannot be written or made private.
    static bool write(const QString& section, const QString& key, const QString& value);
};

}  // namespace telvar
