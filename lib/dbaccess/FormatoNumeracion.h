#pragma once
// Number formats owned by the numbering: printed document numbers and registry ids.
#include <QString>
#include <optional>

namespace telvar::dbaccess {

class FormatoNumeracion {
public:
    // Prefix in capitals, "-", the value written with the picture (n zeros = at least n digits);
    // the value alone when the prefix is empty.
    static QString NumeroDocumento(const QString& prefijo, qint64 valor, const QString& formato);
    // The same text as an SQL expression of `valor` (an expression of a positive integer), for
    // a statement that takes the number and writes it on the server.
    static QString NumeroDocumentoSql(const QString& prefijo, const QString& valor, const QString& formato);
    // The same text's parts around the digits, for a routine of the server that writes it:
    // `antes` (the prefix and "-" included), the digits padded with zeros to `ceros`, `despues`;
    // a picture without digit places (no `ceros`) is `antes` alone.
    struct Partes {
        QString antes;
        std::optional<int> ceros;
        QString despues;
    };
    static Partes PartesNumero(const QString& prefijo, const QString& formato);
    // Prefix unchanged, "-", the value in exactly ten digits; the digits alone without prefix.
    static QString IdRegistro(const QString& prefijo, qint64 valor);
    // A line's key from its table's counter: prefix, "-", the value; the value alone without a
    // prefix. Each branch has its own prefix, so lines typed at two branches never share a key.
    static QString IdLinea(const QString& prefijo, qint64 valor);
    // A numeric picture: each "0" is a digit always written (padding with zeros), "#" a digit
    // written when needed; text before the first and after the last place stays as written.
    static QString AplicarFormato(qint64 valor, const QString& formato);
};

}  // namespace telvar::dbaccess
