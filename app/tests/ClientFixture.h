// A client on the loopback chat server: the modules' start-up run, the
// server started, a new database with the settings for it (nick name
// "tester" in room "lobby"), the program's modules made on it on a desktop
// with a notification area (unless a test says otherwise), message boxes
// recorded and beeps counted instead of sounded.
#pragma once

#include "AppTestSupport.h"

#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "platform/rtl/Threads.h"
#include "tools/chatserver/ChatServer.h"

#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace apptest {

class ClientFixture : public ::testing::Test {
protected:
    // Settings are added to (or replace) the server's address and the
    // fixture's names.
    void StartClient(const chatserver::TChatServerOptions& options,
                     std::map<std::string, std::string> settings = {}) {
        gui::EnsureWidgetApplication();
        chatapp::StartUpModules();
        gui::TTrayIcon::SetAvailability([this] { return trayAvailable; });
        server = std::make_unique<chatserver::TChatServer>(options);
        port = server->Start();
        udb::CreateChatDatabase(file);
        settings.try_emplace("host", "127.0.0.1");
        settings.try_emplace("port", std::to_string(port));
        settings.try_emplace("nickName", "tester");
        settings.try_emplace("domainName", "chat");
        settings.try_emplace("roomName", "lobby");
        WriteSettings(file, settings);
        if (prepareDatabase) prepareDatabase(file);
        gui::SetBeepHandler([this](uint32_t) { ++beeps; });
        modules = std::make_unique<chatapp::TChatModules>(file);
        form = modules->Form.get();
    }
    // The window out of the tray, on the screen and active.
    void ShowWindow() {
        form->Runnormal1->Click();
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    }
    void TearDown() override {
        modules.reset();
        server.reset();
        // A test that ran the event loop to its end left synchronous calls
        // returning at once, as at the program's exit; the next test is a
        // new start whose connection must reach the window again.
        rtl::SetSynchronizeShutdown(false);
        gui::SetBeepHandler(nullptr);
        gui::TTrayIcon::SetAvailability(nullptr);
    }
    bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

    TempFolder folder;
    std::string file = folder.Path() + "/data.udb";
    std::unique_ptr<chatserver::TChatServer> server;
    uint16_t port = 0;
    RecordingMessages messages;
    std::unique_ptr<chatapp::TChatModules> modules;
    chatapp::TformChat* form = nullptr;
    int beeps = 0;
    // What the desktop answers when asked for its notification area.
    bool trayAvailable = true;
    // Run on the new database before the modules open it.
    std::function<void(const std::string& File)> prepareDatabase;
};

} // namespace apptest
