// One connection a TTcpServer accepted: reads of what has arrived, writes
// that either deliver every byte or report the peer gone (a peer that takes
// no bytes for the server's send time-out counts as gone), and a close that
// ends both directions. Used by the thread that serves the connection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

class TTcpPeer {
public:
    TTcpPeer(const TTcpPeer&) = delete;
    TTcpPeer& operator=(const TTcpPeer&) = delete;
    ~TTcpPeer(); // closes

    // The bytes that have arrived (at most 64 KB), waiting for some when
    // none have; empty at the end of the stream, after a failure or once
    // closed.
    std::string Receive();
    // The bytes that have already arrived, at most maxBytes, without waiting.
    std::string ReceiveArrived(size_t maxBytes);
    // Sends every byte; False when the peer is gone or closed.
    bool Send(std::string_view bytes);
    // Ends both directions and closes the socket; later calls do nothing.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    friend class TTcpServer;
    explicit TTcpPeer(int fd) : fd_(fd) {}

    int fd_;
};

} // namespace net
