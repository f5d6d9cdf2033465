// The edit actions: when each is enabled, what each does to the editor
// (one undo step each), and Undo, Cut and Copy acting on a focused edit box
// instead of the panel's editor.
#include "richtext/editor/tests/EditTestSupport.h"

#include "platform/gui/Controls.h"
#include "richtext/actions/edit/RPAEditActions.h"
#include "richtext/actions/framework/RPAControlPanel.h"

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditActions : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Data().AddText("hello world", 0, 0);
        editor->FormatDocument();
        panel.SetDefaultControl(editor.get());
    }
    void TearDown() override {
        RPASettings().ActionsEnabled = true;
        panel.SetDefaultControl(nullptr);
        EditorTest::TearDown();
    }
    static bool EnabledFor(gui::TAction& Action, gui::TWinControl* Target) {
        Action.Update(Target);
        return Action.GetEnabled();
    }
    TRPAControlPanel panel;
    TrvActionUndo undo;
    TrvActionRedo redo;
    TrvActionCut cut;
    TrvActionCopy copy;
    TrvActionPaste paste;
    TrvActionSelectAll selectAll;
};

TEST_F(EditActions, EachActionIsEnabledByWhatItNeeds) {
    EXPECT_FALSE(EnabledFor(undo, nullptr));
    EXPECT_FALSE(EnabledFor(redo, nullptr));
    EXPECT_FALSE(EnabledFor(cut, nullptr));
    EXPECT_FALSE(EnabledFor(copy, nullptr));
    // The editor cannot paste yet.
    EXPECT_FALSE(EnabledFor(paste, nullptr));
    EXPECT_TRUE(EnabledFor(selectAll, nullptr));
    editor->SetSelectionBounds(0, 1, 0, 6);
    EXPECT_TRUE(EnabledFor(cut, nullptr));
    EXPECT_TRUE(EnabledFor(copy, nullptr));
    // The master switch turns even a possible Undo off.
    EXPECT_TRUE(cut.Execute(nullptr));
    EXPECT_TRUE(EnabledFor(undo, nullptr));
    RPASettings().ActionsEnabled = false;
    EXPECT_FALSE(EnabledFor(undo, nullptr));
    EXPECT_FALSE(EnabledFor(selectAll, nullptr));
}

TEST_F(EditActions, UndoRedoCutAndSelectAllWorkOnTheEditorOneStepEach) {
    editor->SetSelectionBounds(0, 1, 0, 7);
    EXPECT_TRUE(copy.Execute(nullptr));
    EXPECT_EQ(Data().UndoList.Count(), 0);
    EXPECT_TRUE(cut.Execute(nullptr));
    EXPECT_EQ(Data().GetRawItemText(0), "world");
    EXPECT_EQ(Data().UndoList.Count(), 1);
    EXPECT_TRUE(undo.Execute(nullptr));
    EXPECT_EQ(Data().GetRawItemText(0), "hello world");
    EXPECT_TRUE(redo.Execute(nullptr));
    EXPECT_EQ(Data().GetRawItemText(0), "world");
    EXPECT_FALSE(redo.Execute(nullptr));
    EXPECT_TRUE(selectAll.Execute(nullptr));
    EXPECT_EQ(editor->GetSelText(), "world");
}

TEST_F(EditActions, AFocusedEditBoxIsServedInsteadOfTheEditor) {
    gui::TEdit box;
    box.SetText("size 12");
    box.SetSelStart(0);
    box.SetSelLength(5);
    editor->SetSelectionBounds(0, 1, 0, 6);
    EXPECT_TRUE(EnabledFor(cut, &box));
    EXPECT_TRUE(cut.Execute(&box));
    EXPECT_EQ(box.GetText(), "12");
    EXPECT_EQ(Data().GetRawItemText(0), "hello world");
    EXPECT_TRUE(EnabledFor(undo, &box));
    EXPECT_TRUE(undo.Execute(&box));
    EXPECT_EQ(box.GetText(), "size 12");
    // Pasting into a box follows the clipboard, even with the actions off.
    RPASettings().ActionsEnabled = false;
    box.SetSelLength(0);
    box.SetSelStart(0);
    EXPECT_TRUE(EnabledFor(paste, &box));
    EXPECT_TRUE(paste.Execute(&box));
    EXPECT_EQ(box.GetText(), "size size 12");
    // Without the panel's editor, a box is still served, a plain control not.
    panel.SetDefaultControl(nullptr);
    RPASettings().ActionsEnabled = true;
    gui::TButton button;
    EXPECT_TRUE(copy.HandlesTarget(&box));
    EXPECT_FALSE(copy.HandlesTarget(&button));
}

} // namespace
