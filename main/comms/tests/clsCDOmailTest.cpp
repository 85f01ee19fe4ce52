// The mail sender against a small SMTP sink on the loopback.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "BuzonSmtp.h"
#include "clsCDOmail.h"

using telvar::comms::clsCDOmail;

namespace {

using telvar::test::Buzon;

// Gathers what a send returned and what it signalled. The texts and numbers grow together, one
// entry for each Error signal, and completions are counted, so a signal raised twice shows as well
// as one that is missing.
struct Resultado {
    bool enviado = false;
    QStringList errores;
    QList<int> numeros;
    int completos = 0;
};

// Connects before sending, so that errors raised during the send are recorded. Use it once for
// each sender object: the connections last as long as that object and refer to the local result of
// this call.
Resultado Enviar(clsCDOmail& m, const QString& adjunto = QString()) {
    Resultado r;
    QObject::connect(&m, &clsCDOmail::Error, [&](const QString& d, int n) {
        r.errores << d;
        r.numeros << n;
    });
    QObject::connect(&m, &clsCDOmail::EnvioCompleto, [&] { ++r.completos; });
    // Two recipients go in one string parted by a semicolon, and the subject carries a line break
    // followed by what would be a header of its own.
    r.enviado = m.EnviarMail("ana@ejemplo.co; beto@ejemplo.co", "Informe\r\nBcc: x@y", "<b>Hola</b>", adjunto);
    return r;
}

class Correo : public ::testing::Test {
protected:
    // The sender asks this hook whether there is a network. Answering yes lets the loopback tests
    // run on a machine without one; the hook is static, so TearDown puts it back for the tests
    // that follow.
    void SetUp() override { clsCDOmail::setConexionRed([] { return true; }); }
    void TearDown() override { clsCDOmail::setConexionRed(nullptr); }
    // Fills in a complete account on the loopback with encryption off. A test that wants another
    // value sets it after this call, which would overwrite it otherwise.
    void cuenta(clsCDOmail& m, int puerto, bool aut) {
        m.Servidor = "127.0.0.1";
        m.Puerto = QString::number(puerto);
        m.de = "ventas@ejemplo.co";
        m.UseAuntentificacion = aut;
        m.Usuario = "ventas@ejemplo.co";
        m.PassWord = "secreta";
        m.SSL = false;
    }
};

TEST_F(Correo, SendsTheHtmlMessageWithItsAttachmentToEveryRecipient) {
    Buzon buzon(true);
    QTemporaryDir dir;
    QFile f(dir.filePath("factura.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("contenido adjunto");
    // Closing writes the buffered bytes out before the sender reads the file by its name.
    f.close();
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    const Resultado r = Enviar(m, f.fileName());
    EXPECT_TRUE(r.enviado);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("|").toStdString();
    // Two recipients still make one completion, since they share one message.
    EXPECT_EQ(r.completos, 1);
    EXPECT_TRUE(buzon.comandos.contains("AUTH "));
    EXPECT_TRUE(buzon.comandos.contains("MAIL FROM:<ventas@ejemplo.co>"));
    EXPECT_TRUE(buzon.comandos.contains("RCPT TO:<ana@ejemplo.co>"));
    EXPECT_TRUE(buzon.comandos.contains("RCPT TO:<beto@ejemplo.co>"));
    // The line break of the subject is reduced to one space, so "Informe\r\nBcc: x@y" stays within
    // a single header line.
    EXPECT_TRUE(buzon.mensaje.contains("Subject: Informe Bcc: x@y\r\n"));  // no header of the caller's own
    EXPECT_TRUE(buzon.mensaje.contains("text/html"));
    EXPECT_TRUE(buzon.mensaje.contains("<b>Hola</b>"));
    EXPECT_TRUE(buzon.mensaje.contains("factura.txt"));
    // The 17 bytes of the attachment become 24 characters of base64, short enough to stand on one
    // line and be found whole.
    EXPECT_TRUE(buzon.mensaje.contains(QByteArray("contenido adjunto").toBase64()));
}

// The message as a mail parser reads it: names and subject beyond ASCII come back whole, the
// attachment byte for byte under its own name, and it carries its date and identifier.
TEST_F(Correo, AMailParserReadsTheHeadersAndTheAttachment) {
    Buzon buzon(true);
    QTemporaryDir dir;
    const QString nombre = QStringLiteral("cotización ñandú.bin");
    QByteArray datos;
    // One byte of each value from 0 to 255 includes the zero, the line breaks and the bytes above
    // 0x7F, which any handling of the attachment as text would alter.
    for (int i = 0; i < 256; ++i) datos += char(i);
    QFile f(dir.filePath(nombre));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
    f.close();
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    m.de = QStringLiteral("Almacén Año <ventas@ejemplo.co>");
    // The subject is long and mixes accents, a dash, a tick and an emoji outside the basic plane,
    // so it has to be encoded, and a character split wrongly between encoded pieces would not come
    // back equal.
    const QString asunto = QStringLiteral("Factura de venta número 0007 — señor Muñoz, cotización del año 2026 ✓ 😀");
    ASSERT_TRUE(m.EnviarMail("ana@ejemplo.co", asunto, QStringLiteral("<p>Señor</p>"), f.fileName()));
    ASSERT_FALSE(buzon.mensaje.isEmpty());
    // This mailbox was not told to offer SMTPUTF8, so headers and content must all travel as
    // ASCII.
    EXPECT_TRUE(std::all_of(buzon.mensaje.begin(), buzon.mensaje.end(), [](char c) { return uchar(c) < 0x80; }));

    QProcess py;
    // The script answers with one JSON object. Part contents are given in hexadecimal so that
    // binary data survives the trip, and multipart containers are skipped, which leaves only the
    // text and the attachment in the list.
    py.start("python3", {"-c", R"(
import sys, json, email
from email import policy
m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
partes = [{"tipo": p.get_content_type(), "nombre": p.get_filename(), "datos": (p.get_payload(decode=True) or b"").hex()}
          for p in m.walk() if not p.is_multipart()]
print(json.dumps({"asunto": str(m["subject"]), "de": m["from"].addresses[0].display_name, "fecha": m["date"].datetime is not None,
                  "id": str(m["message-id"]), "defectos": len(m.defects), "partes": partes}))
)"});
    ASSERT_TRUE(py.waitForStarted());
    py.write(buzon.mensaje);
    // The script reads its input to the end, so without closing this channel it would never
    // finish.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(o["asunto"].toString(), asunto);
    EXPECT_EQ(o["de"].toString(), QStringLiteral("Almacén Año"));
    EXPECT_TRUE(o["fecha"].toBool());
    // The identifier must have one @ between its angle brackets and end in the domain of the
    // sender's address, ejemplo.co, even though the sender is given with a display name.
    EXPECT_TRUE(QRegularExpression("^<[^@<>]+@ejemplo\\.co>$").match(o["id"].toString()).hasMatch()) << o["id"].toString().toStdString();
    EXPECT_EQ(o["defectos"].toInt(), 0);
    const QJsonArray partes = o["partes"].toArray();
    // The parts are taken by position below, HTML first and attachment second, so a different
    // count stops the test here before they are indexed.
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(QByteArray::fromHex(partes[0].toObject()["datos"].toString().toLatin1()), QStringLiteral("<p>Señor</p>").toUtf8());
    EXPECT_EQ(partes[1].toObject()["nombre"].toString(), nombre);
    EXPECT_EQ(QByteArray::fromHex(partes[1].toObject()["datos"].toString().toLatin1()), datos);
}

// Recipients with letters beyond ASCII: a domain goes in its ASCII form to any server; a name
// before the @ goes raw only to a server that offers SMTPUTF8 (and the message says so to a mail
// parser); to any other the send is refused, naming the address, and nothing reaches RCPT.
TEST_F(Correo, AddressesBeyondAsciiGoAsTheServerAllows) {
    // The first recipient has an accent before the @ and the second only in its domain, so one
    // string covers both rules.
    const QString para = QStringLiteral("Jos\u00e9 <jos\u00e9@ejemplo.co>; ana@a\u00f1o.co");
    {
        Buzon buzon(true);
        clsCDOmail m;
        cuenta(m, buzon.puerto(), true);
        QStringList errores;
        QObject::connect(&m, &clsCDOmail::Error, [&](const QString& d, int) { errores << d; });
        EXPECT_FALSE(m.EnviarMail(para, "Hola", "<p>x</p>", QString()));
        ASSERT_EQ(errores.size(), 1);
        // The error names the bare address, without the display name typed before it.
        EXPECT_TRUE(errores[0].contains(QStringLiteral("no ofrece SMTPUTF8): jos\u00e9@ejemplo.co."))) << errores[0].toStdString();
        EXPECT_FALSE(buzon.comandos.contains("RCPT"));
        // The refusal comes before the mail transaction opens, so the valid second recipient gets
        // nothing either.
        EXPECT_FALSE(buzon.comandos.contains("MAIL FROM"));
    }
    {
        // A domain alone needs nothing of the server.
        Buzon buzon(true);
        clsCDOmail m;
        cuenta(m, buzon.puerto(), true);
        ASSERT_TRUE(m.EnviarMail(QStringLiteral("ana@a\u00f1o.co"), "Hola", "<p>x</p>", QString()));
        // Only the label with the accent is converted: año becomes xn--ao-zja while .co stays. The
        // header below must show the same form as the command.
        EXPECT_TRUE(buzon.comandos.contains("RCPT TO:<ana@xn--ao-zja.co>")) << buzon.comandos.toStdString();
        EXPECT_TRUE(buzon.mensaje.contains("To: ana@xn--ao-zja.co\r\n")) << buzon.mensaje.toStdString();
    }
    Buzon buzon(true);
    // What the server offers is told to the client at the start of the session, so the flag has to
    // be set before the send.
    buzon.utf8 = true;
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    ASSERT_TRUE(m.EnviarMail(para, "Hola", "<p>x</p>", QString()));
    EXPECT_TRUE(buzon.comandos.contains("SMTPUTF8")) << buzon.comandos.toStdString();
    EXPECT_TRUE(buzon.comandos.contains(QStringLiteral("RCPT TO:<jos\u00e9@ejemplo.co>").toUtf8()));
    EXPECT_TRUE(buzon.comandos.contains("RCPT TO:<ana@xn--ao-zja.co>"));
    QProcess py;
    // Prints only the addresses, joined by a bar, so the display name does not enter the
    // comparison. The output is written as bytes to keep it in UTF-8 whatever the console's own
    // encoding is.
    py.start("python3", {"-c", R"(
import sys, email
from email import policy
# A message that went with SMTPUTF8 is UTF-8 text, headers included.
m = email.message_from_string(sys.stdin.buffer.read().decode('utf-8'), policy=policy.default)
sys.stdout.buffer.write('|'.join(a.addr_spec for a in m['to'].addresses).encode('utf-8'))
)"});
    ASSERT_TRUE(py.waitForStarted());
    py.write(buzon.mensaje);
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // Even with SMTPUTF8 only the name before the @ stays raw; the second domain still travels in
    // its ASCII form.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("jos\u00e9@ejemplo.co|ana@xn--ao-zja.co"));
}

TEST_F(Correo, WithoutAuthenticationNoCredentialsAreSent) {
    Buzon buzon(true);
    clsCDOmail m;
    cuenta(m, buzon.puerto(), false);
    // Set after cuenta, which turns encryption off.
    m.SSL = true;
    EXPECT_TRUE(Enviar(m).enviado);
    EXPECT_FALSE(buzon.comandos.contains("AUTH"));
    EXPECT_FALSE(buzon.comandos.contains("STARTTLS"));
}

// Each case starts from a complete account and spoils one thing, so the text and number reported
// belong to that fault alone.
TEST_F(Correo, FailuresRaiseTheirTextsAndNumbers) {
    struct Caso {
        const char* nombre;
        // Receives the account and the attachment path by reference and may change either; it runs
        // after the account is filled, so its change is the last word.
        std::function<void(clsCDOmail&, QString&)> preparar;
        QString texto;
        int numero;
    };
    // A port nobody listens on: bound and closed at once.
    int libre = 0;
    {
        Buzon b(true);
        // The number outlives the mailbox, which is destroyed at the end of this block, so a
        // connection to it finds no listener.
        libre = b.puerto();
    }
    QTemporaryDir dir;
    // The folder exists but the file is never created.
    const QString falta = dir.filePath("no-esta.pdf");
    const Caso casos[] = {
        {"no port", [](clsCDOmail& m, QString&) { m.Puerto = ""; }, "No se ha indicado el puerto del servidor", 0},
        {"port text", [](clsCDOmail& m, QString&) { m.Puerto = "smtp"; }, "No se ha indicado el puerto del servidor", 0},
        {"attachment", [&](clsCDOmail&, QString& a) { a = falta; },
         "No se ha encontrado el archivo en la siguiente ruta: " + falta, 0},
        {"server", [&](clsCDOmail& m, QString&) { m.Puerto = QString::number(libre); },
         "Posible error : nombre del Servidor incorrecto o número de puerto incorrecto", clsCDOmail::kErrorServidor},
    };
    for (const Caso& c : casos) {
        clsCDOmail m;
        // Port 25 is not meant to be reached: the attachment case keeps it and must fail on the
        // missing file, and the other cases put their own port in its place.
        cuenta(m, 25, true);
        QString adjunto;
        c.preparar(m, adjunto);
        const Resultado r = Enviar(m, adjunto);
        EXPECT_FALSE(r.enviado) << c.nombre;
        EXPECT_EQ(r.completos, 0) << c.nombre;
        // Comparing whole lists also demands that the failure is reported once and not followed by
        // a second text.
        EXPECT_EQ(r.errores, QStringList{c.texto}) << c.nombre;
        EXPECT_EQ(r.numeros, QList<int>{c.numero}) << c.nombre;
    }
}

TEST_F(Correo, RefusedCredentialsAndNoNetwork) {
    // Built with false, this mailbox turns the credentials down, where the other tests pass true.
    Buzon buzon(false);
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    Resultado r = Enviar(m);
    EXPECT_FALSE(r.enviado);
    EXPECT_EQ(r.errores, QStringList{"Posible error : error en la el nombre de usuario, o en el password "});
    EXPECT_EQ(r.numeros, QList<int>{clsCDOmail::kErrorCredenciales});

    // Replaces the hook installed by SetUp. The same mailbox would still refuse the credentials,
    // so the text below shows that the network is asked about before the login.
    clsCDOmail::setConexionRed([] { return false; });
    clsCDOmail sinRed;
    cuenta(sinRed, buzon.puerto(), true);
    r = Enviar(sinRed);
    EXPECT_FALSE(r.enviado);
    EXPECT_EQ(r.errores, QStringList{"No se puede enviar el correo. Por favor verificar su conexión a internet"});
}

TEST_F(Correo, StartTlsVerifiesTheServersCertificate) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem"), clave = dir.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", clave, "-out", cert, "-days", "1",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    // A certificate nobody vouches for: nothing is sent, the failure is told once.
    {
        // The certificate authority file has not been set yet, so the client has no reason to
        // accept this certificate.
        Buzon buzon(true, cert, clave);
        clsCDOmail m;
        cuenta(m, buzon.puerto(), true);
        m.SSL = true;
        const Resultado r = Enviar(m);
        EXPECT_FALSE(r.enviado);
        EXPECT_EQ(r.completos, 0);
        EXPECT_EQ(r.errores.size(), 1);
        // The handshake fails before the login, so the password never leaves the client.
        EXPECT_FALSE(buzon.comandos.contains("AUTH"));
        EXPECT_TRUE(buzon.mensaje.isEmpty());
    }
    // Trusted: the credentials and the message go after STARTTLS.
    clsCDOmail::setArchivoCA(cert);
    Buzon buzon(true, cert, clave);
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    m.SSL = true;
    const Resultado r = Enviar(m);
    clsCDOmail::setArchivoCA(QString());
    EXPECT_TRUE(r.enviado) << r.errores.join("|").toStdString();
    EXPECT_TRUE(buzon.cifrado);
    // A missing STARTTLS would give -1 and pass this comparison, so the check on cifrado above is
    // what proves that the session was encrypted.
    EXPECT_TRUE(buzon.comandos.indexOf("STARTTLS") < buzon.comandos.indexOf("AUTH"));
    EXPECT_TRUE(buzon.mensaje.contains("<b>Hola</b>"));
}

}  // namespace
