// The program's start: a file that cannot be opened ends it with a message
// naming the file and a non-zero exit, a second start hands over to the
// first and ends with 0, the hand-over brings the hidden window forward,
// and a first instance that does not answer cannot hang the second start.
#include "AppTestSupport.h"

#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "platform/gui/SingleInstance.h"
#include "platform/rtl/Folders.h"

#include <QTest>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace chatapp;

namespace {

// A private data home for the program (XDG_DATA_HOME) and the working
// directory given back afterwards.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
        ASSERT_TRUE(rtl::ForceDirectories(DataFolder()));
    }
    void TearDown() override {
        rtl::SetCurrentDir(startDir);
        unsetenv("XDG_DATA_HOME");
    }
    std::string DataFolder() const { return home.Path() + "/qvchat"; }

    apptest::TempFolder home;
    std::string startDir = rtl::GetCurrentDir();
};

using Clock = std::chrono::steady_clock;
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST_F(StartupTest, ADamagedOrUnusableDatabaseEndsWithAMessage) {
    apptest::RecordingMessages messages;
    // A file the engine refuses.
    const std::string file = DataFolder() + "/data.udb";
    udb::CreateChatDatabase(file);
    std::filesystem::resize_file(file, 5000);
    EXPECT_NE(ChatMain(), 0);
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_NE(messages.Texts[0].find(file), std::string::npos) << messages.Texts[0];

    // A data.udb that cannot be a file at all.
    rtl::SetCurrentDir(startDir);
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_NE(ChatMain(), 0);
    ASSERT_EQ(messages.Texts.size(), 2u);
    EXPECT_NE(messages.Texts[1].find(file), std::string::npos) << messages.Texts[1];
}

TEST_F(StartupTest, AFirstStartMakesTheDatabase) {
    rtl::SetCurrentDir(DataFolder());
    EnsureChatDatabase("data.udb");
    TDataModule1 module("data.udb");
    EXPECT_TRUE(module.tableMessage.IsEmpty());
}

TEST_F(StartupTest, ASecondStartHandsOverAndEndsWithZero) {
    const pid_t first = fork();
    if (first == 0) {
        execl(QVCHAT_PROGRAM, "qvchat", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(first, 0);
    // The first instance answers once its event loop runs.
    gui::TSingleInstance probe(ChatInstanceName, DataFolder());
    EXPECT_TRUE(probe.ActivateRunning(60000));

    const auto start = Clock::now();
    rtl::TChildProcessResult second = rtl::RunChildProcess(QVCHAT_PROGRAM, {}, 60000);
    EXPECT_TRUE(second.Started);
    EXPECT_EQ(second.ExitCode, 0);
    EXPECT_LT(MillisecondsSince(start), 30000);
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance ended";

    kill(first, SIGTERM);
    waitpid(first, nullptr, 0);
    // A killed instance leaves its lock and socket behind: the next start
    // takes both over, and this one's end removes the socket.
    gui::TSingleInstance next(ChatInstanceName, DataFolder());
    EXPECT_TRUE(next.Acquire());
    next.Listen([] {});
}

TEST_F(StartupTest, TheHandOverShowsTheHiddenWindow) {
    const std::string file = DataFolder() + "/data.udb";
    udb::CreateChatDatabase(file);
    gui::TTrayIcon::SetAvailability([] { return true; }); // a desktop with a tray
    TChatModules modules(file);
    gui::TTrayIcon::SetAvailability(nullptr);
    ASSERT_TRUE(modules.Form->TrayMode);
    EXPECT_FALSE(modules.Form->Widget()->isVisible()); // hidden in the tray

    gui::TSingleInstance instance(ChatInstanceName, DataFolder());
    ASSERT_TRUE(instance.Acquire());
    instance.Listen(ChatWindowProc);
    std::atomic<bool> answered = false, finished = false;
    std::thread second([&] {
        gui::TSingleInstance later(ChatInstanceName, DataFolder());
        answered = later.ActivateRunning(10000);
        finished = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 15000));
    second.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(modules.Form->Widget()->isVisible());
    EXPECT_TRUE(modules.Form->TrayMode); // showing does not leave tray mode
}

TEST_F(StartupTest, AHungFirstInstanceCannotHangTheSecondStart) {
    gui::TSingleInstance first(ChatInstanceName, DataFolder());
    ASSERT_TRUE(first.Acquire());
    first.Listen([] {});
    // This thread never runs the event loop: the request is never answered.
    gui::TSingleInstance later(ChatInstanceName, DataFolder());
    EXPECT_FALSE(later.Acquire());
    const auto start = Clock::now();
    bool answered = true;
    std::thread second([&] { answered = later.ActivateRunning(300); });
    second.join();
    EXPECT_FALSE(answered);
    EXPECT_LT(MillisecondsSince(start), 3000);
}

} // namespace
