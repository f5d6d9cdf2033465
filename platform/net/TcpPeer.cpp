/*
 * Moves bytes over one blocking connected socket, with fd_ at -1 marking it closed. Each method
 * tests for that first, so calls after Close give an empty result or false instead of touching a
 * descriptor number the system may have reused.
 */
#include "platform/net/TcpPeer.h"

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

TTcpPeer::~TTcpPeer() {
    Close();
}

std::string TTcpPeer::Receive() {
    if (fd_ < 0) return {};
    std::string bytes(65536, '\0');
    ssize_t n = ::recv(fd_, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

std::string TTcpPeer::ReceiveArrived(size_t maxBytes) {
    std::string bytes;
    char chunk[4096];
    ssize_t n;
    // MSG_DONTWAIT makes recv fail once nothing is queued, which ends the loop just as the end of
    // the stream does.
    while (fd_ >= 0 && bytes.size() < maxBytes &&
           (n = ::recv(fd_, chunk, std::min(sizeof chunk, maxBytes - bytes.size()), MSG_DONTWAIT)) >
               0)
        bytes.append(chunk, static_cast<size_t>(n));
    return bytes;
}

bool TTcpPeer::Send(std::string_view bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

void TTcpPeer::Close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
}

} // namespace net
