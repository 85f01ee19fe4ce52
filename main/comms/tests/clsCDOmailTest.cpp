// The mail sender against a small SMTP sink on the loopback.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QFile>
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

struct Resultado {
    bool enviado = false;
    QStringList errores;
    QList<int> numeros;
    int completos = 0;
};

Resultado Enviar(clsCDOmail& m, const QString& adjunto = QString()) {
    Resultado r;
    QObject::connect(&m, &clsCDOmail::Error, [&](const QString& d, int n) {
        r.errores << d;
        r.numeros << n;
    });
    QObject::connect(&m, &clsCDOmail::EnvioCompleto, [&] { ++r.completos; });
    r.enviado = m.EnviarMail("ana@ejemplo.co; beto@ejemplo.co", "Informe\r\nBcc: x@y", "<b>Hola</b>", adjunto);
    return r;
}

class Correo : public ::testing::Test {
protected:
    void SetUp() override { clsCDOmail::setConexionRed([] { return true; }); }
    void TearDown() override { clsCDOmail::setConexionRed(nullptr); }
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
    f.close();
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    const Resultado r = Enviar(m, f.fileName());
    EXPECT_TRUE(r.enviado);
    EXPECT_TRUE(r.errores.isEmpty()) << r.errores.join("|").toStdString();
    EXPECT_EQ(r.completos, 1);
    EXPECT_TRUE(buzon.comandos.contains("AUTH "));
    EXPECT_TRUE(buzon.comandos.contains("MAIL FROM:<ventas@ejemplo.co>"));
    EXPECT_TRUE(buzon.comandos.contains("RCPT TO:<ana@ejemplo.co>"));
    EXPECT_TRUE(buzon.comandos.contains("RCPT TO:<beto@ejemplo.co>"));
    EXPECT_TRUE(buzon.mensaje.contains("Subject: Informe Bcc: x@y\r\n"));  // no header of the caller's own
    EXPECT_TRUE(buzon.mensaje.contains("text/html"));
    EXPECT_TRUE(buzon.mensaje.contains("<b>Hola</b>"));
    EXPECT_TRUE(buzon.mensaje.contains("factura.txt"));
    EXPECT_TRUE(buzon.mensaje.contains(QByteArray("contenido adjunto").toBase64()));
}

TEST_F(Correo, WithoutAuthenticationNoCredentialsAreSent) {
    Buzon buzon(true);
    clsCDOmail m;
    cuenta(m, buzon.puerto(), false);
    m.SSL = true;
    EXPECT_TRUE(Enviar(m).enviado);
    EXPECT_FALSE(buzon.comandos.contains("AUTH"));
    EXPECT_FALSE(buzon.comandos.contains("STARTTLS"));
}

TEST_F(Correo, FailuresRaiseTheirTextsAndNumbers) {
    struct Caso {
        const char* nombre;
        std::function<void(clsCDOmail&, QString&)> preparar;
        QString texto;
        int numero;
    };
    // A port nobody listens on: bound and closed at once.
    int libre = 0;
    {
        Buzon b(true);
        libre = b.puerto();
    }
    QTemporaryDir dir;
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
        cuenta(m, 25, true);
        QString adjunto;
        c.preparar(m, adjunto);
        const Resultado r = Enviar(m, adjunto);
        EXPECT_FALSE(r.enviado) << c.nombre;
        EXPECT_EQ(r.completos, 0) << c.nombre;
        EXPECT_EQ(r.errores, QStringList{c.texto}) << c.nombre;
        EXPECT_EQ(r.numeros, QList<int>{c.numero}) << c.nombre;
    }
}

TEST_F(Correo, RefusedCredentialsAndNoNetwork) {
    Buzon buzon(false);
    clsCDOmail m;
    cuenta(m, buzon.puerto(), true);
    Resultado r = Enviar(m);
    EXPECT_FALSE(r.enviado);
    EXPECT_EQ(r.errores, QStringList{"Posible error : error en la el nombre de usuario, o en el password "});
    EXPECT_EQ(r.numeros, QList<int>{clsCDOmail::kErrorCredenciales});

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
        Buzon buzon(true, cert, clave);
        clsCDOmail m;
        cuenta(m, buzon.puerto(), true);
        m.SSL = true;
        const Resultado r = Enviar(m);
        EXPECT_FALSE(r.enviado);
        EXPECT_EQ(r.completos, 0);
        EXPECT_EQ(r.errores.size(), 1);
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
    EXPECT_TRUE(buzon.comandos.indexOf("STARTTLS") < buzon.comandos.indexOf("AUTH"));
    EXPECT_TRUE(buzon.mensaje.contains("<b>Hola</b>"));
}

}  // namespace
