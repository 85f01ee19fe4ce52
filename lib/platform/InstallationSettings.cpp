#include "InstallationSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "IniFile.h"
#include "ProgramFolder.h"
#include "UserSettings.h"

namespace telvar {

namespace {

constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file exists with owner-only rights before any secret goes into it.
bool makePrivate(const QString& file) {
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.close();
    }
    return QFile::setPermissions(file, kPrivate);
}

bool writePrivate(const QString& file, const QString& section, const QString& key, const QString& value) {
    if (!makePrivate(file)) return false;
    if (!IniFile(file).writeString(section, key, value)) return false;
    // The rewrite goes through a new file: check the rights it ended with.
    return QFile::setPermissions(file, kPrivate);
}

}  // namespace

QString InstallationSettings::path() {
    const QString env = qEnvironmentVariable("TELVAR_INSTALL_SETTINGS");
    if (!env.isEmpty()) return env;
    return QDir(ProgramFolder::path()).filePath(QStringLiteral("instalacion.ini"));
}

QString InstallationSettings::read(const QString& section, const QString& key, const QString& fallback) {
    return IniFile(path()).readString(section, key, fallback);
}

bool InstallationSettings::write(const QString& section, const QString& key, const QString& value) {
    return writePrivate(path(), section, key, value);
}

bool InstallationSettings::remove(const QString& section, const QString& key) {
    const QString file = path();
    IniFile ini(file);
    if (!ini.hasKey(section, key)) return true;
    return ini.deleteKey(section, key) && QFile::setPermissions(file, kPrivate);
}

QString ServerSettings::path() {
    const QString env = qEnvironmentVariable("TELVAR_SERVER_SETTINGS");
    if (!env.isEmpty()) return env;
    return QDir(UserSettings::storeFolder()).filePath(QStringLiteral("servidor.ini"));
}

QString ServerSettings::read(const QString& section, const QString& key, const QString& fallback) {
    return IniFile(path()).readString(section, key, fallback);
}

bool ServerSettings::write(const QString& section, const QString& key, const QString& value) {
    return writePrivate(path(), section, key, value);
}

}  // namespace telvar
