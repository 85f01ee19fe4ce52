/*
 * Runs a mail server on a thread of its own, started by the constructor and ended by the
 * destructor. The thread calls atender once per session; each session gathers bytes in a buffer
 * and reads them either as command lines or, after DATA, as message text. Sending and reading go
 * through two lambdas that switch to TLS as soon as ssl is set. The thread fills comandos, mensaje
 * and cifrado without a lock, so a test reads them after its session has ended.
 */
#pragma once
// A small SMTP sink on the loopback for the mail tests.
#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <QString>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include "EscuchaLoopback.h"

namespace telvar::test {

// Accepts sessions one after the other: greets, answers EHLO with AUTH (and SMTPUTF8 when
// `utf8` is set), takes or refuses the credentials, and keeps the commands of every session and
// the last message's text. With a certificate and its key (PEM files) it offers STARTTLS and
// goes on over TLS.
class Buzon {
public:
    explicit Buzon(bool aceptarClave, const QString& certificado = QString(), const QString& clave = QString())
        : aceptar_(aceptarClave), certificado_(certificado.toLocal8Bit()), clave_(clave.toLocal8Bit()) {
        // The listening socket and its port must exist before the thread starts, since the thread
        // accepts on fd_ at once.
        fd_ = EscucharLoopback(puerto_);
        hilo_ = std::thread([this] {
            while (atender()) {
            }
        });
    }
    ~Buzon() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The shutdown wakes a blocked accept, atender returns false and the thread ends. A
        // session still open is waited for until its client quits or disconnects.
        hilo_.join();
    }
    int puerto() const { return puerto_; }
    QByteArray comandos, mensaje;
    bool cifrado = false;  // the session went on over TLS
    // Atomic because the test sets it while the server thread is already running.
    std::atomic<bool> utf8{false};  // offers SMTPUTF8; set before the first session

private:
    // One session; false when no more come.
    bool atender() {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return false;
        SSL_CTX* ctx = nullptr;
        SSL* ssl = nullptr;
        auto enviar = [&](const char* t) {
            if (ssl) SSL_write(ssl, t, int(strlen(t)));
            else (void)!::write(c, t, strlen(t));
        };
        auto leer = [&](char* b, int n) -> ssize_t { return ssl ? SSL_read(ssl, b, n) : ::read(c, b, size_t(n)); };
        auto cerrar = [&] {
            // SSL_set_fd leaves the socket's ownership with the caller, so freeing ssl does not
            // close it and the close below is needed.
            if (ssl) SSL_free(ssl);
            if (ctx) SSL_CTX_free(ctx);
            ::close(c);
        };
        enviar("220 buzon\r\n");
        // Reads need not match lines: one may bring half a command or several, so bytes wait here
        // until a full line or message is in.
        QByteArray pendiente;
        bool datos = false, credenciales = false;
        char b[4096];
        for (;;) {
            const ssize_t n = leer(b, sizeof b);
            if (n <= 0) break;
            pendiente.append(b, n);
            if (datos) {
                // For "Hola\r\n.\r\n" fin is 4: "Hola" is kept and 4 + 5 = 9 bytes go. What
                // follows the terminator stays for the command loop below.
                const qsizetype fin = pendiente.indexOf("\r\n.\r\n");
                if (fin < 0) continue;
                mensaje = pendiente.left(fin);
                pendiente.remove(0, fin + 5);
                datos = false;
                enviar("250 ok\r\n");
            }
            qsizetype eol;
            while (!datos && (eol = pendiente.indexOf("\r\n")) >= 0) {
                const QByteArray linea = pendiente.left(eol);
                pendiente.remove(0, eol + 2);
                comandos += linea + '\n';
                const QByteArray v = linea.left(4).toUpper();
                // Checked before the verbs, because the line after a bare AUTH is credentials
                // whatever it looks like.
                if (credenciales) {
                    credenciales = false;
                    enviar(aceptar_ ? "235 ok\r\n" : "535 no\r\n");
                } else if (v == "EHLO") {
                    // A hyphen after 250 announces further lines, so this one can precede either
                    // reply below, whose last line has a space instead.
                    if (utf8) enviar("250-SMTPUTF8\r\n");
                    enviar(!certificado_.isEmpty() && !ssl ? "250-buzon\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n"
                                                            : "250-buzon\r\n250 AUTH PLAIN\r\n");
                } else if (linea.trimmed().toUpper() == "STARTTLS" && !certificado_.isEmpty() && !ssl) {
                    // Sent while ssl is still null, so the go-ahead leaves in clear text as the
                    // client expects.
                    enviar("220 go\r\n");
                    ctx = SSL_CTX_new(TLS_server_method());
                    SSL_CTX_use_certificate_file(ctx, certificado_.constData(), SSL_FILETYPE_PEM);
                    SSL_CTX_use_PrivateKey_file(ctx, clave_.constData(), SSL_FILETYPE_PEM);
                    ssl = SSL_new(ctx);
                    SSL_set_fd(ssl, c);
                    if (SSL_accept(ssl) <= 0) {
                        cerrar();
                        // A failed handshake ends only this session; true keeps the thread
                        // accepting.
                        return true;
                    }
                    cifrado = true;
                }
                else if (v == "AUTH" && linea.trimmed().count(' ') == 1) {
                    // "AUTH PLAIN" has one space, so the credentials come on the next line; "AUTH
                    // PLAIN abc" has two and is answered at once.
                    credenciales = true;
                    enviar("334 \r\n");
                } else if (v == "AUTH") enviar(aceptar_ ? "235 ok\r\n" : "535 no\r\n");
                else if (v == "DATA") {
                    enviar("354 go\r\n");
                    // Stops the line loop, as the bytes that follow are message text and not
                    // commands.
                    datos = true;
                } else if (v == "QUIT") {
                    enviar("221 bye\r\n");
                    cerrar();
                    return true;
                } else enviar("250 ok\r\n");
            }
        }
        // Reached when the client disconnects without QUIT or a read fails.
        cerrar();
        return true;
    }
    bool aceptar_;
    QByteArray certificado_, clave_;
    int fd_ = -1;
    int puerto_ = 0;
    std::thread hilo_;
};

}  // namespace telvar::test
