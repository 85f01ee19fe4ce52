#include "SourceRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace telvar::test {
namespace {

sockaddr_in address(const QString& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host.toStdString());
    return a;
}

}  // namespace

SourceRelay::SourceRelay(const QString& source, const QString& serverHost, int serverPort)
    : source_(source), serverHost_(serverHost), serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = address(QStringLiteral("127.0.0.1"), 0);
    socklen_t n = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accepting(); });
}

SourceRelay::~SourceRelay() {
    stop_ = true;
    acceptor_.join();
    ::close(listener_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : pumps_) t.join();
}

void SourceRelay::accepting() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        pumps_.emplace_back([this, client] { pumping(client); });
    }
}

void SourceRelay::pumping(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from = address(source_, 0);
    sockaddr_in to = address(serverHost_, serverPort_);
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        return;
    }
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[16384];
    bool open = true;
    while (open && !stop_) {
        if (::poll(p, 2, 50) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = ::read(p[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                open = false;
                break;
            }
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t w = ::write(p[1 - i].fd, buffer + sent, size_t(got - sent));
                if (w <= 0) {
                    open = false;
                    break;
                }
                sent += w;
            }
        }
    }
    ::close(server);
    ::close(client);
}

}  // namespace telvar::test
