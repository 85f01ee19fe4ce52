/*
 * Sends the messages listed in an Excel workbook to an SMS gateway as one form POST. sms_send
 * drives it: it asks for the workbook, walks the rows with search_no_null, collects those that
 * have a text, lets URL and Cuerpo build address and body from the public fields, and passes both
 * to HTTPPost, which shows the answer. User and PassWord start empty, so the caller sets them
 * before sending. Failures travel up as exceptions and end in the message boxes of sms_send.
 */
#include "TsrSMS.h"

#include "Ask.h"
#include "Cp1252.h"
#include "DlgPersonal.h"
#include "GeneralPRG.h"
#include "InstallationSettings.h"
#include "UnansweredQuestion.h"
#include "VbError.h"
#include "Workbook.h"

#include <curl/curl.h>

namespace telvar::comms {

namespace {

// libcurl may deliver one answer in several blocks, so each is appended. Returning a count other
// than the bytes received would abort the transfer.
size_t Acumular(char* datos, size_t tam, size_t n, void* destino) {
    static_cast<QByteArray*>(destino)->append(datos, qsizetype(tam * n));
    return tam * n;
}

}  // namespace

TsrSMS::TsrSMS() : IP(InstallationSettings::read(QStringLiteral("SMS"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"))) {}

std::array<short, 3> TsrSMS::search_no_null(const xl::Worksheet* hoja, short fila, short columna, short intentos) {
    if (!hoja || hoja->isNull()) return {-1, -1, 0};
    int f = fila;
    auto vacia = [&] { return hoja->cells(f, columna).value().toText().isEmpty(); };
    int mas = 0;
    // The starting row is looked at before the further ones: fila 1 with intentos 10 covers rows 1
    // to 11.
    while (vacia() && mas < intentos) {
        ++f;
        ++mas;
    }
    // The loop also ends when the attempts run out, so the last cell has to be tested again.
    if (vacia()) return {0, 0, 0};
    return {short(f), columna, 1};
}

QString TsrSMS::URLEncode(const QString& texto) {
    QString r;
    for (const QChar ch : texto) {
        const ushort u = ch.unicode();
        // Code 1 gives the same escape as the percent sign, and code 2 below the same as the plus
        // sign; both are settled before the code page is consulted.
        if (u == 1 || u == '%') {
            r += QStringLiteral("%25");
            continue;
        }
        if (u == 2 || u == '+') {
            r += QStringLiteral("%2B");
            continue;
        }
        bool enPagina = false;
        const QByteArray b = Cp1252::encode(QString(ch), &enPagina);
        if (!enPagina || b.size() != 1) {
            r += ch;  // outside the code page: left as it is
            continue;
        }
        // The escape is made from the single code page byte, not from UTF-8: ñ is F1 and becomes
        // %F1. Bytes below 16 have one hexadecimal digit and need the added zero, so a line feed
        // becomes %0A.
        const uchar c = uchar(b[0]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            r += ch;
        else if (c == ' ')
            r += u'+';
        else if (c < 16)
            r += QStringLiteral("%0") + QString::number(c, 16).toUpper();
        else
            r += u'%' + QString::number(c, 16).toUpper();
    }
    return r;
}

QString TsrSMS::URL() const {
    // The installation may ask for HTTPS ([SMS] Protocolo).
    const bool https = InstallationSettings::read(QStringLiteral("SMS"), QStringLiteral("Protocolo")).trimmed().compare(
                           QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // Any setting other than https, a missing one included, gives plain HTTP.
    QString u = (https ? QStringLiteral("https://") : QStringLiteral("http://")) + IP;
    if (!PuertoOut.isEmpty()) u += u':' + PuertoOut;
    return u + u'/' + Home;
}

QString TsrSMS::Cuerpo(const QList<std::array<QString, 4>>& mensajes) const {
    QString c = QStringLiteral("action=sendMessages&responseformat=html&format=plain&viewMode=IE&");
    c += QStringLiteral("login=") + URLEncode(User) + u'&';
    c += QStringLiteral("password=") + URLEncode(PassWord) + u'&';
    c += QStringLiteral("_charset_=") + SysCharset + u'&';
    c += QStringLiteral("messageCount=") + QString::number(mensajes.size()) + u'&';
    // The number, counted from 0, ties the four fields of a message together: the second message
    // travels as recepient1, messageData1, messageType1 and operator1.
    for (int k = 0; k < mensajes.size(); ++k) {
        const QString n = QString::number(k);
        c += QStringLiteral("&recepient") + n + u'=' + URLEncode(mensajes[k][0]);
        c += QStringLiteral("&messageData") + n + u'=' + URLEncode(mensajes[k][1]);
        c += QStringLiteral("&messageType") + n + u'=' + URLEncode(mensajes[k][2]);
        c += QStringLiteral("&operator") + n + u'=' + URLEncode(mensajes[k][3]);
    }
    return c;
}

void TsrSMS::HTTPPost(const QString& url, const QString& cuerpo) {
    CURL* curl = curl_easy_init();
    if (!curl) throw VbError(7, QStringLiteral("No se pudo preparar la conexión con la pasarela de mensajes"));
    const QByteArray direccion = url.toUtf8();
    // CURLOPT_POSTFIELDS keeps the pointer without copying, so datos must live until the transfer
    // has ended.
    const QByteArray datos = Cp1252::encode(cuerpo);
    QByteArray respuesta;
    curl_slist* encabezados = nullptr;
    encabezados = curl_slist_append(encabezados, "Content-type: application/x-www-form-urlencoded");
    encabezados = curl_slist_append(encabezados, "X-OZEKI-SOURCE: Ozeki Excel Client;");
    curl_easy_setopt(curl, CURLOPT_URL, direccion.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, datos.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(datos.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, encabezados);
    // Ten seconds to connect and sixty for the whole exchange; NOSIGNAL keeps libcurl from using
    // signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Acumular);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &respuesta);
    char detalle[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalle);
    const CURLcode r = curl_easy_perform(curl);
    // The header list belongs to this function and is freed only after the transfer; detalle and
    // respuesta are locals and can still be read once the handle is gone.
    curl_slist_free_all(encabezados);
    curl_easy_cleanup(curl);
    // An HTTP error status is not a curl error unless CURLOPT_FAILONERROR is set, so the gateway's
    // error page is shown like any other answer.
    if (r != CURLE_OK)
        throw VbError(int(r), detalle[0] ? QString::fromUtf8(detalle) : QString::fromUtf8(curl_easy_strerror(r)));
    DlgPersonal::MostrarTexto(Cp1252::decodeText(respuesta), QStringLiteral("Respuesta de la pasarela SMS"));
}

void TsrSMS::sms_send() {
    try {
        const QString archivo = Ask::openFile(QStringLiteral("Importar Documento"),
                                              QStringLiteral("Excel 2007-2010 (*.xlsx)|*.xlsx|Excel 97-2003 (*.xls)|*.xls"));
        // A cancelled dialog is raised as an error and ends in the message box below.
        if (archivo.isEmpty()) throw VbError(32755, QStringLiteral("Se ha seleccionado Cancelar."));
        xl::Application excel;
        xl::OpenOptions abrir;
        abrir.readOnly = true;
        abrir.updateLinks = 1;
        xl::Workbook libro = excel.workbooks().open(archivo, abrir);
        const xl::Worksheet hoja = libro.worksheets().item(QStringLiteral("Munka1"));
        QList<std::array<QString, 4>> mensajes;
        auto r = search_no_null(&hoja, 1, 1, 10);
        // Each search starts one row below the last hit. Up to ten empty rows in between are
        // skipped, and eleven in a row end the list.
        while (r[2] == 1) {
            const int f = r[0];
            const QString texto = hoja.cells(f, 2).value().toText();
            // A row with a recipient but no text is passed over without ending the list.
            if (!texto.isEmpty())
                mensajes.append({hoja.cells(f, 1).value().toText(), texto, hoja.cells(f, 5).value().toText(),
                                 hoja.cells(f, 6).value().toText()});
            r = search_no_null(&hoja, short(f + 1), r[1], 10);
        }
        HTTPPost(URL(), Cuerpo(mensajes));
    } catch (const UnansweredQuestion&) {
        // Caught ahead of the other handlers and passed on, so that it does not turn into a
        // message box here.
        throw;
    } catch (const VbError& e) {
        Ask::msgBox(QStringLiteral("An error occured! Error number: ") + QString::number(e.number()) + QStringLiteral(" : ") +
                        e.description(),
                    vbOKOnly, GeneralPRG::TituloPrograma());
    } catch (const std::exception& e) {
        Ask::msgBox(QStringLiteral("An error occured! Error number: 5 : ") + QString::fromUtf8(e.what()), vbOKOnly,
                    GeneralPRG::TituloPrograma());
    }
}

void TsrSMS::Wait(int segundos, const QString& mensaje) {
    try {
        Ask::popup(mensaje, segundos, vbInformation);
    } catch (const UnansweredQuestion&) {
        // Other failures to show the box are dropped, and the caller goes on as if it had been
        // shown.
        throw;
    } catch (const std::exception&) {
    }
}

}  // namespace telvar::comms
