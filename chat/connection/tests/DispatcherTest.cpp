/*
 * Feeds hand-written server messages to a module that has no connection and checks what comes of
 * them: the recorded callbacks, the module's flags and room, the message limit and LastError. The
 * fixture installs the recorder around each test, and its Dispatch wraps a body in the root
 * element and returns just the events of that message. A message that can't be used has to show as
 * no event plus a text in LastError.
 */
#include "chat/connection/tests/SessionFixture.h"

namespace chat::testing {
namespace {

// The dispatcher fed directly, without a connection.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { InstallRecorder(); }
    void TearDown() override { RemoveRecorder(); }

    // Dispatches one message and returns the events it caused.
    std::vector<std::string> Dispatch(const std::string& body) {
        // Without this the result would also hold the events of earlier messages in the same test.
        Events.clear();
        module.ProcessServerMessage("<protocol>" + body + "</protocol>");
        return Events;
    }

    // Each test gets a new module, but MaxMessageLength and the recorder's variables lie outside
    // it and carry over from test to test.
    TclientXMLServer module;
};

using Lines = std::vector<std::string>;

// The answer carries no room name, so "lobby" can only come from the preceding RoomLogin call. An
// accepted answer makes the requested room the current one; a refusal, here code 21, clears both
// the flag and the name, even if a room was joined before.
TEST_F(DispatcherTest, RoomLoginAnswerDecidesTheCurrentRoom) {
    module.RoomLogin("lobby", "", "");
    EXPECT_EQ(Dispatch(R"(<response action="roomLogin" sid="7" errorCode="0"/>)"),
              Lines{"roomLogin 0 sid=7"});
    EXPECT_TRUE(module.JoinedRoom);
    EXPECT_EQ(module.CurrentRoom, "lobby");

    EXPECT_EQ(Dispatch(R"(<response action="roomLogin" errorCode="21"/>)"), Lines{"roomLogin 21"});
    EXPECT_FALSE(module.JoinedRoom);
    EXPECT_EQ(module.CurrentRoom, "");
}

// The server gives the limit in units of 1024 bytes, so 64 becomes 65536. Zero, negative and
// absent values give the default of 16384 bytes, and large ones are held at MaxMessageLengthLimit.
// The largest cases guard the multiplication: 4194305 * 1024 is 2^32 + 1024, which in 32 bits
// would come out as a harmless-looking 1024.
TEST_F(DispatcherTest, ServerInfoSetsASaneMessageLimit) {
    EXPECT_EQ(
        Dispatch(R"(<response action="serverInfo" errorCode="0"><data productName="P" )"
                 R"(fileVersion="F" protocolVersion="V" serverDate="D" serverTime="T" )"
                 R"(startServerDate="SD" startServerTime="ST" maxMsgLength="64"/></response>)"),
        Lines{"serverInfo 0 P F 64"});
    EXPECT_EQ(LastInfo.protocolVersion, "V");
    EXPECT_EQ(LastInfo.serverDate, "D");
    EXPECT_EQ(LastInfo.serverTime, "T");
    EXPECT_EQ(LastInfo.startServerDate, "SD");
    EXPECT_EQ(LastInfo.startServerTime, "ST");
    EXPECT_EQ(MaxMessageLength.load(), 65536);

    struct Case {
        const char* attribute;
        int32_t limit;
    } cases[] = {
        {R"(maxMsgLength="0")", 16384},
        {R"(maxMsgLength="-5")", 16384},
        {"", 16384},
        {R"(maxMsgLength="1")", 1024},
        {R"(maxMsgLength="16384")", MaxMessageLengthLimit},
        {R"(maxMsgLength="2097151")", MaxMessageLengthLimit}, // wrapped to 2 GiB - 1 KiB before
        {R"(maxMsgLength="2097152")", MaxMessageLengthLimit},
        {R"(maxMsgLength="4194305")", MaxMessageLengthLimit}, // wrapped to 1 KiB before
        {R"(maxMsgLength="2147483647")", MaxMessageLengthLimit},
        {R"(maxMsgLength="-2147483648")", 16384},
    };
    for (const Case& c : cases) {
        // No case expects 1, so a message that fails to set the limit can't pass on the value left
        // by the case before it.
        MaxMessageLength = 1;
        Dispatch(std::string(R"(<response action="serverInfo"><data )") + c.attribute +
                 "/></response>");
        EXPECT_EQ(MaxMessageLength.load(), c.limit) << c.attribute;
    }
}

// The count rules over the children: 2 with three names gives the first two, and 0 or no count
// gives an empty list. A count above the number of names, a negative one, one that is no number,
// or a missing data element gives no callback at all, not a shortened list.
TEST_F(DispatcherTest, ListCountsAreCheckedAgainstTheChildren) {
    struct Case {
        const char* body;
        Lines events;
    } cases[] = {
        {R"(<data userCount="2"><nickName>a</nickName><nickName>b</nickName><nickName>c</nickName></data>)",
         {"userList 0 a b"}},
        {R"(<data userCount="0"><nickName>a</nickName></data>)", {"userList 0"}},
        {R"(<data><nickName>a</nickName></data>)", {"userList 0"}},
        {R"(<data userCount="3"><nickName>a</nickName><nickName>b</nickName></data>)", {}},
        {R"(<data userCount="-1"><nickName>a</nickName></data>)", {}},
        {R"(<data userCount="2147483647"><nickName>a</nickName></data>)", {}},
        {R"(<data userCount="x"/>)", {}},
        {"", {}}, // no data child
    };
    for (const Case& c : cases) {
        Texts.clear();
        EXPECT_EQ(Dispatch(std::string(R"(<response action="userList" errorCode="0">)") + c.body +
                           "</response>"),
                  c.events)
            << c.body;
        // Exactly one of the two must happen: a callback with LastError empty, or no callback and
        // an error kept.
        EXPECT_EQ(module.LastError.empty(), !c.events.empty()) << c.body;
        EXPECT_EQ(Texts.size(), 1u); // the raw text is reported before any failure
    }

    // The count of 2 covers the room elements only: the other element between them is skipped
    // without using up a place, so "b" is still listed. Missing attributes come out empty, and a
    // nonzero error code doesn't hold back the list.
    EXPECT_EQ(Dispatch(R"(<response action="roomList" errorCode="3" sid="s"><data roomCount="2">)"
                       R"(<room name="a" category="c" content="t" language="cs"/>)"
                       R"(<other/><room name="b"/></data></response>)"),
              Lines{"roomList 3 sid=s [a|c|t|cs] [b|||]"});
    EXPECT_EQ(
        Dispatch(
            R"(<response action="roomList"><data roomCount="1000000000"><room/></data></response>)"),
        Lines{});
    EXPECT_NE(module.LastError, "");
}

// Action names and the sender "server" are matched with their case: "RoomMsg" and "Login" cause no
// event, and a disconnect from "Server" is just a user leaving, even with a code. A body split
// into two CDATA sections is joined again, "a]]" and ">b" giving "a]]>b". One message may hold
// several elements, which are handled in order.
TEST_F(DispatcherTest, NoticesReachTheirCallbacks) {
    module.Connected = module.LoginSent = module.JoinedRoom = true;
    module.CurrentRoom = "lobby";
    struct Case {
        const char* body;
        Lines events;
    } userNotices[] = {
        {R"(<received action="roomMsg" sentFrom="bob"><data><![CDATA[hi]]></data></received>)",
         {"roomMsg bob: hi"}},
        {R"(<received action="userMsg" sentFrom="bob"><data><![CDATA[a]]]]><![CDATA[>b]]></data></received>)",
         {"userMsg bob: a]]>b"}},
        {R"(<received action="roomLogin" sentFrom="bob"/>)", {"entered bob"}},
        {R"(<received action="disconnect" sentFrom="bob"/>)", {"left bob"}},
        {R"(<received action="disconnect" sentFrom="Server" code="4"/>)", {"left Server"}},
        {R"(<received action="RoomMsg" sentFrom="bob"><data>x</data></received>)", {}},
        {R"(<response action="Login" errorCode="0"/>)", {}},
        {R"(<response action="login" errorCode="0"/><received action="roomLogin" sentFrom="bob"/>)",
         {"login 0", "entered bob"}},
    };
    for (const Case& c : userNotices)
        EXPECT_EQ(Dispatch(c.body), c.events) << c.body;
    // None of the notices above may touch the session, not even the disconnect from "Server".
    EXPECT_TRUE(module.Connected && module.LoginSent && module.JoinedRoom);
    EXPECT_EQ(module.CurrentRoom, "lobby");

    // These two end the session itself: they report the code through the server-disconnect
    // callback and reset the flags and the room.
    for (const char* notice : {R"(<received action="disconnect" sentFrom="server" code="4"/>)",
                               R"(<received action="adminBan" sentFrom="admin" code="4"/>)"}) {
        // Set anew for each notice, since the one before has just cleared them.
        module.Connected = module.LoginSent = module.JoinedRoom = true;
        module.CurrentRoom = "lobby";
        EXPECT_EQ(Dispatch(notice), Lines{"serverDisconnect 4"}) << notice;
        EXPECT_FALSE(module.Connected || module.LoginSent || module.JoinedRoom);
        EXPECT_EQ(module.CurrentRoom, "");
    }
}

// An error drops the callback of its own message only. A code such as "12x" is refused as a whole,
// not read as 12, and a room message needs its data element. The last message shows that a good
// one empties LastError again.
TEST_F(DispatcherTest, AnyRootNameAndErrorsEndOnlyTheirMessage) {
    Events.clear();
    // Called directly because Dispatch would put the protocol element around the text, and the
    // root's name is what is tested here.
    module.ProcessServerMessage(R"(<x><response action="login" errorCode="12"/></x>)");
    EXPECT_EQ(Events, Lines{"login 12"});

    EXPECT_EQ(Dispatch(R"(<response action="login" errorCode="12x"/>)"), Lines{});
    EXPECT_NE(module.LastError, "");
    EXPECT_EQ(Dispatch(R"(<received action="roomMsg" sentFrom="bob"/>)"), Lines{});
    EXPECT_NE(module.LastError, "");
    Dispatch(R"(<response action="login"/>)");
    EXPECT_EQ(module.LastError, "");
}

// The document keeps whitespace from the moment the first message is loaded,
// before its body is read, so no message loses the blanks around its body.
TEST_F(DispatcherTest, BlanksAroundAMessageBodyAreKept) {
    const std::string notice =
        R"(<received action="roomMsg" sentFrom="bob"><data><![CDATA[  hi  ]]></data></received>)";
    // Sent twice because the first message a module handles and the later ones must treat blanks
    // alike.
    EXPECT_EQ(Dispatch(notice), Lines{"roomMsg bob:   hi  "});
    EXPECT_EQ(Dispatch(notice), Lines{"roomMsg bob:   hi  "});
}

} // namespace
} // namespace chat::testing
