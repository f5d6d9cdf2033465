// The clipboard on a private X server: what one editor copies another
// pastes, format by format; RTF that LibreOffice wrote, put on the
// clipboard by another program (xclip), pastes its text; and the RTF the
// chat's editor copies reads right in LibreOffice and back in an editor.
#include "EditTestSupport.h"
#include "XvfbEditorSupport.h"

#include "platform/gui/Bitmap.h"
#include "richtext/interchange/RPChatRTF.h"
#include "richtext/interchange/RPRTFBuilder.h"
#include "richtext/interchange/RPWriterHooks.h"
#include "richtext/interchange/tests/RPChatDocument.h"
#include "richtext/model/RPGraphicItem.h"
#include "richtext/model/tests/RPToolTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <fstream>

using namespace richtext;
using namespace richtext::testing;

namespace {

class EditorClipboardXvfbTest : public EditorTest {
protected:
    void SetUp() override {
        if (!XvfbServer::Shared().Running()) GTEST_SKIP() << "Xvfb is not installed";
        if (RunOnDisplay("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
        EditorTest::SetUp();
        RPInstallRTFReader();
        RPInstallWriters();
    }
};

TEST_F(EditorClipboardXvfbTest, WhatOneEditorCopiesAnotherPastes) {
    struct Case {
        const char* what;
        TRPOption format;
        bool picture;
        const char* mime;
        const char* pasted;
    };
    const Case cases[] = {
        {"RPF", rpoAutoCopyRPF, false, "application/x-richpane-format", "Štěně\nand cat"},
        {"RTF", rpoAutoCopyRTF, false, "text/rtf", "Štěně\nand cat"},
        {"text", rpoAutoCopyText, false, "text/plain", "Štěně\nand cat"},
        {"Unicode text", rpoAutoCopyUnicodeText, false, "text/plain", "Štěně\nand cat"},
        {"a picture", rpoAutoCopyImage, true, "image/png", "[picture]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TRichPaneEdit> source = MakeEditor();
        if (c.picture) {
            auto bitmap = std::make_unique<gui::TBitmap>(6, 4);
            source->EditData().AddItem("", TRPGraphicItemInfo::CreateWith(&source->EditData(),
                                                                          std::move(bitmap),
                                                                          rpvaBaseline));
        } else {
            source->EditData().AddText(rtl::Utf8ToAnsi("Štěně"), 0, 0);
            source->EditData().AddText("and cat", 0, 0);
        }
        source->FormatDocument();
        for (TRPOption o : {rpoAutoCopyText, rpoAutoCopyUnicodeText, rpoAutoCopyRPF,
                            rpoAutoCopyImage, rpoAutoCopyRTF})
            source->Options.Exclude(o);
        source->Options.Include(c.format);
        source->SelectAll();
        ASSERT_TRUE(source->CopySelection());
        // Another program sees the format.
        EXPECT_NE(ReadClipboardWithXclip("-t TARGETS").find(c.mime), std::string::npos);

        std::unique_ptr<TRichPaneEdit> target = MakeEditor();
        target->FormatDocument();
        ASSERT_TRUE(target->CanPaste());
        target->Paste();
        EXPECT_EQ(DocumentText(target->EditData()), c.pasted);
    }
}

TEST_F(EditorClipboardXvfbTest, RTFFromLibreOfficeThroughAnotherProgramPastesItsText) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    const std::string folder = TempPath("clipboard", "office");
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder + "/page.html", std::ios::binary);
        out << "<html><head><meta charset=\"utf-8\"></head><body>"
               "<p>Příliš žluťoučký kůň</p><p>úpěl <b>ďábelské</b> ódy</p></body></html>";
    }
    RunCommand("soffice -env:UserInstallation=file://" + folder +
               "/profile --headless --infilter='HTML (StarWriter)' --convert-to rtf --outdir '" +
               folder + "' '" + folder + "/page.html'");
    ASSERT_TRUE(std::filesystem::exists(folder + "/page.rtf"));
    // xclip keeps serving the clipboard in the background until another
    // owner takes it. The clipboard is this program's first, so that the
    // paste waits until xclip has taken it over (an earlier test's content
    // would otherwise be pasted).
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    ASSERT_TRUE(QTest::qWaitFor([&] { return clipboard->ownsClipboard(); }, 5000));
    RunWhileLooping("xclip -selection clipboard -i -t text/rtf '" + folder +
                    "/page.rtf' >/dev/null 2>&1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard->ownsClipboard(); }, 5000));
    ASSERT_TRUE(editor->CanPaste());
    // Characters beyond the style's code page keep a Unicode style.
    editor->GetRTFReadProperties().UnicodeMode = rpruMixed;
    editor->FormatDocument();
    editor->Paste();
    const std::string text = DocumentText(Data());
    EXPECT_NE(text.find("Příliš žluťoučký kůň"), std::string::npos) << text;
    EXPECT_NE(text.find("úpěl ďábelské ódy"), std::string::npos) << text;
    QGuiApplication::clipboard()->setText("done");
    std::filesystem::remove_all(folder);
}

// A message as wide as the chat editor's window, copied with the editor's
// RTF options: LibreOffice shows every line of it, and an editor reading
// RTF as the chat's does pastes the same paragraphs, runs and styles.
TEST_F(EditorClipboardXvfbTest, TheChatEditorsRTFReadsRightElsewhereAndHere) {
    if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
    auto chatEditor = [&] {
        std::unique_ptr<TRichPaneEdit> e = MakeEditor();
        e->SetBounds(0, 0, 1100, 400);
        e->RTFOptions = RPChatRTFOptions();
        RPUseChatRTFReading(e->GetRTFReadProperties());
        for (TRPOption o :
             {rpoAutoCopyText, rpoAutoCopyUnicodeText, rpoAutoCopyRPF, rpoAutoCopyImage})
            e->Options.Exclude(o);
        e->Options.Include(rpoAutoCopyRTF);
        return e;
    };
    std::unique_ptr<TRichPaneEdit> source = chatEditor();
    BuildChatMessage(source->EditData(), sheet, source->ClientWidth());
    source->FormatDocument();
    source->SelectAll();
    ASSERT_TRUE(source->CopySelection());
    const std::string folder = TempPath("clipboard", "message");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/message.rtf", std::ios::binary)
        << ReadClipboardWithXclip("-t text/rtf");
    RunCommand("soffice -env:UserInstallation=file://" + folder +
               "/profile --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + folder +
               "' '" + folder + "/message.rtf'");
    EXPECT_EQ(TextFileLines(folder + "/message.txt"), ChatMessageLines());

    std::unique_ptr<TRichPaneEdit> target = chatEditor();
    target->FormatDocument();
    ASSERT_TRUE(target->CanPaste());
    target->Paste();
    EXPECT_EQ(MessageLines(target->EditData()), MessageLines(source->EditData()));
    std::filesystem::remove_all(folder);
}

} // namespace
