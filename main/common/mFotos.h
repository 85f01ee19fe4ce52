#pragma once
// Photos of a product in a window with a photo frame of four picture places. Photo n of a
// product is "<code>-<n>.jpg" in the photo folder (found in any letter case); thumbnails live
// in "<program folder>/<database>/FotosMini".
#include <QString>
#include <array>
#include <functional>

class QImage;
class QLabel;
class QSize;
class QWidget;

namespace telvar {

class CuadroImagen;

struct FotosHost {
    QWidget* ventana = nullptr;
    QWidget* fraFotos = nullptr;
    std::array<QLabel*, 4> ImgProd{};
};

namespace mFotos {

// Resting layout of the host that loaded last, in twips: tops of the four pictures and the
// frame (0-4), lefts (5-9), heights (10-14), widths (15-19).
std::array<int, 20>& PosicionFotos();
// Fills PosicionFotos from the host's controls as they stand.
void TomarPosiciones(const FotosHost& host);

// The folder the photos are read from: trimmed, "/" at the end; empty gives
// "<program folder>/Imagenes/".
QString CarpetaFotos(const QString& carpeta);
// A code that can name a file of the folder: no path separator, no "..".
bool CodigoSeguro(const QString& codigo);
// Path of photo n (1..4) of the code; a missing file still gets its path, spelled as given.
// Empty for a code that is not safe.
QString RutaFoto(const QString& codigo, int n, const QString& carpeta);
// Path of the code's thumbnail for a database (empty for a code that is not safe).
QString RutaMiniatura(const QString& codigo, const QString& baseDatos);
// The thumbnail folder of a database, "/" at the end.
QString CarpetaMiniaturas(const QString& baseDatos);

// Photos 1 to 4 of the code into ImgProd 0 to 3, read by their content on a worker thread; the
// interface thread only shows them. A newer call for the same window drops what an older one
// reads. Each picture is tagged with its file's path ("Tag"), "NONE" when missing or damaged.
// `listo` runs after the pictures are shown.
void CargarFotosFondo(const QString& codigo, const FotosHost& host, const QString& carpeta,
                      std::function<void()> listo = {});
// A picture by its content, whatever its name says; null when missing or damaged. Given a box,
// the picture fitted into it (aspect kept, smooth): a JPEG comes from the decoder at the reduced
// scale (1/2, 1/4, 1/8) that still holds the fitted size, which skips most of the decoding.
QImage LeerImagen(const QString& ruta, const QSize& caja);
QImage LeerImagen(const QString& ruta);
// The thumbnail of a photo: the picture at `ruta` fitted into `caja` on white; null when the file
// is missing or no picture. Safe off the interface thread.
QImage AjustarMiniatura(const QString& ruta, const QSize& caja);
// The thumbnail drawn into the canvas `PicMini`, which is tagged with `nombre` and whose picture
// is saved as a bitmap under that name in `carpetaMini`; the path written, empty when it cannot
// be written.
QString GuardarMiniatura(CuadroImagen& PicMini, const QImage& mini, const QString& nombre, const QString& carpetaMini);
// Both for one code: its first photo's thumbnail under the photo's name as it is on disk; empty
// when the code has no readable photo or the file cannot be written.
QString CrearMiniatura(const QString& codigo, const QString& carpetaFotos, const QString& carpetaMini, CuadroImagen& PicMini);

// Loads photos 1 to 4 into ImgProd 0 to 3; tags each "IMG" or "NONE" (property "Tag").
// A file that exists but is no picture is error 481.
void CargarFoto(const QString& codigo, const FotosHost& host, const QString& carpeta);
// Mode 0: the picture over the whole window; 1: enlarged in the frame; 4: back to rest.
void AjustarFotos(int modo, int indice, const FotosHost& host);
// What a click on a picture does: back to rest when enlarged (5400 twips wide), else enlarge.
void ClickFoto(int indice, const FotosHost& host);

} // namespace mFotos
} // namespace telvar
