/*
 * Drives a serial port through port numbers and a settings text, reporting misuse as VbError
 * numbers. A port is chosen with setCommPort(), opened with setPortOpen(true), which finds the
 * device through deviceFor(), then written with output() and read with input(). Reading and
 * counting first run pull(), so that they include what the device already holds even where no
 * event loop runs. The device map is shared by the whole process under its own mutex; the rest of
 * the state belongs to the object.
 */
#include "SerialComm.h"

#include "Cp1252.h"
#include "VbError.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace telvar {

namespace {

QMutex gMutex;
QHash<int, QString> gDevices;

VbError portError(int number) {
    switch (number) {
    case 8002: return VbError(8002, QStringLiteral("Invalid port number"));
    case 8005: return VbError(8005, QStringLiteral("Port already open"));
    case 8012: return VbError(8012, QStringLiteral("The device is not open"));
    case 8018: return VbError(8018, QStringLiteral("Operation valid only when the port is open"));
    // A number without a case above comes out as 380, so a new code needs its own case.
    default: return VbError(380, QStringLiteral("Invalid property value"));
    }
}

}  // namespace

SerialComm::SerialComm() = default;

SerialComm::~SerialComm() {
    if (port_.isOpen()) port_.close();
}

void SerialComm::setDevice(int portNumber, const QString& device) {
    // The map is read when a port opens, so a change leaves an already open port on its old
    // device.
    QMutexLocker lock(&gMutex);
    if (device.isEmpty())
        gDevices.remove(portNumber);
    else
        gDevices.insert(portNumber, device);
}

QString SerialComm::deviceFor(int portNumber) {
    {
        QMutexLocker lock(&gMutex);
        const auto it = gDevices.constFind(portNumber);
        if (it != gDevices.cend()) return *it;
    }
    const QString env = qEnvironmentVariable(qPrintable(QStringLiteral("TELVAR_COM%1").arg(portNumber)));
    if (!env.isEmpty()) return env;
    // Port 3 with no mapping and no TELVAR_COM3 gives /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

void SerialComm::setCommPort(int portNumber) {
    if (port_.isOpen()) throw portError(8005);
    if (portNumber < 1) throw portError(8002);
    commPort_ = portNumber;
}

void SerialComm::setSettings(const QString& settings) {
    const QStringList parts = settings.split(u',');
    if (parts.size() != 4) throw portError(380);
    bool ok = false;
    const qint32 baud = parts[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) throw portError(380);

    QSerialPort::Parity parity;
    const QString p = parts[1].trimmed().toLower();
    if (p == u'n') parity = QSerialPort::NoParity;
    else if (p == u'e') parity = QSerialPort::EvenParity;
    else if (p == u'o') parity = QSerialPort::OddParity;
    else if (p == u'm') parity = QSerialPort::MarkParity;
    else if (p == u's') parity = QSerialPort::SpaceParity;
    else throw portError(380);

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) throw portError(380);

    QSerialPort::StopBits stop;
    const QString s = parts[3].trimmed();
    if (s == u'1') stop = QSerialPort::OneStop;
    else if (s == QStringLiteral("1.5")) stop = QSerialPort::OneAndHalfStop;
    else if (s == u'2') stop = QSerialPort::TwoStop;
    else throw portError(380);

    // All four parts have passed by here, so a refused text such as "9600,n,8" (three parts) or
    // "9600,n,9,1" (data bits above 8) leaves the earlier settings whole.
    baud_ = baud;
    parity_ = parity;
    dataBits_ = static_cast<QSerialPort::DataBits>(bits);
    stopBits_ = stop;
    settings_ = settings;
    if (port_.isOpen()) apply();
}

void SerialComm::apply() {
    port_.setBaudRate(baud_);
    port_.setParity(parity_);
    port_.setDataBits(dataBits_);
    port_.setStopBits(stopBits_);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

bool SerialComm::portOpen() const { return port_.isOpen(); }

void SerialComm::setPortOpen(bool open) {
    if (!open) {
        if (port_.isOpen()) port_.close();
        return;
    }
    if (port_.isOpen()) return;
    const QString device = deviceFor(commPort_);
    if (!QFileInfo::exists(device)) throw portError(8002);
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) {
        // Read before clearError(), which resets it.
        const auto err = port_.error();
        port_.clearError();
        if (err == QSerialPort::DeviceNotFoundError) throw portError(8002);
        if (err == QSerialPort::PermissionError) throw portError(8005);
        throw portError(8012);
    }
    apply();
}

void SerialComm::setInputLen(int n) {
    if (n < 0) throw portError(380);
    inputLen_ = n;
}

void SerialComm::requireOpen() const {
    if (!port_.isOpen()) throw portError(8018);
}

void SerialComm::output(const QString& text) { output(Cp1252::encode(text)); }

void SerialComm::output(const QByteArray& bytes) {
    requireOpen();
    port_.write(bytes);
    // Without an event loop the bytes would wait in Qt's buffer: hand them to the device now.
    while (port_.bytesToWrite() > 0 && port_.waitForBytesWritten(1000)) {
    }
}

void SerialComm::pull() {
    // Moves what the device holds into the port's buffer, without waiting; the notice it raises
    // is the reader's own, not an arrival.
    leyendo_ = true;
    while (port_.waitForReadyRead(0)) {
    }
    leyendo_ = false;
}

void SerialComm::setOnComm(std::function<void()> aviso) {
    onComm_ = std::move(aviso);
    if (conectado_) return;
    conectado_ = true;
    // Connected once only; the lambda looks up onComm_ at each arrival, so later calls just swap
    // the function and do not cause double notices.
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] {
        if (!leyendo_ && onComm_) onComm_();
    });
}

QString SerialComm::input() {
    requireOpen();
    pull();
    // One byte is one character in Windows-1252, so the length counts both: with inputLen_ 1 and
    // "AB" waiting, this call gives "A" and the next "B".
    const QByteArray bytes = inputLen_ > 0 ? port_.read(inputLen_) : port_.readAll();
    return Cp1252::decode(bytes);
}

int SerialComm::inBufferCount() {
    requireOpen();
    pull();
    return static_cast<int>(port_.bytesAvailable());
}

bool SerialComm::waitForInput(int msecs) {
    requireOpen();
    // Bytes already buffered raise no new readyRead, so waiting for one could run out the time
    // with input at hand. Nothing is consumed here.
    if (port_.bytesAvailable() > 0) return true;
    return port_.waitForReadyRead(msecs);
}

}  // namespace telvar
