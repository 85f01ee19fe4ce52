#pragma once
// Text files of the library: written as UTF-8 with CR LF line ends; read as UTF-8, or as
// Windows-1252 when the bytes are not valid UTF-8 (files of the older system).
#include <QByteArray>
#include <QString>

namespace telvar::dbaccess {

class TextoArchivo {
public:
    static QString Decodificar(const QByteArray& bytes);
    // The whole file; a missing file gives an empty text and false in `ok`.
    static QString Leer(const QString& ruta, bool* ok = nullptr);
};

}  // namespace telvar::dbaccess
