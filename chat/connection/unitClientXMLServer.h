// The chat server connection: the one TCP connection with the chat server,
// the requests of the chat protocol, the reader thread that hands every
// received message to the GUI thread, and the dispatcher that turns the
// server's responses and notices into calls of the registered callbacks.
// Everything except the reader's blocking read runs on the GUI thread;
// failures are kept in LastError, never raised to the caller.
#pragma once

#include "platform/net/TcpClient.h"
#include "platform/rtl/Threads.h"
#include "xml/XmlCore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace chat {

struct TRoom {
    std::string name, category, content, language;
};
using TRooms = std::vector<TRoom>;

struct TUser {
    std::string nickName;
};
using TUsers = std::vector<TUser>;

struct TServerInfo {
    std::string productName, fileVersion, protocolVersion, serverDate, serverTime, startServerDate,
        startServerTime;
    int32_t maxMsgLength = 0; // kilobytes, as the server sent it
};

using TConnectedCallback = void (*)(bool Connected);
using TTextCallback = void (*)(const std::string& Text);
using TResultCallback = void (*)(int32_t ErrorCode, const std::string& Sid);
using TRoomListCallback = void (*)(const TRooms& Rooms, int32_t ErrorCode, const std::string& Sid);
using TServerInfoCallback = void (*)(TServerInfo Info, int32_t ErrorCode, const std::string& Sid);
using TMessageCallback = void (*)(const std::string& SentFrom, const std::string& Data);
using TUserListCallback = void (*)(const TUsers& Users, int32_t ErrorCode, const std::string& Sid);
using TSenderCallback = void (*)(const std::string& SentFrom);
using TServerDisconnectCallback = void (*)(int32_t Code);

// The twelve callback slots, empty at start; each setter replaces its slot
// (an empty pointer clears it). A slot is called only while set.
void SetConnectedCallback(TConnectedCallback callback);   // result of Connect
void SetReceiveTextCallback(TTextCallback callback);      // every dispatched message
void SetLoginCallback(TResultCallback callback);          // response "login"
void SetRoomLoginCallback(TResultCallback callback);      // response "roomLogin"
void SetRoomListCallback(TRoomListCallback callback);     // response "roomList"
void SetServerInfoCallback(TServerInfoCallback callback); // response "serverInfo"
void SetUserMsgCallback(TMessageCallback callback);       // a message to this user
void SetRoomMsgCallback(TMessageCallback callback);       // a message to the room
void SetUserListCallback(TUserListCallback callback);     // response "userList"
void SetUserRoomLoginCallback(TSenderCallback callback);  // another user entered the room
void SetUserDisconnectCallback(TSenderCallback callback); // another user left
// The server's disconnect notice, an administrator ban, and a connection
// the server closed without a notice (code 0).
void SetServerDisconnectCallback(TServerDisconnectCallback callback);

constexpr int32_t DefaultMaxMessageLength = 16384;
// The largest limit a server can set, so a wild value cannot make the reader
// buffer gigabytes.
constexpr int32_t MaxMessageLengthLimit = 16 * 1024 * 1024;
// The longest server message the reader accepts, in bytes, and the bound an
// outgoing message must stay under: 16384 at start, then what the server
// information says; kept across connections.
extern std::atomic<int32_t> MaxMessageLength;
// The limit for a server's maxMsgLength in kilobytes: 16384 when it is not
// positive, never above MaxMessageLengthLimit.
int32_t MessageLengthFromKilobytes(int32_t kilobytes);

class TClientHandleThread;

class TclientXMLServer {
public:
    TclientXMLServer();
    // Stops the reader and closes the connection. Not from inside one of
    // the connection's own callbacks.
    ~TclientXMLServer();
    TclientXMLServer(const TclientXMLServer&) = delete;
    TclientXMLServer& operator=(const TclientXMLServer&) = delete;

