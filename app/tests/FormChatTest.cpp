// The main window as it is made from the stored tables: the message list
// filled newest first with each sender's picture, the count in the status
// bar, the message table back on its key index, and the message list on
// the side the settings give; the language's character set in its fonts,
// the download hint in its status bar, and PNG pictures of RTF documents
// read as pictures after the program's start-up.
#include "AppTestSupport.h"

#include "app/ChatStartup.h"
#include "app/FormChat.h"
#include "platform/gui/PngImage.h"
#include "platform/gui/ScreenFonts.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/model/RPGraphicItem.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace chatapp;

namespace {

class FormChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::EnsureWidgetApplication();
        udb::CreateChatDatabase(file);
    }
    // Stores a message as the receiving side does.
    void Store(TDataModule1& data, const std::string& key, const std::string& nick,
               double deliver) {
        udb::TUdbTable& table = data.tableMessage;
        table.Append();
        table.FieldByName("messageKey")->SetAsString(key);
        table.FieldByName("nickName")->SetAsString(nick);
        table.FieldByName("deliver")->SetAsDateTime(deliver);
        table.FieldByName("content")->SetAsString("not parsed while listing");
        table.First();
    }

    apptest::TempFolder folder;
    std::string file = folder.Path() + "/data.udb";
};

TEST_F(FormChatTest, ListsTheStoredMessagesNewestFirst) {
    {
        TDataModule1 data(file);
        Store(data, "B", "bob", 45002);
        Store(data, "A", "amy", 45001);
        Store(data, "C", "amy", 45003);
        data.tableUsers.Append();
        data.tableUsers.FieldByName("nickName")->SetAsString("amy");
        data.tableUsers.FieldByName("icon")->SetAsInteger(5);
        data.tableUsers.Post();
    }
    TChatModules modules(file);
    gui::TTreeView& list = *modules.Form->TreeView1;
    ASSERT_EQ(list.Count(), 3);
    std::vector<std::string> keys, nicks;
    std::vector<int32_t> icons;
    for (int32_t i = 0; i < list.Count(); ++i) {
        gui::TTreeNode* node = list.Item(i);
        nicks.push_back(node->GetText());
        keys.push_back(static_cast<TmyNodeData*>(node->Data.get())->MessageKey);
        icons.push_back(node->ImageIndex);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(nicks, (std::vector<std::string>{"amy", "bob", "amy"}));
    EXPECT_EQ(icons, (std::vector<int32_t>{5, 0, 5}));
    EXPECT_EQ(list.GetSelected(), nullptr); // the program selects none
    EXPECT_EQ(rtl::AnsiToUtf8(modules.Form->StatusBar1->GetPanelText(0)), " Počet zpráv: 3");
    EXPECT_EQ(modules.Data->tableMessage.GetIndexName(), "index1");
    EXPECT_TRUE(modules.Data->tableMessage.SeekKey({"B"}));
}

TEST_F(FormChatTest, TheViewerStartsOnTheFirstMessageInKeyOrder) {
    auto body = [](const std::string& text) {
        return "<?xml version=\"1.0\" encoding=\"windows-1250\"?><book><document><text>" + text +
               "</text></document></book>";
    };
    {
        TDataModule1 data(file);
        Store(data, "B", "bob", 45002);
        data.tableMessage.Edit();
        data.tableMessage.FieldByName("content")->SetAsString(body("from bob"));
        data.tableMessage.Post();
        Store(data, "A", "amy", 45001);
        data.tableMessage.Edit();
        data.tableMessage.FieldByName("content")->SetAsString(body("from amy"));
        data.tableMessage.Post();
    }
    TChatModules modules(file);
    const richtext::TCustomRPData& viewer = modules.Form->rpeMessage->RPData();
    ASSERT_EQ(viewer.GetItemCount(), 1);
    EXPECT_EQ(viewer.GetRawItemText(0), "from amy");
    EXPECT_TRUE(rtl::AnsiToUtf8(modules.Form->panelZprava->GetCaption())
                    .starts_with(" Zpráva od:  amy         Datum a čas doručení: "));
}

TEST_F(FormChatTest, TheMessageListSitsOnTheSideOfTheSettings) {
    for (bool right : {false, true}) {
        apptest::WriteSettings(file, {{"isPanelRight", right ? "True" : "False"}});
        TChatModules modules(file);
        const TformChat& form = *modules.Form;
        EXPECT_EQ(form.panelBok->GetLeft() > form.panelObsah->GetLeft(), right);
        EXPECT_GE(form.panelBok->GetWidth(), 100);
        // The splitter stands between the two.
        const int32_t splitter = form.splitterSvisly->GetLeft();
        EXPECT_GT(splitter, std::min(form.panelBok->GetLeft(), form.panelObsah->GetLeft()));
        EXPECT_LT(splitter, std::max(form.panelBok->GetLeft(), form.panelObsah->GetLeft()));
    }
}

TEST_F(FormChatTest, TheLanguagesCharacterSetAndTheDownloadHintReachTheWindow) {
    TChatModules modules(file);
    TformChat& form = *modules.Form;
    for (gui::TFont* font :
         {&form.Font, &form.StatusBar1->Font, &gui::HintFont(), &gui::MenuFont()})
        EXPECT_EQ(font->GetCharset(), gui::EASTEUROPE_CHARSET);

    // The hint stands in the status bar in place of its panels while it lasts.
    form.RPAControlPanel1Download("http://example.com/a.png");
    EXPECT_EQ(form.StatusBar1->GetSimpleText(), "Downloading http://example.com/a.png...");
    form.RPAControlPanel1Download("");
    EXPECT_EQ(form.StatusBar1->GetSimpleText(), "");
    EXPECT_EQ(rtl::AnsiToUtf8(form.StatusBar1->GetPanelText(0)), " Počet zpráv: 0");
}

TEST_F(FormChatTest, APngPictureOfAnRtfDocumentOpensAsAPicture) {
    StartUpModules();
    TChatModules modules(file);
    gui::TPngImage png;
    gui::TBitmap square(32, 20);
    square.Canvas().Brush.Color = gui::clLime;
    square.Canvas().FillRect(gui::Bounds(0, 0, 32, 20));
    square.Canvas().ReleasePainter();
    png.Assign(square);
    std::string hex;
    for (unsigned char byte : png.Bytes())
        hex += rtl::IntToHex(byte, 2);
    const std::string rtf = folder.Path() + "/picture.rtf";
    std::ofstream(rtf) << "{\\rtf1\\ansi {\\pict\\pngblip\\picw32\\pich20 " << hex << "}\\par}";

    richtext::TRichPaneEdit& editor = *modules.Form->RichPaneEdit1;
    ASSERT_TRUE(editor.LoadRTF(rtf));
    const richtext::TCustomRPData& data = editor.RPData();
    const gui::TGraphic* picture = nullptr;
    for (int32_t i = 0; i < data.GetItemCount(); ++i)
        if (auto* item = dynamic_cast<const richtext::TRPGraphicItemInfo*>(data.GetItem(i)))
            picture = item->GetImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->ClassName(), "TPngImage");
    EXPECT_EQ(picture->GetWidth(), 32);
    EXPECT_EQ(picture->GetHeight(), 20);
}

} // namespace
