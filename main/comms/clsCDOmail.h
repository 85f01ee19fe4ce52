#pragma once
// The SMTP mail sender: one message (HTML body, optional attachment) per EnviarMail through
// the configured server. The outcome comes back as the result and as exactly one of the
// signals Error or EnvioCompleto, both emitted before EnviarMail returns.
#include <QObject>
#include <QString>
#include <functional>

namespace telvar::comms {

class clsCDOmail : public QObject {
    Q_OBJECT
public:
    explicit clsCDOmail(QObject* parent = nullptr);

    QString Servidor;
    QString de;
    QString Puerto;
    QString Usuario;
    QString PassWord;  // held in memory only
    bool UseAuntentificacion = false;
    bool SSL = false;  // applied only with authentication

    bool EnviarMail(const QString& Para, const QString& Asunto, const QString& Mensaje, const QString& Adjunto);

    // Numbers raised for a server that cannot be reached and for refused credentials.
    static constexpr int kErrorServidor = -2147220973;
    static constexpr int kErrorCredenciales = -2147220975;

    // Whether the computer has a network connection (default: an interface other than the
    // loopback is up); tests replace it.
    static void setConexionRed(std::function<bool()> prueba);
    // The certificates the server's is checked against (a PEM file); empty: the system's. The
    // server's certificate is always verified.
    static void setArchivoCA(const QString& archivo);

signals:
    void Error(const QString& Descripcion, int Numero);
    void EnvioCompleto();
};

}  // namespace telvar::comms
