// Feeds arbitrary bytes to the dispatcher as a line from the server, cleaned
// as the reader cleans it. Dispatching must end in callbacks or in a kept
// error, never in an exception; the message limit stays within its bounds,
// the joined room stays the one asked for, and the same line dispatched
// again must give the same callbacks, so no message leaves anything in the
// dispatcher's document for the next one.
#include "chat/connection/tests/CallbackRecorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace chat;
using namespace chat::testing;

namespace {

// The callbacks and the error one dispatch of the line gave.
std::vector<std::string> Dispatch(TclientXMLServer& module, const std::string& line) {
    Events.clear();
    Texts.clear();
    LastInfo = {};
    module.Connected = module.LoginSent = true;
    module.RoomLogin("lobby", "", "");
    module.ProcessServerMessage(line);
    if (module.JoinedRoom ? module.CurrentRoom != "lobby" : !module.CurrentRoom.empty())
        std::abort();
    const int32_t limit = MaxMessageLength;
    if (limit < 1024 || limit > MaxMessageLengthLimit) std::abort();
    const TServerInfo& info = LastInfo;
    Events.push_back("info " + info.protocolVersion + "|" + info.serverDate + "|" +
                     info.serverTime + "|" + info.startServerDate + "|" + info.startServerTime);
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
