// The main window against the loopback chat server on a private X server:
// connecting logs in, joins the room and shows the server information and
// the user list byte for byte; another user's entering and leaving update
// the list; a ban, a silent close, a close while the window answers the
// server and a failed connect leave a window that can connect again;
// closing hides the window in tray mode and otherwise ends the program, and
// a desktop without a notification area never gets a hidden window; a
// message brings the hidden window back; a right click (xdotool) on the
// list or the viewer opens the list's menu; a typed word goes out with the
// editor's own style sheet (read with xmllint); a PNG picture of a received
// body shows its pixels; a flood of notices while another program owns the
// clipboard asks the clipboard only once per change; a screen reader reads
// the viewer's text through Qt's accessibility. Pictures of the connected
// window, and of the window showing received messages, are saved among the
// build's artifacts.
#include "ClientFixture.h"
#include "MessageTestSupport.h"

#include "app/ChatHandlers.h"
#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "chat/connection/tests/SessionFixture.h"
#include "chat/connection/unitClientXMLServer.h"
#include "db/udbJournal.h"
#include "platform/gui/Action.h"
#include "platform/gui/Application.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/tests/XvfbServer.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Folders.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/view/RPLinearPositions.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <filesystem>
#include <fstream>

using namespace chatapp;

namespace {

std::string Utf8(const std::string& ansi) {
    return rtl::AnsiToUtf8(ansi);
}

void SaveArtifact(QWidget& Widget, const std::string& Name) {
    const std::string dir = QV_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(Widget.grab().save(QString::fromStdString(dir + "/" + Name)));
}

class ChatWindowTest : public apptest::ClientFixture {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        chatserver::TChatServerOptions options;
        options.ProductName = "qvChatServer";
        options.FileVersion = "1.0.0.0";
        options.MaxMsgLength = MaxMessageKilobytes();
        StartClient(options);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    }
    virtual int32_t MaxMessageKilobytes() const { return 16; }
    void TearDown() override {
        // Nothing typed is left to ask about when the window goes.
        if (form) form->RichPaneEdit1->Modified = false;
        ClientFixture::TearDown();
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
    // Another user in the room, who sends what the tests give it.
    chat::testing::TRawPeer& Other() {
        if (!other) {
            other = std::make_unique<chat::testing::TRawPeer>(port);
            other->Enter("second");
        }
        return *other;
    }
    void OtherSends(apptest::PeerDocument& Body) {
        Other().Send(chat::TclientXMLServer::RoomMsgRequest(Body.Save(), ""));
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
    std::unique_ptr<chat::testing::TRawPeer> other;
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
    // A screen reader reads the viewer's text (the picture as a space on
    // a line of its own).
    QAccessibleInterface* access =
        QAccessible::queryAccessibleInterface(form->rpeMessage->ClientWidget());
    ASSERT_NE(access, nullptr);
    QAccessibleTextInterface* text = access->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()).toStdU16String(),
              u"Ahoj, tady je tučné písmo a odkaz\r ");

    const std::string dir = QV_ARTIFACTS_DIR;
    std::filesystem::create_directories(dir);
    QTest::qWait(200);
    EXPECT_TRUE(
        form->Widget()->grab().save(QString::fromStdString(dir + "/chat_received_message.png")));
}

// The event loop as the program runs it: it goes idle, and the actions
// update, whenever nothing is pending (a wait that only processes events
// never goes idle). Answers whether Done came true in time.
bool RunProgramLoopUntil(const std::function<bool()>& Done, int TimeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (Done()) loop.quit();
    });
    check.start(20);
    QTimer::singleShot(TimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return Done();
}

