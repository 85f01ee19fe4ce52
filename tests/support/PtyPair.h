#pragma once
// A pseudo-terminal pair for serial port tests: the program opens the slave as its port, the
// test plays the device on the master.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace telvar::test {

class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master_, &slave_, name, &raw, nullptr) == 0) slaveName_ = QString::fromLocal8Bit(name);
    }
    ~PtyPair() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return !slaveName_.isEmpty(); }
    const QString& slaveName() const { return slaveName_; }
    void send(const QByteArray& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), bytes.size()); }
    // Reads until n bytes came or the device stays silent for two seconds.
    QByteArray receive(int n) {
        QByteArray got;
        while (got.size() < n) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            char buf[256];
            const auto r = ::read(master_, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, r);
        }
        return got;
    }
    // Everything the program sent, however long: waits up to a second for the first byte, then
    // reads until the line stays silent for 20 ms.
    QByteArray received() {
        QByteArray got;
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, got.isEmpty() ? 1000 : 20) <= 0) break;
            char buf[256];
            const auto r = ::read(master_, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, r);
        }
        return got;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slaveName_;
};

}  // namespace telvar::test
