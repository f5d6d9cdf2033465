// The main window's editing pane on a private X server: the editing menus
// read the Czech texts and the actions their Czech captions; every tool-bar
// button and menu item acts on the message editor whatever has the focus;
// the font boxes follow the caret and apply what is typed; typed addresses
// become links and only web and mail links open; New names the window;
// closing with an unsaved message asks. Keys and clicks of the display
// (xdotool): typing loses no letter after a shortcut, paragraph commands
// take the caret's paragraph, the font box keeps its own Ctrl+A, and the
// settings and note boxes keep their caret when editing starts. A picture
// of the whole window is saved among the build's artifacts. Last, two
// whole clients chat: a message with a list and a table made with the tool
// bars reaches another client (this test program started again as a
// second process) and shows there.
#include "EditingPaneFixture.h"

#include "app/ClientSetup.h"
#include "app/FormUzivatel.h"
#include "chat/connection/tests/SessionFixture.h"
#include "chat/connection/unitClientXMLServer.h"
#include "platform/rtl/ChildProcess.h"
#include "richtext/actions/dialogs/RPColorPicker.h"
#include "richtext/actions/dialogs/RPTableSizeForm.h"
#include "richtext/actions/lang/RPALanguages.h"
#include "richtext/editor/tests/XvfbEditorSupport.h"
#include "ruler/RPRuler.h"
#include "ruler/RulerControl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

using namespace chatapp;
using namespace apptest;

namespace {

// The text items with their bold and italic marks ("[b:text]").
std::string Runs(const richtext::TCustomRPData& Data) {
    std::string out;
    for (int32_t i = 0; i < Data.GetItemCount(); ++i) {
        if (Data.GetItemStyle(i) < 0 || Data.GetRawItemText(i).empty()) continue;
        const richtext::TFontInfo& font =
            *Data.GetRPStyle()->GetTextStyles().GetItem(Data.GetItemStyle(i));
        const std::string& raw = Data.GetRawItemText(i);
        out += "[";
        if (font.Style.Contains(gui::fsBold)) out += "b:";
        if (font.Style.Contains(gui::fsItalic)) out += "i:";
        out += richtext::RPIsUnicodeText(Data.GetItemOptions(i))
                   ? rtl::Utf16ToUtf8(richtext::RPRawToWideString(raw))
                   : rtl::AnsiToUtf8(raw);
        out += "]";
    }
    return out;
}

// The pane driven by the display's keyboard and mouse (xdotool), as a user
// drives it.
class EditingPaneKeysTest : public EditingPaneTest {
protected:
    void SetUp() override {
        if (!CanTypeWithXdotool()) GTEST_SKIP() << "xdotool or xmodmap is not installed";
        EditingPaneTest::SetUp();
    }
    // An empty message with the focus.
    void StartEmpty() {
        Editor().Clear();
        Editor().FormatDocument();
        Focus(Editor());
    }
    // Keys by xdotool's names ("ctrl+b", "Return Up").
    static void Keys(const std::string& Names) {
        RunWhileLooping("xdotool key --delay 20 " + Names);
    }
    static void Type(const std::string& Utf8) { TypeWithXdotool(Utf8); }
    // A click of the display's mouse at a point of a widget (its middle
    // when none is given).
    static void ClickAt(QWidget& Widget, std::optional<QPoint> At = {}) {
        const QPoint p = Widget.mapToGlobal(At.value_or(Widget.rect().center()));
        RunWhileLooping("xdotool mousemove --sync " + std::to_string(p.x()) + " " +
                        std::to_string(p.y()) + " click 1");
    }
    // The editor's text, paragraphs on lines of their own.
    std::string Text() { return richtext::testing::DocumentText(Editor().EditData()); }
    // Waits until the editor shows Expected.
    void ExpectText(const std::string& Expected) {
        EXPECT_TRUE(WaitFor([&] { return Text() == Expected; })) << Text();
    }
    // Shows a dialog that a modal run would show, active, with the focus
    // in Control.
    static void ShowWithFocus(gui::TForm& Dialog, gui::TWinControl& Control) {
        Dialog.Widget()->show();
        Dialog.Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.Widget()));
        Control.SetFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gui::FocusedControl() == &Control; }, 2000));
    }
};