// While another program owns the clipboard, a flood of notices makes the
// actions update after each one: the clipboard is asked what it holds no
// more often than it changes, and the message after the flood is shown.
TEST_F(ChatWindowTest, AFloodOfNoticesAsksTheClipboardOncePerChange) {
    if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    ShowWindow();
    ConnectAndWait();
    Other();
    ASSERT_TRUE(WaitFor([&] { return Recipients().size() == 3; }));
    // The user is writing a message: Paste asks the editor.
    form->RichPaneEdit1->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return gui::FocusedControl() == form->RichPaneEdit1; }));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("ours");
    ASSERT_TRUE(WaitFor([&] { return clipboard->ownsClipboard(); }));
    RunWhileLooping("printf text | xclip -selection clipboard -i -t text/rtf >/dev/null 2>&1");
    ASSERT_TRUE(WaitFor([&] { return !clipboard->ownsClipboard(); }));
    ASSERT_TRUE(WaitFor([] { return gui::ClipboardHasFormat("text/rtf"); }));
    const uint64_t reads = gui::ClipboardReads();

    const std::string entered =
        R"(<protocol><received action="roomLogin" sentFrom="second"/></protocol>)";
    std::string notices;
    for (int i = 0; i < 3000; ++i)
        notices += entered + '\0';
    server->SendRaw("tester", notices);
    apptest::PeerDocument body;
    body.data.AddText(rtl::Utf8ToAnsi("po záplavě"), 0, 0);
    OtherSends(body);
    // Each notice costs the window a round trip for the user list.
    ASSERT_TRUE(RunProgramLoopUntil([&] { return form->TreeView1->Count() == 1; }, 180000));
    EXPECT_EQ(apptest::Dump(form->rpeMessage->RPData()), apptest::Dump(body.data));
    // The clipboard did not change; an owner's change reported late may
    // cost one read.
    EXPECT_LE(gui::ClipboardReads() - reads, 1u);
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

// Right clicks through the X server, as the user makes them.
void RightClickAt(QPoint At) {
    RunOnDisplay("xdotool mousemove " + std::to_string(At.x()) + " " + std::to_string(At.y()) +
                 " click 3");
}
bool MenuOpen() {
    return QApplication::activePopupWidget() != nullptr;
}

TEST_F(ChatWindowTest, ARightClickOnTheListOrTheViewerOpensTheListsMenuAtTheMouse) {
    if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ConnectAndWait();
    for (const char* text :
         {"starší zpráva, dost dlouhá na zobrazení", "novější zpráva, dost dlouhá na zobrazení"}) {
        apptest::PeerDocument body;
        body.data.AddText(rtl::Utf8ToAnsi(text), 0, 0);
        OtherSends(body);
    }
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 2; }));
    udb::TUdbTable& stored = modules->Data->tableMessage;
    const auto keyOf = [](gui::TTreeNode* node) {
        return static_cast<TmyNodeData*>(node->Data.get())->MessageKey;
    };
    const std::string newer = keyOf(form->TreeView1->Item(0));
    const std::string older = keyOf(form->TreeView1->Item(1));

    // The newest message is selected; the click is on the older one.
    auto* tree = static_cast<QTreeView*>(form->TreeView1->Widget());
    const QPoint row =
        tree->viewport()->mapToGlobal(tree->visualRect(tree->model()->index(1, 0)).center());
    RightClickAt(row);
    ASSERT_TRUE(WaitFor(MenuOpen));
    EXPECT_EQ(form->PopupMenu1.LastPopupPos(), (gui::TPoint{row.x(), row.y()}));
    EXPECT_EQ(keyOf(form->TreeView1->GetSelected()), older);
    // Its first entry, "Smazat doručenou zprávu", deletes the row clicked.
    RunOnDisplay("xdotool key Down Return");
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    EXPECT_EQ(messages.Texts.back(), " Přejete si smazat zprávu?");
    EXPECT_EQ(keyOf(form->TreeView1->Item(0)), newer);
    EXPECT_EQ(stored.GetRecordCount(), 1);
    EXPECT_FALSE(stored.SeekKey({older}));
    EXPECT_TRUE(stored.SeekKey({newer}));

    // On the viewer the same menu opens at the mouse.
    const QPoint inViewer = form->rpeMessage->ClientWidget()->mapToGlobal(QPoint(60, 30));
    RightClickAt(inViewer);
    ASSERT_TRUE(WaitFor(MenuOpen));
    EXPECT_EQ(form->PopupMenu1.LastPopupPos(), (gui::TPoint{inViewer.x(), inViewer.y()}));
    RunOnDisplay("xdotool key Escape");
    EXPECT_TRUE(WaitFor([] { return !MenuOpen(); }));
    EXPECT_EQ(form->TreeView1->Count(), 1);
}

