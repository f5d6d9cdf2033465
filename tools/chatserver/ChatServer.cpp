/*
 * Runs a small chat server whose NUL-terminated XML requests are all handled on one thread. Serve
 * waits for sockets, runs the commands other threads posted, accepts, then lets Receive cut the
 * input into requests that Handle passes to the Do methods; their replies leave through Send,
 * Write and Close. mutex_ guards the client list, the input record, the command queue and the
 * injected errors, and the thread gives it up only while waiting. A client that ends is first
 * marked closed and is erased later by PurgeClosed, so references to it stay valid while a request
 * is being handled.
 */
#include "tools/chatserver/ChatServer.h"

#include "platform/net/NetError.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/XmlEscape.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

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
    // The attributes follow the element name directly, so each must bring its own leading space.
    // Content goes in as it stands: callers escape it or wrap it in CDATA first.
    std::string element = "<" + kind + attributes;
    element += content.empty() ? "/>" : ">" + content + "</" + kind + ">";
    return "<protocol>" + element + "</protocol>";
}

// Echoes the request's sid, so the client can match the reply to its request.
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

// The sender of the server's own notices.
const std::string ServerNick = "server";

// Unlike a Response, this carries no sid and names its number "code", not "errorCode".
std::string ServerNotice(const std::string& action, int32_t code) {
    return Message("received", rtl::XmlAttribute("action", action) +
                                   rtl::XmlAttribute("sentFrom", ServerNick) +
                                   rtl::XmlAttribute("code", std::to_string(code)));
}

// Folds only ASCII letters ('A' is 65, plus 32 gives 97, 'a'); other bytes must match exactly. The
// four-iterator std::equal also returns false when the lengths differ.
bool SameNick(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

enum class TStamp { Date, Time };

// The local date now as "yyyy-mm-dd", or the time as "hh:mm:ss".
std::string Now(TStamp stamp) {
    const rtl::TDateTimeParts now = rtl::DecodeDateTime(rtl::Now());
    // The longer form, "yyyy-mm-dd", needs 10 characters and the NUL.
    char text[16];
    if (stamp == TStamp::Date)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
    return text;
}

} // namespace

struct TChatServer::TClient {
    std::unique_ptr<net::TTcpPeer> peer;
    // Also the client's slot in rawInputs_. It is never reused, so it still identifies the
    // connection after clients_ has shrunk.
    size_t index = 0; // accept order
    // Set once by Close. Code that walks clients_ must skip such entries until PurgeClosed removes
    // them.
    bool closed = false;
    bool loggedIn = false;
    std::string nick;
    std::string room;
    // The value of roomEntries_ on entry; RoomMembers sorts by it.
    int64_t enteredRoom = 0;
    std::string pending; // received bytes of an unfinished request
};

TChatServer::TChatServer(TChatServerOptions options) : options_(std::move(options)) {}

TChatServer::~TChatServer() {
    Stop();
}