TEST_F(EditingPaneTest, MenusAndActionsReadCzech) {
    const std::pair<gui::TMenuItem*, const char*> menus[] = {
        {form->mitFile, "Soubor"},
        {form->mitEdit, "Úpravy"},
        {form->mitFont, "Písmo"},
        {form->mitPara, "Odstavec"},
        {form->mitFormat, "Formát"},
        {form->mitInsert, "Vložit"},
        {form->mitTable, "Tabulka"},
        {form->mitExit, "Konec"},
        {form->mitFontSize, "Velikost"},
        {form->mitFontStyle, "Styl"},
        {form->mitTableSelect, "Vybra&t"},
        {form->mitTableCellBorders, "Ohranič&ení buňky"},
        {form->mitTableAlignCellContents, "Zarov&nání buňky"}};
    for (const auto& [item, caption] : menus)
        EXPECT_EQ(Utf8(item->Caption), caption);

    // The bar: the seven editing menus, then the chat's own between bars.
    std::vector<std::string> bar;
    for (const auto& item : form->MainMenu1->Items.Items())
        bar.push_back(Utf8(item->ShownCaption()));
    EXPECT_EQ(bar,
              (std::vector<std::string>{"Soubor", "Úpravy", "Odstavec", "Písmo", "Formát", "Vložit",
                                        "Tabulka", " | ", "Chat", " | ", "Nápověda"}));
    EXPECT_EQ(form->mitFile->Items().back().get(), form->mitExit);

    // Every action stands under its component name, with its Czech caption;
    // the two font commands are told apart.
    ASSERT_EQ(actions->ActionList1.Count(), 92);
    std::set<std::string> names;
    for (int32_t i = 0; i < actions->ActionList1.Count(); ++i) {
        auto& action = static_cast<richtext::TrvCustomAction&>(actions->ActionList1.GetAction(i));
        names.insert(action.Name);
        std::string expected = action.ClassName();
        expected = "rpAction" + expected.substr(std::string("TrvAction").size()) + "1";
        if (expected == "rpActionAlignCenter1") expected = "rpActionAlignCenter";
        EXPECT_EQ(action.Name, expected);
        EXPECT_EQ(actions->FindAction(action.Name), &action);
        ASSERT_NE(action.MessageId, 0) << action.Name;
        std::string caption = richtext::RPAGetMessage(action.MessageId);
        if (&action == actions->rpActionFonts1) caption += " (Standard)";
        if (&action == actions->rpActionFontEx1) caption += " (Advanced)";
        EXPECT_EQ(action.GetCaption(), caption) << action.Name;
    }
    EXPECT_EQ(names.size(), 92u);
    EXPECT_EQ(Utf8(actions->rpActionNew1->GetCaption()), "&Nový");
    EXPECT_EQ(FindItem(*form->mitFile, actions->rpActionNew1)->ShownCaption(),
              actions->rpActionNew1->GetCaption());
    EXPECT_EQ(actions->rpActionNew1->ShortCut, 0x4000 | 'N');
}

