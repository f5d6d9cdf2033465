// The version check and the news library: version numbers compared part
// by part, the library taken only from the folder it is given (the
// program's), the query's form fields and the answer that makes the
// library show the news, the news commands and the About box.
#include "AppTestSupport.h"

#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "app/NewsLibrary.h"
#include "app/VersionInfo.h"
#include "platform/net/tests/Loopback.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/SharedLibrary.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace chatapp;

namespace {

TEST(VersionInfo, VersionsCompareNumberByNumber) {
    struct Case {
        const char *answer, *current;
        bool newer;
    };
    // The elements are bare braces, so the list's type has to be named for the loop to accept
    // them.
    for (const Case& c : std::initializer_list<Case>{{"2.10.0.0", "2.8.0.0", true},
                                                     {"2.9", "2.10", false},
                                                     {"2.9", "2.8.0.0", true},
                                                     {"1.0.0.0", "1.0.0.0", false},
                                                     {"1.0", "1.0.0.0", false},
                                                     {"1.0.0.1", "1.0", true},
                                                     {" 3.1\r\n", "3.0", true},
                                                     {"", "1.0", false},
                                                     {"<html>error</html>", "1.0", false},
                                                     {"2.x", "1.0", false},
                                                     {"99999999999999999999", "1.0", false},
                                                     {"0.1", "", true}})
        EXPECT_EQ(IsNewerVersion(c.answer, c.current), c.newer) << c.answer << " vs " << c.current;
}

TEST(VersionInfo, TheProgramsOwnDataAndFileTypeTexts) {
    TFileVersionInfo info;
    ReadFileVersionInfo(ProgramFileName(), info);
    EXPECT_EQ(info.ProductName, "qvChat");
    EXPECT_EQ(info.FileVersion, "1.0.0.0");
    EXPECT_EQ(info.FileType, "Application");
    ReadFileVersionInfo("/bin/sh", info);
    EXPECT_EQ(info.FileVersion, "");
    // Type 5 prints its second argument as eight hexadecimal digits, 0x1A as 0000001A.
    EXPECT_EQ(FileTypeText(5, 0x1A), "Virtual Defice Identifier = 0000001A");
    EXPECT_EQ(FileTypeText(3, 8), "InstallableDriver");
    EXPECT_EQ(FileTypeText(4, 4), "");
    EXPECT_EQ(FileTypeText(6, 0), "");
}

// The stub's record of what it was asked to show.
struct NewsStub {
    // Opens the same file that LoadNewsLibrary takes from NEWS_STUB_DIR. The loader keeps one
    // image of a file per process, so the values read here are those that ShowNews changed.
    rtl::TSharedLibrary library{std::string(NEWS_STUB_DIR) + "/libnews.so"};
    std::string Address() const { return static_cast<const char*>(library.Symbol("newsAddress")); }
    int Calls() const { return *static_cast<const int*>(library.Symbol("newsCalls")); }
};

TEST(NewsLibrary, IsTakenOnlyFromTheGivenFolder) {
    // The current folder belongs to the whole process, so it is put back before the test goes on.
    const std::string previous = rtl::GetCurrentDir();
    ASSERT_TRUE(rtl::SetCurrentDir(NEWS_STUB_DIR));
    LoadNewsLibrary(rtl::ProgramDirectory()); // the current folder has one
    EXPECT_FALSE(NewsLibLoaded);
    EXPECT_EQ(ShowNewsProc, nullptr);
    ShowNews("http://nowhere.invalid/"); // does nothing
    rtl::SetCurrentDir(previous);

    LoadNewsLibrary(NEWS_STUB_DIR);
    EXPECT_TRUE(NewsLibLoaded);
    ASSERT_NE(ShowNewsProc, nullptr);
    NewsStub stub;
    // The counter may already hold calls of earlier tests, so only the difference is checked.
    const int before = stub.Calls();
    ShowNews("http://news.example.invalid/chat_tsr.xml");
    EXPECT_EQ(stub.Calls(), before + 1);
    EXPECT_EQ(stub.Address(), "http://news.example.invalid/chat_tsr.xml");
}

// Members are built before SetUp and destroyed after TearDown, so stub keeps the library open
// across both LoadNewsLibrary calls. The order of folder and file matters: the path of file is
// made from folder.
class VersionCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        udb::CreateChatDatabase(file);
        LoadNewsLibrary(NEWS_STUB_DIR);
    }
    void TearDown() override { LoadNewsLibrary(""); }

    apptest::TempFolder folder;
    std::string file = folder.Path() + "/data.udb";
    apptest::RecordingMessages messages;
    NewsStub stub;
};

TEST_F(VersionCheckTest, ANewerAnswerShowsTheNewsOnce) {
    struct Case {
        const char* answer;
        bool shown;
    };
    for (const Case& c :
         {Case{"1.0.0.10", true}, Case{"1.0.0.0", false}, Case{"0.9.9", false}, Case{"", false}}) {
        TChatModules modules(file);
        TformChat& form = *modules.Form;
        EXPECT_TRUE(form.timerNovinky.GetEnabled());
        EXPECT_EQ(form.timerNovinky.GetInterval(), 30000u);
        // Each case has its own modules and its own server, which gives c.answer to a single
        // request.
        net::testing::TOneShotHttpServer http("200 OK", c.answer);
        form.NewsQueryUrl = http.Url();
        form.NewsDocumentUrl = "http://127.0.0.1/chat_tsr.xml";
        const int before = stub.Calls();
        // The handler is called by hand, which saves the wait of 30 seconds; it must also switch
        // its timer off.
        form.timerNovinky.OnTimer(form.timerNovinky);
        EXPECT_FALSE(form.timerNovinky.GetEnabled());
        // The blank line that ends the headers is part of the expected text, so the body is
        // compared from its first character to its last.
        EXPECT_TRUE(http.Request().ends_with(
            "\r\n\r\npassword=qx58Tr31k09&productId=2&productName=qvChat&fileVersion=1.0.0.0"))
            << http.Request();
        if (c.shown) {
            // The answer arrives through the event loop, which qWaitFor keeps running until the
            // news is shown, for 10 seconds at most.
            ASSERT_TRUE(QTest::qWaitFor([&] { return stub.Calls() > before; }, 10000));
            EXPECT_EQ(stub.Address(), "http://127.0.0.1/chat_tsr.xml");
        } else {
            // Nothing signals that the news was not shown, so the event loop gets 200 ms in which
            // a wrong call could appear.
            QTest::qWait(200);
            EXPECT_EQ(stub.Calls(), before) << c.answer;
        }
    }
}

TEST_F(VersionCheckTest, NewsCommandsAndTheAboutBox) {
    TChatModules modules(file);
    TformChat& form = *modules.Form;
    form.NewsDocumentUrl = "http://127.0.0.1/news";
    const int before = stub.Calls();
    form.btnVersion->Click(); // also cancels the automatic check
    EXPECT_FALSE(form.timerNovinky.GetEnabled());
    form.Lastversion1->Click();
    EXPECT_EQ(stub.Calls(), before + 2);
    EXPECT_EQ(stub.Address(), "http://127.0.0.1/news");

    form.Oaplikaci1->Click();
    // Stops the test here if no message came, as the next lines index the first one.
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Captions[0], "Info");
    EXPECT_EQ(messages.Texts[0], std::string("qvChat\rVersion: 1.0.0.0\rPopis je na adrese ") +
                                     ProductPageUrl + "\r" + CopyrightNotice);
}

} // namespace
