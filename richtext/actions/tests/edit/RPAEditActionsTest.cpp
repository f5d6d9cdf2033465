// The edit actions: when each is enabled, what each does to the editor
// (one undo step each), Undo, Cut and Copy acting on a focused edit box
// instead of the panel's editor, and pasted RTF that reads no file.
#include "richtext/editor/tests/EditTestSupport.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PngImage.h"
#include "richtext/actions/dialogs/RPPasteFormatForm.h"
#include "richtext/actions/edit/RPAEditActions.h"
#include "richtext/actions/framework/RPAControlPanel.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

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
    // What Cut put on the clipboard replaces the selection, one step.
    EXPECT_TRUE(EnabledFor(paste, nullptr));
    EXPECT_TRUE(paste.Execute(nullptr));
    EXPECT_EQ(Data().GetRawItemText(0), "hello ");
    EXPECT_TRUE(undo.Execute(nullptr));
    EXPECT_EQ(Data().GetRawItemText(0), "world");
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

// RTF on the clipboard whose INCLUDEPICTURE and IMPORT fields name
// pictures of this machine (by full path, and beside the page it names as
// its source) reads none of them, neither through Paste nor through Paste
// Special's RTF entry, with the program's picture loader installed as the
// actions install it: no picture arrives and the files keep their access
// time.
TEST_F(EditActions, PastedRTFReadsNoFileItsFieldsName) {
    RPInstallRTFReader();
    const std::string folder = TempPath("paste_rtf", "files");
    std::filesystem::create_directories(folder + "/docs");
    gui::TPngImage png;
    png.Assign(gui::TBitmap(4, 3));
    const std::string secret = folder + "/secret.png";
    png.SaveToFile(secret);
    // Long ago, before its last change: any read sets it to now.
    const timespec times[2] = {{946684800, 0}, {0, UTIME_NOW}};
    ASSERT_EQ(::utimensat(AT_FDCWD, secret.c_str(), times, 0), 0);
    auto accessed = [&] {
        struct stat st {};
        ::stat(secret.c_str(), &st);
        return st.st_atim.tv_sec;
    };
    const auto field = [](const std::string& Kind, const std::string& Name) {
        return "{\\field{\\*\\fldinst " + Kind + " \"" + Name + "\"}{\\fldrslt }}";
    };
    struct Clip {
        const char* what;
        std::string rtf, html;
    };
    const Clip clips[] = {
        {"full paths",
         "{\\rtf1\\ansi a" + field("INCLUDEPICTURE", secret) + field("IMPORT", secret) + "b}", ""},
        {"beside the source page",
         "{\\rtf1\\ansi a" + field("INCLUDEPICTURE", "../secret.png") +
             field("IMPORT", "../secret.png") + "b}",
         "Version:0.9\r\nSourceURL:file://" + folder + "/docs/page.html\r\n<p>x</p>"},
    };
    TrvActionPasteSpecial pasteSpecial;
    gui::SetModalHandler([](gui::TForm& Form) -> int32_t {
        auto* list = dynamic_cast<TfrmRPList*>(&Form);
        if (!list) return gui::mrCancel;
        for (int32_t i = 0; i < list->lst->Items().GetCount(); ++i)
            if (list->lst->Items().GetObject(i) == rppfRTF) list->lst->SetItemIndex(i);
        return gui::mrOk;
    });
    for (const Clip& clip : clips)
        for (gui::TAction* action :
             {static_cast<gui::TAction*>(&paste), static_cast<gui::TAction*>(&pasteSpecial)}) {
            SCOPED_TRACE(std::string(clip.what) +
                         (action == &paste ? ", Paste" : ", Paste Special"));
            editor->Clear();
            editor->FormatDocument();
            gui::TClipboardWriter writer;
            writer.AddBytes(RPClipboardFormatRTF, clip.rtf);
            if (!clip.html.empty()) writer.AddBytes(RPClipboardFormatHTML, clip.html);
            writer.Commit();
            EXPECT_TRUE(action->Execute(nullptr));
            const std::string pasted = Dump(Data());
            EXPECT_NE(pasted.find('b'), std::string::npos) << pasted;
            EXPECT_EQ(pasted.find("[-"), std::string::npos) << pasted; // no picture
            EXPECT_FALSE(editor->OnImportPicture); // the loader was taken away again
        }
    gui::SetModalHandler(nullptr);
    EXPECT_EQ(accessed(), 946684800);
    std::filesystem::remove_all(folder);
}

} // namespace