TEST_F(EditingPaneTest, EveryCommandActsOnTheEditorWhateverHasTheFocus) {
    struct Case {
        const char* name;
        gui::TWinControl* focus;
        std::function<void()> command;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"bold through its button, the recipient box focused", form->cbClient,
         [&] {
             QTest::mouseClick(FindButton(*form->ToolBar2, actions->rpActionFontBold1)->Widget(),
                               Qt::LeftButton);
         },
         [&] { return TextStyleOf(0).Style.Contains(gui::fsBold); }},
        {"italic through its menu item, the viewer focused", form->rpeMessage,
         [&] { FindItem(*form->mitFont, actions->rpActionFontItalic1)->Click(); },
         [&] { return TextStyleOf(0).Style.Contains(gui::fsItalic); }},
        {"centred through its menu item, the message list focused", form->TreeView1,
         [&] { FindItem(*form->mitPara, actions->rpActionAlignCenter)->Click(); },
         [&] {
             return form->RPStyle1.GetParaStyles().GetItem(Data().GetItemPara(0))->Alignment ==
                    richtext::rpaCenter;
         }},
        {"numbering through its button, the recipient box focused", form->cbClient,
         [&] { FindButton(*form->ToolBar2, actions->rpActionParaNumbering1)->Click(); },
         [&] { return HasItem(richtext::rpsListMarker); }},
        {"a table through the menu, the recipient box focused", form->cbClient,
         [&] {
             AnswerInsertTable(2, 3);
             FindItem(*form->mitTable, actions->rpActionInsertTable1)->Click();
         },
         [&] { return HasItem(richtext::rpsTable); }},
        {"a table through its tool button, the viewer focused", form->rpeMessage,
         [&] {
             AnswerInsertTable(2, 2);
             form->ToolButton12->Click();
         },
         [&] { return HasItem(richtext::rpsTable); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith("Some words");
        Focus(*c.focus);
        c.command();
        EXPECT_TRUE(c.done());
        EXPECT_TRUE(Editor().Modified);
    }
    // Undo through its button takes the last change back.
    actions->rpActionUndo1->Update();
    FindButton(*form->ToolBar1, actions->rpActionUndo1)->Click();
    // (after the table's cell editor closed)
    EXPECT_TRUE(WaitFor([&] { return !HasItem(richtext::rpsTable); }));
}

TEST_F(EditingPaneTest, TheFontBoxesFollowTheCaretAndApplyWhatIsTyped) {
    const std::vector<std::string> fonts = form->cmbFont->Items().Strings();
    ASSERT_GE(fonts.size(), 2u);
    const std::string other = fonts[1] == "Arial" ? fonts[0] : fonts[1];
    TRPStyle& sheet = form->RPStyle1;
    richtext::TFontInfo& large = *sheet.GetTextStyles().Add();
    large.Assign(*sheet.GetTextStyles().GetItem(0));
    large.FontName = other;
    large.Size = 14;
    const int32_t largeNo = sheet.GetTextStyles().Count() - 1;

    Editor().Clear();
    Data().AddText("plain", 0, 0);
    Data().AddText("large", largeNo, 0);
    Editor().FormatDocument();
    Focus(Editor());
    const std::string before = apptest::Dump(Data());
    // The caret moves into the other font: both boxes follow it.
    Editor().EditData().SetCaretAtItem(1, 2);
    Editor().DoCurTextStyleChanged();
    EXPECT_EQ(form->cmbFont->GetText(), other);
    EXPECT_EQ(form->cmbFontSize->GetText(), "14");
    Editor().EditData().SetCaretAtItem(0, 2);
    Editor().DoCurTextStyleChanged();
    EXPECT_EQ(form->cmbFont->GetText(), TextStyleOf(0).FontName);
    EXPECT_EQ(form->cmbFontSize->GetText(), std::to_string(TextStyleOf(0).Size));
    EXPECT_EQ(apptest::Dump(Data()), before);
    EXPECT_FALSE(form->SyncingFontBoxes);

    // A listed name typed and Enter: the selection takes it.
    Editor().SelectAll();
    Focus(*form->cmbFont);
    QWidget* fontBox = form->cmbFont->Widget();
    static_cast<QComboBox*>(fontBox)->lineEdit()->clear();
    QTest::keyClicks(fontBox, QString::fromStdString(other));
    QTest::keyClick(fontBox, Qt::Key_Return);
    EXPECT_EQ(TextStyleOf(0).FontName, other);
    EXPECT_EQ(gui::FocusedControl(), form->RichPaneEdit1);

    // A name the list lacks beeps and changes nothing.
    const std::string applied = apptest::Dump(Data());
    const int beepsBefore = beeps;
    Focus(*form->cmbFont);
    static_cast<QComboBox*>(fontBox)->lineEdit()->clear();
    QTest::keyClicks(fontBox, "No Such Font Here");
    QTest::keyClick(fontBox, Qt::Key_Return);
    EXPECT_EQ(beeps, beepsBefore + 1);
    EXPECT_EQ(TextStyleOf(0).FontName, other);

    // Sizes apply when the box is left, kept within what the size steps
    // allow; a size that is no number beeps.
    struct SizeCase {
        const char* typed;
        int32_t size;
    };
    for (const SizeCase& c : {SizeCase{"18", 18}, SizeCase{"0", 1}, SizeCase{"99999", 100}}) {
        SCOPED_TRACE(c.typed);
        Editor().SelectAll();
        form->cmbFontSize->SetText(c.typed);
        Focus(*form->cmbFontSize);
        Focus(Editor()); // leaving the box applies it
        EXPECT_EQ(TextStyleOf(0).Size, c.size);
    }
    const int beepsBeforeBad = beeps;
    form->cmbFontSize->SetText("12x");
    form->cmbFontSizeClick();
    EXPECT_EQ(beeps, beepsBeforeBad + 1);
    EXPECT_EQ(TextStyleOf(0).Size, 100);
    EXPECT_EQ(apptest::Dump(Data()), applied);
}

TEST_F(EditingPaneTest, TypedAddressesBecomeLinksAndOnlyWebAndMailLinksOpen) {
    std::vector<std::string> opened;
    gui::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Editor().Clear();
    Editor().FormatDocument();
    Focus(Editor());
    QWidget* editor = form->RichPaneEdit1->ClientWidget();
    QTest::keyClicks(editor, "see http://example.com/a");
    QTest::keyClick(editor, Qt::Key_Space);
    QTest::keyClicks(editor, "now");
    int32_t link = -1;
    for (int32_t i = 0; i < Data().GetItemCount(); ++i)
        if (Data().GetItem(i)->StyleNo >= 0 && TextStyleOf(i).Jump) link = i;
    ASSERT_GE(link, 0) << apptest::Dump(Data());
    EXPECT_EQ(Data().GetRawItemText(link), "http://example.com/a");
    EXPECT_EQ(Data().GetItemTag(link).Text, "http://example.com/a");
    EXPECT_FALSE(TextStyleOf(Data().GetItemCount() - 1).Jump); // typed after it: plain

    // A click on it opens it; links to anything but the web and mail
    // (as a message copied from the viewer may carry) never open.
    // Links of an editor answer while Ctrl is held, which builds its jumps.
    Editor().EditData().ActivateJumps(false);
    form->RichPaneEdit1Jump(Editor().RPData().GetFirstJumpNo());
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/a"}));
    richtext::TrvActionInsertHyperlink& links = *actions->rpActionInsertHyperlink1;
    for (const char* target : {"file:///etc/passwd", "ftp://example.com/x", "news:alt.test",
                               "javascript:alert(1)", "mailto:someone@example.com"}) {
        SCOPED_TRACE(target);
        opened.clear();
        Editor().Clear();
        Data().AddText("link", 0, 0);
        Editor().FormatDocument();
        Editor().SelectAll();
        links.ApplyLink(Editor(), target);
        Editor().FormatDocument();
        Editor().EditData().ActivateJumps(false);
        const size_t refused = messages.Texts.size();
        form->RichPaneEdit1Jump(Editor().RPData().GetFirstJumpNo());
        const bool web = std::string(target).starts_with("mailto:");
        EXPECT_EQ(opened.size(), web ? 1u : 0u);
        // A refused link says so, naming it, as the viewer does.
        ASSERT_EQ(messages.Texts.size(), refused + (web ? 0 : 1));
        if (!web) {
            EXPECT_NE(messages.Texts.back().find(target), std::string::npos);
        }
    }
}

TEST_F(EditingPaneTest, ColourButtonsStayDownWhileTheirPickerIsOpenAndTheTableArrowPicks) {
    StartWith("Some words");
    Focus(*form->cbClient);
    // From its button: the picker opens under the button, which stays
    // down until a colour is chosen.
    richtext::TrvActionFontColor& textColour = *actions->rpActionFontColor1;
    QTest::mouseClick(form->ToolButton36->Widget(), Qt::LeftButton);
    ASSERT_NE(textColour.GetColorPicker(), nullptr);
    EXPECT_TRUE(form->ToolButton36->GetDown());
    const gui::TRect button = form->ToolButton36->ScreenBounds();
    const gui::TRect picker = textColour.GetColorPicker()->ScreenBounds();
    EXPECT_TRUE(picker.Top >= button.Bottom || picker.Bottom <= button.Top);
    textColour.GetColorPicker()->ColorButtonClick(3);
    EXPECT_EQ(textColour.GetColorPicker(), nullptr);
    EXPECT_FALSE(form->ToolButton36->GetDown());
    EXPECT_EQ(TextStyleOf(0).Color, textColour.GetColor());
    // From the menu: no button is pressed.
    FindItem(*form->mitFont, actions->rpActionFontBackColor1)->Click();
    ASSERT_NE(actions->rpActionFontBackColor1->GetColorPicker(), nullptr);
    EXPECT_FALSE(form->ToolButton38->GetDown());
    actions->rpActionFontBackColor1->GetColorPicker()->FormKeyDown(gui::VK_ESCAPE);
    EXPECT_EQ(actions->rpActionFontBackColor1->GetColorPicker(), nullptr);

    // The Insert Table button's arrow opens the size picker for the editor.
    richtext::TrvActionInsertTable& table = *actions->rpActionInsertTable1;
    form->ToolButton12->ClickArrow();
    ASSERT_NE(table.SizePicker(), nullptr);
    EXPECT_EQ(table.PickerEditor(), form->RichPaneEdit1);
    table.SizePicker()->GridMouseMove(2 * 30 + 5, 30 + 5);
    table.SizePicker()->GridMouseUp(gui::mbLeft);
    EXPECT_TRUE(HasItem(richtext::rpsTable));
}

TEST_F(EditingPaneTest, SavesAPictureOfTheWholeWindow) {
    // A message with formatting, a list and a table in the editor, a
    // received message in the list and the viewer.
    chat::testing::TRawPeer other(port);
    form->btnConnect->Click();
    ASSERT_TRUE(WaitFor([&] { return form->cbClient->Items().GetCount() >= 2; }));
    other.Enter("second");
    apptest::PeerDocument source;
    apptest::FillRichText(source.data, source.sheet);
    other.Send(chat::TclientXMLServer::RoomMsgRequest(source.Save(), ""));
    ASSERT_TRUE(WaitFor([&] { return form->TreeView1->Count() == 1; }));

    ComposeWithToolBars("Dobrý den, posílám přehled:", actions->rpActionParaBullets1,
                        {"first point", "second point"}, 3);
    Focus(*form->cbClient);
    EXPECT_GT(form->CoolBar1->PreferredHeight(), 40); // two rows of bars
    EXPECT_GT(form->RulerControl1->GetBoundsRect().Height(), 0);
    SaveArtifact(*form->Widget(), "chat_main_window.png");
}

TEST_F(EditingPaneKeysTest, TypingAfterShortcutsLosesNoLetter) {
    StartEmpty();
    Type("Ahoj ");
    ExpectText("Ahoj ");
    Keys("ctrl+b");
    Type("čau");
    ExpectText("Ahoj čau");
    Keys("ctrl+b");
    Type(", svět.");
    ExpectText("Ahoj čau, svět.");
    Keys("ctrl+i");
    Type("ěščřžýáíéúů.,-/;");
    ExpectText("Ahoj čau, svět.ěščřžýáíéúů.,-/;");
    const std::string runs = "[Ahoj ][b:čau][, svět.][i:ěščřžýáíéúů.,-/;]";
    EXPECT_EQ(Runs(Data()), runs);
    // The body that Send would write, read as another client reads it.
    rtl::TMemoryStream body;
    form->xml.SaveToStream(body);
    apptest::PeerDocument peer;
    peer.Load(body.DataString());
    EXPECT_EQ(Runs(peer.data), runs);
}

TEST_F(EditingPaneKeysTest, ParagraphCommandsTakeTheCaretsParagraph) {
    Editor().Clear();
    Editor().FormatDocument();
    // One click, then the keys alone move the caret.
    ClickAt(*Editor().ClientWidget(), QPoint(30, 8));
    ASSERT_TRUE(WaitFor([&] { return Editor().Focused(); }));
    for (const char* para : {"P1", "P2", "P3", "P4"}) {
        Type(para);
        Keys("Return");
    }
    Type("P5");
    ExpectText("P1\nP2\nP3\nP4\nP5");
    Keys("Up Up");
    ClickAt(*FindButton(*form->ToolBar2, actions->rpActionAlignRight1)->Widget());
    auto alignments = [&] {
        std::string out;
        for (int32_t i = 0; i < Data().GetItemCount(); ++i)
            out += form->RPStyle1.GetParaStyles().GetItem(Data().GetItemPara(i))->Alignment ==
                           richtext::rpaRight
                       ? 'R'
                       : '-';
        return out;
    };
    EXPECT_TRUE(WaitFor([&] { return alignments() == "--R--"; })) << alignments();
    // Typing moves the caret on too: the next command takes P3's end.
    Keys("End");
    Type("x");
    ExpectText("P1\nP2\nP3x\nP4\nP5");
    ClickAt(*FindButton(*form->ToolBar2, actions->rpActionAlignCenter)->Widget());
    EXPECT_TRUE(WaitFor([&] {
        return form->RPStyle1.GetParaStyles().GetItem(Data().GetItemPara(2))->Alignment ==
               richtext::rpaCenter;
    }));
    EXPECT_EQ(form->RPStyle1.GetParaStyles().GetItem(Data().GetItemPara(3))->Alignment,
              richtext::rpaLeft);
}

TEST_F(EditingPaneKeysTest, CtrlAInTheFontBoxSelectsTheBoxNotTheMessage) {
    StartWith("Zpráva zůstane");
    Editor().SetSelectionBounds(0, 1, 0, 1);
    QLineEdit& box = *static_cast<QComboBox*>(form->cmbFont->Widget())->lineEdit();
    ClickAt(box);
    ASSERT_TRUE(WaitFor([&] { return gui::FocusedControl() == form->cmbFont; }));
    Keys("ctrl+a");
    Type("Courier");
    EXPECT_TRUE(WaitFor([&] { return box.text() == "Courier"; })) << box.text().toStdString();
    EXPECT_EQ(Text(), "Zpráva zůstane");
    EXPECT_FALSE(Editor().SelectionExists());
    EXPECT_EQ(gui::FocusedControl(), form->cmbFont);
}

// Undo, Redo and Select all are shortcuts too: the Czech letter after
// each of them is typed.
TEST_F(EditingPaneKeysTest, LettersAfterUndoRedoAndSelectAllAreTyped) {
    StartEmpty();
    Type("abc");
    ExpectText("abc");
    Keys("ctrl+z");
    ExpectText("ab");
    Type("č");
    ExpectText("abč");
    Keys("ctrl+z ctrl+y");
    ExpectText("abč");
    Type("ř");
    ExpectText("abčř");
    Keys("ctrl+a");
    Type("ž");
    ExpectText("ž");
}

TEST_F(EditingPaneKeysTest, SettingsAndTheNoteKeepTheCaretWhenEditingStarts) {
    gui::SetModalHandler([&](gui::TForm& Dialog) -> int32_t {
        auto& setup = static_cast<TclientSetup&>(Dialog);
        ShowWithFocus(Dialog, *setup.DBEdit4);
        Keys("Home Right Right");
        Type("XY");
        EXPECT_TRUE(WaitFor([&] { return setup.DBEdit4->GetText() == "loXYbby"; }))
            << setup.DBEdit4->GetText();
        setup.SpeedButton2->Click();
        Dialog.Widget()->hide();
        return setup.GetModalResult();
    });
    modules->Setup->Execute();
    EXPECT_EQ(modules->Data->tableConfiguration.FieldByName("roomName")->GetAsString(), "loXYbby");

    // A sender with a note, its message listed and chosen.
    udb::TUdbTable& users = modules->Data->tableUsers;
    users.Append();
    users.FieldByName("nickName")->SetAsString("alice");
    users.FieldByName("note")->SetAsString(rtl::Utf8ToAnsi("Dobrý"));
    users.Post();
    apptest::PeerDocument message;
    message.data.AddText("Ahoj", 0, 0);
    form->ReceiveMessage(message.Save(), "alice");
    ASSERT_EQ(form->TreeView1->Count(), 1);
    gui::SetModalHandler([&](gui::TForm& Dialog) -> int32_t {
        auto& profile = static_cast<TformUzivatel&>(Dialog);
        ShowWithFocus(Dialog, *profile.DBMemo1);
        Keys("ctrl+Home Right Right");
        Type("XY");
        EXPECT_TRUE(WaitFor([&] {
            return profile.DBMemo1->GetText() == rtl::Utf8ToAnsi("DoXYbrý");
        })) << Utf8(profile.DBMemo1->GetText());
        profile.ntnUloz->Click();
        Dialog.Widget()->hide();
        return int32_t(gui::mrOk);
    });
    form->Pidatuivateledodatabze1Click();
    ASSERT_TRUE(users.SeekKey({"alice"}));
    EXPECT_EQ(Utf8(users.FieldByName("note")->GetAsString()), "DoXYbrý");
}

// ---- two whole clients ----

// The receiving client: this program started again, on the server the
// sending test names, with a database of its own; it writes what its
// viewer shows into the file named, and a picture beside the artifacts.
TEST(EditingPaneReceiver, DISABLED_ShowsWhatTheOtherClientSent) {
    const char* port = std::getenv("QVCHAT_PEER_PORT");
    const char* out = std::getenv("QVCHAT_PEER_OUTPUT");
    ASSERT_TRUE(port && out);
    gui::EnsureWidgetApplication();
    apptest::TempFolder folder;
    const std::string file = folder.Path() + "/data.udb";
    udb::CreateChatDatabase(file);
    apptest::WriteSettings(file, {{"host", "127.0.0.1"},
                                  {"port", port},
                                  {"nickName", "receiver"},
                                  {"domainName", "chat"},
                                  {"roomName", "lobby"}});
    RecordingMessages messages;
    auto modules = std::make_unique<TChatModules>(file);
    TformChat& receiver = *modules->Form;
    receiver.Runnormal1->Click();
    receiver.btnConnect->Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.TreeView1->Count() == 1; }, 60000));
    std::ofstream(out) << apptest::Dump(receiver.rpeMessage->RPData());
    SaveArtifact(*receiver.Widget(), "chat_received_table_and_list.png");
    EXPECT_TRUE(messages.Texts.empty());
}

