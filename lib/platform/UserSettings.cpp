#include "UserSettings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>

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

QString fileOf(const QString& folder, const QString& appName) {
    return QDir(folder).filePath(QString(appName).replace(u'/', u'_').replace(u'\\', u'_') + QStringLiteral(".ini"));
}

// A record's own file: its section and key in small letters, as they compare, each encoded so
// that no name holds the separator; a name past what a folder takes goes by its digest.
QString recordFileOf(const QString& folder, const QString& appName, const QString& section, const QString& key) {
    const auto parte = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t.toLower(), {}, ".")); };
    QString nombre = QString(appName).replace(u'/', u'_').replace(u'\\', u'_') + u'.' + parte(section) + u'.' + parte(key);
    if (nombre.size() > 200)
        nombre = QString::fromLatin1(QCryptographicHash::hash(nombre.toLatin1(), QCryptographicHash::Sha256).toHex());
    return QDir(folder).filePath(nombre + QStringLiteral(".reg"));
}

std::unique_ptr<QSettings> open(const QString& folder, const QString& appName) {
    QDir().mkpath(folder);
    return std::make_unique<QSettings>(fileOf(folder, appName), QSettings::IniFormat);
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

// The writer of saveSettingLater: one thread for the program's life, so that a write starts no
// thread and the caller never waits for the one before; the writes queued meanwhile go in the
// order given, each file synced once for them. The file last written stays open (its folder is
// not made again), and a value it holds, with the file as the last sync left it, is not written
// again. Never destroyed: the application's end stops it (a post routine), while Qt's own
// statics are still there.
struct Escritura {
    QString folder, appName, section, key, value;
    bool registro = false;  // saveRecordLater's: a file of its own
};

// Size, change time and file of a path, as the disk keeps them: equal only while no one wrote.
struct Huella {
    bool hay = false;
    struct stat st {};
    explicit Huella(const QString& ruta) { hay = ::stat(QFile::encodeName(ruta).constData(), &st) == 0; }
    Huella() = default;
    bool operator==(const Huella& o) const {
        return hay && o.hay && st.st_ino == o.st.st_ino && st.st_dev == o.st.st_dev && st.st_size == o.st.st_size &&
               st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec;
    }
};

// A record replaced whole: written beside, synced and renamed into place, so that its file holds
// the old value or the new one whatever stops the program. One value a file needs no lock and
// reads nothing back.
void writeRecord(const Escritura& e) {
    const QString ruta = recordFileOf(e.folder, e.appName, e.section, e.key);
    const QByteArray datos = e.value.toUtf8();
    for (int intento = 0; intento < 2; ++intento) {
        QSaveFile f(ruta);
        if (f.open(QIODevice::WriteOnly)) {
            if (f.write(datos) == datos.size()) f.commit();
            return;
        }
        QDir().mkpath(e.folder);  // a folder removed is made again
    }
}

void terminarEscritor();

class Escritor {
public:
    // False when no thread can be had: the caller writes it itself.
    bool poner(Escritura e) {
        std::unique_lock lock(mutex_);
        if (!hilo_.joinable()) {
            try {
                hilo_ = std::thread([this] { correr(); });
            } catch (const std::system_error&) {
                return false;
            }
            qAddPostRoutine(terminarEscritor);
        }
        cola_.push_back(std::move(e));
        lock.unlock();
        hay_.notify_one();
        return true;
    }
    void esperar() {
        std::unique_lock lock(mutex_);
        hecho_.wait(lock, [this] { return cola_.empty() && !escribiendo_; });
    }
    // The application's end: what is queued is written, and the thread ends (a later
    // application starts another).
    void terminar() {
        {
            std::lock_guard lock(mutex_);
            fin_ = true;
        }
        hay_.notify_one();
        if (hilo_.joinable()) hilo_.join();
        std::lock_guard lock(mutex_);
        fin_ = false;
    }

private:
    void correr() {
        std::unique_ptr<QSettings> abierto;  // this thread's: made and destroyed here
        QString archivo;
        Huella dejado;  // the file as the last sync left it
        std::unique_lock lock(mutex_);
        for (;;) {
            hay_.wait(lock, [this] { return fin_ || !cola_.empty(); });
            if (cola_.empty()) break;
            std::deque<Escritura> lote;
            lote.swap(cola_);
            escribiendo_ = true;
            lock.unlock();
            for (auto i = lote.begin(); i != lote.end();) {
                if (i->registro) {
                    // A later value of the same record in the batch supersedes this one.
                    const auto mismo = [&](const Escritura& e) {
                        return e.registro && e.folder == i->folder && e.appName == i->appName &&
                               e.section.compare(i->section, Qt::CaseInsensitive) == 0 && e.key.compare(i->key, Qt::CaseInsensitive) == 0;
                    };
                    if (std::find_if(std::next(i), lote.end(), mismo) == lote.end()) writeRecord(*i);
                    ++i;
                    continue;
                }
                const QString ruta = fileOf(i->folder, i->appName);
                auto fin = i;
                while (fin != lote.end() && !fin->registro && fileOf(fin->folder, fin->appName) == ruta) ++fin;
                escribir(abierto, archivo, dejado, ruta, i, fin);
                i = fin;
            }
            lock.lock();
            escribiendo_ = false;
            hecho_.notify_all();
        }
        abierto.reset();
        escribiendo_ = false;
        hecho_.notify_all();
    }
    // The writes [i, fin), all of the file `ruta`, with one sync.
    static void escribir(std::unique_ptr<QSettings>& abierto, QString& archivo, Huella& dejado, const QString& ruta,
                         std::deque<Escritura>::const_iterator i, std::deque<Escritura>::const_iterator fin) {
        if (!abierto || archivo != ruta) {
            abierto = open(i->folder, i->appName);
            archivo = ruta;
            dejado = Huella();
        }
        // What the object holds is what the disk holds only while no one wrote since.
        const bool igual = Huella(ruta) == dejado;
        bool cambio = false;
        for (auto e = i; e != fin; ++e) {
            const QString g = groupOf(*abierto, e->section);
            const QString path = g + u'/' + keyOf(*abierto, g, e->key);
            if (igual && abierto->contains(path) && abierto->value(path).toString() == e->value) continue;
            abierto->setValue(path, e->value);
            cambio = true;
        }
        if (!cambio) return;
        abierto->sync();
        // A value set posts its settings an update request, which this thread never handles:
        // dropped, as the sync did it.
        QCoreApplication::removePostedEvents(abierto.get(), QEvent::UpdateRequest);
        dejado = Huella(ruta);
        // A failed write keeps its error: the next one starts afresh.
        if (abierto->status() != QSettings::NoError) abierto.reset();
    }

    std::mutex mutex_;
    std::condition_variable hay_, hecho_;
    std::deque<Escritura> cola_;
    bool escribiendo_ = false, fin_ = false;
    std::thread hilo_;
};

Escritor* gEscritor = new Escritor;

void terminarEscritor() { gEscritor->terminar(); }

void waitForPending() { gEscritor->esperar(); }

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
    if (!gEscritor->poner({storeFolder(), appName, section, key, value})) saveSetting(appName, section, key, value);
}

void UserSettings::saveRecordLater(const QString& appName, const QString& section, const QString& key, const QString& value) {
    Escritura e{storeFolder(), appName, section, key, value, true};
    if (QCoreApplication::instance() && gEscritor->poner(e)) return;
    waitForPending();
    writeRecord(e);
}

QString UserSettings::getRecord(const QString& appName, const QString& section, const QString& key, const QString& defaultValue) {
    waitForPending();
    QFile f(recordFileOf(storeFolder(), appName, section, key));
    if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
    // Until its first write a record is where earlier versions kept it, among the settings.
    return getSetting(appName, section, key, defaultValue);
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
