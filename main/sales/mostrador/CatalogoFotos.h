#pragma once
// The thumbnails of the photo catalogue: one bitmap of the canvas's size (128 x 128) per product's
// first photo, drawn on the window's hidden canvas and saved from it into the database's thumbnail
// folder, made only when missing, so that a later opening reads small pictures. The list of
// images and the progress lines go to the window.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace telvar {
class CuadroImagen;
}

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
    // again from its photo through `PicMini`. `avance` gets each product's progress line, and
    // first a line for each folder that cannot be read (the photo folder also when missing).
    std::vector<MiniaturaCatalogo> Cargar(const QStringList& codigos, bool forzar, CuadroImagen& PicMini,
                                          const std::function<void(const QString&)>& avance = {}) const;
    // "Hay N productos en catálogo dinámico y ..."
    static QString Resumen(long long productos, long long conFoto);

private:
    QString fotos_;
    QString mini_;
};

} // namespace telvar::sales
