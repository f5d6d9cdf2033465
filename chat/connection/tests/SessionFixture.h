// What the connection's tests share besides the callback recorder: a
// bounded pump of the GUI thread's hand-over, a raw protocol peer, and a
// fixture with a loopback chat server and a module.
#pragma once

#include "chat/connection/D6DLLSynchronizer.h"
#include "chat/connection/tests/CallbackRecorder.h"
#include "chat/connection/unitClientXMLServer.h"
#include "platform/rtl/Threads.h"
#include "tools/chatserver/ChatServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace chat::testing {

// ---- waiting with a bound ------------------------------------------------

// Runs the hand-over calls of the reader until done() holds or 5 s passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        rtl::CheckSynchronize(5);
    }
    return true;
}

inline bool PumpUntilEvent(const std::string& event) {
    return PumpUntil(
        [&] { return std::find(Events.begin(), Events.end(), event) != Events.end(); });
}

// Keeps the hand-over running for a while, for "nothing else happens".
inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

// Fails the test and calls release (which must unblock the step) when the
// guarded step takes longer than its bound.
class TWatchdog {
public:
    explicit TWatchdog(std::function<void()> release, int timeoutMs = 10000)
        : thread_([this, release = std::move(release), timeoutMs] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return disarmed_; })) {
                  ADD_FAILURE() << "a step that must not block was still blocked";
                  release();
              }
          }) {}
    ~TWatchdog() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool disarmed_ = false;
    std::thread thread_;
};

// ---- a peer that speaks the protocol over a raw socket ---------------------

class TRawPeer {
public:
    explicit TRawPeer(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~TRawPeer() { Close(); }

    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // One request, framed as the client frames it.
    void Send(const std::string& request) {
        std::string bytes = "<protocol>" + request + "</protocol>" + std::string("\0\r\n", 3);
        EXPECT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // The next NUL-terminated message, pumping the hand-over while waiting.
    std::optional<std::string> Read(int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t end;
        while ((end = pending_.find('\0')) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            rtl::CheckSynchronize(0);
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return std::nullopt;
            pending_.append(chunk, size_t(n));
        }
        std::string message = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return message;
    }
    // Logs in and enters a room; both must succeed.
    void Enter(const std::string& nick, const std::string& room = "lobby") {
        Send("<login nickName=\"" + nick + "\" domainName=\"chat\" domainPassword=\"\" sid=\"\"/>");
        EXPECT_EQ(Read().value_or(""),
                  "<protocol><response action=\"login\" sid=\"\" errorCode=\"0\"/></protocol>");
        Send("<roomLogin room=\"" + room + "\" password=\"\" sid=\"\"/>");
        EXPECT_EQ(Read().value_or(""),
                  "<protocol><response action=\"roomLogin\" sid=\"\" errorCode=\"0\"/></protocol>");
    }

private:
    int fd_ = -1;
    std::string pending_;
};

// ---- the fixture -----------------------------------------------------------

// The framing of a request on the wire.
inline std::string Framed(const std::string& request) {
    return "<protocol>" + request + "</protocol>" + std::string("\0\r\n", 3);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRecorder();
        StartServer({});
        module = std::make_unique<TclientXMLServer>();
    }
    void TearDown() override {
        module.reset();
        server.reset();
        SyncHelper().SetPoster(nullptr);
        RemoveRecorder();
    }

    void StartServer(chatserver::TChatServerOptions options) {
        server.reset();
        server = std::make_unique<chatserver::TChatServer>(std::move(options));
        port = server->Start();
    }
    // Connects the module and waits for the connected callback.
    void ConnectModule() {
        module->Connect("127.0.0.1", port);
        ASSERT_EQ(Events, std::vector<std::string>{"connected 1"}) << module->LastError;
        Events.clear();
    }
    // Connects, logs in as nick and enters room, then forgets the events.
    void Enter(const std::string& nick = "alice", const std::string& room = "lobby") {
        ConnectModule();
        module->Login(nick, "chat", "", "");
        ASSERT_TRUE(PumpUntilEvent("login 0"));
        module->RoomLogin(room, "", "");
        ASSERT_TRUE(PumpUntilEvent("roomLogin 0"));
        Events.clear();
        Texts.clear();
    }
    // Waits until the server has received `count` bytes on a connection.
    bool ServerReceived(size_t count, size_t connection = 0) {
        return PumpUntil([&] { return server->RawInput(connection).size() >= count; });
    }

    std::unique_ptr<chatserver::TChatServer> server;
    uint16_t port = 0;
    std::unique_ptr<TclientXMLServer> module;
};

} // namespace chat::testing
