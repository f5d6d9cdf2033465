#include "tools/chatserver/ChatServer.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlEscape.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace chatserver {

namespace {

// A client that sends more than this without a NUL is cut off.
constexpr size_t MaxPendingRequest = 16 * 1024 * 1024;
// A client that takes no bytes for this long is cut off, so a stalled
// reader never stalls the server.
constexpr int SendTimeoutSeconds = 5;

// "<protocol><{kind} action=... {attributes}/>" or with content.
std::string Message(const std::string& kind, const std::string& attributes,
                    const std::string& content = {}) {
    std::string element = "<" + kind + attributes;
    element += content.empty() ? "/>" : ">" + content + "</" + kind + ">";
    return "<protocol>" + element + "</protocol>";
}

std::string Response(const std::string& action, const std::string& sid, int32_t code,
                     const std::string& content = {}) {
    return Message("response",
                   rtl::XmlAttribute("action", action) + rtl::XmlAttribute("sid", sid) +
                       rtl::XmlAttribute("errorCode", std::to_string(code)),
                   content);
}

std::string Notice(const std::string& action, const std::string& sentFrom,
                   const std::string& content = {}) {
    return Message("received",
                   rtl::XmlAttribute("action", action) + rtl::XmlAttribute("sentFrom", sentFrom),
                   content);
}

std::string ServerNotice(const std::string& action, int32_t code) {
    return Message("received", rtl::XmlAttribute("action", action) +
                                   rtl::XmlAttribute("sentFrom", "server") +
                                   rtl::XmlAttribute("code", std::to_string(code)));
}

bool SameNick(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

std::string Now(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

struct TChatServer::TClient {
    int fd = -1;
    size_t index = 0; // accept order
    bool closed = false;
    bool loggedIn = false;
    std::string nick;
    std::string room;
    int64_t enteredRoom = 0;
    std::string pending; // received bytes of an unfinished request
};

TChatServer::TChatServer(TChatServerOptions options) : options_(std::move(options)) {}

TChatServer::~TChatServer() {
    Stop();
}

uint16_t TChatServer::Start(uint16_t port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    int wake[2];
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(listener_);
        listener_ = -1;
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    startDate_ = Now("%Y-%m-%d");
    startTime_ = Now("%H:%M:%S");
    thread_ = std::thread([this] { Serve(); });
    return ntohs(address.sin_port);
}

void TChatServer::Stop() {
    if (!thread_.joinable()) return;
    Post([this] { stopping_ = true; });
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    listener_ = wakeRead_ = wakeWrite_ = -1;
}

void TChatServer::Post(std::function<void()> command) {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &byte, 1);
}

void TChatServer::Serve() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        std::vector<pollfd> polled = {{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
        std::vector<size_t> indexes;
        for (const auto& client : clients_) {
            polled.push_back({client->fd, POLLIN, 0});
            indexes.push_back(client->index);
        }
        lock.unlock();
        ::poll(polled.data(), polled.size(), -1);
        lock.lock();

        char drain[64];
        while (::read(wakeRead_, drain, sizeof drain) > 0) {
        }
        std::vector<std::function<void()>> commands;
        commands.swap(commands_);
        for (auto& command : commands)
            command();
        if (stopping_) break;
        if (polled[1].revents & POLLIN) Accept();
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (polled[i + 2].revents == 0) continue;
            auto found = std::find_if(clients_.begin(), clients_.end(),
                                      [&](const auto& c) { return c->index == indexes[i]; });
            if (found != clients_.end() && !(*found)->closed) Receive(**found);
        }
        PurgeClosed();
    }
    for (auto& client : clients_)
        Close(*client, false);
    PurgeClosed();
}

void TChatServer::Accept() {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    timeval timeout{SendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    auto client = std::make_unique<TClient>();
    client->fd = fd;
    client->index = rawInputs_.size();
    rawInputs_.emplace_back();
    clients_.push_back(std::move(client));
}

void TChatServer::Receive(TClient& client) {
    char chunk[65536];
    ssize_t n = ::recv(client.fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        Close(client, true);
        return;
    }
    rawInputs_[client.index].append(chunk, static_cast<size_t>(n));
    client.pending.append(chunk, static_cast<size_t>(n));
    size_t end;
    while (!client.closed && (end = client.pending.find('\0')) != std::string::npos) {
        std::string text = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        Handle(client, text);
    }
    if (client.pending.size() > MaxPendingRequest) Close(client, true);
}

void TChatServer::Handle(TClient& client, const std::string& text) {
    // The scanner skips the CR LF that ended the previous request.
    std::optional<TChatRequest> request = ScanRequest(text);
    if (!request) return;
    const std::string& action = request->Action;
    if (action == "login")
        DoLogin(client, *request);
    else if (action == "roomLogin")
        DoRoomLogin(client, *request);
    else if (action == "serverInfo")
        DoServerInfo(client, *request);
    else if (action == "userList")
        DoUserList(client, *request);
    else if (action == "roomMsg")
        DoRoomMsg(client, *request);
    else if (action == "userMsg")
        DoUserMsg(client, *request);
    else if (action == "disconnect")
        Close(client, true);
}

int32_t TChatServer::TakeInjected(const std::string& action) {
    auto found = injected_.find(action);
    if (found == injected_.end()) return ErrorNone;
    int32_t code = found->second;
    injected_.erase(found);
    return code;
}

void TChatServer::DoLogin(TClient& client, const TChatRequest& request) {
    const std::string nick = request.Attr("nickName");
    int32_t code = TakeInjected("login");
    if (code != ErrorNone) {
    } else if (nick.empty()) {
        code = ErrorNoNick;
    } else if (nick.size() < 4) {
        code = ErrorNickTooShort;
    } else if (request.Attr("domainName") != options_.DomainName ||
               request.Attr("domainPassword") != options_.DomainPassword) {
        code = ErrorBadPassword;
    } else {
        int32_t online = 0;
        for (const auto& other : clients_) {
            if (other.get() == &client || other->closed || !other->loggedIn) continue;
            ++online;
            if (SameNick(other->nick, nick)) code = ErrorNickInUse;
        }
        if (code == ErrorNone && online >= options_.MaxClients) code = ErrorDomainFull;
    }
    if (code == ErrorNone) {
        client.loggedIn = true;
        client.nick = nick;
    }
    Send(client, Response("login", request.Attr("sid"), code));
}

void TChatServer::DoRoomLogin(TClient& client, const TChatRequest& request) {
    const std::string name = request.Attr("room");
    auto room = std::find_if(options_.Rooms.begin(), options_.Rooms.end(),
                             [&](const TChatRoomOptions& r) { return r.Name == name; });
    int32_t code = client.loggedIn ? TakeInjected("roomLogin") : ErrorNotLoggedIn;
    if (code != ErrorNone) {
    } else if (room == options_.Rooms.end() || room->Password != request.Attr("password")) {
        code = ErrorBadRoomLogin;
    } else if (room->Capacity > 0) {
        int32_t members = 0;
        for (const auto& other : clients_)
            if (other.get() != &client && !other->closed && other->room == name) ++members;
        if (members >= room->Capacity) code = ErrorRoomFull;
    }
    Send(client, Response("roomLogin", request.Attr("sid"), code));
    if (code == ErrorNone && !client.closed) {
        client.room = name;
        client.enteredRoom = ++roomEntries_;
        SendToRoom(name, Notice("roomLogin", client.nick), &client);
    }
}

void TChatServer::DoServerInfo(TClient& client, const TChatRequest& request) {
    if (!client.loggedIn) {
        Send(client, Response("serverInfo", request.Attr("sid"), ErrorNotLoggedIn));
        return;
    }
    std::string data = "<data" + rtl::XmlAttribute("productName", options_.ProductName) +
                       rtl::XmlAttribute("fileVersion", options_.FileVersion) +
                       rtl::XmlAttribute("protocolVersion", options_.ProtocolVersion) +
                       rtl::XmlAttribute("serverDate", Now("%Y-%m-%d")) +
                       rtl::XmlAttribute("serverTime", Now("%H:%M:%S")) +
                       rtl::XmlAttribute("startServerDate", startDate_) +
                       rtl::XmlAttribute("startServerTime", startTime_) +
                       rtl::XmlAttribute("maxMsgLength", std::to_string(options_.MaxMsgLength)) +
                       "/>";
    Send(client, Response("serverInfo", request.Attr("sid"), ErrorNone, data));
}

void TChatServer::DoUserList(TClient& client, const TChatRequest& request) {
    if (!client.loggedIn) {
        Send(client, Response("userList", request.Attr("sid"), ErrorNotLoggedIn));
        return;
    }
    std::vector<std::string> users;
    if (client.room.empty()) {
        for (const auto& other : clients_)
            if (!other->closed && other->loggedIn) users.push_back(other->nick);
    } else {
        users = RoomMembers(client.room);
    }
    std::string data = "<data" + rtl::XmlAttribute("userCount", std::to_string(users.size())) + ">";
    for (const std::string& nick : users)
        data += "<nickName>" + rtl::XmlEscaped(nick) + "</nickName>";
    data += "</data>";
    Send(client, Response("userList", request.Attr("sid"), ErrorNone, data));
}

void TChatServer::DoRoomMsg(TClient& client, const TChatRequest& request) {
    int32_t code =
        client.loggedIn && !client.room.empty() ? TakeInjected("roomMsg") : ErrorNotLoggedIn;
    if (code != ErrorNone) {
        Send(client, Response("roomMsg", request.Attr("sid"), code));
        return;
    }
    const std::string message =
        Notice("roomMsg", client.nick, "<data>" + rtl::XmlCData(request.Data) + "</data>");
    SendToRoom(client.room, message, options_.EchoToSender ? nullptr : &client);
}

void TChatServer::DoUserMsg(TClient& client, const TChatRequest& request) {
    int32_t code = client.loggedIn ? TakeInjected("userMsg") : ErrorNotLoggedIn;
    if (code != ErrorNone) {
        Send(client, Response("userMsg", request.Attr("sid"), code));
        return;
    }
    const std::string message =
        Notice("userMsg", client.nick, "<data>" + rtl::XmlCData(request.Data) + "</data>");
    if (TClient* to = FindNick(request.Attr("sendTo")); to && to != &client) Send(*to, message);
    if (options_.EchoToSender) Send(client, message);
}

void TChatServer::Write(TClient& client, const std::string& bytes) {
    size_t sent = 0;
    while (!client.closed && sent < bytes.size()) {
        ssize_t n = ::send(client.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            Close(client, true);
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void TChatServer::Send(TClient& client, const std::string& message) {
    Write(client, message + std::string(1, '\0'));
}

void TChatServer::SendToRoom(const std::string& room, const std::string& message,
                             const TClient* except) {
    for (size_t i = 0; i < clients_.size(); ++i) { // Send may close, never erase
        TClient& other = *clients_[i];
        if (&other != except && !other.closed && other.loggedIn && other.room == room)
            Send(other, message);
    }
}

void TChatServer::Close(TClient& client, bool tellRoom) {
    if (client.closed) return;
    client.closed = true;
    // A peer that closed while replies were under way resets the connection,
    // and the failed reply lands here before its last requests were read:
    // keep them in the record of what it sent.
    char chunk[4096];
    ssize_t n;
    for (int i = 0; i < 64 && (n = ::recv(client.fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0; ++i)
        rawInputs_[client.index].append(chunk, static_cast<size_t>(n));
    ::shutdown(client.fd, SHUT_RDWR);
    ::close(client.fd);
    client.fd = -1;
    if (tellRoom && client.loggedIn && !client.room.empty())
        SendToRoom(client.room, Notice("disconnect", client.nick), &client);
}

void TChatServer::PurgeClosed() {
    std::erase_if(clients_, [](const auto& client) { return client->closed; });
}

TChatServer::TClient* TChatServer::FindNick(const std::string& nick) {
    for (const auto& client : clients_)
        if (!client->closed && client->loggedIn && client->nick == nick) return client.get();
    return nullptr;
}

void TChatServer::CloseWithNotice(const std::string& nick, const std::string& notice) {
    Post([this, nick, notice] {
        if (TClient* client = FindNick(nick)) {
            if (!notice.empty()) Send(*client, notice);
            Close(*client, true);
        }
    });
}

void TChatServer::DisconnectUser(const std::string& nick, int32_t code) {
    CloseWithNotice(nick, ServerNotice("disconnect", code));
}

void TChatServer::BanUser(const std::string& nick, int32_t code) {
    CloseWithNotice(nick, ServerNotice("adminBan", code));
}

void TChatServer::DropUser(const std::string& nick) {
    CloseWithNotice(nick, {});
}

void TChatServer::SendRaw(const std::string& nick, const std::string& bytes) {
    Post([this, nick, bytes] {
        if (TClient* client = FindNick(nick)) Write(*client, bytes);
    });
}

void TChatServer::InjectError(const std::string& action, int32_t code) {
    std::lock_guard lock(mutex_);
    injected_[action] = code;
}

std::string TChatServer::RawInput(size_t connection) const {
    std::lock_guard lock(mutex_);
    return connection < rawInputs_.size() ? rawInputs_[connection] : std::string();
}

size_t TChatServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return rawInputs_.size();
}

std::vector<std::string> TChatServer::RoomUsers(const std::string& room) const {
    std::lock_guard lock(mutex_);
    return RoomMembers(room);
}

std::vector<std::string> TChatServer::RoomMembers(const std::string& room) const {
    std::vector<const TClient*> members;
    for (const auto& client : clients_)
        if (!client->closed && client->loggedIn && client->room == room)
            members.push_back(client.get());
    std::sort(members.begin(), members.end(),
              [](const TClient* a, const TClient* b) { return a->enteredRoom < b->enteredRoom; });
    std::vector<std::string> nicks;
    for (const TClient* member : members)
        nicks.push_back(member->nick);
    return nicks;
}

bool TChatServer::IsOnline(const std::string& nick) const {
    std::lock_guard lock(mutex_);
    return std::any_of(clients_.begin(), clients_.end(), [&](const auto& client) {
        return !client->closed && client->loggedIn && client->nick == nick;
    });
}

} // namespace chatserver
