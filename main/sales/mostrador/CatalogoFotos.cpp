#include "CatalogoFotos.h"

#include "CuadroImagen.h"
#include "FileSystem.h"
#include "mFotos.h"

#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace telvar::sales {

std::vector<MiniaturaCatalogo> CatalogoFotos::Cargar(const QStringList& codigos, bool forzar, CuadroImagen& PicMini,
                                                     const std::function<void(const QString&)>& avance) const {
    std::vector<MiniaturaCatalogo> res(size_t(codigos.size()));
    for (qsizetype i = 0; i < codigos.size(); ++i) res[size_t(i)].codigo = codigos[i];
    // Reading a thumbnail or decoding and fitting a photo is the slow part and independent per
    // product: worker threads do it. The canvas draws and saves on this thread, one at a time.
    const QSize caja = PicMini.size();
    std::vector<QImage> ajustadas(res.size());
    std::vector<QString> nombres(res.size());
    // Each folder listed once: finding a missing name in any letter case lists its folder, and on
    // a first opening every thumbnail is missing.
    const QString carpetaFotos = mFotos::CarpetaFotos(fotos_);
    const FileSystem::CaseIndex minis(mini_), fotos(carpetaFotos);
    // A folder that cannot be listed (a share out of reach) is told once: its products show
    // without photo. A missing thumbnail folder is not: the window offered to make it.
    const auto sinAcceso = [](const QString& carpeta, bool faltaCuenta) {
        const QFileInfo i(FileSystem::resolveCase(carpeta));
        return i.exists() ? !i.isDir() || !i.isReadable() : faltaCuenta;
    };
    if (avance)
        for (const auto& [carpeta, faltaCuenta] : {std::pair{carpetaFotos, true}, std::pair{mini_, false}})
            if (sinAcceso(carpeta, faltaCuenta)) avance(QStringLiteral("Es posible que no tenga acceso al recurso compartido: ") + carpeta);
    // A name the listing lacks is not asked of the disk: most products have no photo. A folder
    // there but not listed is asked name by name.
    const bool minisListadas = !sinAcceso(mini_, false), fotosListadas = !sinAcceso(carpetaFotos, false);
    const auto buscar = [](const FileSystem::CaseIndex& indice, bool listada, const QString& nombre) {
        return listada ? indice.find(nombre) : indice.path(nombre);
    };
    auto una = [&](size_t i) {
        MiniaturaCatalogo& m = res[i];
        if (!mFotos::CodigoSeguro(m.codigo)) return;
        const QString nombre = m.codigo.trimmed() + QStringLiteral("-1.jpg");
        if (!forzar) {
            const QString mini = buscar(minis, minisListadas, nombre);
            if (!mini.isEmpty()) m.imagen = mFotos::LeerImagen(mini);
        }
        if (!m.imagen.isNull()) return;
        const QString ruta = buscar(fotos, fotosListadas, nombre);
        if (ruta.isEmpty()) return;
        ajustadas[i] = mFotos::AjustarMiniatura(ruta, caja);
        nombres[i] = QFileInfo(ruta).fileName();
    };
    // Workers take the products in order, a block at a time, and tell each block once; this
    // thread draws and saves each product as soon as it is ready, while the workers decode the
    // next ones.
    constexpr size_t kBloque = 32;
    std::mutex mutex;
    std::condition_variable avisar;
    std::vector<char> listo(res.size(), 0);
    std::atomic<size_t> siguiente{0};
    QThreadPool pool;  // last: its end waits for the workers, which use the above
    for (int t = 0; t < pool.maxThreadCount(); ++t)
        pool.start([&] {
            for (size_t i; (i = siguiente.fetch_add(kBloque)) < res.size();) {
                const size_t fin = std::min(res.size(), i + kBloque);
                for (size_t k = i; k < fin; ++k) una(k);
                {
                    const std::lock_guard<std::mutex> l(mutex);
                    std::fill(listo.begin() + qsizetype(i), listo.begin() + qsizetype(fin), char(1));
                }
                avisar.notify_one();
            }
        });
    long long conFoto = 0;
    size_t hasta = 0;  // the products before it are ready
    for (size_t i = 0; i < res.size(); ++i) {
        if (i == hasta) {
            std::unique_lock<std::mutex> l(mutex);
            avisar.wait(l, [&] { return listo[i] != 0; });
            for (hasta = i; hasta < res.size() && listo[hasta]; ++hasta) {}
        }
        MiniaturaCatalogo& m = res[i];
        if (!ajustadas[i].isNull() && !mFotos::GuardarMiniatura(PicMini, ajustadas[i], nombres[i], mini_).isEmpty()) {
            m.creada = true;
            m.imagen = PicMini.imagen().convertToFormat(QImage::Format_RGB32);
        }
        if (m.imagen.isNull()) {
            m.sufijo = QStringLiteral(" << SIN FOTO >>");
        } else if (conFoto >= kLimite) {
            m.imagen = QImage();
            m.sufijo = QStringLiteral(" << SUPERO LIMITE DE FOTOS >>");
        } else {
            ++conFoto;
            m.sufijo = QStringLiteral(" << FotoMini >>");
        }
        if (avance)
            avance(QStringLiteral("Cargando catalogo dinámico ") + QString::number(i + 1) + QStringLiteral(" de ") +
                   QString::number(res.size()) + m.sufijo);
    }
    pool.waitForDone();
    return res;
}

QString CatalogoFotos::Resumen(long long productos, long long conFoto) {
    if (productos == 0) return QStringLiteral("Hay 0 productos en catálogo dinámico y todos tienen foto");
    return QStringLiteral("Hay ") + QString::number(productos) + QStringLiteral(" productos en catálogo dinámico y ") +
           QString::number(conFoto) + QStringLiteral(" tienen foto");
}

} // namespace telvar::sales
