/*
 * Drives a real TclientXMLServer against a loopback chat server and checks whole sessions, from
 * connect to shutdown, through the strings the callbacks append to Events. A reader thread takes
 * lines off the socket and queues them, while the test's thread plays the GUI thread. A callback
 * for a received line therefore runs only while a test pumps, in PumpUntil, PumpFor or
 * TRawPeer::Read. The handlers defined here are plain functions without captures, so those that
 * send requests reach the module through Chain, which a test must set before they can run.
 */
#include "chat/connection/tests/SessionFixture.h"

#include "chat/connection/unitChatLoc.h"

#include <ctime>

namespace chat::testing {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// The application's handlers, as the main window registers them.
TclientXMLServer* Chain = nullptr;

// Runs inside client.Connect(), before the reader thread is started. The login goes out at once,
// and its answer waits in the socket until the reader picks it up.
void ChainConnected(bool connected) {
    Events.push_back(connected ? "connected 1" : "connected 0");
    if (connected) Chain->Login("alice", "chat", "", "");
}
void ChainLogin(int32_t code, const std::string& sid) {
    Events.push_back(Result("login", code, sid));
    if (code == 0) Chain->RoomLogin("lobby", "", "");
}
// Sends both requests without waiting in between, so the expected order of serverInfo before
// userList rests on the server answering in turn.
void ChainRoomLogin(int32_t code, const std::string& sid) {
    Events.push_back(Result("roomLogin", code, sid));
    if (code == 0) {
        Chain->RequestServerInfo("");
        Chain->RequestUserList("");
    }
}

TEST_F(SessionTest, LoginChainRunsFromConnectToUserList) {
    chatserver::TChatServerOptions options;
    // Counted in kilobytes: the client turns 64 into 64 * 1024 = 65536 bytes, the MaxMessageLength
    // expected below.
    options.MaxMsgLength = 64;
    StartServer(options);
    TRawPeer bob(port);
    bob.Enter("bobby");
    Chain = module.get();
    SetConnectedCallback(ChainConnected);
    SetLoginCallback(ChainLogin);
    SetRoomLoginCallback(ChainRoomLogin);

    module->Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil([] { return Events.size() >= 5; })) << ::testing::PrintToString(Events);
    EXPECT_EQ(Events, (Lines{"connected 1", "login 0", "roomLogin 0",
                             "serverInfo 0 qvChatServer 1.0.0.0 64", "userList 0 bobby alice"}));
    EXPECT_EQ(LastInfo.protocolVersion, "1.0");
    EXPECT_NE(LastInfo.serverDate, "");
    EXPECT_NE(LastInfo.startServerTime, "");
    EXPECT_EQ(MaxMessageLength.load(), 65536);
    EXPECT_TRUE(module->Connected && module->LoginSent && module->JoinedRoom);
    EXPECT_EQ(module->CurrentRoom, "lobby");
    // One raw text per answer: login, roomLogin, serverInfo and userList. Connecting brings no
    // text.
    EXPECT_EQ(Texts.size(), 4u);
    // Enter has already read bob's own two answers, so the notice of alice's entry is the next
    // message on his socket.
    EXPECT_EQ(bob.Read().value_or(""),
              R"(<protocol><received action="roomLogin" sentFrom="alice"/></protocol>)");
}