// A long stored history, oldest first: "K0000" from user0 to "K0299".
class ChatWindowHistoryTest : public ChatWindowTest {
protected:
    static constexpr int Stored = 300;
    static std::string Key(int i) {
        char key[16];
        std::snprintf(key, sizeof key, "K%04d", i);
        return key;
    }
    void SetUp() override {
        udb::TRollbackJournal::SetFlushing(false);
        prepareDatabase = [firstDeliver = FirstDeliver()](const std::string& file) {
            TDataModule1 data(file);
            udb::TUdbTable& table = data.tableMessage;
            for (int i = 0; i < Stored; ++i) {
                table.Append();
                table.FieldByName("messageKey")->SetAsString(Key(i));
                table.FieldByName("nickName")->SetAsString("user" + std::to_string(i % 3));
                table.FieldByName("deliver")->SetAsDateTime(firstDeliver + i / 1440.0);
                table.FieldByName("content")->SetAsString(
                    "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><document><text>"
                    "message " +
                    std::to_string(i) + "</text></document></book>");
                table.Post();
            }
        };
        ChatWindowTest::SetUp();
    }
    void TearDown() override {
        ChatWindowTest::TearDown();
        udb::TRollbackJournal::SetFlushing(true);
    }
    virtual rtl::TDateTime FirstDeliver() const { return 45000.0; }
    static std::string KeyOf(gui::TTreeNode* node) {
        auto* data = node ? dynamic_cast<TmyNodeData*>(node->Data.get()) : nullptr;
        return data ? data->MessageKey : std::string("(none)");
    }
};

// The same history dated a day ahead of the clock, as after the clock was
// set back: a new message is not the newest.
class ChatWindowFutureHistoryTest : public ChatWindowHistoryTest {
protected:
    rtl::TDateTime FirstDeliver() const override { return rtl::Now() + 1.0; }
};