// Returns the port that Listen reports, which callers should use from then on.
uint16_t TChatServer::Start(uint16_t port) {
    listener_.SendTimeout = SendTimeoutSeconds;
    try {
        port = listener_.Listen(port);
    } catch (const net::ENetError&) {
        // The assignment did not happen when Listen threw, so port is still the requested one.
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    // Written before the thread exists, so Serve's thread can read both without locking.
    startDate_ = Now(TStamp::Date);
    startTime_ = Now(TStamp::Time);
    thread_ = std::thread([this] { Serve(); });
    return port;
}

// Does nothing when the server was never started or is already stopped, so the destructor can call
// it in either case. It must not run on the server thread, which cannot join itself.
void TChatServer::Stop() {
    if (!thread_.joinable()) return;
    // Posting the flag, rather than setting it here, also wakes the thread out of Wait.
    Post([this] { stopping_ = true; });
    thread_.join();
    // Only after the join, because Serve uses the listener until it returns.
    listener_.Close();
}

// Queues work for the server thread and returns without waiting for it. Commands run in posting
// order with mutex_ already held, so they must use the helpers that do not lock, such as FindNick.
void TChatServer::Post(std::function<void()> command) {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
    listener_.Wake();
}

void TChatServer::Serve() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The raw pointers stay valid while the lock is released, since only this thread adds or
        // erases clients. The two lists run in parallel: indexes[i] belongs to peers[i] and to
        // events.Readable[i].
        std::vector<const net::TTcpPeer*> peers;
        std::vector<size_t> indexes;
        for (const auto& client : clients_) {
            peers.push_back(client->peer.get());
            indexes.push_back(client->index);
        }
        lock.unlock();
        net::TTcpServer::TEvents events = listener_.Wait(peers);
        lock.lock();

        std::vector<std::function<void()>> commands;
        commands.swap(commands_);
        for (auto& command : commands)
            command();
        if (stopping_) break;
        // A client accepted here is not in this round's lists; its input is read from the next
        // round on.
        if (events.Incoming) Accept();
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (!events.Readable[i]) continue;
            auto found = std::find_if(clients_.begin(), clients_.end(),
                                      [&](const auto& c) { return c->index == indexes[i]; });
            // A command, or an earlier client's request in this same round, may have closed this
            // one since the wait.
            if (found != clients_.end() && !(*found)->closed) Receive(**found);
        }
        PurgeClosed();
    }
    // No room notices at shutdown, as every client is being closed.
    for (auto& client : clients_)
        Close(*client, false);
    PurgeClosed();
}

void TChatServer::Accept() {
    std::unique_ptr<net::TTcpPeer> peer = listener_.Accept();
    if (!peer) return;
    auto client = std::make_unique<TClient>();
    client->peer = std::move(peer);
    // Taken before the record grows: the first connection gets 0, the next 1. Records are never
    // removed, so RawInput can still return one after its client has gone.
    client->index = rawInputs_.size();
    rawInputs_.emplace_back();
    clients_.push_back(std::move(client));
}

// Splits the stream at NULs, whatever the chunk borders: with "a", NUL, "b", NUL, "c" pending, it
// handles "a" and "b" and keeps "c" for the next chunk.
void TChatServer::Receive(TClient& client) {
    const std::string chunk = client.peer->Receive();
    // An empty chunk is taken as the end of the connection.
    if (chunk.empty()) {
        Close(client, true);
        return;
    }
    rawInputs_[client.index] += chunk;
    client.pending += chunk;
    size_t end;
    // closed is tested each time round because Handle may close the client, by its own
    // "disconnect" or a failed reply; requests after that are not handled.
    while (!client.closed && (end = client.pending.find('\0')) != std::string::npos) {
        std::string text = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        Handle(client, text);
    }
    // Checked after the loop, so only the unfinished tail counts, not complete requests that
    // arrived together.
    if (client.pending.size() > MaxPendingRequest) Close(client, true);
}

// A text that does not scan, or an action not listed here, gets no reply.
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

// Each injected error works once: it is removed when taken, and the next request of that action is
// judged normally.
int32_t TChatServer::TakeInjected(const std::string& action) {
    auto found = injected_.find(action);
    if (found == injected_.end()) return ErrorNone;
    int32_t code = found->second;
    injected_.erase(found);
    return code;
}