TEST_F(SessionTest, EveryErrorCodeReachesItsCallback) {
    struct Case {
        const char* what;
        std::string nick, password, room, roomPassword;
        int32_t maxClients = 100;
        const char* occupant = nullptr; // already in the room "small"
        // The code the server is told to answer the room login with; 0 injects nothing.
        int32_t injectedRoomLogin = 0;
        const char* expected;
    } cases[] = {
        {"no nick", "", "", "", "", 100, nullptr, 0, "login 14"},
        {"short nick", "abc", "", "", "", 100, nullptr, 0, "login 13"},
        {"bad password", "alice", "wrong", "", "", 100, nullptr, 0, "login 11"},
        {"nick in use", "Bobby", "", "", "", 100, "bobby", 0, "login 12"},
        {"the server's own name", "Server", "", "", "", 100, nullptr, 0, "login 12"},
        {"domain full", "alice", "", "", "", 1, "bobby", 0, "login 15"},
        {"bad room password", "alice", "", "small", "x", 100, nullptr, 0, "roomLogin 21"},
        {"unknown room", "alice", "", "nowhere", "", 100, nullptr, 0, "roomLogin 21"},
        {"room full", "alice", "", "small", "", 100, "bobby", 0, "roomLogin 22"},
        {"room delivery", "alice", "", "small", "", 100, nullptr, 23, "roomLogin 23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's session before StartServer replaces its server, so the old
        // reader cannot report that loss into this case.
        module.reset();
        chatserver::TChatServerOptions options;
        options.MaxClients = c.maxClients;
        // The room takes one client, so a single occupant fills it. The same occupant also fills
        // the domain when maxClients is 1.
        options.Rooms = {{"small", "", 1}};
        StartServer(options);
        std::optional<TRawPeer> occupant;
        if (c.occupant) {
            occupant.emplace(port);
            occupant->Enter(c.occupant, "small");
        }
        if (c.injectedRoomLogin) server->InjectError("roomLogin", c.injectedRoomLogin);
        module = std::make_unique<TclientXMLServer>();
        Events.clear();
        ConnectModule();
        module->Login(c.nick, "chat", c.password, "");
        if (!c.room.empty()) {
            ASSERT_TRUE(PumpUntilEvent("login 0"));
            // A stale value makes the check for an empty CurrentRoom below mean something: the
            // refused room login has to have removed it.
            module->CurrentRoom = "before";
            module->RoomLogin(c.room, c.roomPassword, "");
        }
        ASSERT_TRUE(PumpUntilEvent(c.expected)) << ::testing::PrintToString(Events);
        // Cuts from the space on, so "login 14" gives " 14", and stoi skips the leading blank.
        int32_t code = std::stoi(std::string(c.expected).substr(std::string(c.expected).find(' ')));
        // Code 0 has no entry and yields the unknown-error text, so a differing text proves that
        // the code has one of its own.
        EXPECT_NE(GetServerErrorText(code), GetServerErrorText(0));
        EXPECT_FALSE(module->JoinedRoom);
        EXPECT_EQ(module->CurrentRoom, "");
    }
}

TEST_F(SessionTest, RoomAndUserMessagesTravelBothWays) {
    Enter("alice");
    TRawPeer bob(port);
    bob.Enter("bobby");
    ASSERT_TRUE(PumpUntilEvent("entered bobby"));

    // "]]>" would end a CDATA section early, so the client splits it: "]]" closes the first
    // section and ">" opens the second, as bob's expected bytes show.
    module->SendRoomMsg("hello ]]> room", "");
    EXPECT_EQ(bob.Read().value_or(""),
              "<protocol><received action=\"roomMsg\" sentFrom=\"alice\"><data><![CDATA[hello ]]]]>"
              "<![CDATA[> room]]></data></received></protocol>");
    module->SendUserMsg("bobby", "just you", "");
    EXPECT_EQ(bob.Read().value_or(""),
              "<protocol><received action=\"userMsg\" sentFrom=\"alice\"><data><![CDATA[just "
              "you]]></data></received></protocol>");

    bob.Send(R"(<roomMsg sid=""><data><![CDATA[hi ]]]]><![CDATA[> all]]></data></roomMsg>)");
    // This literal is not raw, so a real CR LF travels inside the body. The reader strips CR and
    // LF from the whole line before parsing, which is why "line1line2" arrives.
    bob.Send("<roomMsg sid=\"\"><data><![CDATA[line1\r\nline2]]></data></roomMsg>");
    bob.Send(R"(<userMsg sendTo="alice" sid=""><data><![CDATA[psst]]></data></userMsg>)");
    // A disconnect notice ends the module's session only when it is sent from "server"; bobby's
    // merely reports that he left.
    bob.Send(R"(<disconnect sid=""/>)");
    ASSERT_TRUE(PumpUntilEvent("left bobby"));
    EXPECT_EQ(Events, (Lines{"entered bobby", "roomMsg bobby: hi ]]> all",
                             "roomMsg bobby: line1line2", "userMsg bobby: psst", "left bobby"}));
    EXPECT_TRUE(module->Connected);
    EXPECT_EQ(module->CurrentRoom, "lobby");
}

TEST_F(SessionTest, EchoingServerSendsTheSenderItsOwnMessage) {
    chatserver::TChatServerOptions options;
    options.EchoToSender = true;
    StartServer(options);
    Enter("alice");
    module->SendRoomMsg("me too", "");
    // The recipient does not exist, yet the sender still gets its copy. Lines are handed over in
    // order, so once this later message has arrived the room message has too.
    module->SendUserMsg("nobody", "me alone", "");
    ASSERT_TRUE(PumpUntilEvent("userMsg alice: me alone"));
    EXPECT_EQ(Events, (Lines{"roomMsg alice: me too", "userMsg alice: me alone"}));
}

TEST_F(SessionTest, MessageBodyWithDisconnectWordsKeepsTheReceiverConnected) {
    Enter("alice");
    TRawPeer bob(port);
    bob.Enter("bobby");
    // Looks like a ban and a server disconnect to a plain text search, but inside CDATA it is only
    // text. The module decides on the attributes of the parsed notice.
    const std::string body =
        R"(<received action="adminBan"/> action="disconnect" sentFrom="server")";
    bob.Send("<roomMsg sid=\"\"><data><![CDATA[" + body + "]]></data></roomMsg>");
    ASSERT_TRUE(PumpUntilEvent("roomMsg bobby: " + body));
    EXPECT_TRUE(module->Connected);
    EXPECT_TRUE(module->client.Connected());
    // A full round trip shows that the session still works, beyond what the two flags say.
    module->RequestUserList("");
    EXPECT_TRUE(PumpUntilEvent("userList 0 alice bobby"));
}

TEST_F(SessionTest, ServerEndingTheSessionReturnsToDisconnected) {
    struct Case {
        const char* what;
        std::function<void(chatserver::TChatServer&)> end;
        const char* expected;
    } cases[] = {
        {"disconnect notice", [](auto& s) { s.DisconnectUser("alice", 7); }, "serverDisconnect 7"},
        {"administrator ban", [](auto& s) { s.BanUser("alice", 3); }, "serverDisconnect 3"},
        {"close without a word", [](auto& s) { s.DropUser("alice"); }, "serverDisconnect 0"},
        {"ban with a damaged code",
         [](auto& s) {
             // The s suffix keeps the embedded NUL that ends the line. A plain C string would stop
             // before it, and the reader would wait for the rest.
             s.SendRaw("alice", "<protocol><received action=\"adminBan\" sentFrom=\"admin\" "
                                "code=\"x\"/></protocol>\0"s);
         },
         "serverDisconnect 0"},
        {"disconnect notice with an empty code",
         [](auto& s) {
             s.SendRaw("alice", "<protocol><received action=\"disconnect\" sentFrom=\"server\" "
                                "code=\"\"/></protocol>\0"s);
         },
         "serverDisconnect 0"},
    };
    // The cases share one module and one server, so each round after the first also proves that
    // the module can connect again after the previous kind of ending.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter("alice");
        c.end(*server);
        ASSERT_TRUE(PumpUntilEvent(c.expected)) << ::testing::PrintToString(Events);
        // Leaves time for a second report. After a forced disconnect the reader still finds the
        // socket closed and hands over a lost connection, which ConnectionLost keeps silent
        // because Connected is already false.
        PumpFor(50);
        EXPECT_EQ(Events, Lines{c.expected});
        EXPECT_FALSE(module->Connected || module->LoginSent || module->JoinedRoom);
        EXPECT_EQ(module->CurrentRoom, "");
        EXPECT_FALSE(module->client.Connected());
        // A damaged notice leaves its error; a message is then dropped
        // without a word of its own.
        const std::string error = module->LastError;
        module->SendRoomMsg("lost", "");
        EXPECT_EQ(module->LastError, error);
        // The next round logs in under the same nick, which the server refuses with code 12 while
        // it still counts alice as online.
        EXPECT_TRUE(PumpUntil([&] { return !server->IsOnline("alice"); }));
        Events.clear();
    }
}

