// The settings dialog against a test database (values shown, edited,
// stored in the row and found again after reopening; a bad port refused
// and never stored), the profile dialog (picture and note stored, the
// list's nodes updated, the cursor kept on the profile, an unsaved note
// left pending until the cursor moves) and the help window (the built
// help document with a link that opens only through the URL handler; a
// clear line when the document is missing).
#include "AppTestSupport.h"

#include "app/ChatStartup.h"
#include "app/ClientSetup.h"
#include "app/FormChat.h"
#include "app/FormHelp.h"
#include "app/FormUzivatel.h"
#include "platform/gui/UrlOpener.h"
#include "richtext/model/RPStyle.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace chatapp;

namespace {

// Drives the settings dialog without a user: a modal handler takes the place of the dialog's loop,
// and what was stored is read back from the database file. TearDown removes the handler, since it
// refers to variables of the function that set it and must not outlive their use.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        udb::CreateChatDatabase(file);
    }
    void TearDown() override { gui::SetModalHandler(nullptr); }
    // Runs the settings dialog; Fill plays the user and answers how the
    // dialog ends (0: by "Konec", else the result of closing it).
    void RunSetup(TChatModules& Modules, std::function<int32_t(TclientSetup&)> Fill) {
        gui::SetModalHandler([&](gui::TForm& Form) {
            auto& setup = static_cast<TclientSetup&>(Form);
            const int32_t end = Fill(setup);
            // Any result but 0 is passed on as the way the dialog was closed. With 0 the button is
            // pressed here, and the result it leaves in the form ends the dialog.
            if (end != 0) return end;
            setup.SpeedButton2->Click();
            return setup.GetModalResult();
        });
        Modules.Setup->Execute();
    }
    std::string Stored(const char* Field) {
        // Opens the database file anew, so the value comes from the file and not from the dialog's
        // fields. Callers first let their TChatModules go out of scope. The text is turned into
        // UTF-8 to match the literals in this source.
        TDataModule1 data(file);
        return rtl::AnsiToUtf8(data.tableConfiguration.FieldByName(Field)->GetAsString());
    }

    apptest::TempFolder folder;
    std::string file = folder.Path() + "/data.udb";
    apptest::RecordingMessages messages;
};

// Three fields and the check box are changed, while the nickname is left alone and has to survive
// the saving with its accented letter.
TEST_F(SetupTest, ShowsEditsAndStoresTheRow) {
    apptest::WriteSettings(file, {{"host", "127.0.0.1"},
                                  {"port", "5151"},
                                  {"nickName", "Jiří"},
                                  {"domainPassword", "tajné"},
                                  {"isPanelRight", "False"}});
    {
        TChatModules modules(file);
        RunSetup(modules, [](TclientSetup& s) {
            EXPECT_EQ(s.GetCaption(), rtl::Utf8ToAnsi(" Nastavení"));
            EXPECT_EQ(s.DBEdit1->GetText(), "127.0.0.1");
            EXPECT_EQ(s.DBEdit2->GetText(), "5151");
            EXPECT_EQ(rtl::AnsiToUtf8(s.DBEdit3->GetText()), "Jiří");
            EXPECT_EQ(rtl::AnsiToUtf8(s.DBEdit5->GetText()), "tajné");
            EXPECT_EQ(s.DBEdit5->GetPasswordChar(), '*') << "passwords are masked";
            EXPECT_FALSE(s.dbChbPanel->GetChecked());
            s.DBEdit1->SetText("chat.example.org");
            s.DBEdit2->SetText("6000");
            s.DBEdit4->SetText("lobby");
            // A real mouse click near the left edge, at half height, so that the change takes the
            // same way as a user's and not that of a setter.
            QTest::mouseClick(s.dbChbPanel->Widget(), Qt::LeftButton, {},
                              QPoint(6, s.dbChbPanel->GetHeight() / 2));
            return 0;
        });
        EXPECT_TRUE(messages.Texts.empty());
        // The message list moved to the right at once.
        EXPECT_GT(modules.Form->panelBok->GetLeft(), modules.Form->panelObsah->GetLeft());
    }
    EXPECT_EQ(Stored("host"), "chat.example.org");
    EXPECT_EQ(Stored("port"), "6000");
    EXPECT_EQ(Stored("roomName"), "lobby");
    EXPECT_EQ(Stored("nickName"), "Jiří");
    EXPECT_EQ(Stored("isPanelRight"), "True");
}

