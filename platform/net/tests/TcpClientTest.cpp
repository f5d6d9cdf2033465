/*
 * Runs a TTcpClient against a raw loopback socket that plays the server. The fixture connects one
 * client per test and holds the other end as peer, through which a test sends exact bytes, reads
 * what the client wrote or ends the stream. The event handlers append to one string, so a
 * comparison checks both the number of events and their order.
 */
#include "platform/net/TcpClient.h"

#include "platform/net/NetError.h"
#include "platform/net/tests/Loopback.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace net {
namespace {

using testing::ReceiveUpTo;
using testing::SendAll;
using testing::TLoopbackListener;

// A client connected to a listener, with the server's end of the socket.
class TcpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        client.Host = "127.0.0.1";
        client.Port = listener.Port();
        client.ConnectTimeout = 5000;
        client.OnConnected = [this] { events += "connected;"; };
        client.OnDisconnected = [this] { events += "disconnected;"; };
        // Connect can return before Accept is called because the system completes the handshake
        // for a listening socket and queues the connection.
        client.Connect();
        peer = listener.Accept();
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        if (peer >= 0) ::close(peer);
    }
    void ClosePeer() {
        ::close(peer);
        // Keeps TearDown from closing the same descriptor number twice.
        peer = -1;
    }

    TLoopbackListener listener;
    TTcpClient client;
    // Destroyed before client, which works because the client's destructor does not fire
    // OnDisconnected, whose handler appends here.
    std::string events;
    int peer = -1;
};

TEST_F(TcpClientTest, ConnectFiresConnectedInsideAndDisconnectTellsThePeer) {
    EXPECT_EQ(events, "connected;");
    EXPECT_TRUE(client.Connected());
    EXPECT_THROW(client.Connect(), ENetError);

    client.Disconnect();
    EXPECT_EQ(events, "connected;disconnected;");
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(ReceiveUpTo(peer, 1), ""); // end of stream at the peer
    client.Disconnect();                 // nothing open: no second event
    EXPECT_EQ(events, "connected;disconnected;");
}

TEST_F(TcpClientTest, ReadLnReturnsTheBytesBeforeEachTerminatorUnchanged) {
    // The explicit length keeps the NUL bytes, at which a plain literal would end. The third line
    // is split over the two sends, so ReadLn has to join them.
    SendAll(peer, std::string("<a/>\0\0\r\n\xE9\x8A x", 12));
    SendAll(peer, std::string("y\0", 2));
    EXPECT_EQ(client.ReadLn('\0', 100), "<a/>");
    EXPECT_EQ(client.ReadLn('\0', 100), "");
    EXPECT_EQ(client.ReadLn('\0', 100), "\r\n\xE9\x8A xy");
}

TEST_F(TcpClientTest, OverlongLineIsDroppedUpToItsTerminatorAndReadingGoesOn) {
    // The limit counts the bytes before the terminator and is inclusive: with 8, the 8-byte line
    // passes and the 9-byte one raises.
    SendAll(peer, std::string("12345678\0"
                              "123456789\0"
                              "next\0",
                              24));
    EXPECT_EQ(client.ReadLn('\0', 8), "12345678");
    EXPECT_THROW(client.ReadLn('\0', 8), ELineTooLong);
    EXPECT_EQ(client.ReadLn('\0', 8), "next");

    // Far longer than one receive, arriving in pieces.
    std::thread sender([this] {
        // Sends 400000 bytes with no terminator, from a second thread because a send can block
        // until the client reads.
        for (int i = 0; i < 40; ++i)
            SendAll(peer, std::string(10000, 'x'));
        SendAll(peer, std::string("\0after\0", 7));
    });
    try {
        client.ReadLn('\0', 1024);
        ADD_FAILURE() << "no error for an over-long line";
    } catch (const ELineTooLong& e) {
        EXPECT_EQ(e.Message, "Max line length exceeded.");
    }
    sender.join();
    EXPECT_EQ(client.ReadLn('\0', 1024), "after");
}

TEST_F(TcpClientTest, EndOfStreamRaisesAndClearsConnected) {
    SendAll(peer, std::string("partial", 7));
    ClosePeer();
    // Bytes without a terminator are not returned as a line when the stream ends.
    EXPECT_THROW(client.ReadLn('\0', 100), EConnClosed);
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, ShutdownWakesAReadBlockedInAnotherThread) {
    auto read = std::async(std::launch::async, [this] {
        try {
            client.ReadLn('\0', 100);
        } catch (const EConnClosed&) {
            return true;
        }
        return false;
    });
    // Give the reader time to block; the outcome does not depend on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.Shutdown();
    // A future from std::async waits for its thread when destroyed, so a reader still blocked
    // would hang the test instead of failing it.
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ClosePeer(); // release the reader before failing
        FAIL() << "the blocked read was not woken";
    }
    EXPECT_TRUE(read.get());
    EXPECT_FALSE(client.Connected());
}

TEST_F(TcpClientTest, WriteLnAppendsCrLf) {
    client.WriteLn(std::string("hello\0", 6));
    EXPECT_EQ(ReceiveUpTo(peer, 8), std::string("hello\0\r\n", 8));
}

TEST(TcpClientConnect, RefusedConnectRaisesAndFiresNothing) {
    int32_t port;
    {
        TLoopbackListener closed;
        port = closed.Port();
    }
    TTcpClient client;
    bool fired = false;
    client.OnConnected = [&] { fired = true; };
    client.Host = "127.0.0.1";
    client.Port = port;
    client.ConnectTimeout = 5000;
    EXPECT_THROW(client.Connect(), ENetError);
    EXPECT_FALSE(fired);
    EXPECT_FALSE(client.Connected());
    EXPECT_THROW(client.ReadLn('\0', 10), ENetError);
    EXPECT_THROW(client.WriteLn("x"), ENetError);
}

} // namespace
} // namespace net
