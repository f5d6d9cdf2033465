// The chat window used as a Czech user uses it, on a private X server with
// another program (xdotool) moving the mouse and pressing the keys: the
// font boxes show the caret's style from the start and choose nothing when
// merely clicked into and left.
#include "ClientFixture.h"
#include "WindowTestSupport.h"

#include "app/ActionsResource.h"
#include "app/FormChat.h"
#include "platform/gui/tests/XvfbServer.h"
#include "richtext/editor/tests/XvfbEditorSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace chatapp;

namespace {

using apptest::FindButton;
using apptest::FindItem;
using apptest::SaveArtifact;

class DesktopUseTest : public apptest::ClientFixture {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xdotool").empty() || RunOnDisplay("command -v xclip").empty())
            GTEST_SKIP() << "xdotool or xclip is not installed";
        StartClient({});
        ShowWindow();
        actions = rpActionsResource;
    }
    void TearDown() override {
        gui::SetMessageService(&messages);
        if (form) form->RichPaneEdit1->Modified = false;
        ClientFixture::TearDown();
    }

    richtext::TRichPaneEdit& Editor() { return *form->RichPaneEdit1; }
    richtext::TCustomRPData& Data() { return Editor().RPData(); }
    const richtext::TFontInfo& TextStyleOf(int32_t ItemNo) {
        return *form->RPStyle1.GetTextStyles().GetItem(Data().GetItemStyle(ItemNo));
    }
    // A copy of the normal text style changed by Change; answers its number.
    int32_t AddTextStyle(const std::function<void(richtext::TFontInfo&)>& Change) {
        richtext::TFontInfos& styles = form->RPStyle1.GetTextStyles();
        richtext::TFontInfo& style = *styles.Add();
        style.Assign(*styles.GetItem(0));
        Change(style);
        return styles.Count() - 1;
    }
    // Paragraphs of text (UTF-8) in the given styles, all of them selected.
    void StartWith(std::initializer_list<std::pair<const char*, int32_t>> Paragraphs) {
        Editor().Clear();
        for (const auto& [text, style] : Paragraphs)
            Data().AddText(rtl::Utf8ToAnsi(text), style, 0);
        Editor().FormatDocument();
        Editor().SelectAll();
        Editor().DoCurTextStyleChanged();
        Editor().Modified = false;
    }
    void FocusEditor() {
        Editor().SetFocus();
        ASSERT_TRUE(Focused(&Editor()));
    }
    // Another program's input on the display, while the event loop runs.
    static void Xdotool(const std::string& Arguments) {
        richtext::testing::RunWhileLooping("xdotool " + Arguments);
    }
    bool Focused(const gui::TWinControl* Control) {
        return WaitFor([&] { return gui::FocusedControl() == Control; });
    }
    static void ClickOn(QWidget& Widget) {
        const QPoint at = Widget.mapToGlobal(Widget.rect().center());
        Xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1");
    }
    TrvActionsResource* actions = nullptr;
};

TEST_F(DesktopUseTest, TheFontBoxesShowTheCaretsStyleAndChooseOnlyWhatIsTyped) {
    // From the first moment: the editor writes Arial 10, which need not be
    // installed; the list names each family once.
    EXPECT_EQ(form->cmbFont->GetText(), "Arial");
    EXPECT_EQ(form->cmbFontSize->GetText(), "10");
    EXPECT_EQ(form->cmbFontSize->Items().GetCount(), 16);
    for (const std::string& name : form->cmbFont->Items().Strings())
        EXPECT_EQ(name.find(" ["), std::string::npos) << name;

    const int32_t large = AddTextStyle([](richtext::TFontInfo& s) { s.Size = 14; });
    QWidget* sizeBox = static_cast<QComboBox*>(form->cmbFontSize->Widget())->lineEdit();
    QWidget* editor = form->RichPaneEdit1->ClientWidget();
    // Clicking into the size box and back chooses nothing.
    StartWith({{"malé", 0}, {"velké", large}});
    FocusEditor();
    ClickOn(*sizeBox);
    ASSERT_TRUE(Focused(form->cmbFontSize));
    ClickOn(*editor);
    ASSERT_TRUE(Focused(&Editor())); // the box was left
    EXPECT_EQ(TextStyleOf(0).Size, 10);
    EXPECT_EQ(TextStyleOf(1).Size, 14);
    // A size typed there applies when the box is left.
    StartWith({{"malé", 0}, {"velké", large}});
    ClickOn(*sizeBox);
    ASSERT_TRUE(Focused(form->cmbFontSize));
    Xdotool("key End BackSpace BackSpace 1 8");
    ASSERT_TRUE(WaitFor([&] { return form->cmbFontSize->GetText() == "18"; }));
    ClickOn(*editor);
    ASSERT_TRUE(Focused(&Editor()));
    EXPECT_EQ(TextStyleOf(0).Size, 18);
    EXPECT_EQ(TextStyleOf(1).Size, 18);
}

} // namespace