void AskForTheListWhenSomeoneEnters(const std::string& from) {
    Events.push_back("entered " + from);
    Chain->RequestUserList("");
}

// The server closes while the client still answers its notices, as the
// main window does: the answer's failed write ends the session, reported
// once, and the module connects again.
TEST_F(SessionTest, ServerClosingWhileNoticesAreAnsweredEndsTheSessionOnce) {
    Chain = module.get();
    SetUserRoomLoginCallback(AskForTheListWhenSomeoneEnters);
    Enter("alice");
    const std::string entered =
        R"(<protocol><received action="roomLogin" sentFrom="bobby"/></protocol>)";
    // Two notices cause two answers, because the first write to a socket closed by its peer often
    // still succeeds and only a later one fails.
    server->SendRaw("alice", entered + '\0' + entered + '\0');
    server->DropUser("alice");
    ASSERT_TRUE(
        PumpUntil([] { return !Events.empty() && Events.back() == "serverDisconnect 0"; }, 1000))
        << ::testing::PrintToString(Events);
    PumpFor(50);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "serverDisconnect 0"), 1);
    EXPECT_FALSE(module->Connected || module->LoginSent || module->JoinedRoom);
    EXPECT_FALSE(module->client.Connected());
    Events.clear();
    Enter("alice");
    EXPECT_TRUE(module->JoinedRoom);
}

