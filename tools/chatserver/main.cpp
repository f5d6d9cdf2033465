// qvchatserver: the loopback chat server as a program, for running the chat
// client against it by hand. Serves on 127.0.0.1 until SIGINT or SIGTERM.
#include "platform/rtl/StopSignals.h"
#include "tools/chatserver/ChatServer.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

const char* Usage =
    "usage: qvchatserver [--port N] [--domain NAME] [--domain-password TEXT]\n"
    "                    [--room NAME[:PASSWORD[:CAPACITY]]]... [--max-msg-length KB]\n"
    "                    [--max-clients N] [--echo]\n";

// "NAME[:PASSWORD[:CAPACITY]]"
chatserver::TChatRoomOptions ParseRoom(const std::string& text) {
    chatserver::TChatRoomOptions room;
    size_t first = text.find(':');
    room.Name = text.substr(0, first);
    if (first != std::string::npos) {
        size_t second = text.find(':', first + 1);
        room.Password =
            text.substr(first + 1, second - (second == std::string::npos ? 0 : first + 1));
        if (second != std::string::npos) room.Capacity = std::stoi(text.substr(second + 1));
    }
    return room;
}

} // namespace

int main(int argc, char** argv) {
    chatserver::TChatServerOptions options;
    options.Rooms.clear();
    int port = 0;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string arg = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--port")
                port = std::stoi(value());
            else if (arg == "--domain")
                options.DomainName = value();
            else if (arg == "--domain-password")
                options.DomainPassword = value();
            else if (arg == "--room")
                options.Rooms.push_back(ParseRoom(value()));
            else if (arg == "--max-msg-length")
                options.MaxMsgLength = std::stoi(value());
            else if (arg == "--max-clients")
                options.MaxClients = std::stoi(value());
            else if (arg == "--echo")
                options.EchoToSender = true;
            else
                throw std::invalid_argument("unknown option " + arg);
        }
        if (port < 0 || port > 65535) throw std::invalid_argument("port out of range");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvchatserver: %s\n%s", e.what(), Usage);
        return 2;
    }
    if (options.Rooms.empty()) options.Rooms.push_back({"lobby"});

    // Wait for the stop signal on this thread; the serving thread must not
    // take it.
    rtl::BlockStopSignals();

    chatserver::TChatServer server(options);
    try {
        port = server.Start(static_cast<uint16_t>(port));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvchatserver: %s\n", e.what());
        return 1;
    }
    std::printf("qvchatserver listening on 127.0.0.1:%d\n", port);
    std::fflush(stdout);
    rtl::WaitForStopSignal();
    server.Stop();
    return 0;
}