// The list reads only the rows it shows, yet behaves as a whole one: the
// count, End and the scroll bar over unread rows, a new message on top,
// and deleting all from its menu.
TEST_F(ChatWindowHistoryTest, ALongListReadsOnlyWhatItShowsAndBehavesAsAWholeOne) {
    if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    gui::TTreeView& list = *form->TreeView1;
    auto* tree = static_cast<QTreeView*>(list.Widget());
    const auto keyOf = KeyOf;
    const auto readNodes = [&] {
        int read = 0;
        for (int32_t i = 0; i < list.Count(); ++i)
            read += list.ReadItem(i) != nullptr;
        return read;
    };
    const auto rowCentre = [&](int row) {
        return tree->viewport()->mapToGlobal(
            tree->visualRect(tree->model()->index(row, 0)).center());
    };
    ShowWindow();
    EXPECT_EQ(Panel(0), " Počet zpráv: 300");
    ASSERT_EQ(list.Count(), Stored);
    EXPECT_LT(readNodes(), 60);
    EXPECT_EQ(keyOf(list.Item(0)), Key(Stored - 1));
    EXPECT_EQ(list.Item(0)->GetText(), "user2");

    // A click on the first row, then End: the oldest message, shown, with
    // the scroll bar at its end and the rows between still unread.
    const QPoint first = rowCentre(0);
    RunOnDisplay("xdotool mousemove " + std::to_string(first.x()) + " " +
                 std::to_string(first.y()) + " click 1 key End");
    ASSERT_TRUE(WaitFor([&] { return keyOf(list.GetSelected()) == Key(0); }))
        << keyOf(list.GetSelected());
    EXPECT_EQ(tree->verticalScrollBar()->value(), tree->verticalScrollBar()->maximum());
    EXPECT_EQ(list.ReadItem(Stored / 2), nullptr);
    EXPECT_LT(readNodes(), 120);
    EXPECT_TRUE(Utf8(form->panelZprava->GetCaption()).starts_with(" Zpráva od:  user0 "));
    ASSERT_EQ(form->rpeMessage->RPData().GetItemCount(), 1);
    EXPECT_EQ(form->rpeMessage->RPData().GetRawItemText(0), "message 0");

    // Deleting a message whose next one is unread: that one becomes the
    // selected one, read as it was before the row went.
    list.SetSelected(list.Item(Stored / 2));
    ASSERT_EQ(keyOf(list.GetSelected()), Key(Stored / 2 - 1));
    EXPECT_EQ(list.ReadItem(Stored / 2 + 1), nullptr);
    form->Smazatzprvu1Click();
    ASSERT_EQ(list.Count(), Stored - 1);
    EXPECT_EQ(keyOf(list.GetSelected()), Key(Stored / 2 - 2));
    EXPECT_EQ(keyOf(list.Item(Stored / 2)), Key(Stored / 2 - 2));
    EXPECT_FALSE(modules->Data->tableMessage.SeekKey({Key(Stored / 2 - 1)}));

    // A new message goes on top; the stored ones keep their places.
    ConnectAndWait();
    apptest::PeerDocument body;
    body.data.AddText("the newest message, long enough to be shown", 0, 0);
    OtherSends(body);
    ASSERT_TRUE(WaitFor([&] { return list.Count() == Stored; }));
    EXPECT_EQ(Panel(0), " Počet zpráv: 300");
    EXPECT_EQ(list.Item(0)->GetText(), "second");
    EXPECT_EQ(list.GetSelected(), list.Item(0));
    EXPECT_EQ(keyOf(list.Item(1)), Key(Stored - 1));
    EXPECT_EQ(keyOf(list.Item(Stored / 2)), Key(Stored / 2));
    EXPECT_EQ(keyOf(list.Item(Stored / 2 + 1)), Key(Stored / 2 - 2));
    EXPECT_EQ(keyOf(list.Item(Stored - 1)), Key(0));

    // "Smazat všechny doručené zprávy" from the list's menu takes every row.
    const QPoint top = rowCentre(0);
    RightClickAt(top);
    ASSERT_TRUE(WaitFor(MenuOpen));
    RunOnDisplay("xdotool key Down Down Return");
    ASSERT_TRUE(WaitFor([&] { return list.Count() == 0; }));
    EXPECT_EQ(messages.Texts.back(), " Přejete si smazat všechny zprávy?");
    EXPECT_EQ(Panel(0), " Počet zpráv: 0");
    EXPECT_EQ(modules->Data->tableMessage.GetRecordCount(), 0);
    EXPECT_EQ(richtext::RPGetLinearTextLength(*form->rpeMessage), 0);
}

// A new message dated before stored ones takes its row's place, so every
// node, read before or after, still stands for its own row.
TEST_F(ChatWindowFutureHistoryTest, ANewMessageOlderThanStoredOnesTakesItsRowsPlace) {
    gui::TTreeView& list = *form->TreeView1;
    ShowWindow();
    ASSERT_EQ(list.Count(), Stored);
    ConnectAndWait();
    apptest::PeerDocument body;
    body.data.AddText("a message while the clock is behind the stored ones", 0, 0);
    OtherSends(body);
    ASSERT_TRUE(WaitFor([&] { return list.Count() == Stored + 1; }));
    EXPECT_EQ(list.Item(Stored)->GetText(), "second");
    EXPECT_EQ(list.GetSelected(), list.Item(Stored));
    for (int i : {0, 1, Stored / 2, Stored - 1})
        EXPECT_EQ(KeyOf(list.Item(i)), Key(Stored - 1 - i)) << i;
}

TEST_F(ChatWindowTest, AMessageBringsTheHiddenWindowBackWithTheFocusWhereTheUserTyped) {
    ConnectAndWait();
    form->Widget()->activateWindow();
    form->RichPaneEdit1->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return gui::FocusedControl() == form->RichPaneEdit1; }));
    QTest::keyClicks(form->RichPaneEdit1->ClientWidget(), "rozepsano");
    form->Widget()->close(); // the close box: into the notification area
    ASSERT_TRUE(form->TrayMode);
    ASSERT_FALSE(form->Widget()->isVisible());

    apptest::PeerDocument body;
    body.data.AddText(rtl::Utf8ToAnsi("zpráva pro skryté okno, dost dlouhá na zobrazení"), 0, 0);
    OtherSends(body);
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_TRUE(form->TrayMode); // showing does not leave tray mode
    // Whether the window may take the input focus is the desktop's to
    // decide; inside it the focus is still on the editor.
    EXPECT_EQ(form->Widget()->focusWidget(), form->RichPaneEdit1->ClientWidget());
    EXPECT_EQ(beeps, 1);
}

