// Feeds arbitrary bytes to the dispatcher as a line from the server, cleaned
// as the reader cleans it. Dispatching must end in callbacks or in a kept
// error, never in an exception; the message limit stays within its bounds,
// the joined room stays the one asked for, and the same line dispatched
// again must give the same callbacks, so no message leaves anything in the
// dispatcher's document for the next one.
#include "chat/connection/unitClientXMLServer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace chat;

namespace {

std::vector<std::string> Events; // one line per callback, in order

std::string Result(const char* name, int32_t code, const std::string& sid) {
    return std::string(name) + " " + std::to_string(code) + " " + sid;
}

void InstallRecorder() {
    SetLoginCallback(
        [](int32_t code, const std::string& sid) { Events.push_back(Result("login", code, sid)); });
    SetRoomLoginCallback([](int32_t code, const std::string& sid) {
        Events.push_back(Result("roomLogin", code, sid));
    });
    SetRoomListCallback([](const TRooms& rooms, int32_t code, const std::string& sid) {
        std::string line = Result("roomList", code, sid);
        for (const TRoom& r : rooms)
            line += "|" + r.name + "|" + r.category + "|" + r.content + "|" + r.language;
        Events.push_back(line);
    });
    SetServerInfoCallback([](TServerInfo info, int32_t code, const std::string& sid) {
        Events.push_back(Result("serverInfo", code, sid) + "|" + info.productName + "|" +
                         info.fileVersion + "|" + info.protocolVersion + "|" + info.serverDate +
                         "|" + info.serverTime + "|" + info.startServerDate + "|" +
                         info.startServerTime + "|" + std::to_string(info.maxMsgLength));
    });
    SetUserMsgCallback([](const std::string& from, const std::string& data) {
        Events.push_back("userMsg " + from + "|" + data);
    });
    SetRoomMsgCallback([](const std::string& from, const std::string& data) {
        Events.push_back("roomMsg " + from + "|" + data);
    });
    SetUserListCallback([](const TUsers& users, int32_t code, const std::string& sid) {
        std::string line = Result("userList", code, sid);
        for (const TUser& u : users)
            line += "|" + u.nickName;
        Events.push_back(line);
    });
    SetUserRoomLoginCallback([](const std::string& from) { Events.push_back("entered " + from); });
    SetUserDisconnectCallback([](const std::string& from) { Events.push_back("left " + from); });
    SetServerDisconnectCallback(
        [](int32_t code) { Events.push_back("serverDisconnect " + std::to_string(code)); });
}

// The callbacks and the error one dispatch of the line gave.
std::vector<std::string> Dispatch(TclientXMLServer& module, const std::string& line) {
    Events.clear();
    module.Connected = module.LoginSent = true;
    module.RoomLogin("lobby", "", "");
    module.ProcessServerMessage(line);
    if (module.JoinedRoom ? module.CurrentRoom != "lobby" : !module.CurrentRoom.empty())
        std::abort();
    const int32_t limit = MaxMessageLength;
    if (limit < 1024 || limit > MaxMessageLengthLimit) std::abort();
    Events.push_back("error " + module.LastError);
    return Events;
}

// The module as the program has it once the server's first message went:
// the dispatcher's document parses its first message without keeping
// whitespace and every later one keeping it.
TclientXMLServer& Module() {
    static TclientXMLServer module;
    static const bool started =
        (InstallRecorder(), module.ProcessServerMessage("<protocol/>"), true);
    (void)started;
    return module;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string line(reinterpret_cast<const char*>(bytes), size);
    std::erase_if(line, [](char c) { return c == '\0' || c == '\n' || c == '\r'; });

    TclientXMLServer& module = Module();
    const std::vector<std::string> first = Dispatch(module, line);
    if (Dispatch(module, line) != first) std::abort();
    return 0;
}
