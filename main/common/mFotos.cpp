#include "mFotos.h"

#include "CuadroImagen.h"
#include "FileSystem.h"
#include "ProgramFolder.h"
#include "VbError.h"
#include "clsCDImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <time.h>

namespace telvar::mFotos {

namespace {

constexpr int kTwips = 15;
int px(int twips) { return twips / kTwips; }
int tw(int pixels) { return pixels * kTwips; }

void colocar(QWidget* w, int left, int top, int width, int height) {
    if (w) w->setGeometry(px(left), px(top), px(width), px(height));
}

void reposarMarco(const FotosHost& h) {
    const auto& p = PosicionFotos();
    colocar(h.fraFotos, p[9], p[4], p[19], p[14]);
}

// The pictures' own reader: Qt's painting spreads large fills over the global pool, and a
// window's repaint after a lookup would wait behind the reads.
QThreadPool& LectorFotos() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

}  // namespace

std::array<int, 20>& PosicionFotos() {
    static std::array<int, 20> posiciones{};
    return posiciones;
}

void TomarPosiciones(const FotosHost& host) {
    auto& p = PosicionFotos();
    for (int i = 0; i < 5; ++i) {
        const QWidget* w = i < 4 ? static_cast<QWidget*>(host.ImgProd[i]) : host.fraFotos;
        if (!w) continue;
        p[i] = tw(w->y());
        p[i + 5] = tw(w->x());
        p[i + 10] = tw(w->height());
        p[i + 15] = tw(w->width());
    }
}

QString CarpetaFotos(const QString& carpeta) {
    QString c = FileSystem::localSeparators(carpeta.trimmed());
    if (c.isEmpty()) return ProgramFolder::path() + QStringLiteral("/Imagenes/");
    if (!c.endsWith(u'/')) c += u'/';
    return c;
}

bool CodigoSeguro(const QString& codigo) {
    const QString c = codigo.trimmed();
    return !c.contains(u'/') && !c.contains(u'\\') && !c.contains(QStringLiteral(".."));
}

namespace {
// The file name of photo n of a safe code, spelled as given.
QString NombreFoto(const QString& codigo, int n) { return codigo.trimmed() + u'-' + QString::number(n) + QStringLiteral(".jpg"); }
}  // namespace

QString RutaFoto(const QString& codigo, int n, const QString& carpeta) {
    if (!CodigoSeguro(codigo)) return QString();
    return FileSystem::resolveCase(CarpetaFotos(carpeta) + NombreFoto(codigo, n));
}

namespace {

// When a folder or its parent changed last, to the nanosecond as the disk keeps it; none when
// it is not there. Read without a local time: only compared.
struct Cambio {
    bool hay = false;
    timespec cuando{};
    explicit Cambio(const QString& ruta) {
        struct stat st;
        if (ruta.isEmpty() || ::stat(QFile::encodeName(ruta).constData(), &st) != 0) return;
        hay = true;
        cuando = st.st_mtim;
    }
    Cambio() = default;
    bool operator==(const Cambio& o) const {
        return hay == o.hay && (!hay || (cuando.tv_sec == o.cuando.tv_sec && cuando.tv_nsec == o.cuando.tv_nsec));
    }
    // Within two seconds of `ahora`: a later entry could leave the time as it was.
    bool reciente(const timespec& ahora) const { return hay && std::llabs(ahora.tv_sec - cuando.tv_sec) < 2; }
};

// The listing of the photos' folder, shared by the products shown one after another (the
// dialogs and the background reader). It is listed again when the folder, as the listing found
// it, or the folder's parent changed (an entry came, went or was renamed), and when the listing
// was taken within two seconds of such a change.
struct Listado {
    QString folder, real, padre;
    Cambio cambioReal, cambioPadre;
    std::shared_ptr<const FileSystem::CaseIndex> indice;
};
std::mutex candado;
Listado ultimo;

// The listing kept for `folder` while neither folder changed since; none otherwise.
// The disk is asked outside the lock: the interface thread asks too.
std::shared_ptr<const FileSystem::CaseIndex> IndiceVigente(const QString& folder) {
    Listado l;
    {
        const std::lock_guard<std::mutex> c(candado);
        if (!ultimo.indice || ultimo.folder != folder) return nullptr;
        l = ultimo;
    }
    if (Cambio(l.real) == l.cambioReal && Cambio(l.padre) == l.cambioPadre) return l.indice;
    return nullptr;
}

// A new listing of `folder`, kept for the next products when it can be trusted.
std::shared_ptr<const FileSystem::CaseIndex> ListarFotos(const QString& folder) {
    QString sinBarra = folder;
    while (sinBarra.size() > 1 && sinBarra.endsWith(u'/')) sinBarra.chop(1);
    Listado nuevo;
    nuevo.folder = folder;
    nuevo.real = FileSystem::resolveCase(sinBarra);
    nuevo.padre = QFileInfo(sinBarra).path();
    nuevo.cambioReal = Cambio(nuevo.real);
    nuevo.cambioPadre = Cambio(nuevo.padre);
    timespec ahora{};
    clock_gettime(CLOCK_REALTIME, &ahora);
    // Spelled already: not looked for again, nor listed when it is not there.
    nuevo.indice = std::make_shared<const FileSystem::CaseIndex>(FileSystem::CaseIndex::ofResolved(nuevo.real, nuevo.cambioReal.hay));
    // Without a parent as written the folder's name may resolve elsewhere: not kept.
    const bool fiable = nuevo.cambioPadre.hay && !nuevo.cambioReal.reciente(ahora) && !nuevo.cambioPadre.reciente(ahora);
    const std::lock_guard<std::mutex> l(candado);
    ultimo = fiable ? nuevo : Listado();
    return nuevo.indice;
}

// The four photos' paths of a product; empty for a photo that is not there, and all four empty
// when its code is unsafe. A listing still valid answers for the four: most products have no
// photo, and each miss asked the disk twice. Without one, a name not found as written is looked
// for in one listing of the folder for the four.
std::array<QString, 4> RutasFotos(const QString& codigo, const QString& carpeta) {
    std::array<QString, 4> r;
    if (!CodigoSeguro(codigo)) return r;
    const QString folder = CarpetaFotos(carpeta);
    std::shared_ptr<const FileSystem::CaseIndex> indice = IndiceVigente(folder);
    for (int n = 1; n <= 4; ++n) {
        const QString nombre = NombreFoto(codigo, n);
        QString& ruta = r[std::size_t(n - 1)];
        if (!indice) {
            ruta = folder + nombre;
            if (QFileInfo::exists(ruta)) continue;
            indice = ListarFotos(folder);
        }
        ruta = indice->find(nombre);
    }
    return r;
}

// True when a listing still valid says the code has none of its four photos (an unsafe code has
// none).
bool SinFotos(const QString& codigo, const QString& carpeta) {
    if (!CodigoSeguro(codigo)) return true;
    const std::shared_ptr<const FileSystem::CaseIndex> indice = IndiceVigente(CarpetaFotos(carpeta));
    if (!indice) return false;
    if (indice->isEmpty()) return true;
    for (int n = 1; n <= 4; ++n)
        if (!indice->find(NombreFoto(codigo, n)).isEmpty()) return false;
    return true;
}

}  // namespace

QString CarpetaMiniaturas(const QString& baseDatos) {
    return ProgramFolder::path() + u'/' + baseDatos + QStringLiteral("/FotosMini/");
}

QString RutaMiniatura(const QString& codigo, const QString& baseDatos) {
    if (!CodigoSeguro(codigo)) return QString();
    return FileSystem::resolveCase(CarpetaMiniaturas(baseDatos) + codigo.trimmed() + QStringLiteral("-1.jpg"));
}

QImage LeerImagen(const QString& ruta) { return LeerImagen(ruta, QSize()); }

QImage LeerImagen(const QString& ruta, const QSize& caja) {
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) return QImage();
    QImageReader r(ruta);
    r.setDecideFormatFromContent(true);
    if (caja.isEmpty()) return r.read();
    // The fitted size comes from the whole picture's, as if it had been decoded whole.
    const QSize entera = r.size();
    const QSize ajustada = entera.scaled(caja, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (r.format() == "jpeg") {
        for (int d = 8; d >= 2; d /= 2) {
            // The decoder picks its scale by whole division of the sizes: floor keeps it at d.
            const QSize reducida(entera.width() / d, entera.height() / d);
            if (reducida.width() >= ajustada.width() && reducida.height() >= ajustada.height()) {
                r.setScaledSize(reducida);
                break;
            }
        }
    }
    const QImage img = r.read();
    return img.isNull() ? img : img.scaled(ajustada, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {
// Each window's last call, on the interface thread alone. A member, not a property by name:
// asked at every product shown, a name is looked up through all the window's classes.
QHash<const QObject*, qulonglong>& Turnos() {
    static QHash<const QObject*, qulonglong> turnos;
    return turnos;
}
}  // namespace

void CargarFotosFondo(const QString& codigo, const FotosHost& host, const QString& carpeta, std::function<void()> listo) {
    QWidget* v = host.ventana;
    if (!v) return;
    auto& turnos = Turnos();
    auto it = turnos.find(v);
    if (it == turnos.end()) {
        it = turnos.insert(v, 0);
        QObject::connect(v, &QObject::destroyed, [v] { Turnos().remove(v); });
    }
    const qulonglong turno = ++*it;
    QPointer<QWidget> ventana(v);
    const FotosHost h = host;
    // Boxes all empty stay so for a product without photos: nothing to send back, and the
    // interface thread is not woken. An older call's answer is dropped by this call's turn.
    bool vacias = !listo;
    for (QLabel* img : h.ImgProd)
        vacias = vacias && (!img || (img->property("Tag").toString() == u"NONE" && img->pixmap().isNull()));
    // Nothing to show and a listing still valid that says so: answered here with two looks at
    // the disk, without waking a reader (one a product shown).
    if (vacias && SinFotos(codigo, carpeta)) return;
    // The paths too: finding a name in any letter case lists the photos' folder.
    LectorFotos().start([=] {
        auto rutas = std::make_shared<std::array<QString, 4>>(RutasFotos(codigo, carpeta));
        auto imagenes = std::make_shared<std::array<QImage, 4>>();
        bool alguna = false;
        for (int i = 0; i < 4; ++i) alguna = !((*imagenes)[i] = LeerImagen((*rutas)[i])).isNull() || alguna;
        if (vacias && !alguna) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                if (!ventana || Turnos().value(ventana.data()) != turno) return;
                for (int i = 0; i < 4; ++i) {
                    QLabel* img = h.ImgProd[i];
                    if (!img) continue;
                    const QImage& foto = (*imagenes)[i];
                    if (foto.isNull()) {
                        // An empty box stays as it is: clearing it again repaints it.
                        if (img->property("Tag").toString() != u"NONE" || !img->pixmap().isNull()) img->clear();
                        img->setProperty("Tag", QStringLiteral("NONE"));
                    } else {
                        img->setScaledContents(true);
                        img->setPixmap(QPixmap::fromImage(foto));
                        img->setProperty("Tag", (*rutas)[i]);
                    }
                }
                if (listo) listo();
            },
            Qt::QueuedConnection);
    });
}

QImage AjustarMiniatura(const QString& ruta, const QSize& caja) {
    return clsCDImage::CreateThumbNail(LeerImagen(ruta, caja), caja, 0);
}

QString GuardarMiniatura(CuadroImagen& PicMini, const QImage& mini, const QString& nombre, const QString& carpetaMini) {
    PicMini.Cls();
    QPainter pintor(&PicMini.imagen());
    pintor.drawImage(0, 0, mini);
    pintor.end();
    PicMini.update();
    PicMini.setProperty("Tag", nombre);
    // Bitmap data under the photo's own name on disk: readers go by the content.
    const QString destino = (carpetaMini.endsWith(u'/') ? carpetaMini : carpetaMini + u'/') + nombre;
    return PicMini.imagen().convertToFormat(QImage::Format_RGB32).save(destino, "BMP") ? destino : QString();
}

QString CrearMiniatura(const QString& codigo, const QString& carpetaFotos, const QString& carpetaMini, CuadroImagen& PicMini) {
    const QString ruta = RutaFoto(codigo, 1, carpetaFotos);
    const QImage mini = AjustarMiniatura(ruta, PicMini.size());
    if (mini.isNull()) return QString();
    return GuardarMiniatura(PicMini, mini, QFileInfo(ruta).fileName(), carpetaMini);
}

void CargarFoto(const QString& codigo, const FotosHost& host, const QString& carpeta) {
    const std::array<QString, 4> rutas = RutasFotos(codigo, carpeta);
    for (int n = 1; n <= 4; ++n) {
        QCoreApplication::processEvents();
        QLabel* img = host.ImgProd[n - 1];
        if (!img) continue;
        const QString& ruta = rutas[std::size_t(n - 1)];
        const QFileInfo fi(ruta);
        if (fi.isFile()) {
            QPixmap foto;
            if (!foto.load(ruta)) throw VbError(481, QStringLiteral("Invalid picture"));
            img->setScaledContents(true);
            img->setPixmap(foto);
            img->setProperty("Tag", QStringLiteral("IMG"));
        } else {
            img->clear();
            img->setProperty("Tag", QStringLiteral("NONE"));
        }
    }
}

void AjustarFotos(int modo, int indice, const FotosHost& host) {
    if (indice < 0 || indice > 3) return;
    QLabel* img = host.ImgProd[indice];
    if (host.fraFotos) host.fraFotos->raise();
    if (img) img->raise();
    const auto& p = PosicionFotos();
    switch (modo) {
    case 0:
        if (host.ventana && host.fraFotos) host.fraFotos->setGeometry(0, 0, host.ventana->width(), host.ventana->height());
        if (img && host.ventana) {
            img->raise();
            img->setGeometry(0, 0, host.ventana->width(), host.ventana->height());
        }
        break;
    case 1:
        reposarMarco(host);
        if (img) img->raise();
        colocar(img, 120, 240, 5400, 5200);
        break;
    case 4:
        reposarMarco(host);
        colocar(img, p[indice + 5], p[indice], p[indice + 15], p[indice + 10]);
        break;
    default:
        break;
    }
}

void ClickFoto(int indice, const FotosHost& host) {
    if (indice < 0 || indice > 3 || !host.ImgProd[indice]) return;
    AjustarFotos(tw(host.ImgProd[indice]->width()) == 5400 ? 4 : 1, indice, host);
}

} // namespace telvar::mFotos