TEST_F(SessionTest, LinesOfSevenBytesAreIgnoredAndLongerOnesCleanedAndChecked) {
    Enter("alice");
    std::atomic<int> handOvers = 0;
    // The poster only counts wake-ups and drops the message; the queued calls still run because
    // the pump functions call CheckSynchronize themselves.
    SyncHelper().SetPoster([&](std::function<void()>) { ++handOvers; });
    // The wake-up that announced the room login's answer may land after
    // the answer was handled: let it land before counting.
    PumpFor(50);
    handOvers = 0;
    // Five lines go out and four are handed over. Seven bytes fail the size check in the reader;
    // eight bytes pass it but do not parse, nor does the cut-off response. The line with <other>
    // parses but holds neither response nor received, so only the last one reaches the callbacks.
    server->SendRaw("alice", "1234567\0"s
                             "12345678\0"s);
    server->SendRaw("alice", "<protocol><response action=\"login\"\0"s);
    server->SendRaw("alice", "<protocol><other action=\"login\"/></protocol>\0"s);
    server->SendRaw("alice",
                    "\r\n<protocol>\r\n<response action=\"login\" errorCode=\"5\"/></protocol>\0"s);
    ASSERT_TRUE(PumpUntilEvent("login 5"));
    // The reader wakes the GUI thread after queuing a call, so the last
    // wake-up may follow the call it announced.
    EXPECT_TRUE(PumpUntil([&] { return handOvers.load() >= 4; }));
    PumpFor(50);
    EXPECT_EQ(handOvers.load(), 4); // all but the seven bytes
    EXPECT_EQ(Texts, Lines{R"(<protocol><response action="login" errorCode="5"/></protocol>)"});
    EXPECT_EQ(Events, Lines{"login 5"});
}

// Sums the CPU time of all threads in the process, so a spinning reader shows up although the test
// thread does the measuring.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

