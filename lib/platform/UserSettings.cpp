#include "UserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <future>
#include <mutex>
#include <system_error>

namespace telvar {

namespace {

QMutex gMutex;
QString gFolder;

// QSettings keys compare exactly: names are matched against what is stored, in any letter
// case, before they are used.
QString match(const QStringList& stored, const QString& wanted) {
    for (const QString& s : stored)
        if (s.compare(wanted, Qt::CaseInsensitive) == 0) return s;
    return wanted;
}

std::unique_ptr<QSettings> open(const QString& folder, const QString& appName) {
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(QString(appName).replace(u'/', u'_').replace(u'\\', u'_') + QStringLiteral(".ini"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

std::unique_ptr<QSettings> open(const QString& appName) { return open(UserSettings::storeFolder(), appName); }

QString groupOf(QSettings& s, const QString& section) {
    return match(s.childGroups(), section);
}

QString keyOf(QSettings& s, const QString& group, const QString& key) {
    s.beginGroup(group);
    const QString k = match(s.childKeys(), key);
    s.endGroup();
    return k;
}

void save(QSettings& s, const QString& section, const QString& key, const QString& value) {
    const QString g = groupOf(s, section);
    s.setValue(g + u'/' + keyOf(s, g, key), value);
    s.sync();
}

// The one write saveSettingLater has under way. Never destroyed: the application's end waits
// for it (a post routine), while Qt's own statics are still there.
std::mutex gPendingMutex;
std::future<void>* gPending = new std::future<void>;

void waitForPending() {
    std::lock_guard lock(gPendingMutex);
    if (gPending->valid()) gPending->wait();
    *gPending = {};
}

}  // namespace

QString UserSettings::storeFolder() {
    QMutexLocker lock(&gMutex);
    if (!gFolder.isEmpty()) return gFolder;
    const QString env = qEnvironmentVariable("TELVAR_SETTINGS_DIR");
    if (!env.isEmpty()) return env;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("TelvarSQL/settings"));
}

void UserSettings::setStoreFolder(const QString& folder) {
    waitForPending();
    QMutexLocker lock(&gMutex);
    gFolder = folder;
}

QString UserSettings::getSetting(const QString& appName, const QString& section, const QString& key,
                                 const QString& defaultValue) {
    waitForPending();
    auto s = open(appName);
    const QString g = groupOf(*s, section);
    const QString path = g + u'/' + keyOf(*s, g, key);
    return s->contains(path) ? s->value(path).toString() : defaultValue;
}

void UserSettings::saveSetting(const QString& appName, const QString& section, const QString& key,
                               const QString& value) {
    waitForPending();
    save(*open(appName), section, key, value);
}

void UserSettings::saveSettingLater(const QString& appName, const QString& section, const QString& key,
                                    const QString& value) {
    if (!QCoreApplication::instance()) return saveSetting(appName, section, key, value);
    static std::once_flag alFinal;
    std::call_once(alFinal, [] { qAddPostRoutine(waitForPending); });
    const QString folder = storeFolder();
    std::lock_guard lock(gPendingMutex);
    if (gPending->valid()) gPending->wait();
    try {
        *gPending = std::async(std::launch::async, [=] { save(*open(folder, appName), section, key, value); });
    } catch (const std::system_error&) {
        save(*open(folder, appName), section, key, value);  // no thread to be had: written here
    }
}

void UserSettings::waitForWrites() { waitForPending(); }

void UserSettings::deleteSetting(const QString& appName, const QString& section, const QString& key) {
    waitForPending();
    auto s = open(appName);
    if (section.isEmpty()) {
        s->clear();
    } else {
        const QString g = groupOf(*s, section);
        s->remove(key.isEmpty() ? g : g + u'/' + keyOf(*s, g, key));
    }
    s->sync();
}

QList<std::pair<QString, QString>> UserSettings::getAllSettings(const QString& appName,
                                                                const QString& section) {
    waitForPending();
    auto s = open(appName);
    QList<std::pair<QString, QString>> out;
    const QString g = groupOf(*s, section);
    if (!s->childGroups().contains(g)) return out;
    s->beginGroup(g);
    for (const QString& k : s->childKeys()) out.append({k, s->value(k).toString()});
    s->endGroup();
    return out;
}

}  // namespace telvar
