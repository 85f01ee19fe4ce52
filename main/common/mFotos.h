#pragma once
// Photos of a product in a window with a photo frame of four picture places. Photo n of a
// product is "<code>-<n>.jpg" in the photo folder (found in any letter case); thumbnails live
// in "<program folder>/<database>/FotosMini".
#include <QString>
#include <array>

class QLabel;
class QWidget;

namespace telvar {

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
// Path of photo n (1..4) of the code; a missing file still gets its path, spelled as given.
QString RutaFoto(const QString& codigo, int n, const QString& carpeta);
// Path of the code's thumbnail for a database.
QString RutaMiniatura(const QString& codigo, const QString& baseDatos);

// Loads photos 1 to 4 into ImgProd 0 to 3; tags each "IMG" or "NONE" (property "Tag").
// A file that exists but is no picture is error 481.
void CargarFoto(const QString& codigo, const FotosHost& host, const QString& carpeta);
// Mode 0: the picture over the whole window; 1: enlarged in the frame; 4: back to rest.
void AjustarFotos(int modo, int indice, const FotosHost& host);
// What a click on a picture does: back to rest when enlarged (5400 twips wide), else enlarge.
void ClickFoto(int indice, const FotosHost& host);

} // namespace mFotos
} // namespace telvar
