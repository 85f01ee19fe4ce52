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
    // Takes the key out of the file; true when it is not there afterwards.
    static bool remove(const QString& section, const QString& key);
};

// The server administrator's own settings, kept apart from the program folder that every
// workstation holds: the file TELVAR_SERVER_SETTINGS names, else "servidor.ini" in the per-user
// settings folder (UserSettings) of whoever creates the companies. It holds the program user
// root's password, which no workstation needs; owner-only like the installation's file.
class ServerSettings {
public:
    static QString path();
    static QString read(const QString& section, const QString& key, const QString& fallback = QString());
    static bool write(const QString& section, const QString& key, const QString& value);
};

}  // namespace telvar