TEST_F(ChatWindowTest, AWordTypedGoesOutWithTheEditorsStyleSheetAlone) {
    if (RunOnDisplay("command -v xmllint").empty()) GTEST_SKIP() << "xmllint is not installed";
    ConnectAndWait();
    chat::testing::TRawPeer& other = Other();
    form->Widget()->activateWindow();
    form->RichPaneEdit1->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return gui::FocusedControl() == form->RichPaneEdit1; }));
    QTest::keyClicks(form->RichPaneEdit1->ClientWidget(), "Ahoj");
    form->cbClient->SetItemIndex(0);
    form->btnSend->Click();
    std::string body;
    while (std::optional<std::string> line = other.Read())
        if (line->find("action=\"roomMsg\"") != std::string::npos) {
            body = apptest::NoticeData(*line);
            break;
        }
    ASSERT_FALSE(body.empty());
    const std::string file = folder.Path() + "/body.xml";
    std::ofstream(file, std::ios::binary) << body;
    const auto query = [&](const std::string& path) {
        std::string out = RunOnDisplay("xmllint --xpath '" + path + "' " + file + " 2>&1");
        if (out.ends_with('\n')) out.pop_back();
        return out;
    };
    EXPECT_EQ(query("count(/book/style/*)"), "2");
    EXPECT_EQ(query("/book/style/font"), "<font name=\"Normal\"/>");
    EXPECT_EQ(query("/book/style/para"), "<para name=\"Left\"/>");
    EXPECT_EQ(query("string(/book/style/@inactiveselcolor)"), "clHighlight");

    // The viewer's sheet: links turn red under the mouse, checkpoints lime.
    for (richtext::TRPStyle* sheet : {&form->RPStyle1, &form->RPStyle2}) {
        EXPECT_EQ(sheet->HoverColor, gui::clRed);
        EXPECT_EQ(sheet->CheckpointColor, gui::clLime);
        EXPECT_TRUE(sheet->FullRedraw);
    }
}

TEST_F(ChatWindowTest, APngPictureOfAReceivedBodyShowsItsPixels) {
    form->Runnormal1->Click();
    ConnectAndWait();
    apptest::PeerDocument body;
    body.data.AddText(rtl::Utf8ToAnsi("Obrázek ve formátu PNG:"), 0, 0);
    auto png = std::make_unique<gui::TPngImage>();
    png->Assign(*apptest::Square(gui::clLime));
    auto picture = richtext::TRPGraphicItemInfo::CreateWith(&body.data, std::move(png),
                                                            richtext::rpvaBaseline);
    picture->ParaNo = 0;
    body.data.AddItem("obrázek", std::move(picture));
    const std::string sent = body.Save();
    ASSERT_NE(sent.find("TPngImage"), std::string::npos);
    OtherSends(body);
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    EXPECT_EQ(apptest::Dump(form->rpeMessage->RPData()), apptest::Dump(body.data));

    QTest::qWait(100);
    QWidget& viewer = *form->rpeMessage->ClientWidget();
    const QImage shown = viewer.grab().toImage();
    SaveArtifact(*form->Widget(), "chat_received_png_picture.png");
    // The square's 32 x 20 pixels, not the 16 x 16 placeholder.
    int lime = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == QColor(0, 255, 0)) ++lime;
    EXPECT_EQ(lime, 32 * 20);
}

// A server that lets messages of megabytes through.
class ChatWindowLargeMessageTest : public ChatWindowTest {
protected:
    int32_t MaxMessageKilobytes() const override { return 4096; }
};

