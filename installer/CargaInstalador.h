#pragma once
// What the installer carries: its payload as resources under a root (":/" in TelvarUpdate, where
// the payload is registered at start-up; a folder on disk in tests), with "MANIFIESTO" listing the
// SHA-256 of each file as sha256sum writes it ("<hex>  BINARIOS/EJECUTABLE").
#include <QByteArray>
#include <QString>

namespace telvar {

class CargaInstalador {
public:
    // Ends in "/".
    static QString raiz();
    static void setRaiz(const QString& raiz);

    // The installer's own folder, without a trailing "/" (its executable's, unless set).
    static QString carpetaInstalador();
    static void setCarpetaInstalador(const QString& carpeta);

    // The bytes of resource `tipo`/`nombre`, names matched in any letter case; false when missing.
    // Payload bytes stored uncompressed are not copied.
    static bool leer(const QString& tipo, const QString& nombre, QByteArray* bytes);
    // Whether the bytes are those the manifest lists for the resource (false when it lists none).
    static bool coincideConManifiesto(const QString& tipo, const QString& nombre, const QByteArray& bytes);

private:
    static QString buscar(const QString& tipo, const QString& nombre);
};

} // namespace telvar
