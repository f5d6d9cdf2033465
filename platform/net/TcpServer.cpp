/*
 * Runs the accepting side of a loopback server around one poll call. Listen, which must come
 * first, opens the listening socket and a pipe. Wait polls both along with the given connections,
 * so a byte that Wake writes to the pipe ends the wait.
 */
#include "platform/net/TcpServer.h"

#include "platform/net/NetError.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

TTcpServer::~TTcpServer() {
    Close();
}

uint16_t TTcpServer::Listen(uint16_t port) {
    Close();
    // Non-blocking, so that a peer giving up between Wait and Accept leaves
    // Accept with nothing rather than blocked.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    int wake[2];
    // The chain stops at its first failure and pipe2 comes last, so on failure only the listener
    // can need closing.
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Close();
        throw ENetError("Cannot listen on 127.0.0.1:" + std::to_string(port) + ".");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    return ntohs(address.sin_port);
}

void TTcpServer::Close() {
    for (int* fd : {&listener_, &wakeRead_, &wakeWrite_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

TTcpServer::TEvents TTcpServer::Wait(const std::vector<const TTcpPeer*>& connections) {
    std::vector<pollfd> polled = {{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const TTcpPeer* connection : connections)
        polled.push_back({connection->fd_, POLLIN, 0});
    while (::poll(polled.data(), polled.size(), -1) < 0 && errno == EINTR) {
    }
    // Empties the pipe, so several Wakes before this point end only one Wait; read fails on the
    // empty non-blocking pipe and stops the loop.
    char drain[64];
    while (::read(wakeRead_, drain, sizeof drain) > 0) {
    }
    TEvents events;
    events.Incoming = (polled[1].revents & POLLIN) != 0;
    // Entries 0 and 1 are the pipe and the listener, so connection i is at i + 2. poll skips
    // negative descriptors, so a closed peer gives false.
    for (size_t i = 0; i < connections.size(); ++i)
        events.Readable.push_back(polled[i + 2].revents != 0);
    return events;
}

std::unique_ptr<TTcpPeer> TTcpServer::Accept() {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    timeval timeout{SendTimeout, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return std::unique_ptr<TTcpPeer>(new TTcpPeer(fd));
}

void TTcpServer::Wake() {
    char byte = 1;
    // A full pipe makes the write fail without blocking, but the bytes already there wake the
    // waiter just the same.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

} // namespace net
