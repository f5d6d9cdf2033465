// A loopback chat server for tests and local runs: the server side of the
// chat client's protocol on 127.0.0.1 (domain login with its error codes,
// rooms, server information, user lists, room and user messages, the
// notices of users entering and leaving), plus levers that make it send the
// server's disconnect notice, an administrator ban, raw bytes, or close a
// connection without a word. Every message it sends ends in one NUL byte.
#pragma once

#include "platform/net/TcpServer.h"
#include "tools/chatserver/RequestScanner.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace chatserver {

// Error codes the server answers with.
enum : int32_t {
    ErrorNone = 0,
    ErrorNotLoggedIn = 1, // a request that needs a domain login
    ErrorBadPassword = 11,
    ErrorNickInUse = 12, // also for "server", the sender of the server's notices
    ErrorNickTooShort = 13,
    ErrorNoNick = 14,
    ErrorDomainFull = 15,
    ErrorBadRoomLogin = 21,
    ErrorRoomFull = 22,
    ErrorRoomDelivery = 23,
};

struct TChatRoomOptions {
    std::string Name{};
    std::string Password{};
    int32_t Capacity = 0; // 0: no limit
    std::string Category{}, Content{}, Language{};
};

struct TChatServerOptions {
    std::string DomainName = "chat";
    std::string DomainPassword;
    int32_t MaxClients = 100; // logged-in users of the domain
    std::vector<TChatRoomOptions> Rooms = {{"lobby"}};
    int32_t MaxMsgLength = 16; // kilobytes, as the server information reports it
    bool EchoToSender = false; // room and user messages go back to their sender too
    std::string ProductName = "qvChatServer";
    std::string FileVersion = "1.0.0.0";
    std::string ProtocolVersion = "1.0";
};

class TChatServer {
public:
    explicit TChatServer(TChatServerOptions options = {});
    ~TChatServer(); // stops

    // Listens on 127.0.0.1 at port (0: the system chooses) and serves on a
    // thread of its own. Returns the port. Raises std::runtime_error when
    // the port cannot be bound.
    uint16_t Start(uint16_t port = 0);
    // Closes every connection and ends the serving thread.
    void Stop();

    // Levers, carried out on the serving thread in the order given.
    // The server's disconnect notice with code, then the connection closes.
    void DisconnectUser(const std::string& nick, int32_t code);
    // The administrator-ban notice with code, then the connection closes.
    void BanUser(const std::string& nick, int32_t code);
    // Closes the connection without any notice.
    void DropUser(const std::string& nick);
    // Sends bytes as they stand (add the NUL terminator yourself).
    void SendRaw(const std::string& nick, const std::string& bytes);
    // The next answer to a request of this action carries code; a login or
    // room login is then refused, a room or user message answered with it.
    void InjectError(const std::string& action, int32_t code);

    // Observations, safe from any thread.
    // Every byte received on the n-th accepted connection (from 0).
    std::string RawInput(size_t connection) const;
    size_t ConnectionCount() const;
    // Logged-in users in a room, in the order they entered it.
    std::vector<std::string> RoomUsers(const std::string& room) const;
    bool IsOnline(const std::string& nick) const;

private:
    struct TClient;

    void Serve();
    void Post(std::function<void()> command);
    void Accept();
    void Receive(TClient& client);
    void Handle(TClient& client, const std::string& text);
    void Write(TClient& client, const std::string& bytes);
    void Send(TClient& client, const std::string& message); // adds the NUL
    void SendToRoom(const std::string& room, const std::string& message, const TClient* except);
    void Close(TClient& client, bool tellRoom);
    void CloseWithNotice(const std::string& nick, const std::string& notice);
    void PurgeClosed();
    TClient* FindNick(const std::string& nick);
    std::vector<std::string> RoomMembers(const std::string& room) const;
    int32_t TakeInjected(const std::string& action);

    void DoLogin(TClient& client, const TChatRequest& request);
    void DoRoomLogin(TClient& client, const TChatRequest& request);
    void DoServerInfo(TClient& client, const TChatRequest& request);
    void DoUserList(TClient& client, const TChatRequest& request);
    void DoRoomMsg(TClient& client, const TChatRequest& request);
    void DoUserMsg(TClient& client, const TChatRequest& request);

    TChatServerOptions options_;
    std::string startDate_, startTime_;
    mutable std::mutex mutex_;
    net::TTcpServer listener_;
    bool stopping_ = false;
    std::vector<std::function<void()>> commands_;
    std::vector<std::unique_ptr<TClient>> clients_; // open connections
    std::vector<std::string> rawInputs_;            // per accepted connection
    std::map<std::string, int32_t> injected_;
    int64_t roomEntries_ = 0; // orders the users of a room
    std::thread thread_;
};

} // namespace chatserver
