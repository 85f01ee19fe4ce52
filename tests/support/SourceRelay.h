#pragma once
// Connections that reach the server from another loopback address, as a workstation on another
// computer of the office would: the relay takes connections on 127.0.0.1 at port() and opens
// each one to the server from `source` (127.0.0.2, ...), which is the address the server sees.
// A loopback connection otherwise always comes from 127.0.0.1, whatever address it is made to.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace telvar::test {

class SourceRelay {
public:
    SourceRelay(const QString& source, const QString& serverHost, int serverPort);
    ~SourceRelay();
    SourceRelay(const SourceRelay&) = delete;
    SourceRelay& operator=(const SourceRelay&) = delete;

    int port() const { return port_; }

private:
    void accepting();
    void pumping(int client);

    QString source_, serverHost_;
    int serverPort_ = 0;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
    std::thread acceptor_;
};

}  // namespace telvar::test