TEST_F(SessionTest, OverlongLineIsDroppedWithoutSpinning) {
    chatserver::TChatServerOptions options;
    options.MaxMsgLength = 1;
    StartServer(options);
    Enter("alice");
    module->RequestServerInfo("");
    ASSERT_TRUE(PumpUntilEvent("serverInfo 0 qvChatServer 1.0.0.0 1"));
    ASSERT_EQ(MaxMessageLength.load(), 1024);
    Events.clear();

    // Exactly at the limit, then one byte over it.
    auto notice = [](size_t length) {
        // Head and tail take 58 + 29 = 87 bytes, so a notice of 1024 bytes carries 937 letters.
        // length must be at least 87, or the subtraction wraps around.
        std::string head = R"(<protocol><received action="roomMsg" sentFrom="bob"><data>)";
        std::string tail = "</data></received></protocol>";
        return head + std::string(length - head.size() - tail.size(), 'a') + tail;
    };
    server->SendRaw("alice", notice(1024) + '\0' + notice(1025) + '\0');
    ASSERT_TRUE(PumpUntil([] { return !Events.empty(); }));
    PumpFor(50);
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].size(), std::string("roomMsg bob: ").size() + 1024 - 87);

    // A line far over the limit that has not ended yet: the reader keeps
    // dropping what arrives and waits, it does not spin.
    server->SendRaw("alice", std::string(300000, 'x'));
    PumpFor(100);
    // Measured after the 300000 bytes have had time to drain. A spinning thread would use about
    // 0.3 s of CPU in the 300 ms that follow, twice the bound.
    const double before = ProcessCpuSeconds();
    PumpFor(300);
    EXPECT_LT(ProcessCpuSeconds() - before, 0.15);
    // The NUL after "xx" ends the overlong line, which is dropped whole; the 100-byte notice
    // behind it must arrive intact with its 13 letters.
    server->SendRaw("alice", "xx\0"s + notice(100) + '\0');
    ASSERT_TRUE(PumpUntil([] { return Events.size() == 2; }));
    EXPECT_EQ(Events[1], "roomMsg bob: " + std::string(100 - 87, 'a'));
    EXPECT_TRUE(module->Connected);
}

TEST_F(SessionTest, ShutdownWhileALineIsPendingDoesNotHang) {
    Enter("alice");
    // Has no terminating NUL, so the reader stays blocked in ReadLn until the module's shutdown of
    // the socket wakes it.
    server->SendRaw("alice", "<protocol><response action=\"login\" errorCode=\"0\"");
    PumpFor(50);
    {
        TWatchdog watchdog([this] { server->Stop(); });
        module.reset();
    }
    EXPECT_TRUE(Events.empty());
}

TEST_F(SessionTest, ShutdownWhileTheReaderWaitsForTheGuiThreadDoesNotHang) {
    Enter("alice");
    std::atomic<int> handOvers = 0;
    SyncHelper().SetPoster([&](std::function<void()>) { ++handOvers; });
    // The wait below sleeps instead of pumping, so this line's call stays queued and the reader is
    // held in Synchronize when the module is destroyed.
    server->SendRaw("alice", "<protocol><response action=\"login\"/></protocol>\0"s);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (handOvers.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // no pumping
    ASSERT_EQ(handOvers.load(), 1);
    {
        TWatchdog watchdog([] { rtl::SetSynchronizeShutdown(true); });
        module.reset();
    }
    // The flag is global to the process, so it is put back for the tests that follow, whether or
    // not the watchdog set it.
    rtl::SetSynchronizeShutdown(false);
    EXPECT_FALSE(rtl::CheckSynchronize(0)); // the dropped line is gone
    EXPECT_TRUE(Events.empty());
}

// Disconnects while the reader waits for this very call. Joining it here would deadlock, so
// StopReader parks it in stoppedReader_ and a later call frees it.
void DisconnectAtOnce(int32_t code, const std::string& sid) {
    Events.push_back(Result("login", code, sid));
    Chain->Disconnect("");
}

TEST_F(SessionTest, DisconnectFromInsideACallbackAndConnectAgain) {
    Chain = module.get();
    SetLoginCallback(DisconnectAtOnce);
    TWatchdog watchdog([this] { server->Stop(); });
    for (int round = 0; round < 2; ++round) {
        ConnectModule();
        module->Login("alice", "chat", "", "");
        ASSERT_TRUE(PumpUntilEvent("login 0"));
        // The event is recorded before Disconnect runs, but both happen within one pumped call, so
        // the state is settled once PumpUntilEvent returns.
        EXPECT_FALSE(module->Connected || module->LoginSent);
        EXPECT_FALSE(module->client.Connected());
        Events.clear();
    }
    EXPECT_TRUE(PumpUntil([&] { return !server->IsOnline("alice"); }));
    // One connection per round; the count still includes those already closed.
    EXPECT_EQ(server->ConnectionCount(), 2u);
}

} // namespace
} // namespace chat::testing
