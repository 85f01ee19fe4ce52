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
#include <QtEndian>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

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
    // The same record is written at every step: its file named once a thread.
    thread_local QString pedido[4], ruta;
    if (folder == pedido[0] && appName == pedido[1] && section == pedido[2] && key == pedido[3] && !ruta.isEmpty()) return ruta;
    pedido[0] = folder;
    pedido[1] = appName;
    pedido[2] = section;
    pedido[3] = key;
    const auto parte = [](const QString& t) { return QString::fromLatin1(QUrl::toPercentEncoding(t.toLower(), {}, ".")); };
    QString nombre = QString(appName).replace(u'/', u'_').replace(u'\\', u'_') + u'.' + parte(section) + u'.' + parte(key);
    if (nombre.size() > 200)
        nombre = QString::fromLatin1(QCryptographicHash::hash(nombre.toLatin1(), QCryptographicHash::Sha256).toHex());
    ruta = QDir(folder).filePath(nombre + QStringLiteral(".reg"));
    return ruta;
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

// A file replaced whole: written beside, synced and renamed into place, so that it holds what it
// held or `contenido` whatever stops the program; its folder is made again when removed.
bool reemplazar(const QString& ruta, const QString& carpeta, const QByteArray& contenido) {
    for (int intento = 0; intento < 2; ++intento) {
        QSaveFile f(ruta);
        if (f.open(QIODevice::WriteOnly)) return f.write(contenido) == contenido.size() && f.commit();
        QDir().mkpath(carpeta);
    }
    return false;
}

// A record's file: two slots of a disk block each, written in turn in place and synced, so that a
// write makes no new file, name or folder entry. A slot holds its sequence, length and a digest of
// both and the text; the valid slot of the higher sequence is the record, and a write broken off
// spoils only the slot it was writing, the other holding the value before. A slot begins with a
// byte no UTF-8 text holds: a file of plain text is a record as earlier versions wrote it, read as
// it is and replaced whole by the next write, and a text past a slot is written so still.
constexpr qint64 kRanura = 4096;
constexpr qint64 kCabecera = 32;  // mark, length, sequence, digest
constexpr qint64 kCabida = kRanura - kCabecera;
constexpr char kMarca[] = "\xFFREG";

// Of a slot's length and sequence and of its text: a slot broken off anywhere fails it.
QByteArray digesto(const char* cabecera, QByteArrayView datos) {
    QCryptographicHash h(QCryptographicHash::Blake2b_160);
    h.addData(QByteArrayView(cabecera + 4, 12));
    h.addData(datos);
    return h.result().left(16);
}

QByteArray ranura(quint64 secuencia, const QByteArray& datos) {
    QByteArray r(kCabecera, '\0');
    std::memcpy(r.data(), kMarca, 4);
    qToLittleEndian(quint32(datos.size()), r.data() + 4);
    qToLittleEndian(secuencia, r.data() + 8);
    r.replace(16, 16, digesto(r.constData(), datos));
    return r + datos;
}

bool enRanuras(QByteArrayView archivo) {
    return archivo.startsWith(kMarca) || archivo.sliced(std::min<qsizetype>(kRanura, archivo.size())).startsWith(kMarca);
}

// A new file in slots: the first holds `datos`, the second none yet.
QByteArray archivoEnRanuras(const QByteArray& datos) {
    QByteArray a = ranura(0, datos);
    a.resize(2 * kRanura, '\0');
    return a;
}

struct Valido {
    quint64 secuencia = 0;
    QByteArray datos;
    qint64 en = 0;  // the slot's offset
};

