/*
 * A blocking TCP client for lines of text. Connect resolves Host and opens the socket, ReadLn cuts
 * lines out of buffer_, which Receive refills, and WriteLn sends a whole line before returning. A
 * non-negative fd_ means a socket is held, while connected_ drops as soon as the connection is
 * known to be finished. After Shutdown or a failed read the two differ, and Disconnect must close
 * the old socket before Connect works again.
 */
#include "platform/net/TcpClient.h"

#include "platform/net/NetError.h"

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

#include <fcntl.h>

namespace net {

namespace {

constexpr int32_t DefaultMaxLineLength = 16384;
constexpr size_t ReceiveChunk = 65536;

[[noreturn]] void RaiseSocketError(const char* what, int error) {
    throw ENetError(std::string(what) + ": " + std::generic_category().message(error));
}

void SetBlocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// Connects one socket to one address, waiting at most timeoutMs (no limit
// when <= 0). Returns the connected socket or raises.
int ConnectTo(const addrinfo& address, int32_t timeoutMs) {
    int fd = ::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) RaiseSocketError("Socket error", errno);
    // A non-blocking connect returns at once with EINPROGRESS, which lets poll apply the time
    // limit.
    SetBlocking(fd, false);
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            while ((ready = ::poll(&p, 1, timeoutMs > 0 ? timeoutMs : -1)) < 0 && errno == EINTR) {
            }
            if (ready == 0) {
                ::close(fd);
                throw EConnectTimeout("Connect timed out.");
            }
            socklen_t size = sizeof error;
            error = ready < 0 ? errno : 0;
            // A failed attempt also wakes poll, so SO_ERROR tells the outcome; zero means the
            // connection is up.
            if (ready > 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        }
    }
    if (error != 0) {
        ::close(fd);
        RaiseSocketError("Socket error", error);
    }
    // Receive and WriteLn count on a blocking socket: they would treat EAGAIN as an error.
    SetBlocking(fd, true);
    return fd;
}

} // namespace

TTcpClient::~TTcpClient() {
    if (fd_ >= 0) CloseSocket();
}

void TTcpClient::Connect() {
    if (fd_ >= 0) throw ENetError("Already connected.");
    if (Port < 0 || Port > 65535) throw ENetError("Invalid port " + std::to_string(Port) + ".");
    addrinfo hints{};
    // Only IPv4 addresses are asked for, and only the first one found is tried.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = ::getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
    if (status != 0)
        throw ENetError("Cannot resolve host \"" + Host + "\": " + ::gai_strerror(status));
    int fd = -1;
    try {
        fd = ConnectTo(*found, ConnectTimeout);
    } catch (...) {
        ::freeaddrinfo(found);
        throw;
    }
    ::freeaddrinfo(found);
    // Set only after success, so a failed Connect can simply be called again.
    fd_ = fd;
    buffer_.clear();
    connected_ = true;
    if (OnConnected) OnConnected();
}

void TTcpClient::Disconnect() {
    if (fd_ < 0) return;
    CloseSocket();
    // Runs with fd_ already reset, so the handler may call Connect. The destructor does not run
    // it.
    if (OnDisconnected) OnDisconnected();
}

void TTcpClient::Shutdown() {
    connected_ = false;
    // The descriptor stays open, so its number cannot be reused under a read blocked in another
    // thread.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void TTcpClient::CloseSocket() {
    connected_ = false;
    ::shutdown(fd_, SHUT_RDWR);
    // Unread bytes at close make the system reset the connection, which can
    // cost the peer the last bytes this side sent: read them away first.
    char sink[4096];
    // At most 64 reads of 4096 bytes, 256 KiB, so a peer that keeps sending cannot hold up the
    // close.
    for (int i = 0; i < 64 && ::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

void TTcpClient::Receive() {
    if (fd_ < 0) throw ENetError("Not connected.");
    char chunk[ReceiveChunk];
    ssize_t n;
    while ((n = ::recv(fd_, chunk, sizeof chunk, 0)) < 0 && errno == EINTR) {
    }
    // An unfinished last line stays in buffer_ and is not returned; ReadLn passes this exception
    // on.
    if (n == 0) {
        connected_ = false;
        throw EConnClosed("Connection closed gracefully.");
    }
    if (n < 0) {
        int error = errno;
        connected_ = false;
        RaiseSocketError("Socket error", error);
    }
    buffer_.append(chunk, static_cast<size_t>(n));
}

std::string TTcpClient::ReadLn(char terminator, int32_t maxLength) {
    const size_t limit = static_cast<size_t>(maxLength > 0 ? maxLength : DefaultMaxLineLength);
    size_t scanned = 0;
    for (;;) {
        size_t end = buffer_.find(terminator, scanned);
        // The limit leaves out the terminator: with a limit of 5, "hello" passes and "hello!" is
        // too long. Only the terminator is removed, so with '\n' a preceding '\r' stays in the
        // line.
        if (end != std::string::npos && end <= limit) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        if (end != std::string::npos || buffer_.size() > limit) break;
        // Bytes already searched are not searched again after the next Receive.
        scanned = buffer_.size();
        Receive();
    }
    // Over-long: drop everything up to the terminator, a chunk at a time.
    size_t end;
    while ((end = buffer_.find(terminator)) == std::string::npos) {
        buffer_.clear();
        Receive();
    }
    // What follows the terminator is kept, so the next ReadLn starts at the following line.
    buffer_.erase(0, end + 1);
    throw ELineTooLong("Max line length exceeded.");
}

void TTcpClient::WriteLn(std::string_view text) {
    if (fd_ < 0) throw ENetError("Not connected.");
    std::string bytes;
    bytes.reserve(text.size() + 2);
    bytes.append(text).append("\r\n");
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE.
        // One send may take only part: if 4 of 10 bytes go, the next starts at offset 4.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            // The connection is gone: a read blocked in another thread
            // learns it now rather than never.
            Shutdown();
            RaiseSocketError("Socket error", error);
        }
        sent += static_cast<size_t>(n);
    }
}

} // namespace net
