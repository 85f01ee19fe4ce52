/*
 * Sends one HTML mail with an optional attachment over SMTP through libcurl. EnviarMail checks the
 * network, the port and the attachment, asks the server about SMTPUTF8 if an address needs it,
 * then builds envelope, headers and MIME parts and runs the transfer. The helpers before it bring
 * addresses, header values and file names into the form mail headers take. The outcome comes both
 * as the return value and as the signal EnvioCompleto or Error. The certificate file and the
 * network test are shared by all instances, so setting either affects every later send.
 */
#include "clsCDOmail.h"

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace telvar::comms {
namespace {

// True when an interface other than loopback is up and running, which does not tell whether the
// mail server can be reached.
bool HayInterfazActiva() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return true;  // cannot tell: let the send decide
    bool hay = false;
    // An entry may have no address at all, hence the null test; the loop ends at the first
    // interface that fits.
    for (ifaddrs* i = lista; i && !hay; i = i->ifa_next)
        hay = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(lista);
    return hay;
}

// A static inside a function is created at first use, so it is ready whatever the order of other
// static objects. While it is empty, libcurl's default certificates apply.
QByteArray& ArchivoCA() {
    static QByteArray archivo;
    return archivo;
}

// Holds HayInterfazActiva until setConexionRed puts another test in its place.
std::function<bool()>& PruebaRed() {
    static std::function<bool()> prueba = HayInterfazActiva;
    return prueba;
}

bool Ascii(const QString& t) {
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// An address as a server without extensions takes it: a domain beyond ASCII in its ASCII form
// (IDNA). A part before the @ beyond ASCII stays as it is: only a server that offers SMTPUTF8
// takes it (LocalUtf8).
QString DominioAscii(const QString& direccion) {
    // The last @ is the one that separates the domain, since a quoted part before it may contain
    // another.
    const qsizetype arroba = direccion.lastIndexOf(u'@');
    if (arroba < 0 || Ascii(direccion.mid(arroba + 1))) return direccion;
    // The label bücher, for example, becomes xn--bcher-kva. toAce gives an empty result for a
    // domain it cannot convert, and the address then stays unchanged.
    const QByteArray ace = QUrl::toAce(direccion.mid(arroba + 1));
    return ace.isEmpty() ? direccion : direccion.left(arroba + 1) + QString::fromLatin1(ace);
}

// Without an @ the whole text counts as the part before it.
bool LocalUtf8(const QString& direccion) {
    const qsizetype arroba = direccion.lastIndexOf(u'@');
    return !Ascii(arroba < 0 ? direccion : direccion.left(arroba));
}

// The text between angle brackets is the address and a name before them is dropped; without a
// closed pair the whole trimmed text is taken.
QString DireccionTexto(const QString& texto) {
    const QString t = texto.trimmed();
    const qsizetype a = t.indexOf(u'<'), b = t.indexOf(u'>');
    return ((a >= 0 && b > a) ? t.mid(a + 1, b - a - 1) : t).trimmed();
}

// The form the SMTP envelope needs: no display name, and the domain in ASCII.
QByteArray Direccion(const QString& texto) { return DominioAscii(DireccionTexto(texto)).toUtf8(); }

// A text as encoded words, cut between characters so that no word passes 75 bytes, the
// words joined by folding.
QByteArray PalabrasCodificadas(const QString& texto) {
    QList<QByteArray> palabras;
    QByteArray trozo;
    for (qsizetype i = 0; i < texto.size();) {
        // A surrogate pair is taken as one character, since half of it has no valid UTF-8; an
        // emoji so stays whole with its 4 bytes.
        const qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QByteArray c = texto.mid(i, n).toUtf8();
        // "=?UTF-8?B?" and "?=" take 12 bytes: 45 bytes of text make 60 of base64.
        if (trozo.size() + c.size() > 45) {
            // With letters of 2 bytes, 22 of them (44 bytes) fill a word, and the 23rd would make
            // 46 and starts the next.
            palabras << "=?UTF-8?B?" + trozo.toBase64() + "?=";
            trozo.clear();
        }
        trozo += c;
        i += n;
    }
    // Writes the remaining piece; an empty text still gives one encoded word.
    if (!trozo.isEmpty() || palabras.isEmpty()) palabras << "=?UTF-8?B?" + trozo.toBase64() + "?=";
    // The blank after the line break marks a continuation; without it the next word would be read
    // as a header of its own. Readers drop the folding between adjacent encoded words.
    return palabras.join("\r\n ");
}

// A header value on one line (line breaks would add headers of the caller's choosing), its
// text beyond ASCII as encoded words. In address headers only the names are encoded, never
// the addresses.
QByteArray Encabezado(const char* nombre, const QString& valor, bool direcciones = false) {
    QString v = valor;
    v.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    // A value wholly in ASCII needs no encoding, so even an address list is not taken apart.
    if (Ascii(v)) return QByteArray(nombre) + ": " + v.toUtf8();
    if (!direcciones) return QByteArray(nombre) + ": " + PalabrasCodificadas(v);
    QList<QByteArray> partes;
    for (const QString& d : v.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        const QString t = d.trimmed();
        // The position is -1 for a bare address, 0 for a bracketed one without a name, and above 0
        // when a name comes first; the choices below follow these cases.
        const qsizetype a = t.indexOf(u'<');
        QString nombreVisible = a > 0 ? t.left(a).trimmed() : QString();
        // An encoded word may not stand inside a quoted string, so the quotes go before the name
        // is encoded.
        if (nombreVisible.size() >= 2 && nombreVisible.startsWith(u'"') && nombreVisible.endsWith(u'"'))
            nombreVisible = nombreVisible.mid(1, nombreVisible.size() - 2);
        const QString direccion = a >= 0 ? t.mid(a) : t;
        const qsizetype fin = direccion.indexOf(u'>');
        // Takes the text between the brackets, converts its domain and puts the brackets back. If
        // the closing one is absent, the length -1 makes mid take everything to the end.
        const QString ascii = a >= 0 ? u'<' + DominioAscii(direccion.mid(1, fin > 0 ? fin - 1 : -1).trimmed()) + u'>'
                                     : DominioAscii(direccion);
        // A name in ASCII keeps its original text, with its quotes and the blank before the
        // bracket, even when another entry of the list is encoded.
        if (a > 0 && !Ascii(nombreVisible)) partes << PalabrasCodificadas(nombreVisible) + ' ' + ascii.toUtf8();
        else partes << (a > 0 ? t.left(a).toUtf8() : QByteArray()) + ascii.toUtf8();
    }
    return QByteArray(nombre) + ": " + partes.join(", ");
}

// The attachment's name: plain between quotes, or by its UTF-8 bytes with the percent escapes
// of extended parameters.
QByteArray Disposicion(const QString& nombre) {
    if (Ascii(nombre)) {
        QByteArray n = nombre.toUtf8();
        // Backslashes go first: in the other order, the ones added before the quotes would be
        // doubled too.
        n.replace("\\", "\\\\").replace("\"", "\\\"");
        return "Content-Disposition: attachment; filename=\"" + n + '"';
    }
    // año.pdf becomes a%C3%B1o.pdf; the characters listed may stand unescaped in such a parameter.
    return "Content-Disposition: attachment; filename*=UTF-8''" +
           QUrl::toPercentEncoding(nombre, "!#$&+-.^_`|~");
}

// Shows the wait cursor for as long as the object lives, so leaving the scope in any way restores
// it. In a program without a QGuiApplication it does nothing.
class Cursor {
public:
    Cursor() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            activo_ = true;
        }
    }
    ~Cursor() {
        if (activo_) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool activo_ = false;
};

// Whether the server lists SMTPUTF8 among its extensions, from a connection that only greets
// it (and signs in, as the send would); nullopt when the server could not be asked, which the
// send itself then reports.
std::optional<bool> OfreceSmtpUtf8(const std::function<void(CURL*)>& conexion) {
    CURL* c = curl_easy_init();
    if (!c) return std::nullopt;
    conexion(c);
    QByteArray respuestas;
    // The transfer stops after connecting and signing in, so no mail is begun.
    curl_easy_setopt(c, CURLOPT_CONNECT_ONLY, 1L);
    // libcurl calls the debug function only in verbose mode. The server's reply lines arrive there
    // as incoming header data, and the rest is ignored.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &respuestas);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, +[](CURL*, curl_infotype tipo, char* datos, size_t n, void* destino) -> int {
        if (tipo == CURLINFO_HEADER_IN) static_cast<QByteArray*>(destino)->append(datos, qsizetype(n));
        return 0;
    });
    const CURLcode r = curl_easy_perform(c);
    curl_easy_cleanup(c);
    if (r != CURLE_OK) return std::nullopt;
    // Reply lines of the greeting start with 250 and a hyphen, the last one with 250 and a blank.
    // The multiline option lets the pattern match at the start of each.
    static const QRegularExpression extension(QStringLiteral("^250[- ]SMTPUTF8\\b"),
                                              QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    return extension.match(QString::fromLatin1(respuestas)).hasMatch();
}

}  // namespace

