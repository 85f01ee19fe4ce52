#pragma once
// The program's serial port in the shape its callers drive it: a port number ("COM1" is 1), a
// settings text "9600,n,8,1", an open flag, text written out and text read in. Callers poll
// input(), or take the arrival notice (OnComm) while an event loop runs. Port numbers map to devices: setDevice(), else the environment
// value TELVAR_COM<n>, else /dev/ttyS<n-1>. Text crosses the port as Windows-1252 bytes.
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <functional>

namespace telvar {

class SerialComm {
public:
    SerialComm();
    ~SerialComm();
    SerialComm(const SerialComm&) = delete;
    SerialComm& operator=(const SerialComm&) = delete;

    static void setDevice(int portNumber, const QString& device);  // empty removes the mapping
    static QString deviceFor(int portNumber);

    int commPort() const { return commPort_; }
    // Error 8005 while the port is open, 8002 for a number below 1.
    void setCommPort(int portNumber);

    // Baud rate, parity letter (n, e, o, m, s), data bits (5 to 8), stop bits (1, 1.5, 2).
    // Error 380 for a text that does not parse; an open port takes the new values at once.
    QString settings() const { return settings_; }
    void setSettings(const QString& settings);

    bool portOpen() const;
    // Opening: error 8002 when the device does not exist, 8005 when it is in use or locked,
    // 8012 for any other failure. Closing a closed port does nothing.
    void setPortOpen(bool open);

    // Characters per input() call; 0 (the default) reads everything waiting.
    int inputLen() const { return inputLen_; }
    void setInputLen(int n);

    // Errors 8018 when the port is closed.
    void output(const QString& text);
    void output(const QByteArray& bytes);
    QString input();  // what has arrived since the last read (up to inputLen), consumed
    int inBufferCount();

    // Blocks until input arrives or msecs pass; for callers without an event loop.
    bool waitForInput(int msecs);

    // The arrival notice: runs on the port's thread, from its event loop, each time characters
    // arrive (never from inside input()); an empty function removes it.
    void setOnComm(std::function<void()> aviso);

private:
    void requireOpen() const;
    void pull();
    void apply();

    QSerialPort port_;
    std::function<void()> onComm_;
    bool conectado_ = false;
    bool leyendo_ = false;
    int commPort_ = 1;
    QString settings_ = QStringLiteral("9600,n,8,1");
    int inputLen_ = 0;
    qint32 baud_ = 9600;
    QSerialPort::Parity parity_ = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits_ = QSerialPort::Data8;
    QSerialPort::StopBits stopBits_ = QSerialPort::OneStop;
};

} // namespace telvar
