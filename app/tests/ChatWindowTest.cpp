// The main window against the loopback chat server on a private X server:
// connecting logs in, joins the room and shows the server information and
// the user list byte for byte; another user's entering and leaving update
// the list; a ban, a silent close, a close while the window answers the
// server and a failed connect leave a window that can connect again;
// closing hides the window in tray mode and otherwise ends the program.
// Pictures of the connected window, and of the window showing a received
// message, are saved among the build's artifacts.
#include "ClientFixture.h"
#include "MessageTestSupport.h"

#include "app/ChatHandlers.h"
#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "chat/connection/tests/SessionFixture.h"
#include "chat/connection/unitClientXMLServer.h"
#include "platform/gui/Application.h"
#include "platform/gui/tests/XvfbServer.h"
#include "platform/rtl/Folders.h"

#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <filesystem>

using namespace chatapp;

namespace {

std::string Utf8(const std::string& ansi) {
    return rtl::AnsiToUtf8(ansi);
}

class ChatWindowTest : public apptest::ClientFixture {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        chatserver::TChatServerOptions options;
        options.ProductName = "qvChatServer";
        options.FileVersion = "1.0.0.0";
        options.MaxMsgLength = 16;
        StartClient(options);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }

    std::string Panel(int i) const { return Utf8(form->StatusBar1->GetPanelText(i)); }
    std::vector<std::string> Recipients() const {
        std::vector<std::string> items;
        for (const std::string& item : form->cbClient->Items().Strings())
            items.push_back(Utf8(item));
        return items;
    }
    void ConnectAndWait() {
        form->btnConnect->Click();
        ASSERT_TRUE(WaitFor([&] { return Recipients().size() >= 2; })) << Panel(2);
    }
    void ExpectNotConnected() {
        EXPECT_TRUE(form->btnConnect->GetEnabled());
        EXPECT_TRUE(form->menuConnect->GetEnabled());
        EXPECT_FALSE(form->btnDisconnect->GetEnabled());
        EXPECT_FALSE(form->menuDisconnect->GetEnabled());
        EXPECT_EQ(Panel(1), " Počet přihlášených: 0");
        EXPECT_EQ(Panel(2), " Nejste přihlášen k serveru");
        EXPECT_EQ(Panel(3), "");
        EXPECT_TRUE(Recipients().empty());
        EXPECT_EQ(Utf8(form->cbClient->GetText()),
                  " Nejste přihlášen k XML Socket Multiuser Serveru - Tessaro");
    }
};