// The first failing check decides the code, and a failed login leaves the client's earlier state
// unchanged.
void TChatServer::DoLogin(TClient& client, const TChatRequest& request) {
    const std::string nick = request.Attr("nickName");
    int32_t code = TakeInjected("login");
    // The empty branch keeps an injected code and skips the real checks.
    if (code != ErrorNone) {
    } else if (nick.empty()) {
        code = ErrorNoNick;
    } else if (nick.size() < 4) {
        // Counts bytes, not characters: "abc" is refused, "abcd" passes.
        code = ErrorNickTooShort;
    } else if (SameNick(nick, ServerNick)) {
        // Its notices speak for the server: a disconnect from it would end
        // every other client's session.
        code = ErrorNickInUse;
    } else if (request.Attr("domainName") != options_.DomainName ||
               request.Attr("domainPassword") != options_.DomainPassword) {
        code = ErrorBadPassword;
    } else {
        // Counts the other logged-in clients, so logging in again does not clash with oneself.
        // With MaxClients 2 and two others online the domain is full, but a nick already in use is
        // reported first.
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
    // An injected error is used up only by a logged-in client; the same holds for the message
    // actions.
    int32_t code = client.loggedIn ? TakeInjected("roomLogin") : ErrorNotLoggedIn;
    if (code != ErrorNone) {
    } else if (room == options_.Rooms.end() || room->Password != request.Attr("password")) {
        // An unknown room and a wrong password give the same code.
        code = ErrorBadRoomLogin;
    } else if (room->Capacity > 0) {
        // A capacity of 0 means no limit. The client itself is not counted, so with capacity 2 one
        // other member leaves space and two do not.
        int32_t members = 0;
        for (const auto& other : clients_)
            if (other.get() != &client && !other->closed && other->room == name) ++members;
        if (members >= room->Capacity) code = ErrorRoomFull;
    }
    // The reply goes out before the room changes. If sending it fails, Close has already run, and
    // the test below keeps a closed client from being entered and announced.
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
                       rtl::XmlAttribute("serverDate", Now(TStamp::Date)) +
                       rtl::XmlAttribute("serverTime", Now(TStamp::Time)) +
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
    // Outside a room the list holds everyone logged in, in accept order; inside one, its members
    // in order of entry. The asker is included either way.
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

// Success has no Response: the sender sees its message again only when EchoToSender is set. Being
// in no room is reported as not logged in.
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
    // A message to oneself is skipped here, so with EchoToSender it arrives once, not twice.
    if (TClient* to = FindNick(request.Attr("sendTo")); to && to != &client) Send(*to, message);
    if (options_.EchoToSender) Send(client, message);
}

// A failed send closes the client, which may notify its room and so write to others that fail too.
// This ends because Close marks each client closed before notifying.
void TChatServer::Write(TClient& client, const std::string& bytes) {
    if (!client.closed && !client.peer->Send(bytes)) Close(client, true);
}

void TChatServer::Send(TClient& client, const std::string& message) {
    // Built by count, since a "\0" literal would append nothing.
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

// The flag is set first, so a nested call for the same client returns at once. The last input must
// be read before the peer is closed.
void TChatServer::Close(TClient& client, bool tellRoom) {
    if (client.closed) return;
    client.closed = true;
    // A peer that closed while replies were under way resets the connection,
    // and the failed reply lands here before its last requests were read:
    // keep them in the record of what it sent.
    rawInputs_[client.index] += client.peer->ReceiveArrived(256 * 1024);
    client.peer->Close();
    if (tellRoom && client.loggedIn && !client.room.empty())
        SendToRoom(client.room, Notice("disconnect", client.nick), &client);
}

// Destroys the clients, so call it only where no TClient reference is still in use, as at the end
// of a round in Serve.
void TChatServer::PurgeClosed() {
    std::erase_if(clients_, [](const auto& client) { return client->closed; });
}

// Needs mutex_ held. Case must match, though login refuses nicks that differ only in case, so at
// most one client fits.
TChatServer::TClient* TChatServer::FindNick(const std::string& nick) {
    for (const auto& client : clients_)
        if (!client->closed && client->loggedIn && client->nick == nick) return client.get();
    return nullptr;
}

void TChatServer::CloseWithNotice(const std::string& nick, const std::string& notice) {
    // Captures copies, because the command runs after the caller has returned. The nick is looked
    // up only then; if nobody has it, nothing happens.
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
    // An empty notice closes the connection without a word to the user; the room is still told.
    CloseWithNotice(nick, {});
}

// Adds no NUL, so a test can send part of a message or several in one go.
void TChatServer::SendRaw(const std::string& nick, const std::string& bytes) {
    Post([this, nick, bytes] {
        if (TClient* client = FindNick(nick)) Write(*client, bytes);
    });
}

void TChatServer::InjectError(const std::string& action, int32_t code) {
    std::lock_guard lock(mutex_);
    // A second injection for the same action replaces one not yet taken.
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

// Needs mutex_ held, which is why RoomUsers locks and DoUserList, already under the lock, calls
// this directly.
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
