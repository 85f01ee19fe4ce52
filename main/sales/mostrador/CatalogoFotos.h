#pragma once
// The thumbnails of the photo catalogue: one 128 x 128 bitmap per product's first photo, kept in
// the database's thumbnail folder and made only when missing, so that a later opening reads
// small pictures. The list of images and the progress lines go to the window.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace telvar::sales {

struct MiniaturaCatalogo {
    QString codigo;
    QImage imagen;   // null: no thumbnail (no photo, or past the limit)
    QString sufijo;  // " << FotoMini >>", " << SIN FOTO >>", " << SUPERO LIMITE DE FOTOS >>"
    bool creada = false;
};

class CatalogoFotos {
public:
    static constexpr int kLimite = 1000;

    CatalogoFotos(QString carpetaFotos, QString carpetaMini) : fotos_(std::move(carpetaFotos)), mini_(std::move(carpetaMini)) {}

    // The thumbnails of the codes in order; `forzar` (or a folder just created) makes each one
    // again from its photo. `avance` gets each product's progress line.
    std::vector<MiniaturaCatalogo> Cargar(const QStringList& codigos, bool forzar,
                                          const std::function<void(const QString&)>& avance = {}) const;
    // "Hay N productos en catálogo dinámico y ..."
    static QString Resumen(long long productos, long long conFoto);

private:
    QString fotos_;
    QString mini_;
};

} // namespace telvar::sales
