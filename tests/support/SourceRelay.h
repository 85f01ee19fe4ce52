#pragma once
// A relay on loopback between a client and a server, in two uses:
// - connections that reach the server from another loopback address, as a workstation on another
//   computer of the office would: it opens each one to the server from `source` (127.0.0.2, ...),
//   which is the address the server sees (a loopback connection otherwise always comes from
//   127.0.0.1, whatever address it is made to);
// - a link of a given round trip, as a LAN between a workstation and the company's server: every
//   piece of data is held `roundTripMs` / 2 in each direction before it goes on, and the round
//   trips carried are counted (each time a client speaks again after the server answered it, on
//   any of its connections).
// It takes connections on 127.0.0.1 at port().
#include <QString>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace telvar::test {

class SourceRelay {
public:
    SourceRelay(const QString& source, const QString& serverHost, int serverPort, double roundTripMs = 0);
    ~SourceRelay();
    SourceRelay(const SourceRelay&) = delete;
    SourceRelay& operator=(const SourceRelay&) = delete;

    int port() const { return port_; }
    long long roundTrips() const { return roundTrips_; }
    long long connections() const { return connections_; }

private:
    void accepting();
    void pumping(int client);

    QString source_, serverHost_;
    int serverPort_ = 0;
    std::chrono::nanoseconds half_{0};
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> roundTrips_{0}, connections_{0};
    std::mutex mutex_;
    std::vector<std::thread> pumps_;
    std::thread acceptor_;
};

}  // namespace telvar::test
