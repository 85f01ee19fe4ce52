#include "CatalogoFotos.h"

#include "FileSystem.h"
#include "mFotos.h"

#include <QFileInfo>
#include <QImageReader>
#include <QThreadPool>

#include <atomic>

namespace telvar::sales {

namespace {

QImage LeerMiniatura(const QString& ruta) {
    if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) return QImage();
    QImageReader r(ruta);
    r.setDecideFormatFromContent(true);
    return r.read();
}

} // namespace

std::vector<MiniaturaCatalogo> CatalogoFotos::Cargar(const QStringList& codigos, bool forzar,
                                                     const std::function<void(const QString&)>& avance) const {
    std::vector<MiniaturaCatalogo> res(size_t(codigos.size()));
    for (qsizetype i = 0; i < codigos.size(); ++i) res[size_t(i)].codigo = codigos[i];
    // Each product reads (or makes) its own thumbnail; the files are independent.
    auto una = [&](MiniaturaCatalogo& m) {
        const QString mini = mFotos::CodigoSeguro(m.codigo)
                                 ? FileSystem::resolveCase(mini_ + m.codigo.trimmed() + QStringLiteral("-1.jpg"))
                                 : QString();
        if (!forzar) m.imagen = LeerMiniatura(mini);
        if (m.imagen.isNull()) {
            const QString hecha = mFotos::CrearMiniatura(m.codigo, fotos_, mini_);
            if (!hecha.isEmpty()) {
                m.creada = true;
                m.imagen = LeerMiniatura(hecha);
            }
        }
    };
    QThreadPool pool;
    std::atomic<size_t> siguiente{0};
    for (int t = 0; t < pool.maxThreadCount(); ++t)
        pool.start([&] {
            for (size_t i; (i = siguiente++) < res.size();) una(res[i]);
        });
    pool.waitForDone();
    long long conFoto = 0;
    for (size_t i = 0; i < res.size(); ++i) {
        MiniaturaCatalogo& m = res[i];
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
    return res;
}

QString CatalogoFotos::Resumen(long long productos, long long conFoto) {
    if (productos == 0) return QStringLiteral("Hay 0 productos en catálogo dinámico y todos tienen foto");
    return QStringLiteral("Hay ") + QString::number(productos) + QStringLiteral(" productos en catálogo dinámico y ") +
           QString::number(conFoto) + QStringLiteral(" tienen foto");
}

} // namespace telvar::sales
