// A TCP client over IPv4 with a connect time-out, NUL- (or any byte-)
// terminated line reads without a time-out and line writes ending in CR LF.
// One thread may block in ReadLn while another writes, tests Connected() or
// calls Shutdown() to wake the reader; Connect and Disconnect belong to the
// owner's thread and must not race with a read in progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace net {

class TTcpClient {
public:
    TTcpClient() = default;
    TTcpClient(const TTcpClient&) = delete;
    TTcpClient& operator=(const TTcpClient&) = delete;
    ~TTcpClient(); // closes the socket without firing OnDisconnected

    std::string Host;
    int32_t Port = 0;
    // Milliseconds; 0 or less waits as long as the system does.
    int32_t ConnectTimeout = 0;

    // Fired inside Connect once the connection is up, and inside Disconnect
    // when it closes an open socket.
    std::function<void()> OnConnected;
    std::function<void()> OnDisconnected;

    // Resolves Host, connects and fires OnConnected. Raises ENetError when
    // the client already holds a socket, the name does not resolve or the
    // connection is refused, EConnectTimeout when the time-out passes.
    void Connect();
    // True from a successful Connect until Disconnect, Shutdown, the end of
    // the stream or a read or write error.
    bool Connected() const { return connected_.load(); }
    // Tells the peer (FIN), closes the socket and fires OnDisconnected; does
    // nothing while no socket is open.
    void Disconnect();
    // Ends both directions of the connection but keeps the socket open: a
    // read blocked in another thread returns at once with EConnClosed.
    void Shutdown();

    // Reads up to the next terminator, consumes it and returns the bytes
    // before it unchanged. Waits without a time-out. A line of more than
    // maxLength bytes (16384 when maxLength <= 0) is read up to its
    // terminator and dropped, never buffered whole, and raises ELineTooLong
    // ("Max line length exceeded."); the next read starts after it. Raises
    // EConnClosed at the end of the stream, ENetError on a socket error.
    std::string ReadLn(char terminator, int32_t maxLength);
    // Sends the bytes of text followed by CR LF. A failed send raises
    // ENetError and shuts the connection down as Shutdown does, so that a
    // read blocked in another thread ends too.
    void WriteLn(std::string_view text);

private:
    // Receives more bytes into buffer_; raises at the end of the stream.
    void Receive();
    void CloseSocket();

    int fd_ = -1;
    std::atomic<bool> connected_ = false;
    std::string buffer_; // received bytes not yet returned by ReadLn
};

} // namespace net
