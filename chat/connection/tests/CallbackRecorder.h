// A recorder that turns every callback of the connection into a line of
// text, for the connection's tests and fuzz target: install it, dispatch,
// and read Events (and Texts, LastInfo).
#pragma once

#include "chat/connection/unitClientXMLServer.h"

#include <string>
#include <vector>

namespace chat::testing {

// Nothing guards these vectors, so the callbacks and the code that reads them have to run on one
// thread.
inline std::vector<std::string> Events; // one line per callback, in order
// Kept apart from Events, so a test's expected events need no line for the raw text that comes
// with each message.
inline std::vector<std::string> Texts;  // what the raw-text callback saw
// Holds the whole answer, because the serverInfo line in Events leaves out the protocol version,
// the dates and the times.
inline TServerInfo LastInfo;

// An empty sid adds nothing: code 0 with sid "7" gives "login 0 sid=7", and without a sid just
// "login 0".
inline std::string Result(const std::string& name, int32_t code, const std::string& sid) {
    return name + " " + std::to_string(code) + (sid.empty() ? "" : " sid=" + sid);
}

// Clears what an earlier test left before setting the callbacks. The lambdas capture nothing and
// write only to the variables above, so they hold no reference to a test or module that could go
// away.
inline void InstallRecorder() {
    Events.clear();
    Texts.clear();
    LastInfo = {};
    SetConnectedCallback([](bool c) { Events.push_back(c ? "connected 1" : "connected 0"); });
    SetReceiveTextCallback([](const std::string& text) { Texts.push_back(text); });
    SetLoginCallback(
        [](int32_t code, const std::string& sid) { Events.push_back(Result("login", code, sid)); });
    SetRoomLoginCallback([](int32_t code, const std::string& sid) {
        Events.push_back(Result("roomLogin", code, sid));
    });
    // Fields are joined with bars and empty ones keep their place, so a room with only a name "b"
    // reads "[b|||]".
    SetRoomListCallback([](const TRooms& rooms, int32_t code, const std::string& sid) {
        std::string list;
        for (const TRoom& r : rooms)
            list += " [" + r.name + "|" + r.category + "|" + r.content + "|" + r.language + "]";
        Events.push_back(Result("roomList", code, sid) + list);
    });
    SetServerInfoCallback([](TServerInfo info, int32_t code, const std::string& sid) {
        LastInfo = info;
        Events.push_back(Result("serverInfo", code, sid) + " " + info.productName + " " +
                         info.fileVersion + " " + std::to_string(info.maxMsgLength));
    });
    SetUserMsgCallback([](const std::string& from, const std::string& data) {
        Events.push_back("userMsg " + from + ": " + data);
    });
    SetRoomMsgCallback([](const std::string& from, const std::string& data) {
        Events.push_back("roomMsg " + from + ": " + data);
    });
    SetUserListCallback([](const TUsers& users, int32_t code, const std::string& sid) {
        std::string list;
        for (const TUser& u : users)
            list += " " + u.nickName;
        Events.push_back(Result("userList", code, sid) + list);
    });
    SetUserRoomLoginCallback([](const std::string& from) { Events.push_back("entered " + from); });
    SetUserDisconnectCallback([](const std::string& from) { Events.push_back("left " + from); });
    SetServerDisconnectCallback(
        [](int32_t code) { Events.push_back("serverDisconnect " + std::to_string(code)); });
}

// Has to undo each callback that InstallRecorder sets, so a callback added there needs its line
// here. Events, Texts and LastInfo stay as they are and can still be read afterwards.
inline void RemoveRecorder() {
    SetConnectedCallback(nullptr);
    SetReceiveTextCallback(nullptr);
    SetLoginCallback(nullptr);
    SetRoomLoginCallback(nullptr);
    SetRoomListCallback(nullptr);
    SetServerInfoCallback(nullptr);
    SetUserMsgCallback(nullptr);
    SetRoomMsgCallback(nullptr);
    SetUserListCallback(nullptr);
    SetUserRoomLoginCallback(nullptr);
    SetUserDisconnectCallback(nullptr);
    SetServerDisconnectCallback(nullptr);
}

} // namespace chat::testing
