#pragma once
// The listening socket of the fake peers of these tests: the loopback, a free port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace telvar::test {

// Answers the socket listening for one connection and sets `puerto` to the port it got.
inline int EscucharLoopback(int& puerto) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t l = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &l);
    puerto = ntohs(a.sin_port);
    ::listen(fd, 1);
    return fd;
}

}  // namespace telvar::test