    // Connects unless already connected; the connected callback reports the
    // outcome (True from inside the connect, before the reader starts).
    void Connect(const std::string& Host, int32_t Port);
    // Sends the disconnect request, closes the connection and clears the
    // connection state (RequestedRoom stays).
    void Disconnect(const std::string& Sid);
    // Frames a request ("<protocol>" unless the text has one, NUL, CR LF) and
    // writes it; nothing while not connected. Answers whether it was written.
    bool SendText(std::string Text);
    // How many bytes a request text takes on the wire, framing included.
    static size_t WireSize(const std::string& Text);
    void Login(const std::string& NickName, const std::string& DomainName,
               const std::string& DomainPassword, const std::string& Sid);
    void RoomLogin(const std::string& Room, const std::string& Password, const std::string& Sid);
    void RequestServerInfo(const std::string& Sid);
    void RequestUserList(const std::string& Sid);
    // The message requests; they answer whether the request was written
    // (false while not logged in or when the socket failed).
    bool SendRoomMsg(const std::string& Data, const std::string& Sid);
    bool SendUserMsg(const std::string& SendTo, const std::string& Data, const std::string& Sid);
    // The request texts they send (before framing), for measuring them.
    static std::string RoomMsgRequest(const std::string& Data, const std::string& Sid);
    static std::string UserMsgRequest(const std::string& SendTo, const std::string& Data,
                                      const std::string& Sid);
    // Posts the name=value lines as an HTML form; the response body, or what
    // arrived of it before a failure (empty when nothing did). Uses nothing
    // of the connection, so any thread may call it.
    static std::string PostHttp(const std::string& Url, const std::string& Params);
    // Parses one server message and calls the callbacks it asks for.
    void ProcessServerMessage(const std::string& Text);

    // Handlers of the TCP client's events.
    void clientConnected();
    void clientDisconnected();

    std::string RequestedRoom;        // of the last RoomLogin
    xml::IXmlDocumentPtr XmlDocument; // the dispatcher's document
    std::string LastError;
    int32_t ConnectTimeout = 10000; // milliseconds
    bool Connected = false;
    bool JoinedRoom = false;
    bool LoginSent = false;
    std::string CurrentRoom; // empty while no room is joined

    net::TTcpClient client;

private:
    friend class TClientHandleThread;

    void DataModuleCreate();
    void DataModuleDestroy();
    void StartReader();
    void StopReader();
    void DispatchResponse(const xml::IXmlNodePtr& response);
    void DispatchNotice(const xml::IXmlNodePtr& received);
    void ServerDisconnected(int32_t code);
    // For the reader, on the GUI thread: a disconnect notice or ban drops the
    // connection at once; a connection that ended without one counts as the
    // server's disconnect.
    void DropConnection();
    void ConnectionLost();

    std::unique_ptr<TClientHandleThread> reader_;
    // A stopped reader that could not be joined yet because the GUI thread
    // was inside its hand-over; joined at the next stop or at destruction.
    std::unique_ptr<TClientHandleThread> stoppedReader_;
    TClientHandleThread* handingOver_ = nullptr; // whose hand-over is running
};

// The reader: blocks in the line read, hands every line longer than seven
// bytes to the GUI thread and waits until it has been processed. Owned by
// the connection, which stops it by terminating it and shutting the socket.
class TClientHandleThread : public rtl::TThread {
public:
    TClientHandleThread(TclientXMLServer& module, xml::IXmlDocumentPtr document);
    ~TClientHandleThread() override;

    std::string Line;                 // the last line read
    xml::IXmlDocumentPtr XmlDocument; // for the pre-check of each line

protected:
    void Execute() override;

private:
    // On the GUI thread: cleans and checks Line and dispatches it.
    void ProcessLine();
    // Runs a hand-over on the GUI thread, marked as this reader's.
    void HandOver(void (TClientHandleThread::*step)());
    void ReportConnectionLost();

    TclientXMLServer& Module;
};

} // namespace chat
