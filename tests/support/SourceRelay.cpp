/*
 * Forwards TCP data between clients and one server, with a thread that accepts and one more thread
 * per connection. Each pump thread reads both sockets, stamps what it read with a due time, and
 * writes it to the other side once that time has come. The counters and the stop flag are atomics
 * shared by the threads, while the mutex guards only the list of pump threads. Destruction raises
 * the flag and joins the threads, so it waits for data still held in the queues.
 */
#include "SourceRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>

namespace telvar::test {
namespace {

sockaddr_in address(const QString& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    // inet_pton accepts numeric addresses only, so a host name such as localhost throws.
    if (inet_pton(AF_INET, host.toLatin1().constData(), &a.sin_addr) != 1)
        throw std::runtime_error("not an IPv4 address: " + host.toStdString());
    return a;
}

using Clock = std::chrono::steady_clock;

struct Piece {
    Clock::time_point due;
    std::string data;
};

// Sends what is due in `queue` to `fd`; false when the peer is gone.
bool flush(std::deque<Piece>& queue, int fd, Clock::time_point now) {
    // Every piece gets the same delay, so the queue is already in due order and looking at the
    // front is enough.
    while (!queue.empty() && queue.front().due <= now) {
        const std::string& d = queue.front().data;
        for (std::size_t sent = 0; sent < d.size();) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error result; otherwise SIGPIPE could end the test process.
            const ssize_t w = ::send(fd, d.data() + sent, d.size() - sent, MSG_NOSIGNAL);
            if (w <= 0) return false;
            sent += std::size_t(w);
        }
        queue.pop_front();
    }
    return true;
}

}  // namespace

// Half a millisecond is 5e5 nanoseconds, so a round trip of 3 ms holds each piece 1,500,000 ns per
// direction. Negative values count as zero.
SourceRelay::SourceRelay(const QString& source, const QString& serverHost, int serverPort, double roundTripMs)
    : source_(source), serverHost_(serverHost), serverPort_(serverPort),
      half_(std::int64_t(std::max(0.0, roundTripMs) * 5e5)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    sockaddr_in a = address(QStringLiteral("127.0.0.1"), 0);
    socklen_t n = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(a.sin_port);
    // Started last, because the thread uses listener_ at once.
    acceptor_ = std::thread([this] { accepting(); });
}

SourceRelay::~SourceRelay() {
    stop_ = true;
    // The acceptor goes first: once it has ended no pump can be added, and the list can be joined.
    // Pumps never take the mutex, so holding it here cannot block them.
    acceptor_.join();
    ::close(listener_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::thread& t : pumps_) t.join();
}

void SourceRelay::accepting() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stop_ when no client comes.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        pumps_.emplace_back([this, client] { pumping(client); });
    }
}

// One connection: each side's data waits in its queue until its time (at once without a delay),
// then goes on.
void SourceRelay::pumping(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from = address(source_, 0);
    sockaddr_in to = address(serverHost_, serverPort_);
    // Binding before connecting fixes the source address the server sees; port 0 leaves the port
    // free.
    if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        return;
    }
    // Without TCP_NODELAY small pieces could be held back by the system, adding delay beyond the
    // one asked for.
    int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++connections_;
    std::deque<Piece> toServer, toClient;
    bool answered = true;  // the server spoke last: the client's next word starts a round trip
    char buffer[65536];
    bool open = true;
    while (open && !stop_) {
        const Clock::time_point now = Clock::now();
        if (!flush(toServer, server, now) || !flush(toClient, client, now)) break;
        Clock::time_point next = Clock::time_point::max();
        for (const auto* q : {&toServer, &toClient})
            if (!q->empty()) next = std::min(next, q->front().due);
        timespec wait{0, 50'000'000};
        if (next != Clock::time_point::max()) {
            // Sleeps until the earliest due piece, at most 50 ms so stop_ is still seen, and not
            // at all if it is overdue. ppoll takes nanoseconds; a 0.5 ms round trip needs waits of
            // 250,000 ns, which poll's whole milliseconds cannot express.
            const auto ns = std::clamp<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count(), 0,
                                                     50'000'000);
            wait = {0, long(ns)};
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::ppoll(p, 2, &wait, nullptr) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors are read too, so that recv reports the end of the connection.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = ::recv(p[i].fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                open = false;
                // The other socket still gets its turn in this pass, so data it has ready is
                // queued.
                continue;
            }
            const bool fromClient = i == 0;
            // Two client pieces, a reply in three pieces and another client piece make 2 round
            // trips: only the first and the last client piece find answered true.
            if (fromClient && answered) ++roundTrips_;
            answered = !fromClient;
            (fromClient ? toServer : toClient).push_back({Clock::now() + half_, std::string(buffer, std::size_t(got))});
        }
    }
    // What was already on its way still arrives.
    while (!toServer.empty() || !toClient.empty()) {
        // Due times hold here as well, so the last pieces arrive no earlier than the others would.
        const Clock::time_point now = Clock::now();
        if (!flush(toServer, server, now) || !flush(toClient, client, now)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ::close(server);
    ::close(client);
}

}  // namespace telvar::test
