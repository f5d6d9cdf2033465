/*
 * Checks form encoding against fixed strings and PostForm against a one-shot server on a loopback
 * port. The server answers in its own thread while PostForm runs, and Request joins that thread,
 * so the recorded request is read only after the exchange is over. The failure tests look at body
 * as well as the exception, since it is filled through a reference and keeps what arrived.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/NetError.h"
#include "platform/net/tests/Loopback.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using testing::TLoopbackListener;
using testing::TOneShotHttpServer;

// Only the first = of a line separates name from value: x=a&b=c gives x=a%26b%3Dc, and y== gives
// y=%3D. A line without = is sent as a bare name.
TEST(EncodeFormFields, EncodesNamesAndValuesOfEachLine) {
    struct Case {
        std::vector<std::string> fields;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{"a=1", "b=two words"}, "a=1&b=two+words"},
        {{"x=a&b=c", "y==", "flag"}, "x=a%26b%3Dc&y=%3D&flag"},
        {{"n\xE1zev=\xE8\x9A-._*~"}, "n%E1zev=%E8%9A-._*%7E"},
        {{"=v", "e="}, "=v&e="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeFormFields(c.fields), c.expected);
}

TEST(PostForm, PostsTheEncodedFormAndReturnsTheBody) {
    TOneShotHttpServer server("200 OK", "<html>1.2.3.4</html>");
    std::string body;
    PostForm(server.Url(), {"password=p w", "productId=7"}, 5000, body);
    EXPECT_EQ(body, "<html>1.2.3.4</html>");

    const std::string& request = server.Request();
    EXPECT_EQ(request.rfind("POST /news HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
              std::string::npos)
        << request;
    EXPECT_TRUE(request.ends_with("\r\n\r\npassword=p+w&productId=7")) << request;
}

TEST(PostForm, ErrorStatusRaisesAndKeepsTheBodyReceived) {
    TOneShotHttpServer server("404 Not Found", "missing");
    std::string body;
    EXPECT_THROW(PostForm(server.Url(), {"a=1"}, 5000, body), ENetError);
    EXPECT_EQ(body, "missing");
}

// However much a server sends, the program holds no more than the longest
// answer it takes.
TEST(PostForm, ABodyPastTheLongestAnswerRaisesAndStaysWithin) {
    TOneShotHttpServer server("200 OK", std::string(MaxResponseBody + 4096, 'x'));
    std::string body;
    EXPECT_THROW(PostForm(server.Url(), {"a=1"}, 20000, body), ENetError);
    EXPECT_LE(body.size(), MaxResponseBody);
    EXPECT_GT(body.size(), 0u);
}

TEST(PostForm, UnreachableAddressRaisesWithNoBody) {
    int32_t port;
    {
        // Binding a port and closing it again leaves a number on which nothing listens, so the
        // connection is refused.
        TLoopbackListener closed;
        port = closed.Port();
    }
    std::string body;
    EXPECT_THROW(PostForm("http://127.0.0.1:" + std::to_string(port) + "/", {"a=1"}, 5000, body),
                 ENetError);
    EXPECT_EQ(body, "");
    EXPECT_THROW(PostForm("file:///etc/passwd", {}, 5000, body), ENetError);
    EXPECT_EQ(body, "");
}

} // namespace
} // namespace net
