#include "clsCDOmail.h"

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <QGuiApplication>
#include <QRegularExpression>
#include <algorithm>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace telvar::comms {
namespace {

bool HayInterfazActiva() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return true;  // cannot tell: let the send decide
    bool hay = false;
    for (ifaddrs* i = lista; i && !hay; i = i->ifa_next)
        hay = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) && !(i->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(lista);
    return hay;
}

QByteArray& ArchivoCA() {
    static QByteArray archivo;
    return archivo;
}

std::function<bool()>& PruebaRed() {
    static std::function<bool()> prueba = HayInterfazActiva;
    return prueba;
}

bool Ascii(const QString& t) {
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// A text as encoded words, cut between characters so that no word passes 75 bytes, the
// words joined by folding.
QByteArray PalabrasCodificadas(const QString& texto) {
    QList<QByteArray> palabras;
    QByteArray trozo;
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto[i].isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        const QByteArray c = texto.mid(i, n).toUtf8();
        // "=?UTF-8?B?" and "?=" take 12 bytes: 45 bytes of text make 60 of base64.
        if (trozo.size() + c.size() > 45) {
            palabras << "=?UTF-8?B?" + trozo.toBase64() + "?=";
            trozo.clear();
        }
        trozo += c;
        i += n;
    }
    if (!trozo.isEmpty() || palabras.isEmpty()) palabras << "=?UTF-8?B?" + trozo.toBase64() + "?=";
    return palabras.join("\r\n ");
}

// A header value on one line (line breaks would add headers of the caller's choosing), its
// text beyond ASCII as encoded words. In address headers only the names are encoded, never
// the addresses.
QByteArray Encabezado(const char* nombre, const QString& valor, bool direcciones = false) {
    QString v = valor;
    v.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    if (Ascii(v)) return QByteArray(nombre) + ": " + v.toUtf8();
    if (!direcciones) return QByteArray(nombre) + ": " + PalabrasCodificadas(v);
    QList<QByteArray> partes;
    for (const QString& d : v.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        const QString t = d.trimmed();
        const qsizetype a = t.indexOf(u'<');
        QString nombreVisible = a > 0 ? t.left(a).trimmed() : QString();
        if (nombreVisible.size() >= 2 && nombreVisible.startsWith(u'"') && nombreVisible.endsWith(u'"'))
            nombreVisible = nombreVisible.mid(1, nombreVisible.size() - 2);
        if (a > 0 && !Ascii(nombreVisible)) partes << PalabrasCodificadas(nombreVisible) + ' ' + t.mid(a).toUtf8();
        else partes << t.toUtf8();
    }
    return QByteArray(nombre) + ": " + partes.join(", ");
}

// The attachment's name: plain between quotes, or by its UTF-8 bytes with the percent escapes
// of extended parameters.
QByteArray Disposicion(const QString& nombre) {
    if (Ascii(nombre)) {
        QByteArray n = nombre.toUtf8();
        n.replace("\\", "\\\\").replace("\"", "\\\"");
        return "Content-Disposition: attachment; filename=\"" + n + '"';
    }
    return "Content-Disposition: attachment; filename*=UTF-8''" +
           QUrl::toPercentEncoding(nombre, "!#$&+-.^_`|~");
}

QByteArray Direccion(const QString& texto) {
    const QString t = texto.trimmed();
    const qsizetype a = t.indexOf(u'<'), b = t.indexOf(u'>');
    return ((a >= 0 && b > a) ? t.mid(a + 1, b - a - 1) : t).trimmed().toUtf8();
}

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

}  // namespace

clsCDOmail::clsCDOmail(QObject* parent) : QObject(parent) {}

void clsCDOmail::setArchivoCA(const QString& archivo) { ArchivoCA() = archivo.toLocal8Bit(); }

void clsCDOmail::setConexionRed(std::function<bool()> prueba) { PruebaRed() = prueba ? std::move(prueba) : HayInterfazActiva; }

bool clsCDOmail::EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& Adjunto) {
    if (!PruebaRed()()) {
        emit Error(QStringLiteral("No se puede enviar el correo. Por favor verificar su conexión a internet"), 0);
        return false;
    }
    bool numero = false;
    const int puerto = Puerto.trimmed().toInt(&numero);
    if (!numero || puerto <= 0 || puerto > 65535) {
        emit Error(QStringLiteral("No se ha indicado el puerto del servidor"), 0);
        return false;
    }
    if (!Adjunto.isEmpty() && !QFileInfo(Adjunto).isFile()) {
        emit Error(QStringLiteral("No se ha encontrado el archivo en la siguiente ruta: ") + Adjunto, 0);
        return false;
    }

    CURL* curl = curl_easy_init();
    if (!curl) {
        emit Error(QStringLiteral("No se pudo preparar el envío del correo"), 0);
        return false;
    }
    const bool ssl = UseAuntentificacion && SSL;
    const QByteArray url = ((ssl && puerto == 465) ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) +
                           Servidor.trimmed().toUtf8() + ':' + QByteArray::number(puerto);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ArchivoCA().isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ArchivoCA().constData());
    const QByteArray usuario = Usuario.toUtf8(), clave = PassWord.toUtf8();
    if (UseAuntentificacion) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, clave.constData());
        if (ssl && puerto != 465) curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    }
    const QByteArray desde = Direccion(de);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, desde.constData());
    curl_slist* destinos = nullptr;
    for (const QString& d : Para.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!Direccion(d).isEmpty()) destinos = curl_slist_append(destinos, Direccion(d).constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, destinos);

    curl_slist* encabezados = nullptr;
    encabezados = curl_slist_append(encabezados, Encabezado("From", de, true).constData());
    encabezados = curl_slist_append(encabezados, Encabezado("To", Para, true).constData());
    encabezados = curl_slist_append(encabezados, Encabezado("Subject", Asunto).constData());
    const QByteArray fecha = "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1();
    encabezados = curl_slist_append(encabezados, fecha.constData());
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
        curl_mime_filedata(parte, ruta.constData());
        curl_mime_filename(parte, nullptr);
        curl_mime_type(parte, "application/octet-stream");
        disposicion = curl_slist_append(disposicion, Disposicion(QFileInfo(Adjunto).fileName()).constData());
        curl_mime_headers(parte, disposicion, 1);
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);

    char detalle[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detalle);
    CURLcode r;
    {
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
        emit Error(detalle[0] ? QString::fromUtf8(detalle) : QString::fromUtf8(curl_easy_strerror(r)), static_cast<int>(r));
        break;
    }
    return false;
}

}  // namespace telvar::comms
