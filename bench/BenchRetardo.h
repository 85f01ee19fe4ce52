#pragma once
// A link of a given round trip between the bench's processes and its private server, made on
// loopback by the bench itself: a relay that takes each connection on a port of its own and holds
// every piece of data half the round trip in each direction before passing it on, as a LAN
// between a workstation and the company's server does. It counts the round trips it carried:
// each time a client speaks again after the server answered it, on any of its connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace telvar::bench {

class Retardo {
public:
    // Listens on a free loopback port and passes what comes to `puertoServidor`, holding it
    // `idaVueltaMs` / 2 each way.
    Retardo(int puertoServidor, double idaVueltaMs) : servidor_(puertoServidor), medio_(std::chrono::nanoseconds(std::int64_t(idaVueltaMs * 5e5))) {
        escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int uno = 1;
        ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t n = sizeof a;
        if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escucha_, 64) != 0 ||
            ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
            std::perror("relay");
            std::exit(1);
        }
        puerto_ = ntohs(a.sin_port);
        aceptador_ = std::thread([this] { Aceptar(); });
    }
    ~Retardo() {
        fin_ = true;
        ::shutdown(escucha_, SHUT_RDWR);
        ::close(escucha_);
        aceptador_.join();
        for (std::thread& t : enlaces_) t.join();
    }
    Retardo(const Retardo&) = delete;
    Retardo& operator=(const Retardo&) = delete;

    int Puerto() const { return puerto_; }
    long long IdasVueltas() const { return idasVueltas_; }
    long long Conexiones() const { return conexiones_; }

private:
    using Reloj = std::chrono::steady_clock;
    struct Trozo {
        Reloj::time_point cuando;
        std::string datos;
    };

    void Aceptar() {
        for (;;) {
            const int c = ::accept(escucha_, nullptr, nullptr);
            if (c < 0) return;
            if (fin_) {
                ::close(c);
                return;
            }
            const int s = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(std::uint16_t(servidor_));
            if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(s);
                ::close(c);
                continue;
            }
            int uno = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
            ++conexiones_;
            enlaces_.emplace_back([this, c, s] { Enlace(c, s); });
        }
    }

    // One connection: each side's data waits in its queue until its time, then goes on.
    void Enlace(int cliente, int servidor) {
        std::deque<Trozo> alServidor, alCliente;
        bool respondio = true;  // the server spoke last: the client's next word starts a round trip
        char buf[65536];
        bool abierto = true;
        while (abierto || !alServidor.empty() || !alCliente.empty()) {
            const Reloj::time_point ahora = Reloj::now();
            for (auto* q : {&alServidor, &alCliente}) {
                const int destino = q == &alServidor ? servidor : cliente;
                while (!q->empty() && q->front().cuando <= ahora) {
                    const std::string& d = q->front().datos;
                    for (std::size_t hecho = 0; hecho < d.size();) {
                        const ssize_t w = ::send(destino, d.data() + hecho, d.size() - hecho, MSG_NOSIGNAL);
                        if (w <= 0) {
                            abierto = false;
                            q->clear();
                            break;
                        }
                        hecho += std::size_t(w);
                    }
                    if (!q->empty()) q->pop_front();
                }
            }
            if (!abierto) break;
            Reloj::time_point siguiente = Reloj::time_point::max();
            for (auto* q : {&alServidor, &alCliente})
                if (!q->empty()) siguiente = std::min(siguiente, q->front().cuando);
            timespec espera{0, 50'000'000};
            if (siguiente != Reloj::time_point::max()) {
                const auto ns = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(siguiente - ahora).count());
                espera = {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
            }
            pollfd f[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
            if (::ppoll(f, 2, &espera, nullptr) < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (!(f[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t r = ::recv(f[i].fd, buf, sizeof buf, 0);
                if (r <= 0) {
                    abierto = false;
                    continue;
                }
                const bool delCliente = i == 0;
                if (delCliente && respondio) ++idasVueltas_;
                respondio = !delCliente;
                (delCliente ? alServidor : alCliente).push_back({Reloj::now() + medio_, std::string(buf, std::size_t(r))});
            }
            if (fin_ && alServidor.empty() && alCliente.empty()) break;
        }
        ::close(cliente);
        ::close(servidor);
    }

    int servidor_;
    std::chrono::nanoseconds medio_;
    int escucha_ = -1;
    int puerto_ = 0;
    std::atomic<bool> fin_{false};
    std::atomic<long long> idasVueltas_{0}, conexiones_{0};
    std::thread aceptador_;
    std::vector<std::thread> enlaces_;
};

}  // namespace telvar::bench
