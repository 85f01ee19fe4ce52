#pragma once
// Bulk SMS: the messages listed in a workbook (sheet "Munka1": A recipient, B text, E type,
// F operator) posted in one form request to the SMS gateway, whose answer is shown.
#include <QString>
#include <array>

namespace telvar::xl {
class Worksheet;
}

namespace telvar::comms {

class TsrSMS {
public:
    TsrSMS();

    QString IP;          // gateway host ([SMS] Servidor of the installation)
    QString PuertoOut = QStringLiteral("9501");
    QString Home = QStringLiteral("ozeki");
    QString User;
    QString PassWord;
    QString SysCharset = QStringLiteral("windows-1250");

    void sms_send();
    // The first non-empty cell of the column from `fila` down, looking at most `intentos`
    // further rows: (row, column, 1), (0, 0, 0) when none, (-1, -1, 0) without a sheet.
    static std::array<short, 3> search_no_null(const xl::Worksheet* hoja, short fila, short columna, short intentos);
    // Form encoding over Windows-1252: letters and digits stay, a blank is "+", every other
    // character of the code page "%XX".
    static QString URLEncode(const QString& texto);
    QString URL() const;
    // The request body of the messages (recipient, text, type, operator each).
    QString Cuerpo(const QList<std::array<QString, 4>>& mensajes) const;
    // Posts the body and shows the gateway's answer; errors are VbError.
    void HTTPPost(const QString& url, const QString& cuerpo);
    // An information box that closes itself after `segundos`.
    static void Wait(int segundos, const QString& mensaje);
};

}  // namespace telvar::comms
