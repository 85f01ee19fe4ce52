#pragma once
// Per-user settings addressed by application name, section and key (GetSetting, SaveSetting,
// DeleteSetting, GetAllSettings). Names compare in any letter case. Each application is one
// file in the store folder: TELVAR_SETTINGS_DIR when set, else "TelvarSQL/settings" under the
// user's configuration folder; setStoreFolder() overrides both (tests use a scratch folder).
#include <QList>
#include <QString>
#include <utility>

namespace telvar {

class UserSettings {
public:
    static QString getSetting(const QString& appName, const QString& section, const QString& key,
                              const QString& defaultValue = QString());
    static void saveSetting(const QString& appName, const QString& section, const QString& key,
                            const QString& value);
    // The same write, synced as saveSetting's, made on a thread of its own so that the caller
    // goes on meanwhile: for a record kept at each step of the user's work. Every other call
    // here, and the application's end, waits for it first.
    static void saveSettingLater(const QString& appName, const QString& section, const QString& key,
                                 const QString& value);
    // A record kept at each step of the user's work, what a restart needs to bring it back: its
    // own file beside the application's, synced on the same thread in order with the writes
    // above, without the settings' lock and merge. The file stays open and is rewritten in place,
    // the new value beside the one before, so that a write makes no file and a stop leaves either.
    // getRecord reads it, or the setting of that name until the record is first written.
    static void saveRecordLater(const QString& appName, const QString& section, const QString& key,
                                const QString& value);
    static QString getRecord(const QString& appName, const QString& section, const QString& key,
                             const QString& defaultValue = QString());
    // Returns once what saveSettingLater and saveRecordLater were given is on disk.
    static void waitForWrites();
    // Empty key removes the whole section; empty section removes the whole application.
    static void deleteSetting(const QString& appName, const QString& section = QString(),
                              const QString& key = QString());
    // Key/value pairs of a section, in key order; empty when the section is missing.
    static QList<std::pair<QString, QString>> getAllSettings(const QString& appName,
                                                             const QString& section);

    static QString storeFolder();
    // Empty path goes back to the environment or the default.
    static void setStoreFolder(const QString& folder);
};

} // namespace telvar
