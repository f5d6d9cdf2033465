// A listening socket on 127.0.0.1 with a port chosen by the system, the
// bounded socket helpers the networking tests use as the peer, and a
// one-shot HTTP server.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace net::testing {

class TLoopbackListener {
public:
    TLoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~TLoopbackListener() { Close(); }

    int32_t Port() const { return port_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // The next connection, or -1 after timeoutMs.
    int Accept(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return -1;
        return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int fd_ = -1;
    int32_t port_ = 0;
};

inline void SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Reads until `count` bytes arrived, the peer closed or timeoutMs passed
// without data.
inline std::string ReceiveUpTo(int fd, size_t count, int timeoutMs = 5000) {
    std::string bytes;
    char chunk[4096];
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) break;
        ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

// Answers one HTTP request with the given status and body and keeps the
// request it read.
class TOneShotHttpServer {
public:
    TOneShotHttpServer(std::string status, std::string body)
        : thread_([this, status = std::move(status), body = std::move(body)] {
              int fd = listener_.Accept();
              if (fd < 0) return;
              request_ = ReadRequest(fd);
              SendAll(fd, "HTTP/1.1 " + status +
                              "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + body);
              ::close(fd);
          }) {}
    ~TOneShotHttpServer() {
        if (thread_.joinable()) thread_.join();
    }

    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(listener_.Port()) + "/news";
    }
    // Only after the exchange is over.
    const std::string& Request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    static std::string ReadRequest(int fd) {
        std::string request;
        size_t headerEnd;
        while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos) {
            std::string more = ReceiveUpTo(fd, 1);
            if (more.empty()) return request;
            request += more;
        }
        size_t length = 0;
        size_t at = request.find("Content-Length: ");
        if (at != std::string::npos) length = std::stoul(request.substr(at + 16));
        size_t have = request.size() - headerEnd - 4;
        if (have < length) request += ReceiveUpTo(fd, length - have);
        return request;
    }

    TLoopbackListener listener_;
    std::string request_;
    std::thread thread_;
};

} // namespace net::testing