// No settings are written beforehand, so the configuration table has no row when the dialog opens,
// and the host typed in has to end up in a new one.
TEST_F(SetupTest, AnEmptyTableGetsItsFirstRow) {
    {
        TChatModules modules(file);
        RunSetup(modules, [](TclientSetup& s) {
            EXPECT_EQ(s.DBEdit1->GetText(), "");
            s.DBEdit1->SetText("localhost");
            return int32_t(gui::mrCancel); // closed by the close box: applied too
        });
    }
    EXPECT_EQ(Stored("host"), "localhost");
}

// One bad field holds back the whole row: the host is changed to "elsewhere" as well, yet
// afterwards both stored values are the old ones.
TEST_F(SetupTest, ABadPortIsRefusedAndNeverStored) {
    apptest::WriteSettings(file, {{"host", "127.0.0.1"}, {"port", "5151"}});
    {
        TChatModules modules(file);
        RunSetup(modules, [&](TclientSetup& s) {
            s.DBEdit1->SetText("elsewhere");
            // One value for each way to fail: no number, above 65535 and below 1.
            for (const char* bad : {"abc", "70000", "0"}) {
                s.DBEdit2->SetText(bad);
                s.SpeedButton2->Click();
                EXPECT_EQ(s.GetModalResult(), 0) << bad << ": the dialog stays open";
            }
            EXPECT_EQ(messages.Texts.size(), 3u);
            return int32_t(gui::mrCancel);
        });
        // Three refused presses of the button and the refusal on closing make four messages.
        ASSERT_EQ(messages.Texts.size(), 4u) << "closing says so once more";
        EXPECT_EQ(messages.Texts.back(), "Port musí být celé číslo od 1 do 65535.");
    }
    EXPECT_EQ(Stored("host"), "127.0.0.1");
    EXPECT_EQ(Stored("port"), "5151");
}

class ProfileTest : public SetupTest {
protected:
    // Messages from alice (two, the newest) and bob (the oldest: the last
    // node), stored as the receiving side does.
    void StoreMessages() {
        TDataModule1 data(file);
        udb::TUdbTable& table = data.tableMessage;
        const char* senders[] = {"bob", "alice", "alice"};
        // Date-times count days, so each message is one day newer than the one before: bob has day
        // 45000, alice 45001 and 45002.
        for (int i = 0; i < 3; ++i) {
            table.Append();
            table.FieldByName("messageKey")->SetAsString("K" + std::to_string(i));
            table.FieldByName("nickName")->SetAsString(senders[i]);
            table.FieldByName("deliver")->SetAsDateTime(45000 + i);
            table.FieldByName("content")->SetAsString("x");
            // There is no Post here: moving the cursor is what stores the appended row.
            table.First();
        }
    }
    std::pair<int32_t, std::string> StoredProfile(const std::string& Nick) {
        TDataModule1 data(file);
        udb::TUdbTable& users = data.tableUsers;
        // A picture of -1 means that the nickname has no row at all, which differs from a row with
        // picture 0 and an empty note. The note is returned in the ANSI code page, so callers
        // convert their expected text.
        if (!users.SeekKey({Nick})) return {-1, ""};
        return {users.FieldByName("icon")->GetAsInteger(),
                users.FieldByName("note")->GetAsString()};
    }
    gui::TTreeNode& NodeOf(TformChat& Form, const std::string& Nick) {
        for (int32_t i = 0; i < Form.TreeView1->Count(); ++i)
            if (Form.TreeView1->Item(i)->GetText() == Nick) return *Form.TreeView1->Item(i);
        // Throwing ends the test with the missing name, where a reference to no node could not be
        // returned.
        throw std::runtime_error("no node of " + Nick);
    }
};

