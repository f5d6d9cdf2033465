/*
 * Checks what the client's requests put on the wire and what state they leave behind. Most tests
 * talk to a chat server through the session fixture: they make the calls, build the expected
 * bytes, wait until the server has that many and then compare its raw input. The others use a bare
 * module, without a connection or against a small HTTP server. Events that come from the server
 * appear only while the test pumps.
 */
#include "chat/connection/tests/SessionFixture.h"
#include "platform/net/tests/Loopback.h"

namespace chat::testing {
namespace {

using namespace std::string_literals;

// Enter sends the login and the room login itself, which is why the expected bytes begin with
// those two.
TEST_F(SessionTest, EveryRequestGoesOnTheWireByteForByte) {
    Enter("alice", "lobby");
    module->RequestUserList("");
    module->RequestServerInfo("s1");
    module->SendRoomMsg("hi all", "");
    module->SendUserMsg("bob", "yo", "");
    module->RoomLogin("lobby", "", "");
    module->Disconnect("");
    // The user list request is spelled out to pin the frame itself: the protocol element, a zero
    // byte, CR and LF. The s suffix matters there, since a plain literal would end at the zero
    // byte when turned into a string.
    const std::string expected =
        Framed(R"(<login nickName="alice" domainName="chat" domainPassword="" sid=""/>)") +
        Framed(R"(<roomLogin room="lobby" password="" sid=""/>)") +
        "<protocol><userList sid=\"\"/></protocol>\x00\x0D\x0A"s +
        Framed(R"(<serverInfo sid="s1"/>)") +
        Framed(R"(<roomMsg sid=""><data><![CDATA[hi all]]></data></roomMsg>)") +
        Framed(R"(<userMsg sendTo="bob" sid=""><data><![CDATA[yo]]></data></userMsg>)") +
        Framed(R"(<roomLogin room="lobby" password="" sid=""/>)") +
        Framed(R"(<disconnect sid=""/>)");
    ASSERT_TRUE(ServerReceived(expected.size()));
    EXPECT_EQ(server->RawInput(0), expected);
    EXPECT_EQ(module->LastError, "");
}

// In attributes the quote, "<" and "&" are escaped while ">" and the apostrophe stay. Tab, CR and
// LF become character references, because an XML parser turns bare ones into blanks. In a message
// body "]]>" would end the CDATA section, so it is split over two sections, and the other client
// must receive it in that form too.
TEST_F(SessionTest, ValuesAreEscapedOnTheWireAndReadBackIntact) {
    const std::string password = "pa\"ss<&>' x";
    chatserver::TChatServerOptions options;
    options.DomainPassword = password;
    options.Rooms = {{"r&d", "q\"uote"}};
    StartServer(options);
    ConnectModule();
    module->Login("alice", "chat", password, "");
    ASSERT_TRUE(PumpUntilEvent("login 0")) << server->RawInput(0);
    module->RoomLogin("r&d", "q\"uote", "");
    ASSERT_TRUE(PumpUntilEvent("roomLogin 0")) << server->RawInput(0);
    EXPECT_EQ(module->CurrentRoom, "r&d");

    TRawPeer bob(port);
    bob.Send(
        R"(<login nickName="bobby" domainName="chat" domainPassword="pa&quot;ss&lt;&amp;>' x" sid=""/>)");
    bob.Send(R"(<roomLogin room="r&amp;d" password="q&quot;uote" sid=""/>)");
    // Takes two messages off bob's connection, so that his next Read gives the room message.
    ASSERT_TRUE(bob.Read() && bob.Read());
    // The room message must not go out before bob is in the room, or he would not get it.
    ASSERT_TRUE(PumpUntilEvent("entered bobby"));
    module->SendRoomMsg("a]]>b <c> & \"d\"", "");
    module->SendUserMsg("bo\"b", "x", "");
    module->RoomLogin("x\ty\r\nz", "", "");
    EXPECT_EQ(bob.Read().value_or(""),
              "<protocol><received action=\"roomMsg\" sentFrom=\"alice\"><data><![CDATA[a]]]]>"
              "<![CDATA[>b <c> & \"d\"]]></data></received></protocol>");

    const std::string sent =
        Framed(
            R"(<login nickName="alice" domainName="chat" domainPassword="pa&quot;ss&lt;&amp;>' x" sid=""/>)") +
        Framed(R"(<roomLogin room="r&amp;d" password="q&quot;uote" sid=""/>)") +
        Framed(
            R"(<roomMsg sid=""><data><![CDATA[a]]]]><![CDATA[>b <c> & "d"]]></data></roomMsg>)") +
        Framed(R"(<userMsg sendTo="bo&quot;b" sid=""><data><![CDATA[x]]></data></userMsg>)") +
        Framed(R"(<roomLogin room="x&#9;y&#13;&#10;z" password="" sid=""/>)");
    ASSERT_TRUE(ServerReceived(sent.size()));
    EXPECT_EQ(server->RawInput(0), sent);
}

// A start tag "<protocol>" in any case and at any place, even at the end of the text, means the
// text goes out as it is, with only the zero byte and line end added.
TEST_F(SessionTest, TextWithItsOwnProtocolElementIsSentUnwrapped) {
    ConnectModule();
    const std::string texts[] = {
        R"(<PROTOCOL><userList sid=""/></PROTOCOL>)",
        R"(<userList sid=""/><Protocol>)",
        R"(<protocol>)",
    };
    std::string expected;
    for (const std::string& text : texts) {
        module->SendText(text);
        expected += text + "\0\r\n"s;
    }
    module->SendText("<Protocol/>"); // not the element's start tag: wrapped
    expected += Framed("<Protocol/>");
    ASSERT_TRUE(ServerReceived(expected.size()));
    EXPECT_EQ(server->RawInput(0), expected);
}

// Before a login these requests send nothing, yet RoomLogin still leaves the old room and notes
// the new one in RequestedRoom.
TEST_F(SessionTest, RequestsOutOfTurnAreDroppedButChangeTheState) {
    ConnectModule();
    module->CurrentRoom = "old";
    module->JoinedRoom = true;
    module->RoomLogin("lobby", "", "");
    module->RequestServerInfo("");
    module->RequestUserList("");
    module->SendRoomMsg("x", "");
    module->SendUserMsg("bob", "x", "");
    EXPECT_EQ(module->CurrentRoom, "");
    EXPECT_FALSE(module->JoinedRoom);
    EXPECT_EQ(module->RequestedRoom, "lobby");
    EXPECT_FALSE(module->LoginSent);

    module->Login("alice", "chat", "", ""); // the first bytes on the wire
    const std::string login =
        Framed(R"(<login nickName="alice" domainName="chat" domainPassword="" sid=""/>)");
    ASSERT_TRUE(ServerReceived(login.size()));
    // Gives stray bytes time to arrive; the wait above asks only for as many as the login has.
    PumpFor(50);
    EXPECT_EQ(server->RawInput(0), login);
}

// The flags follow the calls, not the wire: Login sets LoginSent with no connection at all.
// Disconnect clears the session's flags and the current room but keeps RequestedRoom, and neither
// call counts as an error.
TEST(RequestsWithoutConnection, LoginAndDisconnectStillSetTheirFlags) {
    TclientXMLServer module;
    module.Login("alice", "chat", "", "");
    EXPECT_TRUE(module.LoginSent);

    module.Connected = true; // as if; the TCP client knows better
    module.JoinedRoom = true;
    module.CurrentRoom = "lobby";
    module.RequestedRoom = "lobby";
    module.Disconnect("");
    EXPECT_FALSE(module.LoginSent);
    EXPECT_FALSE(module.Connected);
    EXPECT_FALSE(module.JoinedRoom);
    EXPECT_EQ(module.CurrentRoom, "");
    EXPECT_EQ(module.RequestedRoom, "lobby");
    EXPECT_EQ(module.LastError, "");
}

TEST_F(SessionTest, ConnectReportsItsOutcomeOnce) {
    ConnectModule();
    module->Connect("127.0.0.1", port); // already connected: nothing at all
    PumpFor(50);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(server->ConnectionCount(), 1u);
    module->Disconnect("");

    server.reset(); // nobody listens any more
    module->Connect("127.0.0.1", port);
    // Checked without pumping, so the failure has to be reported before Connect returns.
    EXPECT_EQ(Events, std::vector<std::string>{"connected 0"});
    EXPECT_NE(module->LastError, "");
    EXPECT_FALSE(module->Connected);

    RemoveRecorder();
    module->Connect("127.0.0.1", port); // no callback set: nothing to call
    EXPECT_EQ(Events.size(), 1u);
}

// If the first connection's reader lived on, the second session could see extra events. The pause
// after the answer gives them time to show up, and the list must still hold just the one.
TEST_F(SessionTest, ReconnectLeavesOneReader) {
    Enter();
    module->Disconnect("");
    Enter("alice");
    module->RequestUserList("");
    ASSERT_TRUE(PumpUntilEvent("userList 0 alice"));
    PumpFor(100);
    EXPECT_EQ(Events, std::vector<std::string>{"userList 0 alice"});
    EXPECT_EQ(server->ConnectionCount(), 2u);
}

// LF, CR and CR LF each end one field, and the break at the end adds no empty field. The fields
// are joined with "&" and a blank in a value is sent as "+".
TEST(PostHttp, ReturnsTheBodyOfTheAnswer) {
    net::testing::TOneShotHttpServer http("200 OK", "1.2.3.4");
    TclientXMLServer module;
    EXPECT_EQ(module.PostHttp(http.Url(), "password=x\r\nproductId=5\nproductName=qv chat\r"
                                          "fileVersion=1.0\r\n"),
              "1.2.3.4");
    EXPECT_TRUE(http.Request().ends_with(
        "\r\n\r\npassword=x&productId=5&productName=qv+chat&fileVersion=1.0"));
}

TEST(PostHttp, UnreachableAddressGivesAnEmptyText) {
    int32_t port;
    {
        // The listener is there only to get a free port; once it is destroyed at the end of the
        // block, nothing listens on that port.
        net::testing::TLoopbackListener closed;
        port = closed.Port();
    }
    TclientXMLServer module;
    EXPECT_EQ(module.PostHttp("http://127.0.0.1:" + std::to_string(port) + "/", "a=1"), "");
    // An address that isn't HTTP gives the same empty text, and neither failure is noted in
    // LastError, so a caller has only the empty result to go by.
    EXPECT_EQ(module.PostHttp("ftp://127.0.0.1/", "a=1"), "");
    EXPECT_EQ(module.LastError, "");
}

} // namespace
} // namespace chat::testing
