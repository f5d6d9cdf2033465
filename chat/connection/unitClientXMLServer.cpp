#include "chat/connection/unitClientXMLServer.h"

#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlEscape.h"

#include <algorithm>

namespace chat {

std::atomic<int32_t> MaxMessageLength = DefaultMaxMessageLength;

namespace {

// The version check must not hold the GUI thread for long.
constexpr int32_t HttpTimeout = 10000;

TConnectedCallback ConnectedCallback = nullptr;
TTextCallback ReceiveTextCallback = nullptr;
TResultCallback LoginCallback = nullptr;
TResultCallback RoomLoginCallback = nullptr;
TRoomListCallback RoomListCallback = nullptr;
TServerInfoCallback ServerInfoCallback = nullptr;
TMessageCallback UserMsgCallback = nullptr;
TMessageCallback RoomMsgCallback = nullptr;
TUserListCallback UserListCallback = nullptr;
TSenderCallback UserRoomLoginCallback = nullptr;
TSenderCallback UserDisconnectCallback = nullptr;
TServerDisconnectCallback ServerDisconnectCallback = nullptr;

template <class TCallback, class... TArgs> void Call(TCallback callback, const TArgs&... args) {
    if (callback) callback(args...);
}

// "<data>" with the text in CDATA sections.
std::string DataElement(std::string_view text) {
    return "<data>" + rtl::XmlCData(text) + "</data>";
}

// The first `count` listed children read by `read`. The count comes from the
// server, so it sizes nothing: a negative count is a range error, and a count
// beyond the list raises the list's own index error when the list runs out.
template <class T, class TRead>
std::vector<T> ReadListed(int32_t count, const xml::IXmlNodeListPtr& list, TRead read) {
    if (count < 0) throw rtl::EListError("Range check error");
    std::vector<T> items;
    items.reserve(static_cast<size_t>(std::min(count, list->GetCount())));
    for (int32_t i = 0; i < count; ++i)
        items.push_back(read(list->GetItem(i)));
    return items;
}

// Lines as the platform's string lists split a text: CR LF, LF or CR end a
// line, and a final line break adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// The body of a message: the texts of the data element's children joined as
// they stand. Adjacent CDATA sections are one text in XML, so a body that
// was split across sections reads back whole.
std::string MessageBody(const xml::IXmlNodePtr& data) {
    std::string body;
    xml::IXmlNodeListPtr children = data->GetChildNodes();
    for (int32_t i = 0; children && i < children->GetCount(); ++i) {
        xml::IXmlNodePtr child = children->GetItem(i);
        const int32_t kind = child->GetNodeType();
        if (kind == xml::NODE_ELEMENT || kind == xml::NODE_TEXT || kind == xml::NODE_CDATA_SECTION)
            body += child->GetText();
    }
    return body;
}

bool IsForcedDisconnect(const xml::IXmlNodePtr& received) {
    const std::string action = received->GetAttrString("action", "");
    return action == "adminBan" ||
           (action == "disconnect" && received->GetAttrString("sentFrom", "") == "server");
}

} // namespace

void SetConnectedCallback(TConnectedCallback callback) {
    ConnectedCallback = callback;
}
void SetReceiveTextCallback(TTextCallback callback) {
    ReceiveTextCallback = callback;
}
void SetLoginCallback(TResultCallback callback) {
    LoginCallback = callback;
}
void SetRoomLoginCallback(TResultCallback callback) {
    RoomLoginCallback = callback;
}
void SetRoomListCallback(TRoomListCallback callback) {
    RoomListCallback = callback;
}
void SetServerInfoCallback(TServerInfoCallback callback) {
    ServerInfoCallback = callback;
}
void SetUserMsgCallback(TMessageCallback callback) {
    UserMsgCallback = callback;
}
void SetRoomMsgCallback(TMessageCallback callback) {
    RoomMsgCallback = callback;
}
void SetUserListCallback(TUserListCallback callback) {
    UserListCallback = callback;
}
void SetUserRoomLoginCallback(TSenderCallback callback) {
    UserRoomLoginCallback = callback;
}
void SetUserDisconnectCallback(TSenderCallback callback) {
    UserDisconnectCallback = callback;
}
void SetServerDisconnectCallback(TServerDisconnectCallback callback) {
    ServerDisconnectCallback = callback;
}

int32_t MessageLengthFromKilobytes(int32_t kilobytes) {
    const int64_t bytes = int64_t{kilobytes} * 1024;
    if (bytes <= 0) return DefaultMaxMessageLength;
    return static_cast<int32_t>(std::min<int64_t>(bytes, MaxMessageLengthLimit));
}

// ---- the module --------------------------------------------------------

TclientXMLServer::TclientXMLServer() {
    DataModuleCreate();
}

TclientXMLServer::~TclientXMLServer() {
    DataModuleDestroy();
}

void TclientXMLServer::DataModuleCreate() {
    client.OnConnected = [this] { clientConnected(); };
    client.OnDisconnected = [this] { clientDisconnected(); };
    XmlDocument = xml::MakeXmlDocument({}, "1.0");
    Connected = false;
    ConnectTimeout = 10000;
    MaxMessageLength = DefaultMaxMessageLength;
}

void TclientXMLServer::DataModuleDestroy() {
    StopReader();
    stoppedReader_.reset();
    client.Disconnect();
}

void TclientXMLServer::StartReader() {
    reader_ = std::make_unique<TClientHandleThread>(*this, xml::MakeXmlDocument({}, "1.0"));
    reader_->Start();
}

void TclientXMLServer::StopReader() {
    if (stoppedReader_ && stoppedReader_.get() != handingOver_) stoppedReader_.reset();
    if (!reader_) return;
    reader_->Terminate(); // also releases a hand-over it waits in
    client.Shutdown();    // wakes a read it is blocked in
    if (reader_.get() == handingOver_)
        stoppedReader_ = std::move(reader_); // it waits for the call we are in
    else
        reader_.reset(); // joins
}

void TclientXMLServer::Connect(const std::string& Host, int32_t Port) {
    LastError.clear();
    try {
        if (client.Connected()) return;
        // The previous reader has ended or is about to; a socket that the
        // server closed is still open until it is closed here.
        StopReader();
        client.Disconnect();
        Connected = false;
        client.Host = Host;
        client.Port = Port;
        client.ConnectTimeout = ConnectTimeout;
        client.Connect(); // clientConnected runs inside
        if (client.Connected())
            StartReader();
        else
            Call(ConnectedCallback, false);
    } catch (const rtl::Exception& e) {
        Call(ConnectedCallback, false);
        LastError = e.Message;
    }
}

void TclientXMLServer::Disconnect(const std::string& Sid) {
    LastError.clear();
    try {
        SendText("<disconnect" + rtl::XmlAttribute("sid", Sid) + "/>");
        StopReader();
        client.Disconnect(); // clientDisconnected runs inside when it was open
    } catch (const rtl::Exception& e) {
        LastError = e.Message;
    }
    LoginSent = false;
    Connected = false;
    JoinedRoom = false;
    CurrentRoom.clear();
}

namespace {
// The request as the client's line write gets it: in "<protocol>" unless
// it has one, ended by NUL (the write adds CR LF).
std::string Framed(std::string Text) {
    if (rtl::LowerCase(Text).find("<protocol>") == std::string::npos)
        Text = "<protocol>" + Text + "</protocol>";
    Text.push_back('\0');
    return Text;
}
} // namespace

size_t TclientXMLServer::WireSize(const std::string& Text) {
    return Framed(Text).size() + 2;
}

bool TclientXMLServer::SendText(std::string Text) {
    LastError.clear();
    try {
        if (!client.Connected()) return false;
        client.WriteLn(Framed(std::move(Text)));
        return true;
    } catch (const rtl::Exception& e) {
        LastError = e.Message;
        return false;
    }
}

void TclientXMLServer::Login(const std::string& NickName, const std::string& DomainName,
                             const std::string& DomainPassword, const std::string& Sid) {
    LoginSent = false;
    if (Connected)
        SendText("<login" + rtl::XmlAttribute("nickName", NickName) +
                 rtl::XmlAttribute("domainName", DomainName) +
                 rtl::XmlAttribute("domainPassword", DomainPassword) +
                 rtl::XmlAttribute("sid", Sid) + "/>");
    LoginSent = true;
}

void TclientXMLServer::RoomLogin(const std::string& Room, const std::string& Password,
                                 const std::string& Sid) {
    CurrentRoom.clear();
    JoinedRoom = false;
    RequestedRoom = Room;
    if (LoginSent)
        SendText("<roomLogin" + rtl::XmlAttribute("room", Room) +
                 rtl::XmlAttribute("password", Password) + rtl::XmlAttribute("sid", Sid) + "/>");
}

void TclientXMLServer::RequestServerInfo(const std::string& Sid) {
    if (LoginSent) SendText("<serverInfo" + rtl::XmlAttribute("sid", Sid) + "/>");
}

void TclientXMLServer::RequestUserList(const std::string& Sid) {
    if (LoginSent) SendText("<userList" + rtl::XmlAttribute("sid", Sid) + "/>");
}

std::string TclientXMLServer::RoomMsgRequest(const std::string& Data, const std::string& Sid) {
    return "<roomMsg" + rtl::XmlAttribute("sid", Sid) + ">" + DataElement(Data) + "</roomMsg>";
}

std::string TclientXMLServer::UserMsgRequest(const std::string& SendTo, const std::string& Data,
                                             const std::string& Sid) {
    return "<userMsg" + rtl::XmlAttribute("sendTo", SendTo) + rtl::XmlAttribute("sid", Sid) + ">" +
           DataElement(Data) + "</userMsg>";
}

bool TclientXMLServer::SendRoomMsg(const std::string& Data, const std::string& Sid) {
    return LoginSent && SendText(RoomMsgRequest(Data, Sid));
}

bool TclientXMLServer::SendUserMsg(const std::string& SendTo, const std::string& Data,
                                   const std::string& Sid) {
    return LoginSent && SendText(UserMsgRequest(SendTo, Data, Sid));
}

std::string TclientXMLServer::PostHttp(const std::string& Url, const std::string& Params) {
    std::string body;
    try {
        net::PostForm(Url, SplitLines(Params), HttpTimeout, body);
    } catch (const rtl::Exception&) {
        // The body received so far is the answer.
    }
    return body;
}

void TclientXMLServer::clientConnected() {
    Connected = true;
    Call(ConnectedCallback, true);
}

void TclientXMLServer::clientDisconnected() {
    LoginSent = false;
    Connected = false;
}

void TclientXMLServer::DropConnection() {
    client.Disconnect();
    Connected = false;
}

void TclientXMLServer::ConnectionLost() {
    const bool wasConnected = Connected;
    client.Disconnect();
    if (wasConnected) ServerDisconnected(0);
}

void TclientXMLServer::ServerDisconnected(int32_t code) {
    Connected = false;
    LoginSent = false;
    JoinedRoom = false;
    CurrentRoom.clear();
    Call(ServerDisconnectCallback, code);
}

// ---- the dispatcher ----------------------------------------------------

void TclientXMLServer::ProcessServerMessage(const std::string& Text) {
    LastError.clear();
    try {
        Call(ReceiveTextCallback, Text);
        XmlDocument->LoadFromString(Text);
        // Takes effect from the next load on.
        XmlDocument->SetKeepWhitespace(true);
        xml::IXmlNodePtr root = XmlDocument->GetDocumentElement();
        if (!root) return;
        if (xml::IXmlNodePtr response = root->FindChildElement("response"))
            DispatchResponse(response);
        if (xml::IXmlNodePtr received = root->FindChildElement("received"))
            DispatchNotice(received);
    } catch (const rtl::Exception& e) {
        LastError = e.Message;
    }
}

void TclientXMLServer::DispatchResponse(const xml::IXmlNodePtr& response) {
    const std::string action = response->GetAttrString("action", "");
    const std::string sid = response->GetAttrString("sid", "");
    const int32_t errorCode = response->GetAttrInt("errorCode", 0);
    if (action == "login") {
        Call(LoginCallback, errorCode, sid);
    } else if (action == "roomLogin") {
        JoinedRoom = errorCode == 0;
        CurrentRoom = JoinedRoom ? RequestedRoom : std::string();
        Call(RoomLoginCallback, errorCode, sid);
    } else if (action == "roomList") {
        xml::IXmlNodePtr data = response->NeedChild("data");
        TRooms rooms = ReadListed<TRoom>(
            data->GetAttrInt("roomCount", 0), data->FindChildElements("room"),
            [](const xml::IXmlNodePtr& room) {
                return TRoom{room->GetAttrString("name", ""), room->GetAttrString("category", ""),
                             room->GetAttrString("content", ""),
                             room->GetAttrString("language", "")};
            });
        Call(RoomListCallback, rooms, errorCode, sid);
    } else if (action == "serverInfo") {
        xml::IXmlNodePtr data = response->NeedChild("data");
        TServerInfo info;
        info.productName = data->GetAttrString("productName", "");
        info.fileVersion = data->GetAttrString("fileVersion", "");
        info.protocolVersion = data->GetAttrString("protocolVersion", "");
        info.serverDate = data->GetAttrString("serverDate", "");
        info.serverTime = data->GetAttrString("serverTime", "");
        info.startServerDate = data->GetAttrString("startServerDate", "");
        info.startServerTime = data->GetAttrString("startServerTime", "");
        info.maxMsgLength = data->GetAttrInt("maxMsgLength", 0);
        MaxMessageLength = MessageLengthFromKilobytes(info.maxMsgLength);
        Call(ServerInfoCallback, info, errorCode, sid);
    } else if (action == "userList") {
        xml::IXmlNodePtr data = response->NeedChild("data");
        TUsers users =
            ReadListed<TUser>(data->GetAttrInt("userCount", 0), data->FindChildElements("nickName"),
                              [](const xml::IXmlNodePtr& nick) { return TUser{nick->GetText()}; });
        Call(UserListCallback, users, errorCode, sid);
    }
}

void TclientXMLServer::DispatchNotice(const xml::IXmlNodePtr& received) {
    const std::string action = received->GetAttrString("action", "");
    const std::string sentFrom = received->GetAttrString("sentFrom", "");
    if (action == "roomMsg") {
        Call(RoomMsgCallback, sentFrom, MessageBody(received->NeedChild("data")));
    } else if (action == "userMsg") {
        Call(UserMsgCallback, sentFrom, MessageBody(received->NeedChild("data")));
    } else if (action == "roomLogin") {
        Call(UserRoomLoginCallback, sentFrom);
    } else if (action == "disconnect") {
        if (sentFrom == "server")
            ServerDisconnected(received->GetAttrInt("code", 0));
        else
            Call(UserDisconnectCallback, sentFrom);
    } else if (action == "adminBan") {
        ServerDisconnected(received->GetAttrInt("code", 0));
    }
}

// ---- the reader --------------------------------------------------------

TClientHandleThread::TClientHandleThread(TclientXMLServer& module, xml::IXmlDocumentPtr document)
    : XmlDocument(std::move(document)), Module(module) {}

TClientHandleThread::~TClientHandleThread() {
    Terminate();
    WaitFor();
}

void TClientHandleThread::Execute() {
    while (!Terminated()) {
        // A write that failed on the GUI thread ends the connection too:
        // every end but the module's own stop is reported, once.
        if (!Module.client.Connected()) break;
        try {
            Line = Module.client.ReadLn('\0', MaxMessageLength.load());
        } catch (const net::ELineTooLong&) {
            continue; // dropped up to its terminator; the next line is intact
        } catch (const rtl::Exception&) {
            break; // closed by the server, a read error, or stopped by the module
        }
        if (Line.size() > 7) HandOver(&TClientHandleThread::ProcessLine);
    }
    if (!Terminated()) HandOver(&TClientHandleThread::ReportConnectionLost);
}

void TClientHandleThread::HandOver(void (TClientHandleThread::*step)()) {
    Synchronize([this, step] {
        TClientHandleThread* outer = std::exchange(Module.handingOver_, this);
        try {
            (this->*step)();
        } catch (...) {
            // Nothing of a server message may reach the reader.
        }
        Module.handingOver_ = outer;
    });
}

void TClientHandleThread::ReportConnectionLost() {
    Module.ConnectionLost();
}

void TClientHandleThread::ProcessLine() {
    std::erase_if(Line, [](char c) { return c == '\0' || c == '\n' || c == '\r'; });
    XmlDocument->LoadFromString(Line);
    XmlDocument->SetKeepWhitespace(true);
    xml::IXmlNodePtr root = XmlDocument->GetDocumentElement();
    if (!root) return;
    xml::IXmlNodePtr response = root->FindChildElement("response");
    xml::IXmlNodePtr received = root->FindChildElement("received");
    // Decided on the parsed notice, never on the text of a message body.
    const bool forced = received && IsForcedDisconnect(received);
    if (forced) Module.DropConnection();
    if ((response || received) && Line.size() > 7) Module.ProcessServerMessage(Line);
    // A notice too damaged to dispatch has still closed the connection,
    // and the window must hear of that end as of any other.
    if (forced && !Module.LastError.empty()) Module.ServerDisconnected(0);
}

} // namespace chat