// The handler plays the whole visit: it picks picture 3, writes a note, saves and closes.
// Afterwards the cursor, the tree's nodes and the rows in the file are checked in turn.
TEST_F(ProfileTest, StoresPictureAndNoteAndStaysOnTheProfile) {
    StoreMessages();
    {
        TChatModules modules(file);
        TformChat& form = *modules.Form;
        udb::TUdbTable& users = modules.Data->tableUsers;
        // Bob has a profile already, so that "Ulož" walks past another row.
        users.Append();
        users.FieldByName("nickName")->SetAsString("bob");
        users.FieldByName("icon")->SetAsInteger(2);
        users.Post();
        form.TreeView1->SetSelected(&NodeOf(form, "alice"));
        gui::SetModalHandler([&](gui::TForm& Form) {
            auto& p = static_cast<TformUzivatel&>(Form);
            EXPECT_EQ(p.DBText1->GetCaption(), "alice");
            EXPECT_EQ(p.cbIkona->Items().GetCount(), form.imageListBullets.Count());
            // Alice has no profile yet, so the dialog starts with picture 0.
            EXPECT_EQ(p.cbIkona->GetItemIndex(), 0);
            p.cbIkona->SetItemIndex(3);
            // The click handler is called directly after the index is set, in place of a user's
            // choice in the list.
            p.cbIkonaClick();
            p.DBMemo1->SetText(rtl::Utf8ToAnsi("zná heslo"));
            p.ntnUloz->Click();
            // Saving walks through other rows to update the list, so the cursor has to be brought
            // back to alice before the dialog goes on.
            EXPECT_EQ(users.FieldByName("nickName")->GetAsString(), "alice")
                << "the cursor is back on the profile";
            p.btnZavri->Click();
            return p.GetModalResult();
        });
        form.Pidatuivateledodatabze1Click();
        EXPECT_EQ(users.State(), data::dsBrowse) << "no edit left pending";
        for (int32_t i = 0; i < form.TreeView1->Count(); ++i) {
            const gui::TTreeNode& node = *form.TreeView1->Item(i);
            // Alice's nodes take the new picture 3, and bob's has to show 2 from his own row.
            EXPECT_EQ(node.ImageIndex, node.GetText() == "alice" ? 3 : 2) << node.GetText();
        }
    }
    // Read after the modules are gone, through a data module of its own, so both rows are known to
    // be in the file.
    EXPECT_EQ(StoredProfile("alice"), std::make_pair(3, rtl::Utf8ToAnsi("zná heslo")));
    EXPECT_EQ(StoredProfile("bob"), std::make_pair(2, std::string()));
}

// A note not stored when the dialog closes stays pending in the table, as
// this profile's: the next move of the cursor (here opening another
// profile) stores it.
TEST_F(ProfileTest, ClosingKeepsAnUnsavedNotePending) {
    StoreMessages();
    {
        TChatModules modules(file);
        TformChat& form = *modules.Form;
        udb::TUdbTable& users = modules.Data->tableUsers;
        form.TreeView1->SetSelected(&NodeOf(form, "bob"));
        gui::SetModalHandler([&](gui::TForm& Form) {
            auto& p = static_cast<TformUzivatel&>(Form);
            p.DBMemo1->SetText(rtl::Utf8ToAnsi("neuloženo"));
            // Closes without pressing ntnUloz, so the typed note is left in the table's edit
            // buffer.
            p.btnZavri->Click();
            return p.GetModalResult();
        });
        form.Pidatuivateledodatabze1Click();
        // The row is still being edited and the cursor is still on bob; nothing was stored or
        // dropped by closing.
        EXPECT_EQ(users.State(), data::dsEdit);
        EXPECT_EQ(users.FieldByName("nickName")->GetAsString(), "bob");

        form.TreeView1->SetSelected(&NodeOf(form, "alice"));
        gui::SetModalHandler([&](gui::TForm& Form) {
            // Bob's pending text must not turn up in alice's profile.
            EXPECT_EQ(static_cast<TformUzivatel&>(Form).DBMemo1->GetText(), "");
            return int32_t(gui::mrCancel); // the close box
        });
        form.Pidatuivateledodatabze1Click();
        EXPECT_EQ(users.State(), data::dsBrowse);
    }
    // Bob's note was stored by the move to alice, with picture 0 because none was chosen. Alice's
    // result is 0 and not -1: opening her profile was enough to give her a row.
    EXPECT_EQ(StoredProfile("bob"), std::make_pair(0, rtl::Utf8ToAnsi("neuloženo")));
    EXPECT_EQ(StoredProfile("alice"), std::make_pair(0, std::string()));
}