clsCDOmail::clsCDOmail(QObject* parent) : QObject(parent) {}

void clsCDOmail::setArchivoCA(const QString& archivo) { ArchivoCA() = archivo.toLocal8Bit(); }

// An empty function brings back the built-in test, so the shared one can be called without a
// check.
void clsCDOmail::setConexionRed(std::function<bool()> prueba) { PruebaRed() = prueba ? std::move(prueba) : HayInterfazActiva; }

// Runs on the calling thread and returns only when the transfer has ended or a check has failed.
bool clsCDOmail::EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& Adjunto) {
    if (!PruebaRed()()) {
        emit Error(QStringLiteral("No se puede enviar el correo. Por favor verificar su conexión a internet"), 0);
        return false;
    }
    bool numero = false;
    const int puerto = Puerto.trimmed().toInt(&numero);
    // An empty text, letters, 0 and 70000 all stop here.
    if (!numero || puerto <= 0 || puerto > 65535) {
        emit Error(QStringLiteral("No se ha indicado el puerto del servidor"), 0);
        return false;
    }
    // An empty path means no attachment; a folder is refused like a file that does not exist.
    if (!Adjunto.isEmpty() && !QFileInfo(Adjunto).isFile()) {
        emit Error(QStringLiteral("No se ha encontrado el archivo en la siguiente ruta: ") + Adjunto, 0);
        return false;
    }

    // SSL counts only together with authentication. Port 465 then uses TLS from the first byte,
    // while another port, such as 587, connects plainly and switches to TLS through
    // CURLOPT_USE_SSL below.
    const bool ssl = UseAuntentificacion && SSL;
    const QByteArray url = ((ssl && puerto == 465) ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) +
                           Servidor.trimmed().toUtf8() + ':' + QByteArray::number(puerto);
    const QByteArray usuario = Usuario.toUtf8(), clave = PassWord.toUtf8();
    // The server, its certificate and the credentials, for the send and for a look at what the
    // server offers.
    auto conexion = [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // The certificate must lead to a known authority and also carry the server's name; 2 is
        // the value that asks for the name check.
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!ArchivoCA().isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ArchivoCA().constData());
        if (UseAuntentificacion) {
            curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
            // With CURLUSESSL_ALL the transfer fails if the server cannot switch to TLS, instead
            // of going on unencrypted.
            if (ssl && puerto != 465) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        }
    };

    // An address with letters beyond ASCII before its @ goes only to a server that offers
    // SMTPUTF8; to any other it would go raw, and be refused or garbled on its way.
    QStringList utf8;
    // The sender is looked at along with the recipients, because both go into the envelope.
    for (const QString& d : (de + u';' + Para).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (LocalUtf8(DireccionTexto(d))) utf8 << DireccionTexto(d);
    if (!utf8.isEmpty()) {
        const std::optional<bool> ofrece = OfreceSmtpUtf8(conexion);
        if (ofrece && !*ofrece) {
            emit Error(QStringLiteral("El servidor de correo no admite direcciones con letras fuera de ASCII antes de la @ "
                                      "(no ofrece SMTPUTF8): ") +
                           utf8.join(QStringLiteral(", ")) +
                           QStringLiteral(". Escriba la dirección sin tildes ni eñes, si el destinatario tiene una así, "
                                          "o use un servidor que las admita."),
                       0);
            return false;
        }
    }

    // The handle that asked about SMTPUTF8 is already closed, so the send starts with one of its
    // own and connects anew.
    CURL* curl = curl_easy_init();
    if (!curl) {
        emit Error(QStringLiteral("No se pudo preparar el envío del correo"), 0);
        return false;
    }
    conexion(curl);
    const QByteArray desde = Direccion(de);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, desde.constData());
    curl_slist* destinos = nullptr;
    // Pieces that hold only blanks are skipped. curl_slist_append copies the text, so the
    // temporary may end with the statement.
    for (const QString& d : Para.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!Direccion(d).isEmpty()) destinos = curl_slist_append(destinos, Direccion(d).constData());
    // libcurl keeps a pointer to the list, not a copy, so this list, the headers and the MIME
    // parts are freed only after the transfer.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinos);

    curl_slist* encabezados = nullptr;
    encabezados = curl_slist_append(encabezados, Encabezado("From", de, true).constData());
    encabezados = curl_slist_append(encabezados, Encabezado("To", Para, true).constData());
    encabezados = curl_slist_append(encabezados, Encabezado("Subject", Asunto).constData());
    const QByteArray fecha = "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    encabezados = curl_slist_append(encabezados, fecha.constData());
    // The message id takes the sender's domain after its @, or localhost when the sender has none;
    // the UUID makes it unique.
    const qsizetype arroba = desde.lastIndexOf('@');
    const QByteArray id = "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
                          (arroba >= 0 && arroba + 1 < desde.size() ? desde.mid(arroba + 1) : QByteArrayLiteral("localhost")) + '>';
    encabezados = curl_slist_append(encabezados, id.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, encabezados);

    curl_mime* mime = curl_mime_init(curl);
    curl_mimepart* cuerpo = curl_mime_addpart(mime);
    const QByteArray html = Mensaje.toUtf8();
    curl_mime_data(cuerpo, html.constData(), static_cast<size_t>(html.size()));
    curl_mime_type(cuerpo, "text/html; charset=UTF-8");
    // Seven-bit lines: the server need not offer 8BITMIME.
    curl_mime_encoder(cuerpo, "quoted-printable");
    curl_slist* disposicion = nullptr;
    if (!Adjunto.isEmpty()) {
        curl_mimepart* parte = curl_mime_addpart(mime);
        const QByteArray ruta = QFile::encodeName(Adjunto);
        // The file's content is read during the transfer, so the file must still be there then.
        curl_mime_filedata(parte, ruta.constData());
        // curl_mime_filedata also sets a file name taken from the path. It is cleared so that the
        // header from Disposicion alone names the attachment.
        curl_mime_filename(parte, nullptr);
        curl_mime_type(parte, "application/octet-stream");
        disposicion = curl_slist_append(disposicion, Disposicion(QFileInfo(Adjunto).fileName()).constData());
        // The 1 hands the list over to the part: curl_mime_free releases it, and freeing it here
        // as well would release it twice.
        curl_mime_headers(parte, disposicion, 1);
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    char detalle[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalle);
    CURLcode r;
    {
        // The inner scope ends the wait cursor before the signals below are emitted, so the slots
        // they call do not run under it.
        Cursor espera;
        r = curl_easy_perform(curl);
    }
    curl_mime_free(mime);
    curl_slist_free_all(encabezados);
    curl_slist_free_all(destinos);
    curl_easy_cleanup(curl);

    if (r == CURLE_OK) {
        emit EnvioCompleto();
        return true;
    }
    // A server that cannot be found or reached and a refused login get codes of their own; other
    // failures carry curl's code.
    switch (r) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_URL_MALFORMAT:
        emit Error(QStringLiteral("Posible error : nombre del Servidor incorrecto o número de puerto incorrecto"),
                   kErrorServidor);
        break;
    case CURLE_LOGIN_DENIED:
        emit Error(QStringLiteral("Posible error : error en la el nombre de usuario, o en el password "), kErrorCredenciales);
        break;
    default:
        // detalle stays empty when libcurl has written nothing more precise, and the general text
        // for the code is used instead.
        emit Error(detalle[0] ? QString::fromUtf8(detalle) : QString::fromUtf8(curl_easy_strerror(r)), static_cast<int>(r));
        break;
    }
    return false;
}

}  // namespace telvar::comms