// The newest valid slot of a file in slots, none when neither is: the one of the higher sequence
// first, its digest alone made when it holds.
std::optional<Valido> leerRanuras(QByteArrayView archivo) {
    std::optional<Valido> ranuras[2];
    for (qint64 k = 0; k < 2; ++k) {
        const qint64 en = k * kRanura;
        if (en + kCabecera > archivo.size()) break;
        const char* c = archivo.data() + en;
        const quint32 largo = qFromLittleEndian<quint32>(c + 4);
        if (std::memcmp(c, kMarca, 4) == 0 && largo <= kCabida && en + kCabecera + largo <= archivo.size())
            ranuras[k] = Valido{qFromLittleEndian<quint64>(c + 8), QByteArray(c + kCabecera, largo), en};
    }
    if (ranuras[0] && ranuras[1] && ranuras[1]->secuencia > ranuras[0]->secuencia) std::swap(ranuras[0], ranuras[1]);
    for (auto& r : ranuras)
        if (r && digesto(archivo.data() + r->en, r->datos) == archivo.sliced(r->en + 16, 16)) return r;
    return std::nullopt;
}

// The record file the writer keeps open between writes, so that a write opens nothing.
struct RegistroAbierto {
    QString ruta;
    int fd = -1;
    void abrir(const QString& r) {
        cerrar();
        ruta = r;
        fd = ::open(QFile::encodeName(r).constData(), O_RDWR | O_CLOEXEC);
    }
    void cerrar() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        ruta.clear();
    }
    ~RegistroAbierto() { cerrar(); }
};

// A record written: in the slot the newest valid one is not, synced. Each write takes the file's
// lock and reads its slots, as another program of the same user may write it too; a file renamed
// over or removed meanwhile is left for the one at its name. A file not in slots, or a text past
// a slot, is replaced whole under the same lock.
void writeRecord(const Escritura& e, RegistroAbierto& a) {
    const QString ruta = recordFileOf(e.folder, e.appName, e.section, e.key);
    const QByteArray datos = e.value.toUtf8();
    const bool cabe = datos.size() <= kCabida;
    if (a.ruta != ruta) a.abrir(ruta);
    for (int intento = 0; intento < 4; ++intento) {
        if (a.fd < 0) {
            reemplazar(ruta, e.folder, cabe ? archivoEnRanuras(datos) : datos);
            a.abrir(ruta);
            return;
        }
        ::flock(a.fd, LOCK_EX);  // where locks are had
        struct stat st {};
        if (::fstat(a.fd, &st) != 0 || st.st_nlink == 0) {
            a.abrir(ruta);
            continue;
        }
        QByteArray archivo(2 * kRanura, Qt::Uninitialized);
        const ssize_t leidos = ::pread(a.fd, archivo.data(), archivo.size(), 0);
        archivo.truncate(std::max<ssize_t>(leidos, 0));
        const std::optional<Valido> ultimo =
            archivo.size() == 2 * kRanura && enRanuras(archivo) ? leerRanuras(archivo) : std::nullopt;
        if (!cabe || !ultimo) {
            reemplazar(ruta, e.folder, cabe ? archivoEnRanuras(datos) : datos);
            a.abrir(ruta);  // and the lock of the file replaced goes with it
            return;
        }
        const QByteArray r = ranura(ultimo->secuencia + 1, datos);
        if (::pwrite(a.fd, r.constData(), r.size(), off_t(kRanura - ultimo->en)) == r.size()) ::fdatasync(a.fd);
        ::flock(a.fd, LOCK_UN);
        return;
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
        RegistroAbierto abiertoRegistro;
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
                    if (std::find_if(std::next(i), lote.end(), mismo) == lote.end()) writeRecord(*i, abiertoRegistro);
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
        abiertoRegistro.cerrar();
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
    RegistroAbierto a;
    writeRecord(e, a);
}

QString UserSettings::getRecord(const QString& appName, const QString& section, const QString& key, const QString& defaultValue) {
    waitForPending();
    QFile f(recordFileOf(storeFolder(), appName, section, key));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray archivo = f.readAll();
        if (!enRanuras(archivo)) return QString::fromUtf8(archivo);
        if (const auto r = leerRanuras(archivo)) return QString::fromUtf8(r->datos);
    }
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