TEST_F(ChatWindowTest, ConnectsAndFollowsTheRoom) {
    EXPECT_EQ(Utf8(form->GetCaption()), "Chat klient - Tessaro");
    EXPECT_EQ(Panel(0), " Počet zpráv: 0");
    ExpectNotConnected();

    ConnectAndWait();
    EXPECT_TRUE(WaitFor([&] { return Panel(3) != ""; }));
    EXPECT_EQ(Panel(1), " Počet přihlášených: 1");
    EXPECT_EQ(Panel(2), " Server: qvChatServer - verze: 1.0.0.0");
    EXPECT_EQ(Panel(3), " Maximální velikost zprávy: 16 kB");
    EXPECT_EQ(Recipients(), (std::vector<std::string>{"Odeslat všem", "tester"}));
    EXPECT_EQ(form->cbClient->GetItemIndex(), 0);
    EXPECT_FALSE(form->btnConnect->GetEnabled());
    EXPECT_TRUE(form->btnDisconnect->GetEnabled());
    EXPECT_TRUE(form->menuDisconnect->GetEnabled());

    // Another user enters, then leaves.
    {
        chat::testing::TRawPeer other(port);
        other.Enter("second");
        ASSERT_TRUE(WaitFor([&] { return Recipients().size() == 3; }));
        EXPECT_EQ(Recipients(), (std::vector<std::string>{"Odeslat všem", "tester", "second"}));
        EXPECT_EQ(Panel(1), " Počet přihlášených: 2");

        const std::string dir = QV_ARTIFACTS_DIR;
        std::filesystem::create_directories(dir);
        QTest::qWait(100);
        EXPECT_TRUE(form->Widget()->grab().save(
            QString::fromStdString(dir + "/chat_connected_window.png")));

        other.Send("<disconnect sid=\"\"/>");
    }
    ASSERT_TRUE(WaitFor([&] { return Recipients().size() == 2; }));
    EXPECT_EQ(Panel(1), " Počet přihlášených: 1");

    // The Disconnect command.
    form->btnDisconnect->Click();
    ExpectNotConnected();
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(ChatWindowTest, AReceivedMessageIsListedAndShown) {
    form->Runnormal1->Click(); // a window on the screen
    ConnectAndWait();
    chat::testing::TRawPeer other(port);
    other.Enter("second");
    apptest::PeerDocument source;
    apptest::FillRichText(source.data, source.sheet);
    other.Send(chat::TclientXMLServer::RoomMsgRequest(source.Save(), ""));
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    EXPECT_EQ(apptest::Dump(form->rpeMessage->RPData()), apptest::Dump(source.data));
    EXPECT_TRUE(Utf8(form->panelZprava->GetCaption()).starts_with(" Zpráva od:  second "));

    const std::string dir = QV_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    QTest::qWait(200);
    EXPECT_TRUE(
        form->Widget()->grab().save(QString::fromStdString(dir + "/chat_received_message.png")));
}

TEST_F(ChatWindowTest, ABanOrASilentCloseLeavesAWindowThatCanConnectAgain) {
    ConnectAndWait();
    server->BanUser("tester", 0);
    ASSERT_TRUE(WaitFor([&] { return form->btnConnect->GetEnabled(); }));
    ExpectNotConnected();

    // A connection that dropped without the window hearing of it: the
    // Disconnect command still gives the user a window that can connect.
    ConnectAndWait();
    chat::SetServerDisconnectCallback(nullptr);
    server->BanUser("tester", 0);
    ASSERT_TRUE(WaitFor([&] { return !modules->Connection->Connected; }));
    EXPECT_FALSE(form->btnConnect->GetEnabled()); // still looks connected
    form->btnDisconnect->Click();
    ExpectNotConnected();
    chat::SetServerDisconnectCallback(HandleServerDisconnect);

    ConnectAndWait();
    server->DropUser("tester");
    ASSERT_TRUE(WaitFor([&] { return form->btnConnect->GetEnabled(); }));
    ExpectNotConnected();

    // A server that closes while the window still answers its notices:
    // the answer's failed write ends the session as the close does.
    ConnectAndWait();
    const std::string entered =
        R"(<protocol><received action="roomLogin" sentFrom="second"/></protocol>)";
    server->SendRaw("tester", entered + '\0' + entered + '\0');
    server->DropUser("tester");
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->btnConnect->GetEnabled(); }, 1000));
    ExpectNotConnected();

    ConnectAndWait(); // and connects again
    EXPECT_TRUE(form->btnDisconnect->GetEnabled());
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(ChatWindowTest, FailuresShowTheirMessages) {
    server->InjectError("login", 12);
    form->btnConnect->Click();
    ASSERT_TRUE(WaitFor([&] { return !messages.Texts.empty(); }));
    EXPECT_EQ(messages.Texts[0], "Zadané uživatelské jméno na serveru již existuje.");
    ExpectNotConnected();

    server->InjectError("roomLogin", 21);
    form->btnConnect->Click();
    ASSERT_TRUE(WaitFor([&] { return messages.Texts.size() == 2; }));
    EXPECT_EQ(messages.Texts[1], "Špatné přístupové údaje do místnosti.");
    EXPECT_TRUE(form->btnConnect->GetEnabled());

    server->Stop();
    form->btnConnect->Click();
    ASSERT_TRUE(WaitFor([&] { return messages.Texts.size() == 3; }));
    EXPECT_EQ(messages.Texts[2], "Chyba připojení k XML Socket Multiuser Serveru - Tessaro.");
}

TEST_F(ChatWindowTest, TheCloseBoxHidesInTrayModeAndClosingEndsTheProgram) {
    EXPECT_TRUE(form->TrayMode);
    EXPECT_TRUE(form->TrayIcon.GetVisible());
    EXPECT_FALSE(form->Runtray1->GetEnabled());
    EXPECT_TRUE(form->Runnormal1->GetEnabled());
    form->Widget()->close(); // the close box
    EXPECT_FALSE(form->Widget()->isVisible());
    form->TrayIcon.Click(gui::tbLeft, {10, 10});
    EXPECT_TRUE(form->Widget()->isVisible());
    form->TrayIcon.Click(gui::tbRight, {200, 300});
    EXPECT_EQ(form->PopupMenuTray.LastPopupPos(), (gui::TPoint{200, 282}));

    form->Runnormal1->Click(); // out of the tray
    EXPECT_FALSE(form->TrayMode);
    EXPECT_FALSE(form->TrayIcon.GetVisible());
    EXPECT_TRUE(form->Runtray1->GetEnabled());
    EXPECT_TRUE(form->Widget()->isVisible());

    // Closing empties the stored messages when asked to, and disconnects
    // even when emptying fails.
    ConnectAndWait();
    udb::TUdbTable& config = modules->Data->tableConfiguration;
    config.Edit();
    config.FieldByName("isClearAllMessage")->SetAsBoolean(true);
    config.Post();
    udb::TUdbTable& stored = modules->Data->tableMessage;
    stored.Append();
    stored.FieldByName("messageKey")->SetAsString("K");
    stored.Post();
    stored.SetActive(false); // emptying now fails
    form->Widget()->close(); // not in tray mode: closes
    EXPECT_FALSE(form->Widget()->isVisible());
    EXPECT_TRUE(form->Closing);
    EXPECT_FALSE(modules->Connection->Connected);
    EXPECT_EQ(gui::RunMessageLoop(), 0); // the loop was told to end
}

} // namespace