// Pictures of the three windows for a reviewer, under the build's
// artifacts.
TEST_F(ProfileTest, SavesPicturesOfTheWindows) {
    StoreMessages();
    apptest::WriteSettings(file, {{"host", "127.0.0.1"}, {"port", "5151"}, {"roomPassword", "x"}});
    TChatModules modules(file);
    modules.Form->TreeView1->SetSelected(&NodeOf(*modules.Form, "alice"));
    // mkpath also makes missing parent folders and succeeds if the folder is already there.
    QDir().mkpath(QV_ARTIFACTS_DIR);
    auto save = [](gui::TForm& Form, const char* Name) {
        const QImage picture = Form.Widget()->grab().toImage();
        EXPECT_TRUE(picture.save(QString(QV_ARTIFACTS_DIR "/%1.png").arg(Name)));
    };
    gui::SetModalHandler([&](gui::TForm& Form) {
        // One handler serves both dialogs and tells them apart by the caption, which is held in
        // the ANSI code page and so needs the conversion.
        save(Form, Form.GetCaption() == rtl::Utf8ToAnsi(" Nastavení") ? "settings" : "profile");
        return int32_t(gui::mrCancel);
    });
    modules.Setup->Execute();
    modules.Form->Pidatuivateledodatabze1Click();
    // The help window is loaded and drawn without being run as a dialog, so the handler plays no
    // part in its picture.
    modules.Help->LoadHelp();
    save(*modules.Help, "help");
}

// The help document is read when its window is first shown from the menu,
// not with the program.
TEST_F(ProfileTest, TheHelpMenuShowsTheDocumentReadWhenFirstAskedFor) {
    TChatModules modules(file);
    // At most one item before the first showing means that the document has not been read yet.
    EXPECT_LE(modules.Help->RichPaneEdit1->RPData().GetItemCount(), 1);
    std::vector<int32_t> shownItems;
    gui::SetModalHandler([&](gui::TForm& Form) {
        // The window is recognised by its address; the items are counted while it is being shown,
        // once for each click on the menu.
        if (&Form == modules.Help.get())
            shownItems.push_back(modules.Help->RichPaneEdit1->RPData().GetItemCount());
        return int32_t(gui::mrCancel);
    });
    modules.Form->Jakzaitpracovat1->Click();
    modules.Form->Jakzaitpracovat1->Click();
    // The handler refers to shownItems, a local of this test, so it is removed before the checks.
    gui::SetModalHandler(nullptr);
    ASSERT_EQ(shownItems.size(), 2u);
    EXPECT_GT(shownItems[0], 10);
    // Showing the window again must not append the document a second time.
    EXPECT_EQ(shownItems[1], shownItems[0]);
}

// Loads the real help.rpf, so this test depends on the build having placed it where TformHelp
// looks by default.
TEST(HelpWindow, ShowsTheBuiltDocumentAndOpensItsLinkThroughTheHandler) {
    gui::EnsureWidgetApplication();
    TformHelp help;
    ASSERT_TRUE(help.LoadHelp()) << "help.rpf is built beside the program";
    EXPECT_EQ(help.GetCaption(), rtl::Utf8ToAnsi(" Nápověda"));
    EXPECT_TRUE(help.RichPaneEdit1->GetReadOnly());
    const richtext::TCustomRPData& doc = help.RichPaneEdit1->RPData();
    EXPECT_GT(doc.GetItemCount(), 10);
    std::vector<std::string> opened;
    // Records the address in place of opening a browser, and answers true to say that it was
    // handled.
    gui::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Follows the link numbered 0 as if it had been clicked.
    help.RichPaneEdit1Jump(0);
    // The opener writes to the local list, so it is taken away before that list goes out of scope.
    gui::SetUrlOpener(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("http")) << opened[0];
}

TEST(HelpWindow, AMissingDocumentIsSaidSo) {
    gui::EnsureWidgetApplication();
    apptest::TempFolder empty;
    // The help window is given an empty folder to look in, so the document cannot be found.
    // LoadHelp then returns false and leaves a single line in the pane that names the file.
    TformHelp help(empty.Path());
    EXPECT_FALSE(help.LoadHelp());
    const richtext::TCustomRPData& doc = help.RichPaneEdit1->RPData();
    // Must hold before item 0 is read below.
    ASSERT_EQ(doc.GetItemCount(), 1);
    EXPECT_NE(doc.GetRawItemText(0).find("help.rpf"), std::string::npos);
}

} // namespace
