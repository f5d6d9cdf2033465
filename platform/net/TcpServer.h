// A TCP server socket on 127.0.0.1 for one serving thread: it listens,
// waits until a peer connects or one of its connections has something to
// read (bytes, its end or an error), and accepts; any other thread can wake
// the waiting one (to hand it work). Errors raise ENetError.
#pragma once

#include "platform/net/TcpPeer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace net {

class TTcpServer {
public:
    TTcpServer() = default;
    TTcpServer(const TTcpServer&) = delete;
    TTcpServer& operator=(const TTcpServer&) = delete;
    ~TTcpServer(); // closes

    // Seconds that a Send on an accepted connection may wait for the peer
    // to take bytes before the peer counts as gone.
    int32_t SendTimeout = 5;

    // Listens on 127.0.0.1 at port (0: the system chooses one) and returns
    // the port. Raises ENetError when the port cannot be bound.
    uint16_t Listen(uint16_t port);
    // Stops listening; accepted connections stay open.
    void Close();

    // What a Wait saw: a peer waiting to be accepted, and for each of the
    // connections given (in their order) whether it has something to read.
    struct TEvents {
        bool Incoming = false;
        std::vector<bool> Readable;
    };
    // Waits until one of these happens or Wake is called.
    TEvents Wait(const std::vector<const TTcpPeer*>& connections);
    // The next peer that connected; none when no peer waits.
    std::unique_ptr<TTcpPeer> Accept();
    // Makes the current (or the next) Wait return; safe from any thread
    // while the server listens.
    void Wake();

private:
    int listener_ = -1;
    int wakeRead_ = -1, wakeWrite_ = -1;
};

} // namespace net
