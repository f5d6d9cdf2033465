/*
 * Drives the server, its accepted peer and a TTcpClient against one another over loopback. One
 * thread can play both ends because the small writes fit in the socket buffers and Wait blocks
 * until something has arrived; only the Wake test needs a second thread.
 */
#include "platform/net/TcpServer.h"

#include "platform/net/NetError.h"
#include "platform/net/TcpClient.h"

#include <gtest/gtest.h>
#include <thread>

namespace net {
namespace {

// A server with one client connected and accepted.
class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = server.Listen(0);
        client.Host = "127.0.0.1";
        client.Port = port;
        client.Connect();
        // Blocks until the connection is queued; Accept does not wait and could otherwise return
        // null.
        ASSERT_TRUE(server.Wait({}).Incoming);
        peer = server.Accept();
        ASSERT_NE(peer, nullptr);
    }

    // Receives until `count` bytes arrived or the stream ended.
    std::string ReceiveUpTo(size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            // Wait also returns for a Wake or a new peer, so false here means waiting again.
            if (!server.Wait({peer.get()}).Readable.at(0)) continue;
            std::string more = peer->Receive();
            if (more.empty()) break;
            bytes += more;
        }
        return bytes;
    }

    TTcpServer server;
    uint16_t port = 0;
    TTcpClient client;
    std::unique_ptr<TTcpPeer> peer;
};

TEST_F(TcpServerTest, ExchangesBytesBothWaysAndSeesThePeerLeave) {
    EXPECT_NE(port, 0);
    EXPECT_EQ(server.Accept(), nullptr); // no second peer waits

    client.WriteLn(std::string("hi\0there", 8));
    EXPECT_EQ(ReceiveUpTo(10), std::string("hi\0there\r\n", 10));
    EXPECT_TRUE(peer->Send(std::string("back\0", 5)));
    EXPECT_EQ(client.ReadLn('\0', 0), "back");

    client.WriteLn("last");
    client.Disconnect();
    // Asks for more than the 6 bytes sent, so the loop stops at the end of the stream and not at
    // the count.
    EXPECT_EQ(ReceiveUpTo(100), "last\r\n");
    EXPECT_EQ(peer->Receive(), ""); // end of stream

    peer->Close();
    EXPECT_FALSE(peer->IsOpen());
    EXPECT_FALSE(peer->Send("x"));
    EXPECT_EQ(peer->Receive(), "");
}

TEST_F(TcpServerTest, ReceiveArrivedTakesWhatIsThereWithoutWaiting) {
    EXPECT_EQ(peer->ReceiveArrived(100), ""); // nothing yet: no wait
    client.WriteLn("abcdef");
    ASSERT_TRUE(server.Wait({peer.get()}).Readable.at(0));
    // Takes 3 of the 8 bytes; the rest stays in the socket for the next call.
    EXPECT_EQ(peer->ReceiveArrived(3), "abc");
    EXPECT_EQ(peer->ReceiveArrived(100), "def\r\n");
}

TEST_F(TcpServerTest, WakeEndsAWaitFromAnotherThread) {
    // Either order works: a Wake before the Wait leaves its byte in the pipe, and the Wait then
    // returns at once.
    std::thread waker([this] { server.Wake(); });
    TTcpServer::TEvents events = server.Wait({peer.get()});
    waker.join();
    EXPECT_FALSE(events.Incoming);
    EXPECT_EQ(events.Readable, std::vector<bool>{false});
}

TEST_F(TcpServerTest, ClosingThePeerEndsTheClientsStream) {
    peer->Close();
    EXPECT_THROW(client.ReadLn('\0', 0), EConnClosed);
}

TEST(TcpServer, APortInUseCannotBeBound) {
    TTcpServer first;
    const uint16_t port = first.Listen(0);
    TTcpServer second;
    EXPECT_THROW(second.Listen(port), ENetError);
    second.Close(); // nothing open: does nothing
}

} // namespace
} // namespace net