TEST_F(EditingPaneTest, TwoClientsChatWithAListAndATableMadeWithTheToolBars) {
    form->btnConnect->Click();
    ASSERT_TRUE(WaitFor([&] { return form->cbClient->Items().GetCount() >= 2; }));

    // The other client, a second process of this program, joins the room.
    const std::string output = folder.Path() + "/received.txt";
    setenv("QVCHAT_PEER_PORT", std::to_string(port).c_str(), 1);
    setenv("QVCHAT_PEER_OUTPUT", output.c_str(), 1);
    const std::string platform =
        std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    rtl::TChildProcessResult peer;
    std::atomic<bool> ended = false;
    std::thread receiver([&] {
        peer = rtl::RunChildProcess(
            std::filesystem::read_symlink("/proc/self/exe").string(),
            {"--gtest_also_run_disabled_tests",
             "--gtest_filter=EditingPaneReceiver.DISABLED_ShowsWhatTheOtherClientSent"},
            120000);
        ended = true;
    });
    const bool joined =
        QTest::qWaitFor([&] { return form->cbClient->Items().IndexOf("receiver") > 0; }, 60000);

    // The message: a bold line, a numbered list and a table, each made by
    // a click on a tool bar.
    ComposeWithToolBars("Nákup", actions->rpActionParaNumbering1, {"chleba", "mleko"}, 2);
    ASSERT_TRUE(HasItem(richtext::rpsTable));
    ASSERT_TRUE(HasItem(richtext::rpsListMarker));
    const std::string sent = apptest::Dump(Data());

    if (joined) {
        form->cbClient->SetItemIndex(0); // to everyone
        form->btnSend->Click();
    }
    // Whatever happened, the other process ends before this test does.
    while (!QTest::qWaitFor([&] { return ended.load(); }, 1000)) {
    }
    receiver.join();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    ASSERT_TRUE(joined) << "the other client never joined";
    EXPECT_EQ(peer.ExitCode, 0);
    std::ifstream in(output);
    std::stringstream shown;
    shown << in.rdbuf();
    EXPECT_EQ(shown.str(), sent);
    EXPECT_TRUE(messages.Texts.empty());
}

// Last: closing ends the event loop of this program.
TEST_F(EditingPaneTest, NewNamesTheWindowAndClosingWithAnUnsavedMessageAsks) {
    Focus(*form->cbClient);
    FindItem(*form->mitFile, actions->rpActionNew1)->Click();
    EXPECT_EQ(Utf8(form->GetCaption()), "Untitled.rpf (*)");
    EXPECT_EQ(actions->rpActionPrint1->Title, "Untitled.rpf");
    EXPECT_EQ(actions->rpActionQuickPrint1->Title, "Untitled.rpf");

    Focus(Editor());
    QTest::keyClicks(form->RichPaneEdit1->ClientWidget(), "unsaved");
    ASSERT_TRUE(Editor().Modified);
    messages.Answer = gui::mrCancel;
    form->mitExit->Click();
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_TRUE(form->Widget()->isVisible());
    EXPECT_FALSE(form->Closing);

    messages.Answer = gui::mrNo; // discard it
    form->mitExit->Click();
    EXPECT_EQ(messages.Texts.size(), 2u);
    EXPECT_TRUE(form->Closing);
    EXPECT_FALSE(form->Widget()->isVisible());
    EXPECT_EQ(gui::RunMessageLoop(), 0); // the loop was told to end
}

} // namespace