// A body whose tables together are taller than a layout can count (three
// of 800 rows a million pixels high) is shown: the user goes to its end,
// selects and copies all of it, and the next message is shown as usual.
TEST_F(ChatWindowLargeMessageTest, AMessageTallerThanTheLayoutCanCountIsShownAndCopied) {
    if (RunOnDisplay("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
    ConnectAndWait();
    std::string rows;
    for (int i = 0; i < 800; ++i)
        rows += "<row><cell height=\"1000000\"><text>row</text></cell></row>";
    const std::string table = "<table rows=\"800\" cols=\"1\">" + rows + "</table>";
    Other().Send(chat::TclientXMLServer::RoomMsgRequest(
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><document><text>first "
        "line</text>" +
            table + table + table + "<text>last line</text></document></book>",
        ""));
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));
    const int32_t height = form->rpeMessage->RPData().LayoutHeight;
    EXPECT_GE(height, gui::kMaxExtent);
    EXPECT_LT(height, 3 * gui::kMaxExtent);

    form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    QWidget& viewer = *form->rpeMessage->ClientWidget();
    const QPoint inViewer = viewer.mapToGlobal(QPoint(60, 20));
    RunOnDisplay("xdotool mousemove " + std::to_string(inViewer.x()) + " " +
                 std::to_string(inViewer.y()) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return gui::FocusedControl() == form->rpeMessage; }));
    RunOnDisplay("xdotool key ctrl+End");
    const richtext::TCustomRPFormattedData& shown = form->rpeMessage->RPData();
    // The scroll bar moves by whole steps of the document's height.
    const int32_t step = form->rpeMessage->VScrollStep;
    ASSERT_TRUE(WaitFor([&] {
        return shown.GetVScrollOffset() > height - shown.GetHeight() - step;
    })) << shown.GetVScrollOffset();
    QTest::qWait(100);
    SaveArtifact(*form->Widget(), "chat_received_tallest_message_end.png");
    EXPECT_FALSE(viewer.grab().toImage().isNull());

    QGuiApplication::clipboard()->clear();
    // (Ctrl+A is the editor's: the window's editing commands act on it.)
    form->rpeMessage->SelectAll();
    RunOnDisplay("xdotool key ctrl+c");
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::clipboard()->text().contains("last line"); }));
    const std::string copied = ReadClipboardWithXclip("-t UTF8_STRING");
    EXPECT_TRUE(copied.starts_with("first line")) << copied.substr(0, 40);
    EXPECT_NE(copied.find("row"), std::string::npos);
    EXPECT_TRUE(copied.ends_with("last line")) << copied.substr(copied.size() - 40);

    apptest::PeerDocument next;
    next.data.AddText(rtl::Utf8ToAnsi("další zpráva, dost dlouhá na zobrazení"), 0, 0);
    OtherSends(next);
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 2; }));
    EXPECT_EQ(apptest::Dump(form->rpeMessage->RPData()), apptest::Dump(next.data));
    EXPECT_LT(form->rpeMessage->RPData().LayoutHeight, 100);
}

// The last tests: closing ends the event loop of this program, and the
// connection's calls into it with it.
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

class ChatWindowWithoutTrayTest : public ChatWindowTest {
protected:
    void SetUp() override {
        trayAvailable = false;
        ChatWindowTest::SetUp();
    }
};

TEST_F(ChatWindowWithoutTrayTest, TheCloseBoxEndsTheProgram) {
    EXPECT_FALSE(form->TrayMode);
    EXPECT_FALSE(form->TrayIcon.GetVisible());
    EXPECT_TRUE(form->Widget()->isVisible());
    // The tray menu offers no icon the desktop could not show.
    form->PopupMenuTray.Popup({100, 100});
    EXPECT_FALSE(form->Runtray1->GetEnabled());
    EXPECT_FALSE(form->Runnormal1->GetEnabled());
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    form->AddTrayIcon();
    EXPECT_FALSE(form->TrayMode);
    EXPECT_TRUE(form->Widget()->isVisible());

    form->Widget()->close(); // the close box
    EXPECT_TRUE(form->Closing);
    EXPECT_FALSE(form->Widget()->isVisible());
    EXPECT_EQ(gui::RunMessageLoop(), 0); // the loop was told to end
}

} // namespace
